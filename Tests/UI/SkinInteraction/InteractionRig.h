#pragma once

// A synthetic native page for the projected interaction layer: spy widgets
// that write down every event they get, a resolver that reads the widgets'
// live flags the way the skin sessions do, and projections written as the
// skin packages carry them.

#include "UI/SkinInteraction/ProjectedInteraction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarmelo::test
{
using Log = std::vector<std::string>;

inline std::string at (const char* what, juce::Point<float> p)
{
    return std::string (what) + "(" + std::to_string (juce::roundToInt (p.x)) + "," + std::to_string (juce::roundToInt (p.y)) + ")";
}

/** A widget that writes every event it gets into a shared log, prefixed
    with its name. A round spy refuses points outside its inscribed circle. */
struct SpyWidget : juce::Component, juce::TooltipClient, juce::FileDragAndDropTarget
{
    SpyWidget (std::string spyName, Log& sharedLog) : name (std::move (spyName)), log (sharedLog) {}

    void mouseDown (const juce::MouseEvent& e) override { write ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { write ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { write ("up", e); }
    void mouseEnter (const juce::MouseEvent& e) override { write ("enter", e); }
    void mouseMove (const juce::MouseEvent& e) override { write ("move", e); }
    void mouseExit (const juce::MouseEvent& e) override { write ("exit", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { write ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        write ("wheel", e);
        lastWheelDelta = wheel.deltaY;
    }

    bool hitTest (int x, int y) override
    {
        if (! round)
            return true;
        const auto centre = getLocalBounds().toFloat().getCentre();
        return centre.getDistanceFrom ({ (float) x, (float) y }) <= (float) getWidth() / 2.0f;
    }

    juce::String getTooltip() override { return tooltip; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override { return acceptsFiles; }
    void filesDropped (const juce::StringArray& files, int x, int y) override
    {
        log.push_back (name + ":" + at ("files", { (float) x, (float) y }) + files.joinIntoString (",").toStdString());
    }

    void write (const char* what, const juce::MouseEvent& e)
    {
        log.push_back (name + ":" + at (what, e.position));
        if (onEvent)
            onEvent (what, e);
    }

    std::string name;
    Log& log;
    bool round = false;
    bool acceptsFiles = true;
    float lastWheelDelta = 0.0f;
    juce::String tooltip;
    std::function<void (const char*, const juce::MouseEvent&)> onEvent;
};

/** Live widgets by source id, resolved afresh on every call with their
    current flags, as the skin sessions resolve them. */
struct Routes
{
    struct Route
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::StringArray parameterIds;
        bool paintOnly = false;
    };

    vornith::skin::r25::ComponentRoutes::Target resolve (juce::StringRef sourceId) const
    {
        const auto found = routes.find (juce::String (sourceId));
        if (found == routes.end() || found->second.component == nullptr)
            return {};
        auto* c = found->second.component.getComponent();
        return { c, c->getLocalBounds(), found->second.parameterIds, "Current native R73 widget", {},
                 c->isVisible(), c->isEnabled(), found->second.paintOnly };
    }

    /** Refs are the source id with "ref." in front. */
    static juce::String sourceIdForRef (juce::StringRef ref)
    {
        const juce::String text (ref);
        return text.startsWith ("ref.") ? text.substring (4) : juce::String();
    }

    vornith::skin::r27::ProjectedInteraction::Routing routing (std::size_t expected, juce::Component* popupOwner = nullptr)
    {
        vornith::skin::r27::ProjectedInteraction::Routing r;
        r.expectedRoutes = expected;
        r.resolve = [this] (juce::StringRef id) { return resolve (id); };
        r.sourceIdForRef = [] (juce::StringRef ref) { return sourceIdForRef (ref); };
        r.popupOwner = popupOwner;
        return r;
    }

    std::map<juce::String, Route> routes;
};

/** Projections as the skin packages write them. By default the picture is
    the native page drawn `scale` times larger, so a layer point is `scale`
    times the root point when the layer shows the whole render at 1:1. */
struct ProjectionWriter
{
    double scale = 2.0;
    juce::Rectangle<double> crop { 0.0, 0.0, 800.0, 600.0 };
    juce::Point<double> fullSize { 800.0, 600.0 };
    juce::Array<juce::var> controls;

    static juce::var point (double x, double y) { return juce::Array<juce::var> { x, y }; }

    static juce::var frame (juce::Rectangle<double> r)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("x", r.getX());
        object->setProperty ("y", r.getY());
        object->setProperty ("width", r.getWidth());
        object->setProperty ("height", r.getHeight());
        return object;
    }

    /** The plane keys of one native frame drawn at `scale` times its size. */
    juce::var plane (juce::Rectangle<double> native) const
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("frameNativeDocument", frame (native));
        const auto p = native * scale;
        object->setProperty ("sourcePlaneQuadFullPixels",
                             juce::Array<juce::var> { point (p.getX(), p.getY()), point (p.getRight(), p.getY()),
                                                      point (p.getRight(), p.getBottom()), point (p.getX(), p.getBottom()) });
        return object;
    }

    /** Adds a control; its ref is "ref." and the source id unless given. */
    juce::var& add (const juce::String& sourceId, juce::Rectangle<double> native, const juce::String& ref = {})
    {
        auto control = plane (native);
        control.getDynamicObject()->setProperty ("sourceId", sourceId);
        control.getDynamicObject()->setProperty ("ref", ref.isNotEmpty() ? ref : "ref." + sourceId);
        controls.add (control);
        return controls.getReference (controls.size() - 1);
    }

    /** Adds a control with its base plane and further state-variant frames. */
    juce::var& addWithVariants (const juce::String& sourceId, juce::Rectangle<double> native,
                                std::initializer_list<juce::Rectangle<double>> variants)
    {
        auto& control = add (sourceId, native);
        juce::Array<juce::var> list;
        for (const auto& variant : variants)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("projection", plane (variant));
            list.add (juce::var (object));
        }
        control.getDynamicObject()->setProperty ("stateVariants", list);
        return control;
    }

    juce::var write() const
    {
        auto* framing = new juce::DynamicObject();
        framing->setProperty ("crop", juce::Array<juce::var> { crop.getX(), crop.getY(), crop.getWidth(), crop.getHeight() });
        framing->setProperty ("fullRenderSize", juce::Array<juce::var> { fullSize.x, fullSize.y });
        auto* object = new juce::DynamicObject();
        object->setProperty ("framing", juce::var (framing));
        object->setProperty ("controls", controls);
        return object;
    }
};

/** A native page of 400 x 300 under a layer of 800 x 600 that shows the
    whole render at 1:1, the render being the page drawn twice as large. */
struct ProjectedPageRig
{
    ProjectedPageRig()
    {
        host.setBounds (0, 0, 400, 300);
        host.addAndMakeVisible (knob);
        host.addAndMakeVisible (button);
        knob.setBounds (20, 20, 40, 40);
        button.setBounds (100, 20, 60, 20);
        routes.routes["knob"] = { &knob, { "filter.frequency" } };
        routes.routes["button"] = { &button, { "osc1.filter" } };
        writer.add ("knob", { 20, 20, 40, 40 });
        writer.add ("button", { 100, 20, 60, 20 });
    }

    std::unique_ptr<vornith::skin::r27::ProjectedInteraction> makeLayer()
    {
        auto made = std::make_unique<vornith::skin::r27::ProjectedInteraction> (host, routes.routing ((std::size_t) writer.controls.size()), writer.write());
        made->setBounds (0, 0, 800, 600);
        made->setVisible (true);
        return made;
    }

    Log log;
    juce::Component host;
    SpyWidget knob { "knob", log };
    SpyWidget button { "button", log };
    Routes routes;
    ProjectionWriter writer;
};
} // namespace quarmelo::test
