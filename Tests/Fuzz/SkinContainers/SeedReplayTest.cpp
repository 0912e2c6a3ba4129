// Replays a fuzz target's seeds, written by the skin format writers, in the
// ordinary test run, so every build proves the seeds still run clean.

#include "SkinContainerSeeds.h"

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

TEST (SkinContainerSeedReplay, EverySeedRunsClean)
{
    // QUARMELO_FUZZ_SEEDS names the writer of this target's seeds.
    const auto seeds = quarmelo::test::QUARMELO_FUZZ_SEEDS();
    ASSERT_FALSE (seeds.empty());

    for (const auto& [name, bytes] : seeds)
        EXPECT_EQ (LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0) << name;
}
