// The main-page skin session over the real editor's synth page, with the
// generated "silver-console" skin at its installed size (or at
// QUARMELO_BENCH_SKIN_SCALE), in a 1210 x 679 window on an X server (run under
// xvfb-run -a; without a display every benchmark is skipped).
//
// Targets:
// - cold mount, loadAsync to the first skinned paint: <= 2.5 s;
// - mount with the package already decoded (kept by the caller): <= 150 ms;
// - a tick that finds nothing changed: <= 0.5 ms on the message thread;
// - the repaint of one 30 Hz frame while the scope patch changes: <= 2 ms;
// - the idle skinned page: <= 2 % of one core (counter cpu_percent; the
//   editor without a skin is measured beside it as the baseline).
//
// The editor runs in a home folder of the benchmark's own.

#include "BenchmarkEditor.h"
#include "BenchmarkHome.h"
#include "GeneratedSessionSkins.h"
#include "MessagePump.h"
#include "SessionOverEditor.h"

#include "Plugin/Editor/Artboard.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
using quarmelo::test::GeneratedSessionSkins;
using quarmelo::test::runMessagesFor;
using quarmelo::test::SessionOverEditor;
using quarmelo::test::SessionSkin;
using Clock = std::chrono::steady_clock;

/** The editor in a window and the generated skins, made once per run. */
struct Stage
{
    Stage()
        : skins (home.folder.getChildFile ("skins"), quarmelo::bench::skinScale())
    {
        silver = skins.skin (vornith::skin::SkinId::silverConsole);
    }

    /** A block of sound, `midi` at its start. */
    void playBlock (const juce::MidiBuffer& midi = {}) { window.playBlock (midi); }

    /** The editor painted into a fresh image, clipped to `area`. */
    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        editor->paintEntireComponent (g, true);
    }

    static Stage* get (benchmark::State& state)
    {
        if (! quarmelo::bench::displayAvailable (state))
            return nullptr;
        static Stage stage;
        if (stage.skins.failure().isNotEmpty())
        {
            state.SkipWithError (stage.skins.failure().toRawUTF8());
            return nullptr;
        }
        return &stage;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    quarmelo::bench::BenchmarkHome home;
    GeneratedSessionSkins skins;
    quarmelo::bench::EditorInWindow window;
    VornithAudioProcessor& processor = window.processor;
    std::unique_ptr<VornithAudioProcessorEditor>& editor = window.editor;
    SessionSkin silver;
    juce::Image frame { juce::Image::ARGB, 1210, 679, true, juce::SoftwareImageType() };
};

/** Loads the silver skin into a fresh session and paints the skinned editor
    once; the seconds from loadAsync to the end of that paint. */
