// Feeds arbitrary bytes to the expansion skin descriptor parser, as a bank's
// "skin" member or an installed "package.json" would reach it, then reads the
// same text as an installed folder laid out from it, and puts every line of
// the input to the id, path, version and colour rules.
//
// A crash, hang, sanitizer report or unbounded allocation is a finding, and
// so is: a parse that accepts a listed path that could leave the skin folder;
// a read that succeeds without recording its folder and descriptor digest or
// with a listed file of another size; an id, path, version or colour that a
// rule accepts although it breaks what the rule promises.

#include "ExpansionSkinFuzzLayout.h"
#include "../FuzzBytes.h"
#include "../ScratchFolder.h"

#include "State/Files/Sha256Hex.h"
#include "Text/Utf8Check.h"
#include "UI/Skin/SkinPalette.h"
#include "Text/TextFromBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
using vornith::skin::native::ExpansionSkinPackage;
using vornith::skin::native::SkinPalette;

void requireParsedPathsStayInside (const juce::String& text)
{
    const auto parsed = vornith::text::parseOutsideJson (text, 256);

    if (parsed.isVoid())
        return;

    try
    {
        const auto package = ExpansionSkinPackage::parse (parsed);
        const juce::File folder ("/quarmelo-fuzz-skin");

        for (const auto& resource : package.files)
            if (! ExpansionSkinPackage::safePath (resource.path) || ! folder.getChildFile (resource.path).isAChildOf (folder))
                __builtin_trap();
    }
    catch (const std::runtime_error&)
    {
    }
}

void requireReadKeepsItsPromises (const juce::String& text)
{
    const auto folder = quarmelo::fuzz::scratchFolder().getChildFile ("skin");
    folder.deleteRecursively (false);
    quarmelo::fuzz::layOutExpansionSkin (folder, text);

    try
    {
        const auto package = ExpansionSkinPackage::read (folder);

        if (package.folder != folder || ! vornith::state::isSha256Hex (package.manifestSha256))
            __builtin_trap();

        for (const auto& resource : package.files)
            if (folder.getChildFile (resource.path).getSize() != resource.bytes)
                __builtin_trap();

        // The laid-out bytes are not the listed ones unless the input says
        // so; either way the checks end with a sentence, never a crash.
        try { package.verifyFiles ({}); } catch (const std::runtime_error&) {}
        try { package.revisionKey ({}); } catch (const std::runtime_error&) {}
        package.previewFile();
    }
    catch (const std::runtime_error&)
    {
    }
}

void requireRulesKeepTheirPromises (const juce::String& line)
{
    if (ExpansionSkinPackage::validId (line)
        && (! line.startsWith ("expansion.") || line.length() < 11 || line.length() > 96 || line.contains ("..")
            || ! line.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789._-")))
        __builtin_trap();

    if (ExpansionSkinPackage::safePath (line))
    {
        const juce::File folder ("/quarmelo-fuzz-skin");

        if (! folder.getChildFile (line).isAChildOf (folder) || line.length() > 768)
            __builtin_trap();

        for (const auto& component : juce::StringArray::fromTokens (line, "/", {}))
            if (component == "." || component == ".." || component.isEmpty())
                __builtin_trap();
    }

    try
    {
        const auto version = ExpansionSkinPackage::parseProductVersion (line);

        if (ExpansionSkinPackage::parseProductVersion (ExpansionSkinPackage::productVersionText (version)) != version)
            __builtin_trap();

        for (const auto part : version)
            if (part < 0 || part > 9999)
                __builtin_trap();
    }
    catch (const std::runtime_error&)
    {
    }

    if (const auto colour = SkinPalette::parseColour (line))
        if (! line.startsWithChar ('#') || (line.length() != 7 && line.length() != 9)
            || (line.length() == 7 && colour->getAlpha() != 255))
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = vornith::text::textFromBytes (data, size);

    requireParsedPathsStayInside (text);
    requireReadKeepsItsPromises (text);

    // The rules take names and paths from parsed JSON, which is valid UTF-8,
    // so only such lines are put to them.
    const auto bytes = quarmelo::fuzz::bytesOf (data, size);

    for (size_t start = 0; start <= bytes.size();)
    {
        const auto end = std::min (bytes.find ('\n', start), bytes.size());
        auto line = std::string_view (bytes).substr (start, end - start);

        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);

        if (const auto text = juce::String::fromUTF8 (line.data(), (int) line.size()); vornith::text::isWellFormedUtf8 (text))
            requireRulesKeepTheirPromises (text);

        start = end + 1;
    }

    return 0;
}
