// The editor over the real processor, in this process: a full repaint of the
// synth page and of the routing page through the software renderer at the
// default and the largest window, and one 30 Hz refresh tick of a shown
// editor with the synth page, the effects pedal board, the matrix page or the
// routing page open. The ticks need an X server (run under xvfb-run -a);
// without one they are skipped.
//
// Targets: a repaint within 8 ms at 1210 x 679 and within 20 ms at 2304 wide;
// a tick within 0.5 ms.

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/EditorLayout.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Pages/Main/MainPage.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
struct OpenEditor
{
    OpenEditor()
    {
        processor.prepareToPlay (48000.0, 256);
        editor.reset (dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
    }
    ~OpenEditor()
    {
        editor.reset();
        processor.releaseResources();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VornithAudioProcessor processor;
    std::unique_ptr<VornithAudioProcessorEditor> editor;
};

/** Times full repaints of the editor at the benchmark's width with the page
    of chrome button `pageButton` open. */
void timeRepaints (benchmark::State& state, int pageButton)
{
    OpenEditor open;
    const int width = (int) state.range (0);
    const int height = vornith::plugin::editorlayout::heightForWidth (width);
    open.editor->setBounds (0, 0, width, height);
    open.editor->runPageCommand (pageButton);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }
    state.SetLabel ((juce::String (width) + " x " + juce::String (height) + " (target "
                     + (width <= 1210 ? "8" : "20") + " ms)").toStdString());
}

void BM_SynthPageRepaint (benchmark::State& state)
{
    timeRepaints (state, 0);
}
BENCHMARK (BM_SynthPageRepaint)->Arg (1210)->Arg (2304)->Unit (benchmark::kMillisecond);

/** Times refresh ticks of a shown editor after `prepare` has set it up, one
    block of sound played between ticks (a fresh scope frame and meter peak,
    moving modulation sources). */
void timeRefreshTicks (benchmark::State& state, const std::function<void (OpenEditor&)>& prepare)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs an X server: run under xvfb-run -a");
        return;
    }
    OpenEditor open;
    open.editor->addToDesktop (0);
    open.editor->setVisible (true);
    prepare (open);
    auto& artboard = open.editor->getArtboard();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    open.processor.processBlock (buffer, midi);
    midi.clear();
    for (auto _ : state)
    {
        state.PauseTiming();
        open.processor.processBlock (buffer, midi);
        state.ResumeTiming();
        artboard.runRefreshTick();
    }
    open.editor->removeFromDesktop();
    state.SetLabel ("target 0.5 ms");
}

void BM_RefreshTick (benchmark::State& state)
{
    timeRefreshTicks (state, [] (OpenEditor&) {});
}
BENCHMARK (BM_RefreshTick)->Unit (benchmark::kMicrosecond);

void BM_EffectsPageRefreshTick (benchmark::State& state)
{
    timeRefreshTicks (state, [] (OpenEditor& open) { open.editor->runPageCommand (1); });
}
BENCHMARK (BM_EffectsPageRefreshTick)->Unit (benchmark::kMicrosecond);

void BM_RoutingPageRefreshTick (benchmark::State& state)
{
    timeRefreshTicks (state, [] (OpenEditor& open) { open.editor->runPageCommand (3); });
}
BENCHMARK (BM_RoutingPageRefreshTick)->Unit (benchmark::kMicrosecond);

void BM_RoutingPageRepaint (benchmark::State& state)
{
    timeRepaints (state, 3);
}
BENCHMARK (BM_RoutingPageRepaint)->Arg (1210)->Arg (2304)->Unit (benchmark::kMillisecond);
} // namespace
namespace
{
void BM_SynthPageAloneRepaint (benchmark::State& state)
{
    OpenEditor open;
    const int width = (int) state.range (0);
    const int height = vornith::plugin::editorlayout::heightForWidth (width);
    open.editor->setBounds (0, 0, width, height);
    auto* page = open.editor->getArtboard().getMainPage();
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const auto transform = page->getTransform().followedBy (open.editor->getArtboard().getTransform());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (transform);
        page->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }
}
BENCHMARK (BM_SynthPageAloneRepaint)->Arg (1210)->Arg (2304)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
/** One 30 Hz refresh tick of a shown editor with the matrix page open and
    two routes set (target 0.5 ms). */
void BM_MatrixPageRefreshTick (benchmark::State& state)
{
    timeRefreshTicks (state, [] (OpenEditor& open)
    {
        open.processor.setRouting (0, { 1, 10, 40.0f, false });
        open.processor.setRouting (5, { 12, 3, -20.0f, true });
        open.editor->getArtboard().openModMatrix (-1);
    });
}
BENCHMARK (BM_MatrixPageRefreshTick)->Unit (benchmark::kMicrosecond);
} // namespace
