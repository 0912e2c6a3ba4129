#pragma once

#include "PublicationTestSupport.h"

#include "State/Samples/OneShotHistoryAction.h"

#include <juce_core/juce_core.h>

namespace quarmelo::test::samples
{
/** Occupies both sample workers until released, so requests queued meanwhile
    wait for their worker and later ones merge into them. */
class WorkerGate
{
public:
    WorkerGate()
    {
        auto& pool = vornith::state::OneShotState::sampleWorkers();
        for (int i = 0; i < pool.getNumThreads(); ++i)
            pool.addJob (new Blocker (shared), true);
        const int threads = pool.getNumThreads();
        waitUntil ([this, threads] { return shared->started.load() == threads; });
    }

    ~WorkerGate() { release(); }

    void release() { shared->open.signal(); }

private:
    /** Lives as long as the last blocker, which may still be leaving the wait
        when the gate itself is gone. */
    struct Shared
    {
        juce::WaitableEvent open { true };
        std::atomic<int> started { 0 };
    };

    struct Blocker final : juce::ThreadPoolJob
    {
        explicit Blocker (std::shared_ptr<Shared> s) : juce::ThreadPoolJob ("gate"), state (std::move (s)) {}
        JobStatus runJob() override
        {
            ++state->started;
            state->open.wait (-1);
            return jobHasFinished;
        }
        std::shared_ptr<Shared> state;
    };

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

/** Waits until no lane of the state has work pending or running. */
inline bool settle (vornith::state::OneShotState& state)
{
    auto& s = vornith::state::OneShotStateInspector::shared (state);
    return waitUntil ([&s]
    {
        const std::lock_guard<std::mutex> lock (s.mutex);
        for (const auto& p : s.pending)
            if (p.scheduled || p.operation != vornith::state::OneShotState::LaneOperation::none)
                return false;
        return true;
    });
}

/** A mono 16-bit WAV of a sine at the given frequency. */
inline juce::File writeTone (const TempFolder& temp, const juce::String& name, double hz, std::size_t frames = 4800,
                             int unityNote = -1)
{
    std::vector<float> tone (frames);
    for (std::size_t i = 0; i < frames; ++i)
        tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / 48000.0);
    const auto file = temp.file (name);
    writeFloatWav (file, { tone }, 48000, unityNote);
    return file;
}

inline vornith::state::OneShotState::HistoryAction* asLaneStep (const std::shared_ptr<vornith::state::EditHistory::Action>& a)
{
    return dynamic_cast<vornith::state::OneShotState::HistoryAction*> (a.get());
}
} // namespace quarmelo::test::samples
