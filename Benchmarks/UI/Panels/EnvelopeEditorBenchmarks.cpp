// Targets: painting one envelope graph costs at most 1 ms; one tick of the
// envelope panel's 30 Hz refresh costs at most 20 µs while nothing changed
// (its allocation-free run is checked by the panel's tests).
//
// Everything is built over the real processor as the editor builds it: the
// graph at the compact panel's lower-row size and at the expanded editor's,
// with curved segments, drawn in the light and the dark look; the compact
// panel alone and with its expanded editor open.

#include "Plugin/PluginProcessor.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Panels/EnvelopePanel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct Bench
{
    Bench()
    {
        environment.model = processor.get();
        environment.parameters = &processor->getParameterTree();
        environment.lookAndFeel = &look;
        environment.registry = &registry;
        ground.setBounds (0, 0, 1600, 1000);

        // Curved segments, as a shaped envelope has them.
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "amp.curve.attack", 0.8f }, { "amp.curve.decay", 0.2f }, { "amp.curve.release", 0.35f } })
            if (auto* parameter = processor->getParameterTree().getParameter (id))
                parameter->setValueNotifyingHost (value);
    }

    juce::ScopedJuceInitialiser_GUI runtime;
    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
    vornith::wireframe::QuarmeloLookAndFeel look;
    std::vector<vornith::ui::BoundControl*> registry;
    vornith::ui::ControlEnvironment environment;
    juce::Component ground;
};

void paintGraph (benchmark::State& state)
{
    Bench bench;
    const bool dark = state.range (0) != 0;
    const bool large = state.range (1) != 0;
    if (dark)
        bench.ground.getProperties().set ("quarmelo.dark.editor", true);

    vornith::ui044::EnvelopeGraph graph (bench.environment);
    graph.setBounds (large ? juce::Rectangle<int> (0, 0, 736, 156) : juce::Rectangle<int> (0, 0, 244, 128));
    bench.ground.addAndMakeVisible (graph);
    graph.refresh();

    juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        graph.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
    bench.ground.removeChildComponent (&graph);
}
BENCHMARK (paintGraph)
    ->ArgNames ({ "dark", "expanded" })
    ->Args ({ 0, 0 })
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Unit (benchmark::kMicrosecond);

void idleRefresh (benchmark::State& state)
{
    Bench bench;
    vornith::ui044::EnvelopePanel panel (bench.environment, [] { return 48000.0; });
    panel.setBounds (1296, 16, 276, 470);
    bench.ground.addAndMakeVisible (panel);
    if (state.range (0) != 0)
        panel.openExpanded();
    panel.refresh();

    for (auto _ : state)
        panel.refresh();
    panel.closeExpanded();
    bench.ground.removeChildComponent (&panel);
}
BENCHMARK (idleRefresh)->ArgName ("expanded")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace
