/*
 * Checks how recent stereo output is handed from a pushing side to a reading side. A test switches
 * the consumer on, pushes blocks through Feed and calls takeFrame, which gives null until enough
 * new samples have arrived and again after a frame was taken. Feed numbers its samples upwards
 * from 1 across pushes, so a value tells its place in the stream and a lost, repeated or
 * misordered sample shows as a wrong number. Pushes and takes run on one thread, so races are not
 * exercised here.
 */
#include "DSP/OutputScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace vornith::dsp
{
/** Reads the word that says which slot each side holds. */
struct OutputScopeInspector
{
    static std::uint32_t indexWord (const OutputScope& scope) noexcept { return scope.indexWord.load (std::memory_order_acquire); }
};
} // namespace vornith::dsp

namespace
{
using vornith::dsp::OutputScope;
using vornith::dsp::OutputScopeInspector;

struct Feed
{
    std::vector<float> left, right;
    // Counting in float stays exact up to 2^24, far above the 10000 samples the longest test
    // pushes.
    float next = 1.0f;

    void push (OutputScope& scope, std::size_t n)
    {
        left.resize (n);
        right.resize (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            left[i] = next;
            // The right side is the negated left, so swapped channels fail where both are
            // compared.
            right[i] = -next;
            next += 1.0f;
        }
        scope.push (left.data(), right.data(), n);
    }
};

TEST (OutputScope, RecordsNothingWithoutAConsumer)
{
    auto scope = std::make_unique<OutputScope>();
    Feed feed;
    for (int i = 0; i < 10; ++i)
        feed.push (*scope, 512);
    EXPECT_EQ (OutputScopeInspector::indexWord (*scope), 1u);
    EXPECT_EQ (scope->takeFrame(), nullptr);
}

TEST (OutputScope, PublishesOnceAHundredAndTwentyEightNewSamplesArrived)
{
    auto scope = std::make_unique<OutputScope>();
    scope->setConsumerActive (true);
    Feed feed;
    feed.push (*scope, 100);
    EXPECT_EQ (scope->takeFrame(), nullptr);
    feed.push (*scope, 28);

    const auto* frame = scope->takeFrame();
    ASSERT_NE (frame, nullptr);
    ASSERT_EQ (frame->count, 128u);
    for (std::size_t i = 0; i < 128; ++i)
    {
        EXPECT_EQ (frame->left[i], (float) (i + 1));
        EXPECT_EQ (frame->right[i], -(float) (i + 1));
    }
    EXPECT_EQ (scope->takeFrame(), nullptr); // taken once only
}

TEST (OutputScope, ALongPushKeepsItsLast1024Samples)
{
    auto scope = std::make_unique<OutputScope>();
    scope->setConsumerActive (true);
    Feed feed;
    feed.push (*scope, 4096);
    const auto* frame = scope->takeFrame();
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->count, 1024u);
    // Samples 1 to 4096 went in, so the newest 1024 run from 4096 - 1024 + 1 = 3073 to 4096.
    EXPECT_EQ (frame->left.front(), 3073.0f);
    EXPECT_EQ (frame->left.back(), 4096.0f);
}

TEST (OutputScope, SixtyFourSamplePushesPublishEverySecondPush)
{
    auto scope = std::make_unique<OutputScope>();
    scope->setConsumerActive (true);
    Feed feed;
    std::vector<bool> published;
    for (int i = 0; i < 6; ++i)
    {
        feed.push (*scope, 64);
        published.push_back (scope->takeFrame() != nullptr);
    }
    EXPECT_EQ (published, (std::vector<bool> { false, true, false, true, false, true }));
}

TEST (OutputScope, WrapsTheRingOldestFirst)
{
    auto scope = std::make_unique<OutputScope>();
    scope->setConsumerActive (true);
    Feed feed;
    for (int i = 0; i < 5; ++i)
        feed.push (*scope, 300); // 1500 samples: the ring wrapped
    // Nothing was taken between the pushes, so this must be the newest frame, holding 477 to 1500.
    const auto* frame = scope->takeFrame();
    ASSERT_NE (frame, nullptr);
    ASSERT_EQ (frame->count, 1024u);
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_EQ (frame->left[i], (float) (1500 - 1024 + 1 + i)) << i;
}

TEST (OutputScope, FramesOfAnOlderEpochAreRefused)
{
    auto scope = std::make_unique<OutputScope>();
    scope->setConsumerActive (true);
    Feed feed;
    feed.push (*scope, 256);
    // The frame of the first 256 samples is still untaken here; the switch off and on must make it
    // unreadable.
    scope->setConsumerActive (false);
    scope->setConsumerActive (true);
    EXPECT_EQ (scope->takeFrame(), nullptr);

    // A new epoch starts the ring afresh.
    feed.push (*scope, 128);
    const auto* frame = scope->takeFrame();
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->count, 128u);
    // Feed goes on counting across the switch: 1 to 256 belong to the old epoch, so the new one
    // begins at 257.
    EXPECT_EQ (frame->left[0], 257.0f);
}

TEST (OutputScope, SlotsStayAPermutation)
{
    auto scope = std::make_unique<OutputScope>();
    scope->setConsumerActive (true);
    scope->setSampleRate (96000.0f);
    Feed feed;
    for (int i = 0; i < 50; ++i)
    {
        feed.push (*scope, 200);
        // Taking on pushes 0, 3, 6 and so on leaves two pushes in between unread. Each push brings
        // 200 samples, more than the 128 needed, so a frame is due each time and must end with the
        // latest sample.
        if (i % 3 == 0)
        {
            const auto* frame = scope->takeFrame();
            ASSERT_NE (frame, nullptr);
            EXPECT_EQ (frame->sampleRate, 96000.0);
            EXPECT_EQ (frame->left[frame->count - 1], feed.next - 1.0f);
        }
    }
}
} // namespace
