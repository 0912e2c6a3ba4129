/*
 * Converts between the host's live sound, preset text and the Parsed structure. Building collects
 * the whole sound under the host's state lock and writes it as XML text; reading checks the text
 * step by step and fills Parsed without touching the host. A parse can fail after some fields are
 * filled, so Parsed counts only when the result is true. Macro names recovered during a parse can
 * be written back into an existing document when it is edited.
 */
#include "State/Presets/PresetManager.h"

#include "State/Presets/PresetFileReader.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetMacroRecovery.h"
#include "State/Presets/PresetValueFormat.h"
#include "State/StateIdentifiers.h"

#include "State/Files/Sha256Hex.h"

namespace vornith::state
{
namespace
{
// Writes the order as comma-separated numbers, so {2, 0, 1, 3, 4} becomes "2,0,1,3,4".
juce::String rackOrderText (const std::array<std::uint8_t, 5>& order)
{
    juce::StringArray digits;

    for (auto slot : order)
        digits.add (juce::String ((int) slot));

    return digits.joinIntoString (",");
}

juce::String textSha256 (const juce::String& text)
{
    return sha256HexOfText (text);
}
} // namespace

juce::String PresetManager::buildPresetXml (const juce::String& name, const juce::String& category,
                                            const juce::String& author, const juce::String& bank,
                                            const juce::String& comment) const
{
    // Held until the text is complete, so that all parts come from one state of the sound. The
    // mutex is recursive because saveUserPreset already holds it when it calls this.
    const std::lock_guard<std::recursive_mutex> lock (host.stateLock());
    host.flushMacroMidi();

    PresetFileContent content;
    content.rackOrder = rackOrderText (host.rackOrder());

    EditableShapes shapes;

    for (int slot = 0; slot < 3; ++slot)
        shapes[(size_t) slot] = host.shape (slot);

    content.editableShapes = encodeEditableShapes (shapes);
    content.oneShots = host.oneShotPayload();
    content.customWavetables = host.wavetablePayload();
    content.macroNames = encodeMacroNames (host.macroNames());
    content.oneNoteRoleRouting = host.roleRouting();
    content.arpeggiator = midi::Arpeggiator::saveState (midi::Arpeggiator::unpack (host.arpeggiatorWord()));
    content.name = name;
    content.category = category;
    content.author = author;
    content.comment = comment;
    content.bank = bank;

    for (int i = 0; i < parameterCount; ++i)
        content.values[(size_t) i] = liveValue (i);

    return presetText (*makePresetElement (content));
}

bool PresetManager::readSourceText (const Source& source, juce::String& text, juce::String& error)
{
    return PresetFileReader::readFileText (juce::File (source.file), source.embeddedIndex, source.expectedSha256,
                                           source.name, text, error);
}

// Hands the expected digest to the parser as the known identity, which saves hashing the text
// again.
bool PresetManager::readSource (const Source& source, Parsed& parsed, juce::String& error)
{
    juce::String text;
    return readSourceText (source, text, error) && parsePresetText (text, parsed, error, source.expectedSha256);
}

bool PresetManager::parsePresetText (const juce::String& text, Parsed& parsed, juce::String& error,
                                     const juce::String& knownIdentity)
{
    juce::ValueTree tree;

    if (! PresetFileReader::readTree (text, tree, error))
        return false;

    ValidatedSound sound;

    if (! presetSoundValidator() (tree, true, true, sound))
    {
        error = "The preset was written by a different version of QUARMELO.";
        return false;
    }

    parsed.values = sound.values;
    parsed.rackOrder = sound.rackOrder;
    parsed.oneShots = sound.oneShots;
    parsed.customWavetables = sound.customWavetables;

    // The property is optional: without it the shapes in Parsed stay as they were, but a property
    // that cannot be decoded rejects the preset.
    if (tree.hasProperty (editableShapesProperty)
        && ! decodeEditableShapes (tree.getProperty (editableShapesProperty), parsed.editableShapes, 0))
    {
        error = "The preset contains an invalid modulation shape.";
        return false;
    }

    parsed.oneNoteRoleRouting = (bool) tree.getProperty ("oneNoteRoleRouting", false);

    if (! decodeMacroNames (tree.getProperty (macroNamesProperty), parsed.macroNames))
    {
        error = "The preset contains invalid macro names.";
        return false;
    }

    // Recovery of macro names goes by the digest of the preset text. A row from the verified index
    // brings its digest along, and for other text it is calculated here.
    const auto identity = knownIdentity.isNotEmpty() ? knownIdentity : textSha256 (text);
    parsed.macroNamesRecovered = recoverMacroNames (identity, tree.hasProperty (macroNamesProperty),
                                                    parsed.macroNames);

    PresetHeader header;
    const bool headerOk = PresetFileReader::readHeader (tree, header, error);
    parsed.arpeggiator = header.arpeggiator;
    // The header fields are copied even when readHeader reports a failure, which is then passed on
    // through the return value.
    parsed.name = header.name;
    parsed.category = header.category;
    parsed.author = header.author;
    parsed.bank = header.bank;
    parsed.comment = header.comment;
    return headerOk;
}

// Changes nothing unless the parse recovered names. Otherwise it stores them in the document,
// since an edit alters the text and with it the digest they were recovered by.
void PresetManager::writeRecoveredMacroNames (juce::XmlElement& root, const Parsed& parsed)
{
    if (! parsed.macroNamesRecovered)
        return;

    // A document of another schema version is brought up to the current one before the names are
    // added, so that its version, values and shapes agree.
    if (root.getIntAttribute (schemaVersionProperty, 0) != currentSchemaVersion)
    {
        root.setAttribute (schemaVersionProperty, currentSchemaVersion);
        root.setAttribute (productVersionProperty, currentProductVersion);
        root.setAttribute (rackOrderProperty, rackOrderText (parsed.rackOrder));
        root.setAttribute (editableShapesProperty, encodeEditableShapes (parsed.editableShapes));

        auto* child = root.getFirstChildElement();

        // Pairs children with parameters by position, not by id, so the children must stand in
        // parameterIds order. Parameters beyond the last child are appended: with 200 children and
        // 210 parameters, the last 10 are added.
        for (int i = 0; i < parameterCount; ++i)
        {
            const auto value = parsed.values[(size_t) i];

            if (child != nullptr)
            {
                // Compared as float, the precision of the parsed values, so a value that has not
                // changed keeps its original text.
                if ((float) child->getDoubleAttribute ("value", 0.0) != value)
                    child->setAttribute ("value", formatParameterValue (i, value));

                child = child->getNextElement();
                continue;
            }

            auto* added = root.createNewChildElement ("PARAM");
            added->setAttribute ("id", juce::String (parameterIds[(size_t) i].data(), parameterIds[(size_t) i].size()));
            added->setAttribute ("value", formatParameterValue (i, value));
        }
    }

    root.setAttribute (macroNamesProperty, encodeMacroNames (parsed.macroNames));
}
} // namespace vornith::state
