#pragma once

#include "State/Presets/PresetFileWriter.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quarmelo::factory
{
/** One designed factory preset, read from the bank's recipe text: the sound
    as full preset content, and the macro captions it shows. */
struct RecipePreset
{
    vornith::state::PresetFileContent content;
    std::array<juce::String, 4> macroNames;
};

/** Reads the factory bank's recipe text.

    The text is a list of blocks. "archetype <name>" ... "end" defines a
    starting point; "preset <CATEGORY> | <name>" ... "end" defines a preset,
    optionally starting "from <archetype>". A block starts from the default
    column stored states are filled from; the built-in archetype
    "host-defaults" holds instead what a host's reset to default gives.
    Inside a block:
      <parameter id> = <plain value>
      route <source> > <destination> = <depth> [bi]   (next free matrix slot)
      macros = <caption> | <caption> | <caption> | <caption>
      arp = <mode> <rate> <octaves> [latch]         (switched on)
      author = ..., comment = ..., bank = ...          (else "Factory")
    "#" starts a comment. Every value is checked against the parameter's
    range; a mistake stops the tool with the line number. */
class FactoryBankRecipe
{
public:
    static bool read (const juce::String& text, std::vector<RecipePreset>& presets, juce::String& error);
};
} // namespace quarmelo::factory
