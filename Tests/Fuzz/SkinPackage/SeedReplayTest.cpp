// Replays the skin package fuzz target's seeds in the ordinary test run, so
// every build proves the seeds and the harness still run clean.

#include "SkinPackageFuzzInput.h"

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

TEST (SkinPackageSeeds, EverySeedRunsClean)
{
    const auto seeds = quarmelo::test::skinPackageSeeds();
    ASSERT_FALSE (seeds.empty());

    for (const auto& [name, bytes] : seeds)
    {
        ASSERT_TRUE (quarmelo::test::decodeSkinFiles (bytes.getData(), bytes.getSize()).has_value()) << name;
        EXPECT_EQ (LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0) << name;
    }
}
