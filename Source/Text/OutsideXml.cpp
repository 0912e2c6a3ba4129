#include "Text/OutsideXml.h"

#include "Text/BoundedNameSet.h"
#include "Text/Utf8Check.h"
#include "Text/XmlControlReferences.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace vornith::text
{
namespace
{
using XmlLimits = OutsideXmlLimits;

/** One open element and the children read so far. The framework appends a
    child by walking its whole list, so children wait here and join their
    parent, each at the front, when it closes. */
struct OpenElement
{
    std::unique_ptr<juce::XmlElement> element;
    std::vector<std::unique_ptr<juce::XmlElement>> children;
};

/** Builds the element tree from the parser's callbacks, with an explicit
    stack in place of recursion, and stops the parser at the first count
    past its limit. */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, int depth, bool standInsAreControls)
        : parser (p), depthLimit (depth), restoresControls (standInsAreControls)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::onStart, &TreeBuilder::onEnd);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::onText);
        XML_SetCdataSectionHandler (parser, &TreeBuilder::onCdataStart, &TreeBuilder::onCdataEnd);
        XML_SetProcessingInstructionHandler (parser, &TreeBuilder::onInstruction);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::onDocumentType);
    }

    bool passedALimit() const noexcept { return beyondLimits; }
    bool declaredADocumentType() const noexcept { return documentType; }
    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }

