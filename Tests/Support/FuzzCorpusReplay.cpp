// Replays a fuzz target's seed corpus through its entry point in the ordinary
// test run, so every build proves the seeds still pass; each regression seed
// a finding left behind stays proven too. Timed fuzzing is scripts/fuzz.sh.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// The suite is the target's name, given by the build.
TEST (QUARMELO_FUZZ_REPLAY_SUITE, EverySeedRunsClean)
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
