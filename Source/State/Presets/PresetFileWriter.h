#pragma once

#include "State/Parameters/ParameterTables.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace vornith::state
{
/** Everything a preset file holds, already in text form where the file
    stores text; the processor fills it under its state lock. */
struct PresetFileContent
{
    juce::String rackOrder;
    juce::String editableShapes;
    juce::String oneShots;
    juce::String customWavetables;
    juce::String macroNames;
    bool oneNoteRoleRouting = false;
    juce::String arpeggiator;
    juce::String name;
    juce::String category;
    juce::String author;
    juce::String comment;
    juce::String bank;
    std::array<float, parameterCount> values {};
};

/** The one text format of every preset file: JUCE's default (XML header,
    two-space indentation, attributes wrapped at 60 characters) with "\n"
    line ends, so a preset has the same bytes, and so the same identity,
    whichever writer made it. */
juce::XmlElement::TextFormat presetTextFormat();

/** The root element of a preset file, attributes in file order, then one
    "PARAM" per parameter in parameter order. */
std::unique_ptr<juce::XmlElement> makePresetElement (const PresetFileContent& content);

/** The whole file text of a preset element. */
juce::String presetText (const juce::XmlElement& root);

/** Replaces the target with the text only after the text was written to a
    hidden temporary file beside it and read back identical; on any failure
    the target is left as it was and no temporary file stays behind. */
juce::Result writeVerifiedFile (const juce::File& target, const juce::String& text);
} // namespace vornith::state
