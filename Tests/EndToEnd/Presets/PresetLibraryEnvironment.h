#pragma once

#include "State/Presets/PresetManager.h"

#include <juce_core/juce_core.h>

namespace quarmelo::test
{
/** Every instance of these tests, in the bundle and in this process, finds
    the instrument's factory library and an empty user library in a scratch
    folder: the environment is set and the library installed before the
    first instance is made. */
juce::File presetScratchFolder();

/** The "presetSelection" of the state a VST3 host saved, decoded; not valid
    when absent. */
vornith::state::PresetSessionSelection selectionInState (const juce::MemoryBlock& blob);

/** The host's state with the instrument's "presetSelection" replaced
    (removed when the selection is not valid). */
juce::MemoryBlock withSelection (const juce::MemoryBlock& blob, const vornith::state::PresetSessionSelection& selection);
} // namespace quarmelo::test
