/*
 * Drives a processor by control id and moves its state in and out as memory blocks. The control
 * helpers turn an id into a row with rowOf, then use the processor's own lookups to reach the
 * value or parameter. A global test environment redirects the default sound path before the tests
 * run, so makeProcessor has to be called from within a test.
 */
#include "ProcessorStateRig.h"
#include "StoredSoundFixture.h"

#include "State/HostStateSchema.h"
#include "State/UserDefaultState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace quarmelo::test
{
namespace
{
    /** Every processor in these tests starts from the factory sound, whatever
        default the user running them has saved. */
    class NoUserDefaultSound final : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // The process id keeps test runs going on at the same time from sharing a path.
            // Nothing here creates the file.
            const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("quarmelo-host-state-" + juce::String ((int) ::getpid()))
                                  .getChildFile ("no-default-state.bin");
            ::setenv (vornith::state::UserDefaultState::environmentVariable, path.getFullPathName().toRawUTF8(), 1);
        }
    };

    // The variable exists only so that registration happens during static initialisation.
    // GoogleTest takes ownership of the environment and deletes it.
    [[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new NoUserDefaultSound);
} // namespace

std::unique_ptr<VornithAudioProcessor> makeProcessor()
{
    return std::make_unique<VornithAudioProcessor>();
}

float plain (const VornithAudioProcessor& processor, std::string_view id)
{
    return processor.rawValueForControl (rowOf (id))->load();
}

void setPlain (VornithAudioProcessor& processor, std::string_view id, float value)
{
    auto* parameter = processor.parameterForControl (rowOf (id));
    // The host call takes a normalised value, so the plain one goes through the parameter's own
    // range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void editControl (VornithAudioProcessor& processor, std::string_view id, float plainValue)
{
    // The gesture calls take a control while the range belongs to the parameter, so the same row
    // is looked up both ways.
    const auto control = vornith::preview::controlAt ((std::size_t) rowOf (id));
    auto* parameter = processor.parameterForControl (rowOf (id));
    processor.beginControlGesture (control);
    processor.setNormalizedValue (control, parameter->convertTo0to1 (plainValue));
    processor.endControlGesture (control);
}

juce::MemoryBlock stateOf (VornithAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

juce::MemoryBlock editStateOf (VornithAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getEditStateInformation (blob);
    return blob;
}

void load (VornithAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}
} // namespace quarmelo::test
