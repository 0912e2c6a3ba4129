/*
 * Parses a line-based text of archetype and preset blocks into finished presets. read() opens a
 * block on a header line, passes its setting lines to applyLine, which changes the open Block, and
 * at "end" either stores the block as an archetype or turns it into a preset. A "from" line copies
 * an archetype over the open block, so an archetype has to be defined before the blocks that use
 * it. The helpers report a bad line through a bool and a message; read() adds the line number and
 * stops there.
 */
#include "FactoryBankRecipe.h"

#include "HostDefaults.h"
#include "Midi/Arpeggiator.h"
#include "State/Parameters/ParameterChoices.h"
#include "State/MacroNameCodec.h"
#include "State/Presets/PresetManager.h"
#include "State/ShapeCodec.h"

#include <optional>

#include <map>

namespace quarmelo::factory
{
namespace
{
using vornith::state::parameterCount;

struct Block
{
    std::array<float, parameterCount> values {};
    // Matrix slots used so far. It is copied along with the block, so a preset built on an
    // archetype with two routes puts its own first route in matrix03.
    int nextRoute = 0;
    juce::String author { "Trelm Audio" };
    juce::String comment;
    juce::String bank; // empty: the library's own "Factory" collection
    std::array<juce::String, 4> macros { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };
    vornith::midi::Arpeggiator::Settings arp {};
};

// Returns -1 for an id the table does not hold, which is how setValue catches misspelt keys.
int parameterIndex (const juce::String& id)
{
    for (int i = 0; i < parameterCount; ++i)
        if (id == juce::String (vornith::state::parameterIds[(size_t) i].data(),
                                vornith::state::parameterIds[(size_t) i].size()))
            return i;

    return -1;
}

bool setValue (Block& block, const juce::String& id, const juce::String& text, juce::String& error)
{
    const auto index = parameterIndex (id);

    if (index < 0)
    {
        error = "unknown parameter " + id;
        return false;
    }

    const auto value = text.getFloatValue();
    const auto low = vornith::state::parameterMinimums[(size_t) index];
    const auto high = vornith::state::parameterMaximums[(size_t) index];

    // getFloatValue reads a leading number and ignores what follows, so the character check is
    // what refuses text such as "0.5x".
    if (! text.containsOnly ("-+.0123456789") || value < low || value > high)
    {
        error = id + " = " + text + " lies outside " + juce::String (low) + ".." + juce::String (high);
        return false;
    }

    block.values[(size_t) index] = value;
    return true;
}

bool addRoute (Block& block, const juce::String& text, juce::String& error)
{
    // "<source> > <destination> = <depth> [bi]"
    const auto source = text.upToFirstOccurrenceOf (">", false, false).trim();
    const auto rest = text.fromFirstOccurrenceOf (">", false, false);
    const auto destination = rest.upToFirstOccurrenceOf ("=", false, false).trim();
    auto depthText = rest.fromFirstOccurrenceOf ("=", false, false).trim();
    // The mode has to be read before the next line cuts the depth at its first space: "0.5 bi"
    // sets bipolar and then leaves "0.5".
    const bool bipolar = depthText.endsWithIgnoreCase (" bi");
    depthText = depthText.upToFirstOccurrenceOf (" ", false, false);

    const auto sourceIndex = vornith::state::choices::modulationSource().indexOf (source);
    const auto destinationIndex = vornith::state::choices::modulationDestination().indexOf (destination);

    // indexOf gives -1 for an unknown name. Source entry 0 is refused as well, while destination 0
    // is accepted. The limit of 24 routes includes those taken over from an archetype.
    if (sourceIndex <= 0 || destinationIndex < 0 || block.nextRoute >= 24)
    {
        error = "unknown or surplus route " + text;
        return false;
    }

    // Incremented before use, so the first route fills matrix01. The parts go through setValue,
    // which gives the depth the range check of its own parameter.
    const auto slot = juce::String (++block.nextRoute).paddedLeft ('0', 2);
    return setValue (block, "matrix" + slot + ".source", juce::String (sourceIndex), error)
        && setValue (block, "matrix" + slot + ".dest", juce::String (destinationIndex), error)
        && setValue (block, "matrix" + slot + ".depth", depthText, error)
        && setValue (block, "matrix" + slot + ".mode", bipolar ? "1" : "0", error);
}

bool setArpeggiator (Block& block, const juce::String& text, juce::String& error)
{
    const auto parts = juce::StringArray::fromTokens (text, " ", {});

    if (parts.size() < 3 || parts.size() > 4 || (parts.size() == 4 && parts[3] != "latch"))
    {
        error = "arp needs <mode> <rate> <octaves> [latch]";
        return false;
    }

    block.arp.enabled = true;
    // Numbers outside the range are clamped, not reported as in setValue: "7 3 9" becomes mode 4,
    // rate 3 and 4 octaves.
    block.arp.mode = juce::jlimit (0, 4, parts[0].getIntValue());
    block.arp.rate = juce::jlimit (0, 7, parts[1].getIntValue());
    block.arp.octaves = juce::jlimit (1, 4, parts[2].getIntValue());
    block.arp.latch = parts.size() == 4;
    return true;
}

bool setMacros (Block& block, const juce::String& text, juce::String& error)
{
    const auto parts = juce::StringArray::fromTokens (text, "|", {});

    if (parts.size() != 4)
    {
        error = "macros needs four captions";
        return false;
    }

    for (int i = 0; i < 4; ++i)
    {
        const auto caption = parts[i].trim();

        // Captions ahead of a refused one are already in the block by now; read() then returns
        // without using that block.
        if (! vornith::state::validMacroName (caption))
        {
            error = "macro caption \"" + caption + "\" is not a valid macro name";
            return false;
        }

        block.macros[(size_t) i] = caption;
    }

    return true;
}

bool applyLine (Block& block, const juce::String& line, juce::String& error)
{
    // Tested before the split at "=", because a route holds that sign too and would be taken for a
    // key. Keys not named below count as parameter ids.
    if (line.startsWith ("route "))
        return addRoute (block, line.substring (6), error);

    const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();

    if (key == "author")
        block.author = value;
    else if (key == "comment")
        block.comment = value;
    else if (key == "bank")
        block.bank = value;
    else if (key == "macros")
        return setMacros (block, value, error);
    else if (key == "arp")
        return setArpeggiator (block, value, error);
    else
        return setValue (block, key, value, error);

    return true;
}

// Rack order and editable shapes are the same for every preset, as no line of the text sets them.
// The macro captions are kept twice, encoded in the content and plain beside it.
RecipePreset finish (const Block& block, const juce::String& category, const juce::String& name)
{
    RecipePreset preset;
    auto& content = preset.content;
    content.rackOrder = "2,3,4,0,1";
    content.editableShapes = vornith::state::encodeEditableShapes ({});
    content.macroNames = vornith::state::encodeMacroNames (block.macros);
    content.arpeggiator = vornith::midi::Arpeggiator::saveState (block.arp);
    content.name = name;
    content.category = category;
    content.author = block.author;
    content.comment = block.comment;
    content.bank = block.bank;
    content.values = block.values;
    preset.macroNames = block.macros;
    return preset;
}
} // namespace

// Finished presets are appended, so after a failure those completed before the bad line are still
// in the vector.
bool FactoryBankRecipe::read (const juce::String& text, std::vector<RecipePreset>& presets, juce::String& error)
{
    Block defaults;

    for (int i = 0; i < parameterCount; ++i)
        defaults.values[(size_t) i] = vornith::state::parameterDefaults[(size_t) i];

    // The init presets must sound like a host's reset to default, which
    // differs from the stored-state defaults above in a few rows.
    auto atHostDefaults = defaults;
    atHostDefaults.values = hostDefaults();
    std::map<juce::String, Block> archetypes { { "host-defaults", atHostDefaults } };

    std::optional<Block> open;
    juce::String openArchetype, openCategory, openName;
    const auto lines = juce::StringArray::fromLines (text);

    for (int n = 0; n < lines.size(); ++n)
    {
        // The cut applies anywhere in a line, so names, comments and captions cannot contain "#".
        const auto line = lines[n].upToFirstOccurrenceOf ("#", false, false).trim();
        const auto fail = [&error, n] (const juce::String& message)
        {
            error = "line " + juce::String (n + 1) + ": " + message;
            return false;
        };

        if (line.isEmpty())
            continue;

        if (! open)
        {
            open = defaults;

            if (line.startsWith ("archetype "))
            {
                openArchetype = line.substring (10).trim();
                openName.clear();
            }
            else if (line.startsWith ("preset "))
            {
                // An empty archetype name is what marks the block as a preset when its "end"
                // comes.
                openArchetype.clear();
                openCategory = line.substring (7).upToFirstOccurrenceOf ("|", false, false).trim();
                openName = line.fromFirstOccurrenceOf ("|", false, false).trim();

                if (! vornith::state::PresetManager::categories.contains (openCategory) || openName.isEmpty())
                    return fail ("preset needs <CATEGORY> | <name>");
            }
            else
            {
                return fail ("expected archetype or preset");
            }

            continue;
        }

        if (line == "end")
        {
            // A later archetype of the same name replaces the earlier one for the blocks that
            // follow.
            if (openArchetype.isNotEmpty())
                archetypes[openArchetype] = *open;
            else
                presets.push_back (finish (*open, openCategory, openName));

            open.reset();
            continue;
        }

        if (line.startsWith ("from "))
        {
            // The copy replaces the whole block and merges nothing: settings above the "from" line
            // are lost, author, captions and route count included, so it belongs first in a block.
            const auto found = archetypes.find (line.substring (5).trim());

            if (found == archetypes.end())
                return fail ("unknown archetype " + line.substring (5));

            *open = found->second;
            continue;
        }

        if (juce::String message; ! applyLine (*open, line, message))
            return fail (message);
    }

    // Without this check a missing final "end" would drop the last block without a message.
    if (open)
    {
        error = "the last block has no end";
        return false;
    }

    return true;
}
} // namespace quarmelo::factory
