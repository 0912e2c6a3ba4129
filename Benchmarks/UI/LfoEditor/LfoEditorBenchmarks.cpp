// Targets: painting an LFO graph holding 33 points on curved segments costs
// at most 1 ms at the compact panel's size (244 x 140) and 3 ms at the large
// editor's (736 x 244); one drag event (snapping, sanitising, publishing to
// the processor's slot, asking for a repaint) at most 0.2 ms; the panel's
// idle 30 Hz refresh at most 20 µs, allocating nothing (the "allocations"
// counter must stay 0). Run with `taskset -c 2-7`.

#include "AllocationCounter.h"

#include "Plugin/Editor/ProcessorLfoShapes.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/LfoPanel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using vornith::dsp::mod::EditableShape;

// Neighbouring points jump between 0.8 and -0.6, and every third point bends the other way. Point
// 0 is (0, 0.8) with curve 0.7, point 1 is (0.03125, -0.6) with curve -0.4, and point 32 lands
// exactly on x = 1.
EditableShape curvedShape()
{
    EditableShape shape;
    shape.count = EditableShape::maximumPoints;
    for (std::uint32_t i = 0; i < shape.count; ++i)
        shape.points[i] = { (float) i / 32.0f, (i % 2 == 0 ? 0.8f : -0.6f), (i % 3 == 0 ? 0.7f : -0.4f), 0 };
    return vornith::dsp::mod::sanitizeShape (shape);
}

// Calls paint directly on an offscreen software image, so neither the message loop nor the
// clipping of a real repaint enters the time.
void paintGraph (benchmark::State& state, int width, int height, bool dark)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    // The dark setting is a property of the parent, not of the graph, and is set before the graph
    // is added.
    parent.getProperties().set ("quarmelo.dark.editor", dark);
    vornith::ui044::LfoGraph graph;
    parent.addAndMakeVisible (graph);
    graph.setBounds (0, 0, width, height);
    graph.showShape (curvedShape());
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        graph.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }
}

void BM_LfoGraphPaintCompact (benchmark::State& state) { paintGraph (state, 244, 140, false); }
BENCHMARK (BM_LfoGraphPaintCompact)->Unit (benchmark::kMicrosecond);

// Differs from the compact case in the dark setting as well as in size, so the two times do not
// compare size alone.
void BM_LfoGraphPaintExpanded (benchmark::State& state) { paintGraph (state, 736, 244, true); }
BENCHMARK (BM_LfoGraphPaintExpanded)->Unit (benchmark::kMicrosecond);

/** A panel over the real processor, as the editor builds it. */
struct PanelBench
{
    // The environment keeps plain pointers to the processor, the look and the snapshot. All of
    // them are members declared before the panel, so they exist before it and outlive it.
    PanelBench()
    {
        environment.model = processor.get();
        environment.parameters = &processor->getParameterTree();
        environment.lookAndFeel = &look;
        environment.matrix = processor.get();
        environment.matrixSnapshot = &snapshot;
        panel = std::make_unique<vornith::ui044::LfoPanel> (environment, shapes);
        panel->setVisible (true);
        panel->refresh();
    }

    // Must stay the first member: JUCE has to be running before the processor is created and until
    // the last component is gone.
    const juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
    vornith::plugin::ProcessorLfoShapes shapes { *processor };
    vornith::wireframe::QuarmeloLookAndFeel look;
    vornith::preview::ModMatrixSnapshot snapshot {};
    vornith::ui::ControlEnvironment environment;
    // Must stay the last member, so that it is destroyed before everything it points to.
    std::unique_ptr<vornith::ui044::LfoPanel> panel;
};

// The press position is passed separately, so a drag keeps its true start while the current
// position moves.
juce::MouseEvent eventAt (juce::Component& target, juce::Point<float> at, juce::Point<float> pressedAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, pressedAt, now, 1, true);
}

void BM_LfoDragEvent (benchmark::State& state)
{
    PanelBench bench;
    auto& graph = bench.panel->getGraph();
    // 0.25 * 228 is 57, so the press lands at (65, 8).
    const juce::Point<float> press { 8.0f + 0.25f * 228.0f, 8.0f }; // point 1 of the default triangle
    graph.mouseDown (eventAt (graph, press, press));
    bool up = false;
    for (auto _ : state)
    {
        up = ! up;
        // Alternates between 40 and 80 pixels below the press, so every event really moves the
        // point and none repeats the last position.
        graph.mouseDrag (eventAt (graph, press + juce::Point<float> (0.0f, up ? 40.0f : 80.0f), press));
    }
    graph.mouseUp (eventAt (graph, press, press));
    // The drags end well below the press, so a y of exactly 1 after the release means the
    // processor still holds the untouched peak.
    if (! graph.dragging && bench.processor->getEditableLfoShape (0).points[1].y == 1.0f)
        state.SkipWithError ("the drag did not reach the processor");
}
BENCHMARK (BM_LfoDragEvent)->Unit (benchmark::kMicrosecond);

void BM_LfoPanelIdleRefresh (benchmark::State& state)
{
    PanelBench bench;
    // Settles the panel once more before counting, so leftover first-time work is not taken for an
    // idle refresh.
    bench.panel->refresh();
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        // Lives for one round and covers only the refresh. The sum over all rounds is reported, so
        // a single allocation in any round shows.
        const quarmelo::test::ScopedAllocationCounter counter;
        bench.panel->refresh();
        allocations += counter.allocations();
    }
    state.counters["allocations"] = (double) allocations;
}
BENCHMARK (BM_LfoPanelIdleRefresh)->Unit (benchmark::kMicrosecond);
} // namespace
