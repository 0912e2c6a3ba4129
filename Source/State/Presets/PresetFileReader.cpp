/*
 * Reads a preset in stages, each of which can refuse with an error text: readFileText loads and
 * checks the bytes, readTree turns text into a ValueTree, and readHeader takes the labels from
 * that tree. Size is judged in two parts: the two payload attributes may fill most of the file
 * limit, while everything else is held to a much smaller one. Both parts are measured by writing
 * XML into a stream that only counts.
 */
#include "State/Presets/PresetFileReader.h"

#include "Text/OutsideXml.h"
#include "Text/TextFromBytes.h"
#include "State/Files/FileStatus.h"
#include "State/Files/WholeFileRead.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetLabels.h"
#include "State/Presets/PresetValueFormat.h"

#include "State/Files/Sha256Hex.h"

#include <cmath>

namespace vornith::state
{
namespace
{
/** A preset is a root and one level of "PARAM" elements; deeper text is
    refused before the recursive parser could spend the stack on it. */
constexpr int presetXmlNestingLimit = 8;

const juce::String unreadableStructure { "The preset file has an unreadable structure." };

/** Writes nothing and only counts the bytes, so the escaped size of sample
    payloads of many megabytes can be measured without building their text. */
class CountingOutputStream final : public juce::OutputStream
{
public:
    void flush() override {}
    juce::int64 getPosition() override { return count; }

    bool setPosition (juce::int64 position) override
    {
        if (position < 0)
            return false;

        count = position;
        return true;
    }

    bool write (const void*, size_t numBytes) override
    {
        count += static_cast<juce::int64> (numBytes);
        return true;
    }

private:
    juce::int64 count = 0;
};

// Counts the element as it would be written in the preset text format, escapes included, so an
// ampersand in an attribute counts as the five bytes of its entity.
juce::int64 writtenBytes (const juce::XmlElement& element)
{
    CountingOutputStream counter;
    element.writeTo (counter, presetTextFormat());
    return counter.getPosition();
}

// XML attributes are all text; this gives two root attributes their real type. Whatever does not
// fit its type stays text, and nothing is refused here.
juce::var typedRootAttribute (const juce::String& name, const juce::String& text)
{
    if (name == "schemaVersion")
    {
        double number = 0.0;

        // A parsed 3.0000000001 lies within the tolerance and becomes the int 3, while 2.5 stays
        // text. The bound of 1e9 keeps the cast inside the range of int.
        if (parseWholeNumber (text.trim(), number) && std::isfinite (number)
            && std::abs (number - std::round (number)) <= 1.0e-9 && std::abs (number) < 1.0e9)
            return static_cast<int> (std::round (number));
    }
    else if (name == "oneNoteRoleRouting" && (text == "0" || text == "1"))
    {
        // Only the exact texts "0" and "1" become a bool; "true" or " 1" stays text.
        return text == "1";
    }

    return text;
}

juce::var typedChildAttribute (const juce::String& name, const juce::String& text)
{
    double number = 0.0;

    // A `value` that is not a finite number stays text instead of silently turning into 0.
    if (name == "value" && parseWholeNumber (text.trim(), number) && std::isfinite (number))
        return number;

    return text;
}

// Copies the attributes through `typing`, which picks each value's type. It stops at the first
// name that cannot be an Identifier, with the earlier properties already set, so buildTree hands
// it trees that it can throw away.
template <typename Typing>
bool copyAttributes (const juce::XmlElement& element, juce::ValueTree& tree, Typing typing)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& name = element.getAttributeName (i);

        if (! juce::Identifier::isValidIdentifier (name))
            return false;

        tree.setProperty (juce::Identifier (name), typing (name, element.getAttributeValue (i)), nullptr);
    }

    return true;
}

// Accepts a root with one flat level of children and builds it in a local tree, so `tree` changes
// only when the whole document fits.
bool buildTree (const juce::XmlElement& root, juce::ValueTree& tree)
{
    if (! juce::Identifier::isValidIdentifier (root.getTagName()))
        return false;

    juce::ValueTree built { juce::Identifier (root.getTagName()) };

    if (! copyAttributes (root, built, typedRootAttribute))
        return false;

    for (const auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            // Blank text, such as line breaks between elements, is skipped; other text directly
            // under the root refuses the document.
            if (child->getText().trim().isNotEmpty())
                return false;

            continue;
        }

        // Text counts as a child element too, so a child holding either nested elements or text is
        // refused.
        if (! juce::Identifier::isValidIdentifier (child->getTagName()) || child->getNumChildElements() > 0)
            return false;

        juce::ValueTree childTree { juce::Identifier (child->getTagName()) };

        if (! copyAttributes (*child, childTree, typedChildAttribute))
            return false;

        built.appendChild (childTree, nullptr);
    }

    tree = built;
    return true;
}

} // namespace

