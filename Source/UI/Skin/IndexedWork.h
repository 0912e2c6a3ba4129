#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vornith::skin::native
{
/** Threads besides the caller's that share the frames of a control or the
    tiles of a picture: one per million pixels, at most three, and never more
    than the machine has cores to spare. */
inline size_t extraThreadsForPixels (size_t pixels)
{
    constexpr size_t pixelsPerExtraThread = 1 << 20;
    constexpr size_t mostExtraThreads = 3;
    return std::min<size_t> ({ pixels / pixelsPerExtraThread, mostExtraThreads,
                               (size_t) std::max (juce::SystemStats::getNumCpus() - 1, 0) });
}

/** The item a run of indexed work first failed at, and what it threw. */
using IndexedFailure = std::optional<std::pair<size_t, std::exception_ptr>>;

/** Runs `work (i)` for every i below `count` on the calling thread and on
    `extraThreads` threads of its own, items taken in rising order. After a
    failure no higher item is started, and every lower one still runs, so the
    answer is the failure a plain loop would have met first: the lowest item
    that failed, or nothing. Every thread has ended when this returns. */
template <typename Work>
IndexedFailure runIndexedWork (size_t count, size_t extraThreads, Work&& work)
{
    std::atomic<size_t> next { 0 };
    std::mutex mutex;
    IndexedFailure failure;

    const auto drain = [&]
    {
        for (auto i = next.fetch_add (1); i < count; i = next.fetch_add (1))
        {
            try
            {
                work (i);
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (! failure || i < failure->first)
                    failure = std::pair<size_t, std::exception_ptr> (i, std::current_exception());

                next = count;
            }
        }
    };

    std::vector<std::future<void>> helpers;

    for (size_t i = 0; i < extraThreads; ++i)
        helpers.push_back (std::async (std::launch::async, drain));

    drain();

    for (auto& helper : helpers)
        helper.wait();

    return failure;
}
} // namespace vornith::skin::native
