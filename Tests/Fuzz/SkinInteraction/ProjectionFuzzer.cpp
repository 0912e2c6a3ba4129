// Hands arbitrary projection JSON to the projected interaction layer over a
// small synthetic page of three widgets (one of them with a child). A
// refused projection must leave its error text and the projection in force
// untouched; an adopted one must give hits, anchors and projected points
// that are finite wherever the picture is probed.

#include "Text/OutsideJson.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>

namespace
{
using vornith::skin::r27::ProjectedInteraction;

/** Three widgets on a 400 x 300 page: "a" at (20, 20), "b" at (100, 20)
    with a child, "c" over part of "b". */
struct SyntheticPage
{
    SyntheticPage()
    {
        host.setBounds (0, 0, 400, 300);
        for (auto* widget : { &a, &b, &c })
            host.addAndMakeVisible (widget);
        a.setBounds (20, 20, 40, 40);
        b.setBounds (100, 20, 60, 40);
        c.setBounds (120, 30, 60, 60);
        b.addAndMakeVisible (child);
        child.setBounds (5, 5, 20, 20);
        widgets = { { "a", &a }, { "b", &b }, { "c", &c } };

        ProjectedInteraction::Routing routing;
        routing.expectedRoutes = widgets.size();
        routing.resolve = [this] (juce::StringRef id) { return resolve (id); };
        routing.sourceIdForRef = [] (juce::StringRef ref) {
            const juce::String text (ref);
            return text.startsWith ("ref.") ? text.substring (4) : juce::String();
        };
        layer = std::make_unique<ProjectedInteraction> (host, std::move (routing), baseline());
        layer->setBounds (0, 0, 800, 600);
        layer->setVisible (true);
    }

    ProjectedInteraction::Target resolve (juce::StringRef id) const
    {
        const auto found = widgets.find (juce::String (id));
        if (found == widgets.end())
            return {};
        auto* widget = found->second;
        return { widget, widget->getLocalBounds(), {}, "Synthetic widget", {}, widget->isVisible(), widget->isEnabled(), false };
    }

    /** The page drawn twice as large on an 800 x 600 render. */
    static juce::var baseline()
    {
        return juce::JSON::parse (R"({"framing":{"crop":[0,0,800,600],"fullRenderSize":[800,600]},"controls":[)"
                                  R"({"sourceId":"a","ref":"ref.a","frameNativeDocument":{"x":20,"y":20,"width":40,"height":40},"sourcePlaneQuadFullPixels":[[40,40],[120,40],[120,120],[40,120]]},)"
                                  R"({"sourceId":"b","ref":"ref.b","frameNativeDocument":{"x":100,"y":20,"width":60,"height":40},"sourcePlaneQuadFullPixels":[[200,40],[320,40],[320,120],[200,120]]},)"
                                  R"({"sourceId":"c","ref":"ref.c","frameNativeDocument":{"x":120,"y":30,"width":60,"height":60},"sourcePlaneQuadFullPixels":[[240,60],[360,60],[360,180],[240,180]]}]})");
    }

    juce::Component host, a, b, c, child;
    std::map<juce::String, juce::Component*> widgets;
    std::unique_ptr<ProjectedInteraction> layer;
};

bool finite (juce::Point<float> p)
{
    return std::isfinite (p.x) && std::isfinite (p.y);
}

bool finite (juce::Rectangle<float> r)
{
    return finite (r.getTopLeft()) && finite (r.getBottomRight());
}

/** Probes the picture on a grid and every control: nothing may come out NaN or infinite. */
bool everyAnswerFinite (ProjectedInteraction& layer)
{
    for (float y = -10.0f; y < 620.0f; y += 37.0f)
        for (float x = -10.0f; x < 820.0f; x += 41.0f)
            if (const auto hit = layer.hitAt ({ x, y }); hit.isHit() && (! finite (hit.point) || ! finite (hit.anchor)))
                return false;

    for (const auto* id : { "a", "b", "c" })
    {
        if (! finite (layer.projectedBounds (id)))
            return false;
        if (const auto drawn = layer.projectNativePoint (id, { 3.0f, 4.0f }); drawn && ! finite (*drawn))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* page = new SyntheticPage(); // kept for the whole run
    auto& layer = *page->layer;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto projection = vornith::text::parseOutsideJson (text);

    if (! layer.setProjection (SyntheticPage::baseline()))
        __builtin_trap();

    const auto before = layer.hitAt ({ 80.0f, 80.0f });

    if (layer.setProjection (projection))
    {
        if (layer.error().isNotEmpty() || ! everyAnswerFinite (layer))
            __builtin_trap();
    }
    else
    {
        // Refused: the error says why and the baseline is still in force.
        const auto after = layer.hitAt ({ 80.0f, 80.0f });
        if (layer.error().isEmpty() || after.sourceId != before.sourceId || after.point != before.point)
            __builtin_trap();
    }

    return 0;
}
