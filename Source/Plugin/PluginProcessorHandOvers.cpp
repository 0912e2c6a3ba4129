#include "Plugin/PluginProcessor.h"

// Requests from the message thread reach the sound engine only through single
// atomic words it reads at a block start; the 60 Hz timer turns what the audio
// thread left behind into parameter changes on the message thread.

juce::String VornithAudioProcessor::rackOrderToString (const std::array<std::uint8_t, 5>& order)
{
    juce::StringArray digits;
    for (const auto id : order)
        digits.add (juce::String ((int) id));
    return digits.joinIntoString (",");
}

void VornithAudioProcessor::timerCallback()
{
    flushMacroMidiUpdates();
    // Finished sample edits become undo steps (trying the state lock only),
    // then the sample states free the sets the audio thread has let go of.
    syncOneShotHistory (true);
    collectRetiredSamples();
}
