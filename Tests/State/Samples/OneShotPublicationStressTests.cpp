#include "PublicationTestSupport.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quarmelo::test::samples;
using vornith::state::OneShotBundle;
using vornith::state::OneShotState;
using vornith::state::OneShotStateInspector;

namespace
{
/** What the simulated audio thread saw. */
struct AudioThreadReport
{
    std::atomic<int> blocks { 0 };
    std::atomic<int> adoptions { 0 };
    std::atomic<int> damagedReads { 0 };
    std::atomic<std::size_t> allocations { 0 };
};

/** Reads every value of the adopted set as a voice would; a set freed under
    the reader would show its poison (NaN) or another set's marker. */
bool setLooksIntact (const OneShotBundle& bundle)
{
    const auto* sample = bundle.assets[0].sample.get();
    if (sample == nullptr)
        return &bundle == OneShotBundle::sharedEmpty().get();
    const auto& left = sample->audio->left;
    const float marker = left.front();
    if (! std::isfinite (marker))
        return false;
    for (const float v : left)
        if (v != marker)
            return false;
    return true;
}

void runAudioThread (OneShotState& state, const std::atomic<bool>& stop, AudioThreadReport& report)
{
    quarmelo::test::ScopedAllocationCounter counter;
    const OneShotBundle* playing = nullptr;

    while (! stop.load())
    {
        // Voices switch to the new set at commit, so the previous one is free
        // to go at the start of the next block.
        if (state.previousAudioBundle() != nullptr)
            state.releasePreviousAudioBundle();

        if (const auto* adopted = state.beginAudioAdoption())
        {
            if (! setLooksIntact (*adopted))
                ++report.damagedReads;
            playing = adopted;
            state.commitAudioAdoption();
            ++report.adoptions;
        }

        if (playing != nullptr && ! setLooksIntact (*playing))
            ++report.damagedReads;
        ++report.blocks;
    }
    report.allocations = counter.allocations();
}
} // namespace

TEST (OneShotPublicationStress, AudioThreadAdoptsWhileSetsAreReplaced)
{
    constexpr int publications = 1500;
    FreeTracker tracker;
    AudioThreadReport report;
    {
        OneShotState state;
        std::atomic<bool> stop { false };

        std::thread audio ([&]
        {
            tracker.forbiddenThread = std::this_thread::get_id();
            runAudioThread (state, stop, report);
        });

        // A timer thread collecting as the processor's 60 Hz timer does, only
        // much faster.
        std::thread timer ([&]
        {
            while (! stop.load())
            {
                state.collectRetiredAsync();
                std::this_thread::yield();
            }
        });

        std::vector<std::shared_ptr<const OneShotBundle>> undoSteps;
        for (int i = 1; i <= publications; ++i)
        {
            // Markers stay exact and within the +/-64 a sample may hold.
            auto next = tracker.bundle ((float) i / 32.0f, 64 + (std::size_t) (i % 7));
            if (next == nullptr || ! next->holdsAudio())
            {
                ADD_FAILURE() << "set " << i << " could not be built";
                break;
            }
            // Some sets stay alive in undo steps for a while, and some are
            // made current again.
            if (i % 5 == 0)
                undoSteps.push_back (next);
            if (undoSteps.size() > 8)
                undoSteps.erase (undoSteps.begin());
            OneShotStateInspector::publish (state, i % 11 == 0 && ! undoSteps.empty() ? undoSteps.front() : next);
        }
        undoSteps.clear();

        // Let the audio thread catch up with the last set before stopping.
        const auto* last = OneShotStateInspector::shared (state).published.load();
        while (OneShotStateInspector::shared (state).audioCurrent.load() != last)
            std::this_thread::yield();
        stop = true;
        audio.join();
        timer.join();

        // Once the audio thread has let go of everything but the current set,
        // collection frees every replaced set.
        state.releasePreviousAudioBundle();
        OneShotStateInspector::shared (state).reapRequested = true;
        state.collectRetiredAsync();
        ASSERT_TRUE (drainSampleWorkers());
        EXPECT_EQ (tracker.alive.load(), 1) << "only the current set's audio is left";
    }
    waitUntil ([&] { return tracker.alive.load() == 0; });

    EXPECT_GT (report.adoptions.load(), 0);
    EXPECT_EQ (report.damagedReads.load(), 0);
    EXPECT_EQ (report.allocations.load(), 0u) << "the audio thread allocates nothing";
    EXPECT_EQ (tracker.freedOnForbiddenThread.load(), 0) << "nothing is freed on the audio thread";
    EXPECT_EQ (tracker.alive.load(), 0) << "every set's audio is freed in the end";
    EXPECT_EQ (tracker.freedOnPoolWorker.load() + tracker.freedElsewhere.load(), publications);
    std::cout << "[ stress ] blocks " << report.blocks.load() << ", adoptions " << report.adoptions.load()
              << ", freed on sample workers " << tracker.freedOnPoolWorker.load() << ", elsewhere "
              << tracker.freedElsewhere.load() << std::endl;
}
