/*
 * Reads an expansion skin's colour object into a palette that starts out with the built-in
 * defaults. Two parallel lists tie each JSON key to its member, and only keys that are present
 * overwrite a default. A present key with a malformed colour stops the whole parse with an
 * exception naming that key.
 */
#include "UI/Skin/SkinPalette.h"

#include <stdexcept>

namespace vornith::skin::native
{
namespace
{
// The index must be one of paletteKeys, and both lists must keep the same order: index 3 is
// "buttonFill" here and there. A new colour has to be added at the same place in both.
juce::Colour& member (SkinPalette& palette, int index)
{
    // The descriptor's key order, which is not the member order.
    juce::Colour* members[] { &palette.ink,          &palette.inkOnPanel, &palette.tabInk,    &palette.buttonFill,
                              &palette.buttonOnFill, &palette.accent,     &palette.menuAccent, &palette.selection,
                              &palette.navigationInk, &palette.macroCaption };
    return *members[index];
}

constexpr const char* paletteKeys[] { "ink",    "inkOnPanel", "tabInk",    "buttonFill",    "buttonOnFill",
                                      "accent", "menuAccent", "selection", "navigationInk", "macroCaption" };

juce::Colour colourFor (const juce::var& value, const char* key)
{
    if (value.isString())
        if (const auto colour = SkinPalette::parseColour (value.toString()))
            return *colour;

    throw std::runtime_error ("Expansion skin colour '" + std::string (key) + "' must be #RRGGBB or #RRGGBBAA");
}
} // namespace

SkinPalette SkinPalette::parse (const juce::var& value)
{
    SkinPalette palette;

    if (value.isVoid())
        return palette;

    auto* object = value.getDynamicObject();

    if (object == nullptr)
        throw std::runtime_error ("Expansion skin colours must be an object of #RRGGBB values");

    for (int i = 0; i < (int) std::size (paletteKeys); ++i)
        if (object->hasProperty (paletteKeys[i]))
            member (palette, i) = colourFor (object->getProperty (paletteKeys[i]), paletteKeys[i]);

    // Handled apart from the table because the member is optional: left out, it stays empty
    // instead of taking a default.
    if (object->hasProperty ("visualizer"))
        palette.visualizer = colourFor (object->getProperty ("visualizer"), "visualizer");

    return palette;
}

std::optional<juce::Colour> SkinPalette::parseColour (const juce::String& text)
{
    const auto length = text.length();

    if (! text.startsWithChar ('#') || (length != 7 && length != 9)
        || ! text.substring (1).containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    const auto rgb = (juce::uint32) text.substring (1, 7).getHexValue32();
    const auto alpha = length == 9 ? (juce::uint32) text.substring (7).getHexValue32() : 0xFFu;
    // The text puts alpha last while juce::Colour takes it in the top byte: "#11223380" gives rgb
    // 0x112233 and alpha 0x80, so 0x80112233.
    return juce::Colour ((alpha << 24) | rgb);
}
} // namespace vornith::skin::native
