#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace vornith::skin::native
{
/** The interface colours an expansion skin brings with its artwork; every
    colour it leaves out keeps the built-in skin's. */
struct SkinPalette
{
    juce::Colour ink { 0xFFEEE9DBu };
    juce::Colour inkOnPanel { 0xFF303330u };
    juce::Colour tabInk { 0xFFEAE2CFu };
    juce::Colour buttonFill { 0xFF242B2Bu };
    juce::Colour buttonOnFill { 0xFF737E74u };
    juce::Colour accent { 0xFFFFBB79u };
    juce::Colour menuAccent { 0xFFEF8E84u };
    juce::Colour navigationInk { 0xFFF1EADBu };
    juce::Colour selection { 0xFFEEE9DBu };
    juce::Colour macroCaption { 0xFFEEE9DBu };
    std::optional<juce::Colour> visualizer;

    /** The palette of a descriptor's "colours" value; a void value gives the
        defaults. Throws std::runtime_error with one sentence. */
    static SkinPalette parse (const juce::var& value);

    /** "#RRGGBB" (opaque) or "#RRGGBBAA"; anything else gives none. */
    static std::optional<juce::Colour> parseColour (const juce::String& text);

    /** Equal when the ten colours are, and the visualiser colours are both
        absent or both present and equal. */
    bool operator== (const SkinPalette&) const = default;
};
} // namespace vornith::skin::native
