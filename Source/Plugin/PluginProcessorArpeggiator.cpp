#include "Plugin/PluginProcessor.h"

#include <cmath>

// The arpeggiator's place on the audio road: after the phrase engine has
// rewritten the block's MIDI and before LFO retriggers and the voice
// schedulers read it. Its settings travel as one word, written whole by state
// and preset loads or field by field by the editor, and read once per block.

using vornith::midi::Arpeggiator;

void VornithAudioProcessor::prepareArpeggiatorAndGlide()
{
    arpSyncCell = rawValueForId ("arp.sync");
    polyGlideCell = rawValueForId ("voice.poly.glide");

    arpeggiator.prepare (sampleRate);
    setPolyGlideWindow (sampleRate);
}

void VornithAudioProcessor::resetArpeggiatorAndGlide() noexcept
{
    arpeggiator.reset();
    clearPolyGlideState();
}

void VornithAudioProcessor::runArpeggiator (int numSamples) noexcept
{
    arpeggiator.process (combinedMidi, numSamples, hostTempoBpm, isOneNoteActive(),
                         arpeggiatorSyncFlag(), arpeggiatorFreeRate());
}

bool VornithAudioProcessor::arpeggiatorSyncFlag() const noexcept
{
    if (arpSyncCell == nullptr)
        return true;

    const float value = arpSyncCell->load (std::memory_order_relaxed);
    return ! std::isfinite (value) || value >= 0.5f;
}

float VornithAudioProcessor::arpeggiatorFreeRate() const noexcept
{
    // "arp.rateHz" after modulation, taken when the block's controls were
    // evaluated; the arpeggiator limits it and takes 8 Hz for a value that is
    // not a number.
    return arpFreeRateHz;
}

//==============================================================================
juce::String VornithAudioProcessor::getArpeggiatorStateText() const
{
    return Arpeggiator::saveState (Arpeggiator::unpack (getArpeggiatorSettingsWord()));
}

bool VornithAudioProcessor::restoreArpeggiatorState (const juce::String& text)
{
    unsigned int word = Arpeggiator::defaultSettingsWord;

    if (! Arpeggiator::decode (text, word))
        return false;

    setArpeggiatorSettingsWord (word);
    return true;
}

void VornithAudioProcessor::resetArpeggiatorSettings() noexcept
{
    setArpeggiatorSettingsWord (Arpeggiator::defaultSettingsWord);
}

void VornithAudioProcessor::applyPresetArpeggiatorText (const juce::String& text)
{
    setArpeggiatorSettingsWord (Arpeggiator::wordForPreset (text));
}

std::uint32_t VornithAudioProcessor::getArpeggiatorSettingsWord() const noexcept
{
    return arpeggiator.packedSettings.load (std::memory_order_acquire);
}

void VornithAudioProcessor::setArpeggiatorSettingsWord (std::uint32_t word) noexcept
{
    arpeggiator.packedSettings.store (word, std::memory_order_release);
}
