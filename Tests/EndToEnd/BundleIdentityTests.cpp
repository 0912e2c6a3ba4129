#include "BundleFixture.h"

#include "Plugin/PluginProcessor.h"

namespace quarmelo::test
{
namespace
{
class BundleIdentity : public BundleTest {};

TEST_F (BundleIdentity, ReportsTheInstrumentsIdentity)
{
    const auto id = session().identity();

    EXPECT_EQ (id.name, "QUARMELO");
    EXPECT_EQ (id.vendor, "Trelm Audio");
    EXPECT_EQ (id.category, "Instrument|Synth");
    EXPECT_EQ (id.version, "1.2.0");
    EXPECT_EQ (id.format, "VST3");
    EXPECT_TRUE (id.isInstrument);
}

TEST_F (BundleIdentity, HasOneStereoOutputAndNoInput)
{
    const auto id = session().identity();

    EXPECT_EQ (id.numInputBuses, 0);
    ASSERT_EQ (id.numOutputBuses, 1);
    EXPECT_EQ (id.outputBusNames[0], "Output");
    EXPECT_EQ (session().instance().getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_F (BundleIdentity, TakesMidiAndProducesNone)
{
    const auto id = session().identity();

    EXPECT_TRUE (id.acceptsMidi);
    EXPECT_FALSE (id.producesMidi);
}

TEST_F (BundleIdentity, ExposesNoUnnamedProgram)
{
    // The instrument has a single program. The VST3 wrapper publishes a program
    // list only for several programs, so a host sees none, and none without a name.
    const auto id = session().identity();

    EXPECT_EQ (id.numPrograms, 0);
    for (int i = 0; i < id.numPrograms; ++i)
        EXPECT_FALSE (session().instance().getProgramName (i).isEmpty());
}

TEST (ProcessorPrograms, TheSingleProgramHasAName)
{
    auto owner = std::make_unique<VornithAudioProcessor>(); // megabytes of scheduler state: not on the stack
    auto& processor = *owner;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), "Default");

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}
} // namespace
} // namespace quarmelo::test
