#pragma once

#include "SamplesTestSupport.h"

#include "State/Samples/OneShotState.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vornith::state
{
/** Reaches the shared state the way the lane operations and undo steps do. */
struct OneShotStateInspector
{
    static OneShotState::Shared& shared (OneShotState& state) { return *state.shared; }
    static std::weak_ptr<OneShotState::Shared> weakShared (OneShotState& state) { return state.shared; }

    /** Publishes as a lane operation does: room reserved, then under the lock. */
    static void publish (OneShotState& state, std::shared_ptr<const OneShotBundle> next)
    {
        auto& s = *state.shared;
        const std::lock_guard<std::mutex> lock (s.mutex);
        s.retired.reserve (s.retired.size() + 1);
        OneShotState::publishLocked (s, std::move (next));
    }
};
} // namespace vornith::state

namespace quarmelo::test::samples
{
/** Waits until the sample workers have no job left. */
inline bool drainSampleWorkers()
{
    auto& pool = vornith::state::OneShotState::sampleWorkers();
    for (int i = 0; i < 5000; ++i)
    {
        if (pool.getNumJobs() == 0)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

/** Waits until the condition holds; false after five seconds. */
template <typename Condition>
bool waitUntil (Condition condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return condition();
}

/** Records where decoded audio is freed and poisons it first, so that a reader
    that kept using freed audio would see NaN. */
struct FreeTracker
{
    std::atomic<int> alive { 0 };
    std::atomic<int> freedOnPoolWorker { 0 };
    std::atomic<int> freedElsewhere { 0 };
    std::atomic<int> freedOnForbiddenThread { 0 };
    std::atomic<std::thread::id> forbiddenThread {};

    /** A final release frees its audio while the pool deletes the finished
        job, just after the job has left the pool's queue: wait for the audio
        itself, not only for the queue, before this tracker goes away. */
    ~FreeTracker()
    {
        drainSampleWorkers();
        waitUntil ([this] { return alive.load() == 0; });
    }

    std::shared_ptr<const AudioData> track (std::shared_ptr<AudioData> audio)
    {
        ++alive;
        return std::shared_ptr<const AudioData> (new AudioData (std::move (*audio)), [this] (const AudioData* data)
        {
            auto* writable = const_cast<AudioData*> (data);
            std::fill (writable->left.begin(), writable->left.end(), std::numeric_limits<float>::quiet_NaN());
            if (std::this_thread::get_id() == forbiddenThread.load())
                ++freedOnForbiddenThread;
            if (juce::Thread::getCurrentThread() != nullptr)
                ++freedOnPoolWorker;
            else
                ++freedElsewhere;
            --alive;
            delete data;
        });
    }

    /** A one-lane set whose audio is tracked and whose every value is marker. */
    std::shared_ptr<const vornith::state::OneShotBundle> bundle (float marker, std::size_t frames = 256)
    {
        auto audio = std::make_shared<AudioData>();
        audio->left.assign (frames, marker);
        auto sample = std::make_shared<Sample>();
        sample->audio = track (audio);
        return vornith::state::OneShotState::fromSamples (
            { vornith::state::makeAsset (sample, "tracked"), vornith::state::OneShotAsset {}, vornith::state::OneShotAsset {} },
            {});
    }
};
} // namespace quarmelo::test::samples
