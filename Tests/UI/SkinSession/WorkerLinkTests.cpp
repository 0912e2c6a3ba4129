// The session's side of the projection worker: requests coalesce while a
// job runs, results of another generation are dropped, and a stopped
// session's job publishes nothing.

#include "UI/SkinSession/NativeSkinWorkerLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using vornith::skin::native::DisplayPlane;
using vornith::skin::native::NativeSkinWorkerLink;
using vornith::skin::native::NativeSkinWorkerState;
using vornith::skin::native::Package;

// A complete request that can really be projected: one orange picture of 40 by 20 and a slightly
// skewed quad on a canvas of 200 by 100. Requests differ in their generation alone, so tests can
// tell which one survived.
NativeSkinWorkerState::Request requestOf (std::uint64_t generation)
{
    auto package = std::make_shared<Package>();
    package->canvas = { 200, 100 };

    // A software image keeps its pixels in plain memory, so a job on another thread can read them
    // without a graphics context.
    juce::Image content (juce::Image::ARGB, 40, 20, true, juce::SoftwareImageType());
    content.clear (content.getBounds(), juce::Colours::orange);

    NativeSkinWorkerState::Request request;
    request.generation = generation;
    request.package = package;
    request.inputs.push_back (
        { DisplayPlane::fromQuad ("screen", { { { 10, 10 }, { 90, 12 }, { 88, 50 }, { 12, 48 } } }, package->canvas),
          content });
    return request;
}

/** Waits until no job is queued or running; false after five seconds. */
bool waitUntilIdle (NativeSkinWorkerState& state)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        {
            // The lock ends with this inner block, before the sleep; held any longer it would keep
            // the job from reporting that it is done.
            const std::lock_guard<std::mutex> lock (state.mutex);
            if (! state.busy)
                return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

TEST (NativeSkinWorkerLink, AResultOfAnotherGenerationIsDropped)
{
    // Generations must be equal, not merely recent enough: 1 against 2 is stale, and 3 against 2
    // is dropped as well.
    const struct
    {
        std::uint64_t made, installed;
        bool taken;
    } cases[] = { { 1, 1, true }, { 1, 2, false }, { 3, 2, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.made) + " -> " + juce::String (c.installed));
        NativeSkinWorkerLink link;
        // Written without the mutex, as no job has been posted that could touch the state.
        link.shared()->output = NativeSkinWorkerState::Output { c.made, {}, "" };

        const auto taken = link.take (c.installed);
        EXPECT_EQ (taken.has_value(), c.taken);
        if (taken)
        {
            EXPECT_EQ (taken->generation, c.made);
        }
        // Taken or dropped, it is gone: a later tick does not see it again.
        EXPECT_FALSE (link.shared()->output.has_value());
    }
}

TEST (NativeSkinWorkerLink, RequestsPostedWhileAJobRunsReplaceEachOther)
{
    NativeSkinWorkerLink link;
    auto& state = *link.shared();
    {
        const std::lock_guard<std::mutex> lock (state.mutex);
        // With the worker marked busy, a post can do no more than leave its request for later,
        // which makes the outcome independent of timing.
        state.busy = true; // as if a job were running
    }

    link.post (requestOf (4));
    link.post (requestOf (5));

    const std::lock_guard<std::mutex> lock (state.mutex);
    ASSERT_TRUE (state.pending.has_value());
    EXPECT_EQ (state.pending->generation, 5u);
    EXPECT_EQ (state.latestGeneration, 5u);
    // Both posts are counted although the second replaced the first. The counters are read with
    // the mutex held, so metrics() must not lock it itself.
    EXPECT_EQ (link.metrics()[3], 2u);
    EXPECT_EQ (link.metrics()[2], 0u);
    // No job exists that would pick this request up or clear the flag, so the test puts the state
    // back to idle.
    state.pending.reset();
    state.busy = false;
}

TEST (NativeSkinWorkerLink, AnIdleWorkerStartsAJobThatPublishesTheResult)
{
    NativeSkinWorkerLink link;
    link.post (requestOf (7));
    // The job runs on its own thread; taking the output without this wait could come too early and
    // find nothing.
    ASSERT_TRUE (waitUntilIdle (*link.shared()));

    const auto output = link.take (7);
    ASSERT_TRUE (output.has_value());
    EXPECT_TRUE (output->error.isEmpty());
    ASSERT_EQ (output->patches.size(), 1u);
    EXPECT_EQ (output->patches[0].id, "screen");

    const auto metrics = link.metrics();
    EXPECT_EQ (metrics[0], 1u); // projected
    EXPECT_EQ (metrics[2], 1u); // published
    EXPECT_EQ (metrics[3], 1u); // posted
}

TEST (NativeSkinWorkerLink, AStoppedLinksJobPublishesNothing)
{
    NativeSkinWorkerLink link;
    // Stopped before the post, so the result cannot depend on how far a job had got.
    link.stop();
    link.post (requestOf (1));
    ASSERT_TRUE (waitUntilIdle (*link.shared()));

    EXPECT_FALSE (link.take (1).has_value());
    EXPECT_EQ (link.metrics()[2], 0u);
}
} // namespace
