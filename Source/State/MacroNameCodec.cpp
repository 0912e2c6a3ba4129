/*
 * Turns the macro names into one line of JSON and back, and sets what counts as a usable name.
 * Decoding rejects the whole text when one entry breaks the rules, while normalising changes typed
 * text to suit them. Both depend on the same control-character test, so a change to it affects
 * stored names as well as typed ones.
 */
#include "State/MacroNameCodec.h"

#include "Text/OutsideJson.h"

namespace vornith::state
{
namespace
{
    bool isControlCharacter (juce::juce_wchar c) noexcept
    {
        return c < 32 || c == 127;
    }

    bool holdsControlCharacter (const juce::String& text) noexcept
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (isControlCharacter (*p))
                return true;
        return false;
    }

    juce::String withoutControlCharacters (const juce::String& text)
    {
        juce::String kept;
        kept.preallocateBytes (text.getNumBytesAsUTF8());
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! isControlCharacter (*p))
                kept += juce::String::charToString (*p);
        return kept;
    }
} // namespace

MacroNames defaultMacroNames()
{
    return { defaultMacroName (0), defaultMacroName (1), defaultMacroName (2), defaultMacroName (3) };
}

juce::String defaultMacroName (int index)
{
    return "MACRO " + juce::String (index + 1);
}

juce::String encodeMacroNames (const MacroNames& names)
{
    juce::Array<juce::var> list;
    for (const auto& name : names)
        list.add (name);
    return juce::JSON::toString (juce::var (list), true);
}

bool decodeMacroNames (const juce::var& value, MacroNames& names)
{
    // The defaults go in first, so each failing return below leaves usable names in the output.
    names = defaultMacroNames();
    if (value.isVoid())
        return true;
    if (! value.isString())
        return false;

    const auto text = value.toString();
    // The size is tested before parsing, so overlong text never reaches the parser.
    if (text.getNumBytesAsUTF8() > (size_t) maximumMacroNamesTextBytes)
        return false;

    const auto parsed = text::parseOutsideJson (text);

    const auto* list = parsed.getArray();
    if (list == nullptr || list->size() != (int) names.size())
        return false;

    // Names collect in a separate array, so a bad third entry cannot leave the first two already
    // replaced.
    MacroNames decoded;
    for (int i = 0; i < list->size(); ++i)
    {
        const auto& element = list->getReference (i);
        if (! element.isString() || ! validMacroName (element.toString()))
            return false;
        decoded[(size_t) i] = element.toString();
    }
    names = decoded;
    return true;
}

bool validMacroName (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= maximumMacroNameLength && name == name.trim()
        && ! holdsControlCharacter (name);
}

juce::String normaliseMacroName (const juce::String& text, const juce::String& fallback)
{
    // The cut can expose a blank, hence the second trim: "ABCDEFGHIJK LM" is cut to "ABCDEFGHIJK "
    // and ends as "ABCDEFGHIJK". The fallback is returned unchecked.
    const auto name = withoutControlCharacters (text).trim().substring (0, maximumMacroNameLength).trimEnd();
    return name.isEmpty() ? fallback : name;
}
} // namespace vornith::state
