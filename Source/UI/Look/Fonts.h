#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui
{
/** The artwork faces, by the index artworkFont takes. */
enum ArtworkFace
{
    printedFace = 0, // Michroma Regular: captions printed on the panel
    screenFace = 1,  // Nunito SemiBold: read-outs on screens
    brandFace = 2,   // Syncopate Bold: the brand word
};

/** A font of an embedded artwork face whose capital letters are `capHeight`
    units tall. Faces outside 0..2 are taken as the nearest one. */
juce::Font artworkFont (float capHeight, int face);

/** A font for menus, dialogs and plain buttons whose capital letters are
    `capHeight` units tall: Inter Medium when `medium`, else Inter Regular.

    The menus use the embedded Inter rather than the desktop's interface font:
    on Linux that font is whatever fontconfig picks, which differs from one
    machine to the next and often has no medium weight. */
juce::Font menuFont (float capHeight, bool medium);

/** The height of the ink of "HEIGHT" laid out in `font`: the font's capital
    height, which every text size of the editor is given in. */
float measuredCapHeight (const juce::Font& font);
} // namespace vornith::ui
