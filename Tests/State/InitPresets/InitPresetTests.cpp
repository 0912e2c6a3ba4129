// The factory init presets are the instrument's default sound: loading one
// puts every parameter where a host's reset to default puts it, so a new
// instance sounds the same whether or not the factory library is installed.

#include "PresetRig.h"

#include "Plugin/PluginProcessor.h"
#include "State/UserDefaultState.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
using quarmelo::test::ParameterOwner;
using quarmelo::test::PresetLibraryRig;
using quarmelo::test::ScopedEnvironment;
using quarmelo::test::ScratchFolder;
using vornith::state::parameterCount;

/** The user's own folders moved into a scratch folder, with no default
    sound, so an instance finds only what the test puts there. */
class ScratchUserFolders
{
public:
    juce::String path (const juce::String& relative) const { return scratch.child (relative).getFullPathName(); }

private:
    ScratchFolder scratch;
    ScopedEnvironment home { "HOME", path ("Home").toRawUTF8() };
    ScopedEnvironment config { "XDG_CONFIG_HOME", path ("Home/.config").toRawUTF8() };
    ScopedEnvironment data { "XDG_DATA_HOME", path ("Home/.local/share").toRawUTF8() };
    ScopedEnvironment defaultSound { vornith::state::UserDefaultState::environmentVariable,
                                     path ("no-default-sound.bin").toRawUTF8() };
};

/** Preset folders in the scratch folder and a factory library folder that
    holds nothing, as on a system where the library was never installed. */
class NoFactoryLibrary
{
public:
    explicit NoFactoryLibrary (const ScratchUserFolders& folders)
        : user ("QUARMELO_PRESET_USER_FOLDER", folders.path ("Presets/User").toRawUTF8()),
          factory ("QUARMELO_PRESET_FACTORY_FOLDER", folders.path ("Factory/RC3").toRawUTF8()),
          legacy ("QUARMELO_PRESET_LEGACY_USER_FOLDER", nullptr)
    {
    }

private:
    ScopedEnvironment user, factory, legacy;
};

//==============================================================================
struct InitCase
{
    const char* name;
    std::map<juce::String, float> apartFromDefaults; // plain values
};

void PrintTo (const InitCase& c, std::ostream* out) { *out << c.name; }

class InitPresetContent : public ::testing::TestWithParam<InitCase>
{
protected:
    ScratchUserFolders folders;
};

/** Every parameter to the end of its range farthest from its default, so a
    row that loading leaves alone cannot pass for a default. */
void moveEveryParameterOffItsDefault (ParameterOwner& owner)
{
    for (int i = 0; i < parameterCount; ++i)
    {
        auto& parameter = owner.parameter (i);
        parameter.setValueNotifyingHost (parameter.getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    }
}

TEST_P (InitPresetContent, LoadingPutsEveryParameterAtTheHostDefault)
{
    const auto& init = GetParam();
    PresetLibraryRig rig;
    auto& manager = rig.start();
    const auto row = manager.findIndex (init.name, "INIT", true);
    ASSERT_GE (row, 0) << init.name;

    moveEveryParameterOffItsDefault (rig.host.owner);
    ASSERT_TRUE (manager.loadPreset (row)) << manager.lastError;

    ParameterOwner reset; // where a host's reset to default puts every parameter

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto id = reset.parameter (i).paramID;
        const auto hostDefault = reset.tree.getRawParameterValue (id)->load();
        const auto apart = init.apartFromDefaults.find (id);

        if (apart == init.apartFromDefaults.end())
        {
            EXPECT_EQ (rig.host.plain (id), hostDefault) << id;
        }
        else
        {
            ASSERT_NE (apart->second, hostDefault) << id << " is no difference from the default sound";
            EXPECT_EQ (rig.host.plain (id), apart->second) << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Factory, InitPresetContent,
                          ::testing::Values (InitCase { "INIT - POLY", {} },
                                             InitCase { "INIT - MONO", { { "voice.mode", 0.0f } } }));

//==============================================================================
/** A chord held for a few blocks and let go, from a freshly prepared
    instance: the filter, the envelopes and the effects all show in it. */
juce::AudioBuffer<float> playChord (VornithAudioProcessor& instance)
{
    constexpr int blockSize = 256, blocks = 16, releaseBlock = 10;
    instance.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> played (2, blockSize * blocks), block (2, blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;

        for (const int note : { 48, 55, 60, 64 })
        {
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            else if (b == releaseBlock)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }

        block.clear();
        instance.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            played.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }

    return played;
}

class InitPresetSound : public ::testing::Test
{
protected:
    ScratchUserFolders folders;
};

TEST_F (InitPresetSound, ANewInstanceWithoutTheFactoryLibrarySoundsLikeInitPoly)
{
    juce::AudioBuffer<float> withoutLibrary, onInitPoly;
    {
        const NoFactoryLibrary nothingInstalled (folders);
        const auto instance = std::make_unique<VornithAudioProcessor>();
        ASSERT_LT (instance->getPresetManager().findIndex ("INIT - POLY", "INIT", true), 0);
        withoutLibrary = playChord (*instance);
    }
    {
        const PresetLibraryRig installed;
        const auto instance = std::make_unique<VornithAudioProcessor>();
        ASSERT_EQ (instance->getPresetManager().getCurrentName(), "INIT - POLY");
        onInitPoly = playChord (*instance);
    }

    const auto samples = withoutLibrary.getNumSamples();
    ASSERT_GT (withoutLibrary.getMagnitude (0, samples), 0.01f) << "the chord must sound";

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            if (withoutLibrary.getSample (c, i) != onInitPoly.getSample (c, i))
                FAIL() << "channel " << c << " first differs at sample " << i << ": "
                       << withoutLibrary.getSample (c, i) << " against " << onInitPoly.getSample (c, i);
}
} // namespace
