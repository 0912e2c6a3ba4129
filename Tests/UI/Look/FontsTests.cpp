// Fonts are asked for by capital height: the ink of "HEIGHT" is exactly as
// tall as asked, in every face, whatever the face's own metrics.

#include "TextMeasure.h"
#include "UI/Look/Fonts.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Wraps each font maker as a function of capital height alone, so one loop can test the artwork
// faces and both menu weights alike.
struct FaceCase
{
    const char* name;
    std::function<juce::Font (float)> font;
};

const FaceCase faceCases[] {
    { "printed", [] (float c) { return vornith::ui::artworkFont (c, vornith::ui::printedFace); } },
    { "screen", [] (float c) { return vornith::ui::artworkFont (c, vornith::ui::screenFace); } },
    { "brand", [] (float c) { return vornith::ui::artworkFont (c, vornith::ui::brandFace); } },
    { "menu regular", [] (float c) { return vornith::ui::menuFont (c, false); } },
    { "menu medium", [] (float c) { return vornith::ui::menuFont (c, true); } },
};
} // namespace

TEST (Fonts, CapitalsAreExactlyTheAskedHeightInEveryFace)
{
    for (const auto& face : faceCases)
        for (const float capHeight : { 9.0f, 24.0f })
        {
            SCOPED_TRACE (juce::String (face.name) + " at " + juce::String (capHeight));
            const auto font = face.font (capHeight);
            // Measures the outcome twice: the drawn ink through the test helper, then the look's
            // own measurement. Both must agree with the request to a hundredth of a unit.
            EXPECT_NEAR (quarmelo::test::inkHeight (font, "HEIGHT"), capHeight, 0.01f);
            EXPECT_NEAR (vornith::ui::measuredCapHeight (font), capHeight, 0.01f);
        }
}

TEST (Fonts, EachFaceIsItsOwnTypeface)
{
    // Passes plain indices, which pins the order of the artwork faces: 0 is Michroma, 1 Nunito and
    // 2 Syncopate.
    const juce::String names[] { vornith::ui::artworkFont (9.0f, 0).getTypefacePtr()->getName(),
                                 vornith::ui::artworkFont (9.0f, 1).getTypefacePtr()->getName(),
                                 vornith::ui::artworkFont (9.0f, 2).getTypefacePtr()->getName(),
                                 vornith::ui::menuFont (9.0f, false).getTypefacePtr()->getName() };
    EXPECT_TRUE (names[0].containsIgnoreCase ("Michroma")) << names[0];
    EXPECT_TRUE (names[1].containsIgnoreCase ("Nunito")) << names[1];
    EXPECT_TRUE (names[2].containsIgnoreCase ("Syncopate")) << names[2];
    EXPECT_TRUE (names[3].containsIgnoreCase ("Inter")) << names[3];

    // The name check above covers only the regular menu face, so the style is what shows that the
    // flag selects a different weight.
    EXPECT_EQ (vornith::ui::menuFont (9.0f, true).getTypefacePtr()->getStyle(), "Medium");
    EXPECT_EQ (vornith::ui::menuFont (9.0f, false).getTypefacePtr()->getStyle(), "Regular");
}

TEST (Fonts, AFaceOutsideTheThreeIsTheNearestOne)
{
    // Index 7 is held to 2, the last face. The comparison is between typeface pointers, so
    // repeated requests must also share one typeface object; loading a new one per call would fail
    // here.
    EXPECT_EQ (vornith::ui::artworkFont (9.0f, 7).getTypefacePtr(), vornith::ui::artworkFont (9.0f, 2).getTypefacePtr());
}
