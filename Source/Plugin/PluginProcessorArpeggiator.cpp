#include "Plugin/PluginProcessor.h"

// The arpeggiator's settings travel as one word, written whole by state and
// preset loads or field by field by the editor, and read by the sound engine
// once per block.

using vornith::midi::Arpeggiator;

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
