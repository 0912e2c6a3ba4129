#include "Plugin/PluginProcessor.h"

#include "State/Parameters/ParameterTables.h"

#include <algorithm>

// One Note on the message thread: the session text kept in states and
// history, and the artist presets turned into voice records.

void VornithAudioProcessor::convertArtistPreset (const std::array<float, vornith::onenote::ulvo::presetParameterCount>& values,
                                                 vornith::dsp::ZedudeZ1Parameters& params)
{
    using vornith::state::parameterCount;
    using vornith::state::parameterIds;
    namespace ulvo = vornith::onenote::ulvo;

    // The preset stands in for the host parameters: the stored values in the
    // cells of the first rows, the defaults beyond them, read by the very
    // reader the processor uses every block.
    std::array<std::atomic<float>, parameterCount> cells;
    for (int i = 0; i < parameterCount; ++i)
        cells[(size_t) i].store (i < ulvo::presetParameterCount ? values[(size_t) i]
                                                               : vornith::state::parameterDefaults[(size_t) i],
                                 std::memory_order_relaxed);

    const vornith::engine::RuntimeParameterReader reader ([&cells] (std::string_view id) -> vornith::engine::RuntimeParameterReader::Cell
    {
        const auto found = std::find (parameterIds.begin(), parameterIds.end(), id);
        return found == parameterIds.end() ? nullptr : &cells[(size_t) (found - parameterIds.begin())];
    });

    const ulvo::PresetSound sound { {}, {}, 0, 1, 0, values };
    const auto models = ulvo::presetFilterModels (sound);
    const auto filterModeWord = (std::uint32_t) (models.filter1 & 3) | ((std::uint32_t) (models.filter2 & 3) << 2);

    params = reader.readVoiceParameters (filterModeWord);
    for (int r = 0; r < 3; ++r)
        params.rows[(size_t) r].rowMode = ulvo::presetRowMode (sound, r);
    params.filterVintage = false;
    params.filter2Vintage = false;
    params.filter3EnvelopeInUse = false;
    params.auxEnvelopeInUse = false;
    params.aux2EnvelopeInUse = false;
}

juce::String VornithAudioProcessor::getOneNoteStateText (bool forHistory) const
{
    return forHistory ? oneNote->saveStateForHistory() : oneNote->saveState();
}

bool VornithAudioProcessor::restoreOneNoteState (const juce::String& text, bool forHistory)
{
    return forHistory ? oneNote->restoreStateForHistory (text) : oneNote->restoreState (text);
}