// The checks run from cheap to costly, and `text` is set only when all of them have passed.
bool PresetFileReader::readFileText (const juce::File& file, int embeddedIndex, const juce::String& expectedSha256,
                                     const juce::String& presetName, juce::String& text, juce::String& error)
{
    // An index of 0 or more asks for an embedded preset, so only a negative index goes on to the
    // file.
    if (embeddedIndex >= 0)
    {
        error = "This build carries no embedded factory presets.";
        return false;
    }

    if (! file.existsAsFile())
    {
        error = "The preset file no longer exists.";
        return false;
    }

    // Must come before the stream is opened, because opening or reading a pipe can block for as
    // long as nobody writes to it.
    if (! FileStatus::isRegularFile (file))
    {
        error = "The preset is a pipe, device or other special file; only ordinary files are read.";
        return false;
    }

    juce::MemoryBlock bytes;
    juce::FileInputStream input (file);

    // Asking for one byte more than the limit tells a file of exactly the limit, which is
    // accepted, from a larger one, without loading the rest of it.
    if (input.openedOk())
        readToEndOfHandle (input, bytes, maximumFileBytes + 1);

    if (! input.openedOk() || input.getStatus().failed() || bytes.getSize() == 0
        || static_cast<juce::int64> (bytes.getSize()) > maximumFileBytes)
    {
        error = "The preset could not be read or exceeds the 76 MiB portable preset limit.";
        return false;
    }

    // An empty expected hash skips this check. The hash is taken over the bytes already in memory,
    // the same ones decoded below, so a change on disk after the read cannot slip between check
    // and use. The comparison is case-sensitive.
    if (expectedSha256.isNotEmpty()
        && sha256Hex (bytes) != expectedSha256)
    {
        error = "The installed factory preset has changed: " + presetName;
        return false;
    }

    text = text::textFromBytes (bytes.getData(), bytes.getSize());
    return true;
}

bool PresetFileReader::readTree (const juce::String& text, juce::ValueTree& tree, juce::String& error)
{
    // Measured again here because this method takes any text, not just what readFileText returned.
    const auto textBytes = static_cast<juce::int64> (text.getNumBytesAsUTF8());

    if (textBytes > maximumFileBytes)
    {
        error = "The preset exceeds the 76 MiB portable preset limit.";
        return false;
    }

    const auto read = text::readOutsideXml (text, presetXmlNestingLimit);

    if (read.root == nullptr)
    {
        error = read.refusal == text::OutsideXmlRefusal::beyondLimits ? unreadableStructure
                                                                      : "The preset file is not valid XML.";
        return false;
    }

    const auto& root = read.root;

    // The first test measures the parsed elements without the payloads. The second measures the
    // raw text, since comments and spacing can vanish in parsing: a text of 10,000,000 bytes with
    // 9,000,000 of payload leaves 1,000,000 for the rest and is refused.
    if (nonAudioElementBytes (*root) > maximumNonAudioBytes
        || textBytes > escapedPayloadBytes (*root) + maximumNonAudioBytes)
    {
        error = "The preset's non-audio data exceeds the 512 KB size limit.";
        return false;
    }

    if (! buildTree (*root, tree))
    {
        error = unreadableStructure;
        return false;
    }

    return true;
}

// Fills `header` before checking it, so after a failure it already holds the new values. A missing
// property reads as an empty text, which makes a missing name a refusal.
bool PresetFileReader::readHeader (const juce::ValueTree& tree, PresetHeader& header, juce::String& error)
{
    header.arpeggiator = tree.getProperty ("arpeggiator").toString();
    header.name = tree.getProperty ("name").toString().trim();
    header.category = tree.getProperty ("category").toString().trim().toUpperCase();
    header.author = tree.getProperty ("author").toString();
    // An overlong bank is cut to its limit, whereas an overlong name is refused below.
    header.bank = tree.getProperty ("bank").toString().trim().substring (0, maximumBankLength);
    header.comment = tree.getProperty ("comment").toString();

    if (header.name.isEmpty() || header.name.length() > maximumNameLength)
    {
        error = "The preset has no usable name.";
        return false;
    }

    // The category is already trimmed and in upper case, so " bass " is checked as "BASS".
    if (! validLibraryLabel (header.category))
    {
        error = "The preset has an unknown category.";
        return false;
    }

    return true;
}

juce::int64 PresetFileReader::nonAudioElementBytes (const juce::XmlElement& root)
{
    // Without payloads the element is measured as it stands, without a copy.
    if (! root.hasAttribute ("oneShotsV1") && ! root.hasAttribute ("customWavetablesV1"))
        return writtenBytes (root);

    // The payloads are removed from a copy, because the caller still needs them in `root`.
    juce::XmlElement withoutPayloads (root);
    withoutPayloads.removeAttribute ("oneShotsV1");
    withoutPayloads.removeAttribute ("customWavetablesV1");
    return writtenBytes (withoutPayloads);
}

// Writes one element with the payloads and one with empty attributes; the difference cancels the
// tag, names and quotes and leaves the escaped payloads. A payload of "a&b" counts as 7 bytes, and
// a missing one as 0.
juce::int64 PresetFileReader::escapedPayloadBytes (const juce::XmlElement& root)
{
    juce::XmlElement payload ("payload");
    payload.setAttribute ("oneShotsV1", root.getStringAttribute ("oneShotsV1"));
    payload.setAttribute ("customWavetablesV1", root.getStringAttribute ("customWavetablesV1"));

    juce::XmlElement empty ("payload");
    empty.setAttribute ("oneShotsV1", juce::String());
    empty.setAttribute ("customWavetablesV1", juce::String());

    return writtenBytes (payload) - writtenBytes (empty);
}

// Gives the parsed XML itself under the same nesting limit as readTree, but without that method's
// size checks and typing.
std::unique_ptr<juce::XmlElement> PresetFileReader::parseDocument (const juce::String& text)
{
    return text::parseOutsideXml (text, presetXmlNestingLimit);
}
} // namespace vornith::state
