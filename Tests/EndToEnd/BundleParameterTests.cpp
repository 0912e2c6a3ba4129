#include "BundleFixture.h"

#include "State/Parameters/ParameterTables.h"
#include "Plugin/PluginProcessor.h"

namespace quarmelo::test
{
namespace
{
class BundleParameters : public BundleTest {};

/** The identifier a VST3 host sees for a parameter id string. */
juce::String hostIdFor (std::string_view id)
{
    const auto hash = (juce::uint32) juce::String (id.data(), id.size()).hashCode();
    return juce::String (hash & 0x7fffffffu);
}

TEST_F (BundleParameters, HostSeesExactlyTheInstrumentsParametersInOrder)
{
    const auto hosted = session().automatableParameters();
    ASSERT_EQ (hosted.size(), (size_t) vornith::state::parameterCount);

    for (size_t i = 0; i < hosted.size(); ++i)
        EXPECT_EQ (hosted[i].id, hostIdFor (vornith::state::parameterIds[i]))
            << "row " << i << " (" << vornith::state::parameterIds[i] << ")";
}

TEST_F (BundleParameters, HostSeesTheSameNamesDefaultsStepsLabelsAndTexts)
{
    // The in-process processor is checked row by row against the parameter
    // tables by the parameter tests; here the bundle must show the host the same.
    auto referenceOwner = std::make_unique<VornithAudioProcessor>();
    auto& reference = *referenceOwner;
    const auto& local = reference.getParameters();
    const auto hosted = session().automatableParameters();
    ASSERT_EQ (hosted.size(), (size_t) local.size());

    for (size_t i = 0; i < hosted.size(); ++i)
    {
        const auto* expected = local[(int) i];
        const auto& seen = hosted[i];
        SCOPED_TRACE ("row " + std::to_string (i) + " " + std::string (vornith::state::parameterIds[i]));

        EXPECT_EQ (seen.name, expected->getName (1024));
        EXPECT_EQ (seen.label, expected->getLabel());
        EXPECT_NEAR (seen.defaultValue, expected->getDefaultValue(), 1.0e-6f);
        EXPECT_EQ (seen.defaultText, expected->getText (expected->getDefaultValue(), 1024));
        if (expected->isDiscrete())
            EXPECT_EQ (seen.numSteps, expected->getNumSteps());
    }
}

TEST_F (BundleParameters, MidiControllersReachTheInstrumentThroughControllerMappings)
{
    // VST3 delivers MIDI controllers, pitch bend and aftertouch to a plug-in only
    // through controller-mapped parameters; they exist but are not automatable.
    int mappings = 0;
    for (auto* parameter : session().instance().getParameters())
        if (! parameter->isAutomatable() && parameter->getName (64).startsWith ("MIDI CC"))
            ++mappings;

    EXPECT_EQ (mappings, 16 * 130); // 16 channels x (128 controllers, aftertouch, pitch bend)
}

TEST_F (BundleParameters, ValuesSetByTheHostReachTheInstrument)
{
    auto fresh = loadFresh (48000.0, 256);
    ASSERT_NE (fresh, nullptr);

    // Moving one parameter through the host interface changes the saved state.
    const auto before = fresh->saveState();
    const auto hosted = fresh->automatableParameters();
    ASSERT_FALSE (hosted.empty());
    ASSERT_TRUE (fresh->setParameterByName (hosted[29].name, 0.75f));
    const auto after = fresh->saveState();

    EXPECT_NE (before, after);
}
} // namespace
} // namespace quarmelo::test
