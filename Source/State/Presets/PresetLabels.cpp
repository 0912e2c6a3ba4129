/*
 * Accepts a label only when trimming and createLegalFileName both leave it unchanged; nothing is
 * corrected for the caller.
 */
#include "State/Presets/PresetLabels.h"

namespace vornith::state
{
bool validLibraryLabel (const juce::String& label)
{
    return label.isNotEmpty() && label == label.trim() && label.length() <= 64 && ! label.startsWithChar ('.')
        && ! label.containsAnyOf ("/\\:\r\n\t") && juce::File::createLegalFileName (label) == label;
}
} // namespace vornith::state
