// Replays a fuzz target's seed corpus in the ordinary test run, so every
// build proves the seeds still pass; the timed fuzzing is scripts/fuzz.sh.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// Test names are global in ctest, so a target may name its own suite.
#ifndef QUARMELO_FUZZ_SUITE
 #define QUARMELO_FUZZ_SUITE CorpusReplay
#endif
#define QUARMELO_REPLAY_TEST(suite) TEST (suite, EverySeedRunsClean)

QUARMELO_REPLAY_TEST (QUARMELO_FUZZ_SUITE)
{
    const juce::File corpus (QUARMELO_FUZZ_CORPUS);
    const auto seeds = corpus.findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (seeds.isEmpty());

    for (const auto& seed : seeds)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes));
        EXPECT_EQ (LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0)
            << seed.getFileName();
    }
}
