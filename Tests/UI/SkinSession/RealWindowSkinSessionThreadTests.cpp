// The projection worker against the session's 20 Hz tick, for
// ThreadSanitizer (scripts/test.sh runs RealWindowSkinSessionThreads.* in its
// instrumented build, under xvfb-run): a host audio thread keeps a chord
// sounding, so the scope changes on every tick and each tick posts a request
// while the worker is still warping the last (coalesced requests); reloads
// move the generation on under running jobs; and sessions are destroyed
// while their job runs, the job finishing on its own.

#include "EditorShellFixture.h"
#include "GeneratedSessionSkins.h"
#include "SessionOverEditor.h"
#include "TestFolders.h"

#include "UI/SkinSession/NativeSkinWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using quarmelo::test::GeneratedSessionSkins;
using quarmelo::test::runMessagesFor;
using quarmelo::test::SessionOverEditor;
using vornith::skin::SkinId;

enum Metric
{
    projected,
    reused,
    published,
    posted,
    skipped
};

/** A host's audio thread: blocks of 256 samples at about their real pace,
    a chord held from the first block on. */
class AudioThread
{
public:
    explicit AudioThread (VornithAudioProcessor& processor)
        : thread ([this, &processor] { run (processor); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

private:
    void run (VornithAudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (const auto note : { 52, 57, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        while (running)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    std::atomic<bool> running { true };
    std::thread thread;
};

/** Waits until the screen pool has no job left; false after `ms`. */
bool screenPoolIdle (int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    while (vornith::skin::native::screenPool().getNumJobs() > 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runMessagesFor (5);
    }
    return true;
}

struct RealWindowSkinSessionThreads : quarmelo::test::ShownEditor
{
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<quarmelo::test::ScratchFolder>();
        // The smallest pictures: the instrumented build is slow enough.
        skins = std::make_unique<GeneratedSessionSkins> (scratch->child ("skins"), 0.125);
    }

    static void TearDownTestSuite()
    {
        skins.reset();
        scratch.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (skins->failure().isEmpty()) << skins->failure();
        ShownEditor::SetUp();
    }

    static std::unique_ptr<quarmelo::test::ScratchFolder> scratch;
    static std::unique_ptr<GeneratedSessionSkins> skins;
};
std::unique_ptr<quarmelo::test::ScratchFolder> RealWindowSkinSessionThreads::scratch;
std::unique_ptr<GeneratedSessionSkins> RealWindowSkinSessionThreads::skins;

TEST_F (RealWindowSkinSessionThreads, TicksRacingTheWorkerThroughReloadsPublishOnlyForTheMountedPackage)
{
    SessionOverEditor rig (processor, *editor);
    ASSERT_TRUE (rig.load (skins->skin (SkinId::blackConsole)));
    ASSERT_TRUE (rig.session().message().isEmpty()) << rig.session().message();

    {
        AudioThread audio (processor);
        for (int reload = 0; reload < 3; ++reload)
        {
            runMessagesFor (400);
            const auto generation = rig.session().status().loadedGeneration;
            ASSERT_TRUE (rig.load (skins->skin (reload % 2 == 0 ? SkinId::silverConsole : SkinId::blackConsole)));
            ASSERT_TRUE (rig.session().message().isEmpty()) << rig.session().message();
            EXPECT_NE (rig.session().status().loadedGeneration, generation);
        }
        runMessagesFor (400);
    }

    const auto metrics = rig.session().contentMetrics();
    EXPECT_GT (metrics[posted], 10u);
    EXPECT_GT (metrics[published], 0u);
    EXPECT_GT (metrics[projected], 0u);
    // Each published result answers at least one posted request.
    EXPECT_LE (metrics[published], metrics[posted]);
    ASSERT_TRUE (screenPoolIdle (10000));
}

TEST_F (RealWindowSkinSessionThreads, SessionsDestroyedWhileTheirJobRunsLeaveTheJobToFinishAlone)
{
    AudioThread audio (processor);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE (round);
        auto rig = std::make_unique<SessionOverEditor> (processor, *editor);
        ASSERT_TRUE (rig->load (skins->skin (round % 2 == 0 ? SkinId::blackConsole : SkinId::silverConsole)));
        runMessagesFor (150 + 40 * round);

        // One more tick of its own posts the newest capture; the session
        // goes while the worker is busy with it.
        const auto before = rig->session().contentMetrics()[posted];
        rig->session().timerCallback();
        EXPECT_GE (rig->session().contentMetrics()[posted], before);
        rig.reset();
        runMessagesFor (10);
    }
    ASSERT_TRUE (screenPoolIdle (10000)) << "a job of a destroyed session never ended";

    // The pool still serves the next session.
    SessionOverEditor rig (processor, *editor);
    ASSERT_TRUE (rig.load (skins->skin (SkinId::silverConsole)));
    runMessagesFor (400);
    EXPECT_GT (rig.session().contentMetrics()[published], 0u);
}
} // namespace
