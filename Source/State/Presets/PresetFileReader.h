#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace vornith::state
{
/** The header texts of a preset file as the catalogue and a load use them. */
struct PresetHeader
{
    juce::String name;
    juce::String category;
    juce::String author;
    juce::String bank;
    juce::String comment;
    juce::String arpeggiator;
};

/** Reading preset files: limits, the typing of XML text into a sound tree,
    and the header checks. What the tree means for the sound is checked by the
    processor's state validator. Every function may run on any thread. */
class PresetFileReader
{
public:
    /** Whole preset files are at most 76 MiB, and at most 512 KiB without
        their two sample payloads. */
    static constexpr juce::int64 maximumFileBytes = 79691776;
    static constexpr juce::int64 maximumNonAudioBytes = 524288;
    static constexpr int maximumNameLength = 64;
    static constexpr int maximumBankLength = 128;

    /** Reads the text of a preset file. `embeddedIndex` 0 or more names a
        built-in preset (this build has none); a non-empty `expectedSha256`
        is the digest an installed factory preset must still have. */
    static bool readFileText (const juce::File& file, int embeddedIndex, const juce::String& expectedSha256,
                              const juce::String& presetName, juce::String& text, juce::String& error);

    /** Parses the text into a value tree whose types follow the file's
        typing rules: checks size, XML and structure. */
    static bool readTree (const juce::String& text, juce::ValueTree& tree, juce::String& error);

    /** The preset text's XML, or null when it does not parse or would send
        the parser too deep or round for ever. */
    static std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

    /** Fills the header from a read tree and checks the name and category. */
    static bool readHeader (const juce::ValueTree& tree, PresetHeader& header, juce::String& error);

    /** Length in UTF-8 bytes, in the preset text format, of the element
        without its "oneShotsV1" and "customWavetablesV1" attributes, and the
        escaped length those two attributes add; never builds the payload
        text. */
    static juce::int64 nonAudioElementBytes (const juce::XmlElement& root);
    static juce::int64 escapedPayloadBytes (const juce::XmlElement& root);
};
} // namespace vornith::state
