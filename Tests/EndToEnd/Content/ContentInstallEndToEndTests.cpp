// A content package whose preset plays its own one-shot, installed with
// quarmelo-host: the instrument (in this process) lists the preset and the
// sample, loads the preset with that sample in its lane, and the state it
// then saves carries the sample: it renders through the real bundle the same
// after the package is gone, and unlike the instrument's default sound.

#include "HostStateRender.h"
#include "ReviewRig.h"

#include "Plugin/PluginProcessor.h"
#include "State/Parameters/ParameterTables.h"

#include "../../State/Presets/DefaultPresetContent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace quarmelo::test
{
namespace
{
HostOutcome host (const juce::StringArray& arguments)
{
    return runHost (QUARMELO_HOST, arguments);
}

/** A preset of the default sound whose first oscillator plays its one-shot. */
juce::String oneShotPresetText (const juce::String& name)
{
    auto content = defaultPresetContent (name, "LEAD");

    for (size_t i = 0; i < vornith::state::parameterIds.size(); ++i)
        if (vornith::state::parameterIds[i] == "osc1.oneshot.enabled")
            content.values[i] = 1.0f;

    return vornith::state::presetText (*vornith::state::makePresetElement (content));
}

/** A bright, decaying tone of 9600 frames. */
juce::MemoryBlock toneWav()
{
    constexpr int frames = 9600;
    juce::AudioBuffer<float> buffer (1, frames);

    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, (float) (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / 48000.0)
                                         * std::exp (-2.0 * i / frames)));

    juce::MemoryBlock bytes;
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        new juce::MemoryOutputStream (bytes, false), 48000.0, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    writer.reset();
    return bytes;
}

class ContentInstallEndToEnd : public ::testing::Test
{
protected:
    juce::File user() const { return scratch.child ("Presets/User"); }

    /** Renders the built-in chord progression through the bundle from a state. */
    static std::vector<float> render (const juce::File& state)
    {
        const auto rendered = renderState (QUARMELO_HOST, QUARMELO_TEST_BUNDLE, state);
        EXPECT_EQ (rendered.outcome.exitCode, 0) << rendered.outcome.output;
        return rendered.samples;
    }

    static juce::File saveState (VornithAudioProcessor& processor, const juce::File& file)
    {
        juce::MemoryBlock component;
        processor.getStateInformation (component);
        const auto state = wrapped (component);
        file.replaceWithData (state.getData(), state.getSize());
        return file;
    }

    ScratchFolder scratch;
    ScopedEnvironment userVariable { "QUARMELO_PRESET_USER_FOLDER", user().getFullPathName().toRawUTF8() };
    ScopedEnvironment factoryVariable { "QUARMELO_PRESET_FACTORY_FOLDER",
                                        scratch.child ("NoFactory").getFullPathName().toRawUTF8() };
    ScopedEnvironment stateVariable { "QUARMELO_DEFAULT_STATE_FILE", scratch.child ("none.bin").getFullPathName().toRawUTF8() };
};

TEST_F (ContentInstallEndToEnd, AnInstalledPresetLoadsWithItsPackagedSampleAndItsStateTravels)
{
    user().createDirectory();
    const auto wav = toneWav();
    const auto library = LibraryWriter ("e2e.pluck", "1", "Pluck Pack")
                             .preset ("packaged-pluck", "Packaged Pluck", "Presets/Packaged Pluck.quarmelopreset",
                                      oneShotPresetText ("Packaged Pluck"),
                                      juce::Array<juce::var> { dependency ("oneShots", "pluck-shot", sha256Of (wav), 0) })
                             .oneShot ("pluck-shot", "Audio/Pluck.wav", wav)
                             .writeTo (scratch.child ("Pluck Pack"));

    const auto installed = host ({ "content", "install", library.getFullPathName(), "--kinds=presets" });
    ASSERT_EQ (installed.exitCode, 0) << installed.output;

    const auto stateFile = scratch.child ("pluck.state");
    const auto defaultFile = scratch.child ("default.state");

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        VornithAudioProcessor processor;
        saveState (processor, defaultFile);

        // The sample is in the one-shot library, under the installed item's key.
        std::vector<vornith::preview::OneShotLibraryEntry> listed;

        for (int waited = 0; waited < 10000 && listed.empty(); waited += 10)
        {
            for (const auto& entry : processor.oneShotLibrary())
                if (entry.name == "Shot pluck-shot")
                    listed.push_back (entry);

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        ASSERT_EQ (listed.size(), 1u);
        EXPECT_EQ (listed.front().key, "pluck-shot@" + sha256Of (wav));

        auto& manager = processor.getPresetManager();
        manager.rescan();
        int row = -1;

        for (int i = 0; i < manager.getNumPresets(); ++i)
            if (manager.getPreset (i).name == "Packaged Pluck")
                row = i;

        ASSERT_GE (row, 0) << "the installed preset is listed";
        EXPECT_FALSE (manager.getPreset (row).factory);
        ASSERT_TRUE (manager.loadPreset (row)) << manager.lastError;

        std::shared_ptr<const vornith::dsp::oneshot::Sample> sample;

        for (int waited = 0; waited < 10000 && sample == nullptr; waited += 5)
        {
            processor.syncOneShotHistory (false);
            sample = processor.getOneShotState().snapshot()->assets[0].sample;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        ASSERT_NE (sample, nullptr) << "the packaged sample is in the first lane";
        EXPECT_EQ (sample->audio->left.size(), 9600u);
        EXPECT_GE (processor.getParameterTree().getRawParameterValue ("osc1.oneshot.enabled")->load(), 0.5f);
        saveState (processor, stateFile);
    }

    const auto withSample = render (stateFile);
    ASSERT_FALSE (withSample.empty());
    EXPECT_NE (render (defaultFile), withSample) << "the renders must tell the sample from the default sound";

    // The state carries the sample: without the package it renders the same.
    ASSERT_TRUE (scratch.child ("Presets/QUARMELO Content").deleteRecursively());
    EXPECT_EQ (render (stateFile), withSample);
}
} // namespace
} // namespace quarmelo::test
