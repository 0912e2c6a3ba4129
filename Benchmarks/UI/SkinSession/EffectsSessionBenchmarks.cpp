// The effects skin session over the real editor's pedal board, with the
// generated "silver-console" pedal board (translated pedals, one snapshot
// per order) at its installed size (or at QUARMELO_BENCH_SKIN_SCALE), in a
// window on an X server (run under xvfb-run -a; without a display every
// benchmark is skipped).
//
// Targets:
// - a pedal dropped on the picture to the new order's art adopted and shown:
//   <= 600 ms;
// - a 20 Hz tick of the idle board: <= 0.5 ms on the message thread;
// - a composition with one LED and one selector changed: <= 10 ms per tick
//   on the worker (from the tick's request to the published result, the
//   pool's hand-over included);
// - a cold board mount, loadAsync to the first skinned paint: <= 2.5 s.
//
// The editor runs in a home folder of the benchmark's own.

#include "BenchmarkEditor.h"
#include "BenchmarkHome.h"
#include "EffectsSessionOverEditor.h"
#include "GeneratedEffectsSkins.h"
#include "MessagePump.h"
#include "PedalBoardInWindow.h"
#include "SessionOverEditor.h"

#include "Plugin/Editor/Artboard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
using quarmelo::test::EffectsSessionOverEditor;
using quarmelo::test::EffectsSessionSkin;
using quarmelo::test::GeneratedEffectsSkins;
using quarmelo::test::runMessagesFor;
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** The editor in a window and the generated pedal boards, made once per run. */
struct Stage
{
    Stage()
        : skins (home.folder.getChildFile ("skins"), quarmelo::bench::skinScale())
    {
        if (skins.failure().isEmpty())
            silver = skins.skin (vornith::skin::SkinId::silverConsole);
    }

    /** A block of sound: the processor publishes what the editor shows. */
    void playBlock() { window.playBlock(); }

    /** The editor painted into a fresh image. */
    void paint()
    {
        juce::Graphics g (frame);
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
    GeneratedEffectsSkins skins;
    quarmelo::bench::EditorInWindow window;
    VornithAudioProcessor& processor = window.processor;
    std::unique_ptr<VornithAudioProcessorEditor>& editor = window.editor;
    EffectsSessionSkin silver;
    juce::Image frame { juce::Image::ARGB, 1210, 679, true, juce::SoftwareImageType() };
};

/** Runs messages until `done` holds, with short sleeps so the pools get the cores. */
template <typename Condition>
bool spinUntil (Condition done, std::chrono::seconds limit = std::chrono::seconds (20))
{
    const auto deadline = Clock::now() + limit;
    while (! done())
    {
        if (Clock::now() > deadline)
            return false;
        quarmelo::test::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}

/** The session shows art for the order the board plays. */
bool showsLiveOrder (const EffectsSessionOverEditor::Session& session)
{
    const auto live = session.modulePositions();
    return session.package != nullptr && ! session.status.loading && session.package->hasDestinations (live)
        && session.presented() == live;
}

void BM_ColdBoardMountToFirstSkinnedPaint (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    std::unique_ptr<EffectsSessionOverEditor> rig;
    for (auto _ : state)
    {
        // Nothing keeps the package: it is decoded again from its files.
        rig.reset();
        runMessagesFor (300);
        rig = std::make_unique<EffectsSessionOverEditor> (stage->processor, *stage->editor);
        const auto start = Clock::now();
        rig->startLoad (stage->silver);
        const auto adopted = spinUntil ([&rig] { return rig->session().status.loaded || rig->session().status.error.isNotEmpty(); });
        stage->paint();
        state.SetIterationTime (secondsSince (start));
        if (! adopted || ! rig->session().status.loaded)
            state.SkipWithError (("not mounted: " + rig->session().status.error).toRawUTF8());
    }
    state.SetLabel ("target 2500 ms");
}
BENCHMARK (BM_ColdBoardMountToFirstSkinnedPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_PedalDropToAdoptedNewOrderArt (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    EffectsSessionOverEditor rig (stage->processor, *stage->editor);
    if (! rig.load (stage->silver) || ! rig.session().status.loaded)
    {
        state.SkipWithError ("the board was not mounted");
        return;
    }
    const std::uint8_t effect = 2;
    bool right = true;
    for (auto _ : state)
    {
        // The pedal is carried one slot through the picture, untimed; the
        // drop to the new order's art on screen is timed.
        state.PauseTiming();
        runMessagesFor (120); // the input layer follows the last drop
        const auto to = rig.picturedGripMovedBy (effect, right ? 260.0f : -260.0f);
        quarmelo::test::PointerDrag drag (*stage->editor, rig.picturedGrip (effect));
        drag.moveTo (to, 6);
        right = ! right;
        state.ResumeTiming();

        const auto start = Clock::now();
        drag.release();
        const auto shown = spinUntil ([&rig] { return showsLiveOrder (rig.session()); });
        stage->paint();
        state.SetIterationTime (secondsSince (start));
        if (! shown)
            state.SkipWithError ("the new order's art never arrived");
    }
    state.SetLabel ("target 600 ms");
}
BENCHMARK (BM_PedalDropToAdoptedNewOrderArt)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (8);

void BM_IdleTick (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    EffectsSessionOverEditor rig (stage->processor, *stage->editor);
    rig.load (stage->silver);
    runMessagesFor (1500); // every display captured and composed once
    const auto before = rig.session().contentMetrics();
    for (auto _ : state)
        rig.session().timerCallback();
    const auto after = rig.session().contentMetrics();
    state.counters["skipped_share"] = (double) (after[1] - before[1]) / (double) state.iterations();
    state.SetLabel ("target 0.5 ms");
}
BENCHMARK (BM_IdleTick)->Unit (benchmark::kMicrosecond);

void BM_CompositionWithAnLedAndASelectorChanged (benchmark::State& state)
{
    auto* stage = Stage::get (state);
    if (stage == nullptr)
        return;
    EffectsSessionOverEditor rig (stage->processor, *stage->editor);
    rig.load (stage->silver);
    runMessagesFor (1500);
    auto& session = rig.session();
    auto& tree = stage->processor.getParameterTree();
    int round = 0;
    for (auto _ : state)
    {
        // The LED and the selector change and the board takes the values,
        // untimed; the tick's capture and post and the worker's composition
        // up to the published result are timed.
        state.PauseTiming();
        ++round;
        tree.getParameter ("delay.active")->setValueNotifyingHost (round % 2 == 0 ? 0.0f : 1.0f);
        tree.getParameter ("sat.type")->setValueNotifyingHost (round % 2 == 0 ? 0.0f : 1.0f);
        stage->playBlock();
        stage->editor->getArtboard().runRefreshTick();
        const auto published = session.contentMetrics()[2];
        state.ResumeTiming();

        session.timerCallback();
        const auto deadline = Clock::now() + std::chrono::seconds (5);
        while (session.contentMetrics()[2] == published && Clock::now() < deadline)
            std::this_thread::yield();
        if (session.contentMetrics()[2] == published)
        {
            const auto m = session.contentMetrics();
            state.SkipWithError (("no composition was published; posted " + juce::String (m[0]) + " skipped " + juce::String (m[1]) + " published " + juce::String (m[2]) + " applied " + juce::String (m[3]) + " error " + session.status.error).toRawUTF8());
            break;
        }
    }
    state.SetLabel ("target 10 ms");
}
BENCHMARK (BM_CompositionWithAnLedAndASelectorChanged)->Unit (benchmark::kMillisecond)->Iterations (30);
} // namespace
