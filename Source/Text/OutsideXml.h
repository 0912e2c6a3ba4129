#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vornith::text
{
/** What one outside XML document may hold, far above anything the product
    writes (a preset is one root of a dozen attributes and a few hundred
    parameter elements). The framework pools every name in one sorted array
    and looks attributes up one by one, so a flood of names or attributes
    costs time that grows with its square; a flood of tiny elements costs
    memory many times the size of the text, and so does a start tag of a
    flood of attributes in the parser before any of them could be counted. */
struct OutsideXmlLimits
{
    static constexpr int elementsPerDocument = 65536; // text elements included
    static constexpr int attributesPerElement = 256;
    static constexpr int namesPerDocument = 262144; // every tag and attribute name read
    static constexpr int distinctNamesPerDocument = 1024;
    /** The parser's own memory: four times the text and 32 MiB more. It
        copies the text into a buffer and decodes an attribute into a pool,
        each grown by doubling, so a payload of tens of megabytes in one
        attribute needs about that much. */
    static constexpr size_t parserBytesPerTextByte = 4;
    static constexpr size_t parserBytesBeyondText = size_t { 32 } << 20;
};

/** Why an outside XML text was not read. */
enum class OutsideXmlRefusal
{
    none,
    malformed,   // not well-formed XML or UTF-8, or it declares a document type
    beyondLimits // deeper than asked, or past one of OutsideXmlLimits
};

struct OutsideXmlRead
{
    std::unique_ptr<juce::XmlElement> root;
    OutsideXmlRefusal refusal = OutsideXmlRefusal::none;
};

/** The one way to read XML whose bytes came from outside this process
    (preset files, banks) into the framework's element tree. A streaming
    parser without recursion reads it; the framework's own XML parser never
    sees the text. The tree is the one the framework's parser gives for the
    same well-formed text: attributes in their order, entities decoded, text
    that is only whitespace dropped, each CDATA section a text element of its
    own. References to control characters, which the framework's writer
    makes and XML forbids, read back as that parser read them (see
    XmlControlReferences). Reading stops as soon as the nesting passes
    `depthLimit` or a count passes OutsideXmlLimits, so memory stays within
    what those allow. */
OutsideXmlRead readOutsideXml (const juce::String& text, int depthLimit);

/** readOutsideXml's tree, null when refused; each caller refuses with its
    own sentence. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, int depthLimit);
} // namespace vornith::text
