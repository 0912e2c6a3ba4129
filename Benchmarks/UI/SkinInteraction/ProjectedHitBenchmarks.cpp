// Targets: the hit test of one pointer move takes at most 0.3 ms on a page
// of 200 projected controls and at most 1 ms with 512 (the most a skin may
// project). Every control is resolved and mapped on every move, as the
// layer caches nothing. Run pinned, e.g. taskset -c 2-7.

#include "UI/SkinInteraction/ProjectedInteraction.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
using vornith::skin::r27::ProjectedInteraction;

constexpr int pageWidth = 1536, pageHeight = 872;
constexpr int panelColumns = 4, panelRows = 2;

/** A page of panels holding `count` small widgets in rows, each drawn in
    the picture as a slightly tilted quad, the render being the page at
    twice its size shown in a 1210 x 679 layer. */
struct ProjectedPageOfControls
{
    explicit ProjectedPageOfControls (int count)
    {
        host.setBounds (0, 0, pageWidth, pageHeight);
        const auto panelWidth = pageWidth / panelColumns, panelHeight = pageHeight / panelRows;

        for (int p = 0; p < panelColumns * panelRows; ++p)
        {
            // The components live on the heap, so references and pointers to them stay valid while
            // the vectors grow.
            auto& panel = *panels.emplace_back (std::make_unique<juce::Component>());
            host.addAndMakeVisible (panel);
            // Panels fill row by row, each 384 x 436: panel 5 is column 1 of row 1, at (384, 436).
            panel.setBounds ((p % panelColumns) * panelWidth, (p / panelColumns) * panelHeight, panelWidth, panelHeight);
        }

        juce::Array<juce::var> controls;
        // Rounded up so that the last control still falls in an existing panel: 200 controls give
        // 25 per panel, 512 give 64.
        const auto perPanel = (count + (int) panels.size() - 1) / (int) panels.size();
        const auto columns = 8;

        for (int i = 0; i < count; ++i)
        {
            auto& panel = *panels[(std::size_t) (i / perPanel)];
            auto& widget = *widgets.emplace_back (std::make_unique<juce::Component>());
            const auto slot = i % perPanel;
            panel.addAndMakeVisible (widget);
            // The grid steps by 48 x 28 for widgets of 40 x 24, which leaves bare gaps between
            // them. Slot 9 is at (52, 32); with 64 per panel the eighth row ends at 224, well
            // within the panel's 436.
            widget.setBounds (4 + (slot % columns) * (panelWidth / columns), 4 + (slot / columns) * 28, 40, 24);

            const auto id = "control." + juce::String (i);
            lookup[id] = &widget;
            // The widget's bounds are relative to its panel, while the projection needs them in
            // the host's coordinates, hence the conversion.
            controls.add (controlJson (id, host.getLocalArea (&panel, widget.getBounds())));
        }

        ProjectedInteraction::Routing routing;
        routing.expectedRoutes = (std::size_t) count;
        // Captures this, so the page has to stay at its address for as long as the layer exists.
        routing.resolve = [this] (juce::StringRef id) { return resolve (id); };
        // Undoes the prefix that controlJson puts on: "ref.control.7" becomes "control.7", the key
        // used in the lookup.
        routing.sourceIdForRef = [] (juce::StringRef ref) { return juce::String (ref).fromFirstOccurrenceOf ("ref.", false, false); };
        layer = std::make_unique<ProjectedInteraction> (host, std::move (routing), projection (controls));
        layer->setBounds (0, 0, 1210, 679);
        layer->setVisible (true);
    }

    // Goes through the hash map and reads the widget's bounds, visibility and enablement afresh on
    // each call; an unknown id yields an empty target.
    ProjectedInteraction::Target resolve (juce::StringRef id) const
    {
        const auto found = lookup.find (juce::String (id));
        if (found == lookup.end())
            return {};
        auto* widget = found->second;
        return { widget, widget->getLocalBounds(), { juce::String (id) }, "Current native R73 widget", {},
                 widget->isVisible(), widget->isEnabled(), false };
    }

    static juce::var point (double x, double y) { return juce::Array<juce::var> { x, y }; }

    static juce::var controlJson (const juce::String& id, juce::Rectangle<int> frame)
    {
        // The raw objects made here and in projection are reference counted: wrapping each in a
        // juce::var takes ownership, so nothing is deleted by hand.
        auto* native = new juce::DynamicObject();
        native->setProperty ("x", frame.getX());
        native->setProperty ("y", frame.getY());
        native->setProperty ("width", frame.getWidth());
        native->setProperty ("height", frame.getHeight());
        // Page units become render pixels at twice the size. The corners then run clockwise from
        // the top left, with the bottom edge drawn in by 6 pixels at each end: control 0 at (4, 4,
        // 40, 24) gives (8, 8), (88, 8), (82, 56), (14, 56).
        const auto r = frame.toDouble() * 2.0;
        auto* control = new juce::DynamicObject();
        control->setProperty ("sourceId", id);
        control->setProperty ("ref", "ref." + id);
        control->setProperty ("frameNativeDocument", juce::var (native));
        control->setProperty ("sourcePlaneQuadFullPixels",
                              juce::Array<juce::var> { point (r.getX(), r.getY()), point (r.getRight(), r.getY()),
                                                       point (r.getRight() - 6.0, r.getBottom()), point (r.getX() + 6.0, r.getBottom()) });
        return juce::var (control);
    }

    static juce::var projection (const juce::Array<juce::var>& controls)
    {
        auto* framing = new juce::DynamicObject();
        // The crop covers the full render, 3072 x 1744, so it adds no offset to the quads.
        framing->setProperty ("crop", juce::Array<juce::var> { 0, 0, pageWidth * 2, pageHeight * 2 });
        framing->setProperty ("fullRenderSize", juce::Array<juce::var> { pageWidth * 2, pageHeight * 2 });
        auto* object = new juce::DynamicObject();
        object->setProperty ("framing", juce::var (framing));
        object->setProperty ("controls", controls);
        return juce::var (object);
    }

    juce::Component host;
    std::vector<std::unique_ptr<juce::Component>> panels, widgets;
    std::unordered_map<juce::String, juce::Component*> lookup;
    // Declared last so that it is destroyed first, while the host, the widgets and the lookup its
    // callbacks use still exist.
    std::unique_ptr<ProjectedInteraction> layer;
};

void PointerMoveHitTest (benchmark::State& state)
{
    ProjectedPageOfControls page ((int) state.range (0));
    // A pointer sweeping the picture, over controls and bare picture alike.
    std::vector<juce::Point<float>> sweep;
    // Steps of 37 and 53 wrapped at the layer's size keep each point inside it and spread them
    // over the picture: k = 33 gives (11, 391). The points are worked out beforehand to keep this
    // arithmetic out of the timing.
    for (int k = 0; k < 997; ++k)
        sweep.emplace_back ((float) ((k * 37) % 1210), (float) ((k * 53) % 679));

    std::size_t next = 0, hits = 0;
    for (auto _ : state)
    {
        const auto hit = page.layer->hitAt (sweep[next]);
        hits += hit.isHit() ? 1 : 0;
        benchmark::DoNotOptimize (hit);
        next = (next + 1) % sweep.size();
    }
    // The fraction of moves that landed on a control, which shows how the timing was split between
    // hits and misses.
    state.counters["hitShare"] = benchmark::Counter ((double) hits / (double) state.iterations());
}
} // namespace

BENCHMARK (PointerMoveHitTest)->Arg (200)->Arg (512)->Unit (benchmark::kMicrosecond);