double mountAndPaint (Stage& stage, std::unique_ptr<SessionOverEditor>& rig,
                      std::shared_ptr<const vornith::skin::native::Package> previous)
{
    rig = std::make_unique<SessionOverEditor> (stage.processor, *stage.editor);
    const auto start = Clock::now();
    rig->startLoad (stage.silver, std::move (previous));
    while (rig->statusChanges == 0)
    {
        quarmelo::test::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    stage.paint (stage.editor->getLocalBounds());
    return std::chrono::duration<double> (Clock::now() - start).count();
}

void BM_ColdMountToFirstSkinnedPaint (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    std::unique_ptr<SessionOverEditor> rig;
    for (auto _ : state)
    {
        // Nothing keeps the package: it is decoded again from its files.
        rig.reset();
        runMessagesFor (300);
        state.SetIterationTime (mountAndPaint (*stage, rig, {}));
        if (rig->session().interactionLayer() == nullptr)
            state.SkipWithError (("not mounted: " + rig->session().message()).toRawUTF8());
    }
    state.SetLabel ("target 2500 ms");
}
BENCHMARK (BM_ColdMountToFirstSkinnedPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_DecodedMountToFirstSkinnedPaint (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    std::unique_ptr<SessionOverEditor> rig;
    mountAndPaint (*stage, rig, {});
    for (auto _ : state)
    {
        // The caller keeps the decoded package and hands it in, as the
        // editor does with the retained art of the skin it showed last.
        auto kept = rig->session().skinSurface().installedPackage();
        rig.reset();
        state.SetIterationTime (mountAndPaint (*stage, rig, std::move (kept)));
        if (rig->session().interactionLayer() == nullptr)
            state.SkipWithError (("not mounted: " + rig->session().message()).toRawUTF8());
    }
    state.SetLabel ("target 150 ms");
}
BENCHMARK (BM_DecodedMountToFirstSkinnedPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

void BM_UnchangedTick (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    SessionOverEditor rig (stage->processor, *stage->editor);
    rig.load (stage->silver);
    runMessagesFor (1500); // every widget captured and warped once
    const auto before = rig.session().contentMetrics();
    for (auto _ : state)
        rig.session().timerCallback();
    const auto after = rig.session().contentMetrics();
    state.counters["skipped_share"] = (double) (after[4] - before[4]) / (double) state.iterations();
    state.SetLabel ("target 0.5 ms");
}
BENCHMARK (BM_UnchangedTick)->Unit (benchmark::kMicrosecond);

void BM_ScopeFrameRepaint (benchmark::State& state)
{
    const bool surfaceOnly = state.range (0) != 0;
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    SessionOverEditor rig (stage->processor, *stage->editor);
    rig.load (stage->silver);
    juce::MidiBuffer chord;
    for (const auto note : { 57, 60, 64 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    stage->playBlock (chord);
    runMessagesFor (1500);

    auto& surface = rig.session().skinSurface();
    juce::Rectangle<int> dirty;
    surface.onRepaintArea = [&] (juce::Rectangle<int> area) { dirty = dirty.getUnion (area); };
    std::int64_t frames = 0, pixels = 0;
    for (auto _ : state)
    {
        // One 30 Hz frame of sound reaches the page and its warped scope
        // patch reaches the surface; only the repaint it asks for is timed.
        state.PauseTiming();
        dirty = {};
        const auto published = rig.session().contentMetrics()[2];
        for (int block = 0; block < 6; ++block)
            stage->playBlock();
        stage->editor->getArtboard().runRefreshTick();
        rig.session().timerCallback();
        const auto deadline = Clock::now() + std::chrono::seconds (2);
        while (rig.session().contentMetrics()[2] == published && Clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        rig.session().timerCallback(); // collects the result and hands it to the surface
        const auto area = stage->editor->getLocalArea (&surface, dirty);
        frames += dirty.isEmpty() ? 0 : 1;
        pixels += (std::int64_t) area.getWidth() * area.getHeight();
        state.ResumeTiming();

        if (surfaceOnly)
        {
            juce::Graphics g (stage->frame);
            g.reduceClipRegion (dirty);
            surface.paintEntireComponent (g, true);
        }
        else
        {
            stage->paint (area);
        }
    }
    surface.onRepaintArea = nullptr;
    state.counters["frames_with_patch"] = (double) frames / (double) state.iterations();
    state.counters["repainted_pixels"] = (double) pixels / (double) state.iterations();
    state.SetLabel (surfaceOnly ? "the surface alone, no target" : "1210 x 679, target 2 ms");
}
// Arg 0: the editor as the window repaints it, the vector page under the
// picture included; arg 1: the skin surface alone, to tell the two apart.
BENCHMARK (BM_ScopeFrameRepaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (60);

double processCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) / 1.0e6;
}

/** The process's share of one core while the editor sits idle for five
    seconds: its refresh, and with a skin the surface's polls and the
    session's ticks, all on their timers as in a host. */
double idleCpuPercent()
{
    const auto cpuBefore = processCpuSeconds();
    const auto start = Clock::now();
    runMessagesFor (5000);
    const auto wall = std::chrono::duration<double> (Clock::now() - start).count();
    return 100.0 * (processCpuSeconds() - cpuBefore) / wall;
}

void BM_IdleSkinnedPage (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    SessionOverEditor rig (stage->processor, *stage->editor);
    rig.load (stage->silver);
    runMessagesFor (1500);
    for (auto _ : state)
        state.counters["cpu_percent"] = idleCpuPercent();
    state.SetLabel ("target 2 % of one core");
}
BENCHMARK (BM_IdleSkinnedPage)->Unit (benchmark::kSecond)->Iterations (1);

/** The same editor without a skin, to tell the session's share from the
    editor's own. */
void BM_IdleVectorPage (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    runMessagesFor (500);
    for (auto _ : state)
        state.counters["cpu_percent"] = idleCpuPercent();
    state.SetLabel ("baseline, no target");
}
BENCHMARK (BM_IdleVectorPage)->Unit (benchmark::kSecond)->Iterations (1);
} // namespace