private:
    XML_Parser parser;
    int depthLimit;
    bool restoresControls;
    std::vector<OpenElement> open;
    std::unique_ptr<juce::XmlElement> root;
    BoundedNameSet<std::string> distinctNames { XmlLimits::distinctNamesPerDocument };
    std::string pendingText;
    bool inCdata = false;
    int elements = 0;
    int names = 0;
    bool beyondLimits = false;
    bool documentType = false;

    static TreeBuilder& from (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    static void XMLCALL onStart (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        from (userData).startElement (name, attributes);
    }

    static void XMLCALL onEnd (void* userData, const XML_Char*) { from (userData).endElement(); }

    static void XMLCALL onText (void* userData, const XML_Char* text, int length)
    {
        auto& builder = from (userData);

        if (! builder.stopped())
            builder.pendingText.append (text, (size_t) length);
    }

    static void XMLCALL onCdataStart (void* userData)
    {
        auto& builder = from (userData);
        builder.flushText();
        builder.inCdata = true;
    }

    static void XMLCALL onCdataEnd (void* userData)
    {
        auto& builder = from (userData);
        builder.flushText();
        builder.inCdata = false;
    }

    static void XMLCALL onInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        from (userData).flushText();
    }

    static void XMLCALL onDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        auto& builder = from (userData);
        builder.documentType = true;
        XML_StopParser (builder.parser, XML_FALSE);
    }

    void refuseAsBeyondLimits()
    {
        beyondLimits = true;
        XML_StopParser (parser, XML_FALSE);
    }

    bool countElement() { return ++elements <= XmlLimits::elementsPerDocument; }

    bool countName (const XML_Char* name)
    {
        if (++names > XmlLimits::namesPerDocument)
            return false;

        return distinctNames.admit (name);
    }

    bool countNames (const XML_Char* name, const XML_Char** attributes)
    {
        if (! countName (name))
            return false;

        int count = 0;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            if (++count > XmlLimits::attributesPerElement || ! countName (*attribute))
                return false;

        return true;
    }

    /** The parser may still report what it had read when it was stopped. */
    bool stopped() const noexcept { return beyondLimits || documentType; }

    void startElement (const XML_Char* name, const XML_Char** attributes)
    {
        flushText();

        if (stopped())
            return;

        if ((int) open.size() >= depthLimit || ! countElement() || ! countNames (name, attributes))
        {
            refuseAsBeyondLimits();
            return;
        }

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        // The parser has refused a repeated attribute, so each one is new.
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            element->setAttribute (juce::String::fromUTF8 (attribute[0]), decoded (attribute[1]));

        open.push_back ({ std::move (element), {} });
    }

    void endElement()
    {
        flushText();

        if (stopped() || open.empty())
            return;

        auto closing = std::move (open.back());
        open.pop_back();

        std::for_each (closing.children.rbegin(), closing.children.rend(),
                       [&] (auto& child) { closing.element->prependChildElement (child.release()); });

        if (open.empty())
            root = std::move (closing.element);
        else
            open.back().children.push_back (std::move (closing.element));
    }

    /** Text between two pieces of markup becomes one text element, as the
        framework makes it: comments do not divide it, whitespace alone is
        dropped, a CDATA section is kept whatever it holds. */
    void flushText()
    {
        if (stopped())
            return;

        const bool keep = inCdata || ! std::all_of (pendingText.begin(), pendingText.end(), isWhitespaceByte);

        if (keep && ! open.empty())
        {
            if (! countElement())
            {
                refuseAsBeyondLimits();
                return;
            }

            open.back().children.push_back (
                std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (decoded (std::move (pendingText)))));
        }

        pendingText.clear();
    }

    juce::String decoded (std::string utf8) const
    {
        if (restoresControls)
            XmlControlReferences::restoreControls (utf8);

        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    static bool isWhitespaceByte (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
};

/** The parser's own memory, counted. A start tag of millions of attributes
    costs the parser many times its bytes before any callback could count
    them. Its allocation functions take no context, so they find the budget
    of the parse running on their thread through a thread-local pointer. */
class ParserMemoryBudget
{
public:
    explicit ParserMemoryBudget (size_t bytes) noexcept : remaining (bytes), previous (current) { current = this; }
    ~ParserMemoryBudget() { current = previous; }
    ParserMemoryBudget (const ParserMemoryBudget&) = delete;
    ParserMemoryBudget& operator= (const ParserMemoryBudget&) = delete;

    bool wasExhausted() const noexcept { return exhausted; }

    static const XML_Memory_Handling_Suite suite;

private:
    /** Each block remembers its size, so a reallocation or release can
        give back what it took. */
    struct alignas (std::max_align_t) Header
    {
        size_t size;
    };

    size_t remaining;
    bool exhausted = false;
    ParserMemoryBudget* previous;
    static thread_local ParserMemoryBudget* current;

    static bool take (size_t bytes) noexcept
    {
        if (current == nullptr)
            return true;

        if (bytes > current->remaining)
        {
            current->exhausted = true;
            return false;
        }

        current->remaining -= bytes;
        return true;
    }

    static void giveBack (size_t bytes) noexcept
    {
        if (current != nullptr)
            current->remaining += bytes;
    }

    static void* allocate (size_t size)
    {
        if (! take (size))
            return nullptr;

        auto* header = static_cast<Header*> (std::malloc (sizeof (Header) + size));

        if (header == nullptr)
        {
            giveBack (size);
            return nullptr;
        }

        header->size = size;
        return header + 1;
    }

    static void* reallocate (void* block, size_t size)
    {
        if (block == nullptr)
            return allocate (size);

        auto* header = static_cast<Header*> (block) - 1;
        const auto previousSize = header->size;

        if (size > previousSize && ! take (size - previousSize))
            return nullptr;

        auto* moved = static_cast<Header*> (std::realloc (header, sizeof (Header) + size));

        if (moved == nullptr)
        {
            giveBack (size > previousSize ? size - previousSize : 0);
            return nullptr;
        }

        giveBack (size < previousSize ? previousSize - size : 0);
        moved->size = size;
        return moved + 1;
    }

    static void release (void* block)
    {
        if (block == nullptr)
            return;

        auto* header = static_cast<Header*> (block) - 1;
        giveBack (header->size);
        std::free (header);
    }
};

thread_local ParserMemoryBudget* ParserMemoryBudget::current = nullptr;
const XML_Memory_Handling_Suite ParserMemoryBudget::suite { &allocate, &reallocate, &release };

struct ParserDeleter
{
    void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
};

/** Feeds the text in pieces the parser's int lengths can carry: one piece
    for any text a caller reads. */
bool parseAll (XML_Parser parser, const char* text, size_t size)
{
    constexpr size_t piece = INT_MAX;

    do
    {
        const auto length = std::min (size, piece);
        const bool last = length == size;

        if (XML_Parse (parser, text, (int) length, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return false;

        text += length;
        size -= length;
    } while (size > 0);

    return true;
}

struct ExpatParse
{
    OutsideXmlRead read;
    bool refusedACharacterReference = false;
};

ExpatParse parseWithin (std::string_view bytes, int depthLimit, bool standInsAreControls)
{
    ExpatParse result;
    result.read.refusal = OutsideXmlRefusal::malformed;
    ParserMemoryBudget memory (XmlLimits::parserBytesPerTextByte * bytes.size() + XmlLimits::parserBytesBeyondText);

    // The text is already decoded; whatever encoding it declares, it is UTF-8 now.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (
        XML_ParserCreate_MM ("UTF-8", &ParserMemoryBudget::suite, nullptr));

    if (parser == nullptr)
        return result;

    TreeBuilder builder (parser.get(), depthLimit, standInsAreControls);
    const bool parsed = parseAll (parser.get(), bytes.data(), bytes.size());

    if (builder.passedALimit() || memory.wasExhausted())
        result.read.refusal = OutsideXmlRefusal::beyondLimits;
    else if (parsed && ! builder.declaredADocumentType())
    {
        result.read.root = builder.takeRoot();
        result.read.refusal = result.read.root != nullptr ? OutsideXmlRefusal::none : OutsideXmlRefusal::malformed;
    }
    else
        result.refusedACharacterReference = XML_GetErrorCode (parser.get()) == XML_ERROR_BAD_CHAR_REF;

    return result;
}
} // namespace

OutsideXmlRead readOutsideXml (const juce::String& text, int depthLimit)
{
    if (! isWellFormedUtf8 (text))
        return { nullptr, OutsideXmlRefusal::malformed };

    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    auto parsed = parseWithin (bytes, depthLimit, false);

    // Only a text the framework's writer could have made with a control
    // character in it is read a second time.
    if (! parsed.refusedACharacterReference)
        return std::move (parsed.read);

    const auto rewritten = XmlControlReferences::withStandIns (bytes);

    if (! rewritten)
        return std::move (parsed.read);

    return std::move (parseWithin (*rewritten, depthLimit, true).read);
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text, int depthLimit)
{
    return readOutsideXml (text, depthLimit).root;
}
} // namespace vornith::text
