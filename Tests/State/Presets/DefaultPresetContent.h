/*
 * Fills a PresetFileContent from the state code's own defaults and encoders, so that tests follow
 * a change to those tables without an edit here. The rack order is the exception, written out by
 * hand. Fields not set here, such as author and comment, keep their initial values.
 */
#pragma once

#include "Midi/Arpeggiator.h"
#include "State/MacroNameCodec.h"
#include "State/Parameters/ParameterTables.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/ShapeCodec.h"

namespace quarmelo::test
{
/** What a preset file of the default sound holds, under this header. */
inline vornith::state::PresetFileContent defaultPresetContent (const juce::String& name, const juce::String& category,
                                                               const juce::String& bank = {})
{
    vornith::state::PresetFileContent content;
    content.rackOrder = "2,3,4,0,1";
    content.editableShapes = vornith::state::encodeEditableShapes ({});
    content.macroNames = vornith::state::encodeMacroNames (vornith::state::defaultMacroNames());
    content.arpeggiator = vornith::midi::Arpeggiator::saveState ({});
    content.name = name;
    content.category = category;
    content.bank = bank;

    // Both arrays share one index order, so a value is matched to its parameter by position alone.
    for (int i = 0; i < vornith::state::parameterCount; ++i)
        content.values[(size_t) i] = vornith::state::parameterDefaults[(size_t) i];

    return content;
}
} // namespace quarmelo::test
