// A project saved with a sound that differs from the start sound in every
// kind of setting (parameters, effect order, LFO shapes, macro names,
// arpeggiator, One Note session) comes back into a fresh instance of the real
// bundle: the state it writes again is byte-identical and it renders the same
// audio.

#include "BundleFixture.h"

#include "Plugin/PluginProcessor.h"
#include "State/UserDefaultState.h"

#include <cstdlib>
#include <unistd.h>

namespace quarmelo::test
{
namespace
{
class BundleState : public BundleTest
{
public:
    static void SetUpTestSuite()
    {
        // The instances of this test start from the factory sound, whatever
        // default sound the user running it has saved.
        const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("quarmelo-e2e-state-" + juce::String ((int) ::getpid()))
                              .getChildFile ("default-state.bin");
        ::setenv (vornith::state::UserDefaultState::environmentVariable, path.getFullPathName().toRawUTF8(), 1);
        BundleTest::SetUpTestSuite();
    }
};

/** The settings a host cannot reach through parameters, made on an instance
    in this process and handed over as a project blob. */
juce::MemoryBlock editedSound()
{
    auto processor = std::make_unique<VornithAudioProcessor>();
    processor->requestRackOrder ({ 1, 4, 0, 3, 2 });
    processor->setMacroName (0, "Growl");
    processor->setMacroName (2, "Shimmer");
    vornith::dsp::mod::EditableShape shape;
    shape.points[1].y = 0.25f;
    shape.points[2].curve = 0.5f;
    shape.timeGrid = 32;
    processor->setEditableLfoShape (2, shape);
    processor->setArpeggiatorSettingsWord (1u | (1u << 2) | (4u << 4) | (1u << 7));
    processor->getOneNote().setMood (2);
    processor->setOneNoteRoleRouting (true);

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    return blob;
}

juce::MidiBuffer phrase()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 64);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90), 4000);
    midi.addEvent (juce::MidiMessage::noteOff (1, 48), 20000);
    midi.addEvent (juce::MidiMessage::noteOff (1, 55), 26000);
    return midi;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

/** The instrument's own state inside the blob a VST3 host keeps (the host's
    wrapper stores the component state as Base64 in its own XML). */
juce::MemoryBlock processorStateInside (const juce::MemoryBlock& hostBlob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (xml == nullptr)
        return {};
    const auto* component = xml->getChildByName ("IComponent");
    if (component == nullptr)
        return {};
    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (component->getAllSubText()))
        return {};

    const juce::String rootType ("VORNITH_ANALOG_M1");
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t at = 0; at + (size_t) rootType.length() < bytes.getSize(); ++at)
        if (std::memcmp (data + at, rootType.toRawUTF8(), (size_t) rootType.length() + 1) == 0)
            return juce::MemoryBlock (data + at, bytes.getSize() - at);
    return {};
}

/** A host blob of `hostBlob`'s kind whose instrument state is `state`. */
juce::MemoryBlock withProcessorState (const juce::MemoryBlock& hostBlob, const juce::MemoryBlock& state)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (xml == nullptr)
        return {};
    auto* component = xml->getChildByName ("IComponent");
    if (component == nullptr)
        return {};
    component->deleteAllTextElements();
    component->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

float peak (const juce::AudioBuffer<float>& audio)
{
    return audio.getMagnitude (0, audio.getNumSamples());
}

TEST_F (BundleState, AProjectComesBackByteForByteAndSoundsTheSame)
{
    auto original = loadFresh (48000.0, 512);
    ASSERT_NE (original, nullptr);
    original->restoreState (withProcessorState (original->saveState(), editedSound()));

    // Parameters as a host automates them.
    auto& parameters = original->instance().getParameters();
    for (const int row : { 1, 28, 49, 79, 224 })
        parameters[row]->setValueNotifyingHost (0.3f + 0.05f * (float) (row % 7));

    const auto saved = original->saveState();
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = loadFresh (48000.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->restoreState (saved);
    EXPECT_EQ (restored->saveState(), saved);

    // Both instances start from the restored state: each restore leaves a
    // runtime reset for the next block.
    original->restoreState (saved);
    const auto before = original->render (phrase(), 48000, 512);
    const auto after = restored->render (phrase(), 48000, 512);
    EXPECT_GT (peak (before), 1.0e-3f);
    EXPECT_TRUE (sameAudio (before, after));

    // The settings outside the parameters really travelled.
    const auto inside = processorStateInside (saved);
    ASSERT_GT (inside.getSize(), 0u);
    auto local = std::make_unique<VornithAudioProcessor>();
    local->setStateInformation (inside.getData(), (int) inside.getSize());
    EXPECT_EQ (local->getRackOrder(), (std::array<std::uint8_t, 5> { 1, 4, 0, 3, 2 }));
    EXPECT_EQ (local->macroName (2), "Shimmer");
    EXPECT_EQ (local->getEditableShapes()[2].timeGrid, 32u);
    EXPECT_EQ (local->getArpeggiatorSettingsWord(), 1u | (1u << 2) | (4u << 4) | (1u << 7));
    EXPECT_EQ (local->getOneNote().mood(), 2);
    EXPECT_TRUE (local->getOneNoteRoleRouting());
}

TEST_F (BundleState, ADamagedProjectLeavesTheInstanceAsItWas)
{
    auto instance = loadFresh (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->restoreState (withProcessorState (instance->saveState(), editedSound()));
    const auto good = instance->saveState();

    // A project cut short: the tree ends in the middle of its parameters.
    const juce::MemoryBlock cut (good.getData(), good.getSize() / 2);
    auto fresh = loadFresh (48000.0, 512);
    ASSERT_NE (fresh, nullptr);
    const auto start = fresh->saveState();
    fresh->restoreState (cut);
    EXPECT_EQ (fresh->saveState(), start);
    EXPECT_NE (start, good);
}
} // namespace
} // namespace quarmelo::test
