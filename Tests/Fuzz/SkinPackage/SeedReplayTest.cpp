// Replays a fuzz target's seeds, written by the skin package fixture
// writers, in the ordinary test run, so every build proves the seeds still
// run clean.

#include "SkinPackageFuzzInput.h"
#include "SkinPackageSeeds.h"

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// QUARMELO_FUZZ_SUITE names the test after the target, so that the replay
// programs register distinct tests.
TEST (QUARMELO_FUZZ_SUITE, EverySeedRunsClean)
{
    // QUARMELO_FUZZ_SEEDS names the writer of this target's seeds.
    const auto seeds = quarmelo::test::QUARMELO_FUZZ_SEEDS();
    ASSERT_FALSE (seeds.empty());

    for (const auto& [name, bytes] : seeds)
        EXPECT_EQ (LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0) << name;
}
