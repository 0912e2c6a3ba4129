/*
 * Turns preset content into an XML element, the element into text and the text into a file, as
 * three separate steps that share no state. makePresetElement fixes the attribute and parameter
 * order, and presetText applies the shared format. writeVerifiedFile takes finished text, so an
 * element can still be altered before it is serialised.
 */
#include "State/Presets/PresetFileWriter.h"

#include "State/Presets/PresetValueFormat.h"
#include "State/StateIdentifiers.h"

namespace vornith::state
{
namespace
{
constexpr size_t temporaryBufferBytes = 32768;

juce::Result failure (const char* sentence)
{
    return juce::Result::fail (sentence);
}

// Sizes are compared first, so memcmp never reads past a shorter file; with zero bytes it is
// skipped, as the block may then hold no data pointer.
bool fileHoldsExactly (const juce::File& file, const void* bytes, size_t numBytes)
{
    juce::MemoryBlock written;

    return file.loadFileAsData (written) && written.getSize() == numBytes
        && (numBytes == 0 || std::memcmp (written.getData(), bytes, numBytes) == 0);
}
} // namespace

juce::XmlElement::TextFormat presetTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    return format;
}

std::unique_ptr<juce::XmlElement> makePresetElement (const PresetFileContent& content)
{
    auto root = std::make_unique<juce::XmlElement> (rootType);
    root->setAttribute (schemaVersionProperty, currentSchemaVersion);
    root->setAttribute (productVersionProperty, currentProductVersion);
    root->setAttribute (rackOrderProperty, content.rackOrder);
    root->setAttribute ("editableShapes", content.editableShapes);

    // Without samples the attribute is absent, not present with an empty text.
    if (content.oneShots.isNotEmpty())
        root->setAttribute ("oneShotsV1", content.oneShots);

    if (content.customWavetables.isNotEmpty())
        root->setAttribute ("customWavetablesV1", content.customWavetables);

    root->setAttribute ("macroNamesV1", content.macroNames);
    root->setAttribute ("oneNoteRoleRouting", content.oneNoteRoleRouting ? 1 : 0);
    root->setAttribute ("arpeggiator", content.arpeggiator);
    root->setAttribute ("name", content.name);
    root->setAttribute ("category", content.category);
    root->setAttribute ("author", content.author);
    root->setAttribute ("comment", content.comment);

    // An empty bank and "User Presets" give the same text, so the file alone cannot tell them
    // apart.
    if (content.bank.isNotEmpty() && content.bank != "User Presets")
        root->setAttribute ("bank", content.bank);

    for (int i = 0; i < parameterCount; ++i)
    {
        auto* param = root->createNewChildElement ("PARAM");
        param->setAttribute ("id", juce::String (std::string (parameterIds[static_cast<size_t> (i)])));
        param->setAttribute ("value", formatParameterValue (i, content.values[static_cast<size_t> (i)]));
    }

    return root;
}

juce::String presetText (const juce::XmlElement& root)
{
    return root.toString (presetTextFormat());
}

juce::Result writeVerifiedFile (const juce::File& target, const juce::String& text)
{
    if (target.isDirectory())
        return failure ("A folder already uses this preset file name.");

    // Its destructor deletes the temporary file, which covers each early return below.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    {
        // The inner scope closes the stream before the file is read back and moved, since an open
        // handle can block the replacement on Windows.
        juce::FileOutputStream output (temporary.getFile(), temporaryBufferBytes);

        if (! output.openedOk())
            return failure ("Cannot open a temporary file in the preset folder.");

        if (! output.write (bytes, numBytes))
            return failure ("The complete preset could not be written.");

        // A text shorter than the 32768-byte buffer is only copied into memory by write, so a disk
        // error may first show in the status after this flush.
        output.flush();

        if (output.getStatus().failed())
            return output.getStatus();
    }

    if (! fileHoldsExactly (temporary.getFile(), bytes, numBytes))
        return failure ("The temporary preset did not pass its save check.");

    if (! temporary.overwriteTargetFileWithTemporary())
        return failure ("The verified preset could not replace the destination file.");

    return juce::Result::ok();
}
} // namespace vornith::state
