// Target: one tick of the editor's 30 Hz timer on the synth page (the
// owner's meter, wheel, arpeggiator and scope pushes, then the page's
// refresh) costs at most 0.5 ms while nothing changed.
//
// The page is built over the real processor, as the editor builds it, with
// every callback set so every component is live. A second case times the
// tick while the model changes under it (a knob moving, an oscillator
// switching to one-shot and back), where widgets are shown, hidden and
// replaced.

#include "Plugin/PluginProcessor.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Main/MainPage.h"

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
        page = std::make_unique<vornith::ui::r73::MainPage> (environment);
        page->setVisible (true);

        auto& p = *page;
        p.onOneNoteAction = [] (const juce::String&, juce::Component*) {};
        p.onArpeggiatorSetting = [] (const juce::String&, int) {};
        p.onArpeggiatorRate = [] (float) {};
        p.onArpeggiatorRateGesture = [] (bool) {};
        p.onNavigate = [] (const juce::String&) {};
        p.onPresetAction = [] (const juce::String&, juce::Component*) {};
        p.onLfoBankSelected = [] (int) {};
        p.onEnvelopeBankSelected = [] (int) {};
        p.onLfoEditStarting = [] { return true; };
        p.onLfoShapeEdited = [] (int, const vornith::dsp::mod::EditableShape&) {};
        p.onLfoShapeMenu = [] (int, juce::Component*) {};
        p.onPitchWheel = [] (float) {};
        p.onModWheel = [] (float) {};
        tick();
    }

    void tick()
    {
        page->setMeterLevels ({ 0.4f, 0.35f });
        page->setWheelValues (0.5f, 0.2f);
        page->setArpeggiatorState (arpeggiator);
        page->updateOutputScope (scope);
        page->refreshFromModel();
    }

    void store (const char* id, float value)
    {
        if (auto* parameter = processor->getParameterTree().getParameter (id))
            parameter->setValueNotifyingHost (value);
    }

    juce::ScopedJuceInitialiser_GUI runtime;
    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
    vornith::wireframe::QuarmeloLookAndFeel look;
    std::vector<vornith::ui::BoundControl*> registry;
    vornith::ui::ControlEnvironment environment;
    std::unique_ptr<vornith::ui::r73::MainPage> page;
    vornith::ui::r73::MainPage::ArpeggiatorState arpeggiator;
    vornith::dsp::OutputScopeSnapshot scope;
};

void idleTick (benchmark::State& state)
{
    Bench bench;
    for (auto _ : state)
        bench.tick();
}
BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);

void tickWhileTheModelChanges (benchmark::State& state)
{
    Bench bench;
    auto step = 0;
    for (auto _ : state)
    {
        ++step;
        bench.store ("filter.frequency", (float) (step % 100) / 100.0f);
        if (step % 30 == 0)
            bench.store ("osc1.oneshot.enabled", (step / 30) % 2 == 0 ? 0.0f : 1.0f);
        bench.tick();
    }
}
BENCHMARK (tickWhileTheModelChanges)->Unit (benchmark::kMicrosecond);
} // namespace
