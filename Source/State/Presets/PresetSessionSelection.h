#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "Midi/Arpeggiator.h"
#include "State/Parameters/ParameterTables.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace vornith::state
{
/** Which catalogue preset is loaded and the sound it had when it was loaded or
    saved. The processor keeps the authoritative copy (it travels in the host
    state as "presetSelection"); the preset manager compares the live sound
    with it to tell whether there are unsaved edits. */
struct PresetSessionSelection
{
    PresetSessionSelection();

    bool valid = false;
    juce::String name;
    juce::String category;
    bool factory = false;
    juce::String wavetableIdentity;
    juce::String oneShotIdentity;
    std::array<juce::String, 4> macroNames { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };
    juce::String sourceIdentity;
    std::array<float, parameterCount> values {};
    std::array<dsp::mod::EditableShape, 3> shapes {};
    bool oneNoteRoleRouting = false;
    midi::Arpeggiator::Settings arpeggiator {};
    std::array<std::uint8_t, 5> rackOrder { 2, 3, 4, 0, 1 };
};
} // namespace vornith::state
