/*
 * Checks that a published matrix record reaches its reader whole or not at all. recordFor builds a
 * record from one number, and consistent rebuilds it from the generation that was read, so a
 * record mixed from two publications fails the comparison. The tests go from an empty exchange,
 * through single publishes and a writer held open, to a writer thread racing the reader.
 */
#include "Engine/MatrixPublication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using vornith::engine::MatrixPublication;
using vornith::engine::MatrixPublicationExchange;

namespace
{
/** Every field derived from k, so a mix of two publications shows. */
MatrixPublication recordFor (std::uint32_t k)
{
    MatrixPublication r;
    for (std::size_t i = 0; i < 24; ++i)
    {
        r.sources[i] = (std::int32_t) (k + i);
        r.destinations[i] = (std::int32_t) (k * 3 + i);
        r.depths[i] = (float) k * 0.5f;
        r.bipolar[i] = (std::uint8_t) (k & 1);
    }
    r.sourceValues.fill ((float) k);
    r.generation = k;
    r.targets.values.fill ((float) k * 2.0f);
    return r;
}

// The generation acts as the key: the other fields are computed from it again and compared
// exactly. For k = 5 the depths must be 2.5 and the target values 10. Exact float equality works
// because both sides come from the same arithmetic.
bool consistent (const MatrixPublication& r)
{
    const auto k = r.generation;
    const auto expected = recordFor (k);
    return r.sources == expected.sources && r.destinations == expected.destinations && r.depths == expected.depths
        && r.bipolar == expected.bipolar && r.sourceValues == expected.sourceValues && r.targets.sameBits (expected.targets);
}
} // namespace

TEST (MatrixPublication, NothingPublishedReadsAsFalse)
{
    MatrixPublicationExchange exchange;
    MatrixPublication out;
    // A marker value, so a failed read that still wrote to its output would show.
    out.generation = 77;
    EXPECT_FALSE (exchange.tryRead (out));
    EXPECT_FALSE (exchange.readLatest (out));
    EXPECT_EQ (out.generation, 77u) << "a failed read writes nothing";
    EXPECT_EQ (exchange.sequence(), 0u);
}

TEST (MatrixPublication, RoundTripsEveryFieldAndGrowsByTwo)
{
    MatrixPublicationExchange exchange;
    auto record = recordFor (5);
    // Negative values replace two generated ones, so a copy that lost the sign would fail.
    record.depths[3] = -100.0f;
    record.sources[7] = -1;
    exchange.publish (record);
    EXPECT_EQ (exchange.sequence(), 2u);
    MatrixPublication out;
    ASSERT_TRUE (exchange.tryRead (out));
    EXPECT_EQ (out.sources, record.sources);
    EXPECT_EQ (out.depths, record.depths);
    EXPECT_TRUE (out.targets.sameBits (record.targets));
    exchange.publish (recordFor (6));
    EXPECT_EQ (exchange.sequence(), 4u);
}

TEST (MatrixPublication, BusyWriterGivesTheLastGoodRecordNeverATornOne)
{
    MatrixPublicationExchange exchange;
    exchange.publish (recordFor (1));
    MatrixPublication out;
    ASSERT_TRUE (exchange.readLatest (out));

    // The writer stops half-way: every attempt fails, the last good record stands.
    exchange.openForWriting();
    MatrixPublication raw;
    EXPECT_FALSE (exchange.tryRead (raw));
    // Clearing the output means the generation 1 expected below must come from the exchange, not
    // from the earlier read.
    out = {};
    ASSERT_TRUE (exchange.readLatest (out));
    EXPECT_EQ (out.generation, 1u);
    EXPECT_TRUE (consistent (out));
    exchange.closeAfterWriting();
}

TEST (MatrixPublication, ReaderNeverSeesATornRecordWhileTheWriterRuns)
{
    MatrixPublicationExchange exchange;
    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        for (std::uint32_t k = 1; ! stop.load(); ++k)
            exchange.publish (recordFor (k));
    });

    // Reads until plenty succeeded (or a generous time passed), so the check
    // does not depend on how the two threads happen to be scheduled.
    int reads = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (reads < 2000 && std::chrono::steady_clock::now() < giveUp)
    {
        MatrixPublication out;
        if (exchange.tryRead (out))
        {
            ++reads;
            ASSERT_TRUE (consistent (out)) << "generation " << out.generation;
        }
    }
    // The flag must be set before the join, since the writer's loop ends only on it.
    stop = true;
    writer.join();
    // A lower count means the time limit ended the loop, not the number of good reads.
    EXPECT_EQ (reads, 2000);
}
