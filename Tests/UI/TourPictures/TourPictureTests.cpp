// The welcome tour's pictures as the plug-in carries them: drawn by the build
// from the editor, found by resource name and decoded to the tour's design
// size.

#include "UI/Resources/TourImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace
{
/** The pictures the build draws, by resource name and source file. */
struct DrawnPicture
{
    const char* name;
    const char* file;
};

constexpr DrawnPicture drawnPictures[] {
    { "ballast_jpg", "ballast.jpg" }, { "browser_jpg", "browser.jpg" }, { "fx_jpg", "fx.jpg" },
    { "glide_jpg", "glide.jpg" },     { "main_jpg", "main.jpg" },         { "matrix_jpg", "matrix.jpg" },
    { "onenote_jpg", "onenote.jpg" }, { "play_jpg", "play.jpg" },         { "routing_jpg", "routing.jpg" },
    { "sample_origin_jpg", "sample_origin.jpg" }, { "sample_panel_jpg", "sample_panel.jpg" },
    { "save_jpg", "save.jpg" },       { "settings_final_jpg", "settings_final.jpg" }, { "sound_jpg", "sound.jpg" },
};

juce::Image decodedPicture (const char* name)
{
    int size = 0;
    const auto* bytes = QuarmeloTourImages::getNamedResource (name, size);
    if (bytes == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (bytes, (size_t) size);
}

/** How many different shades of grey a coarse grid over the picture holds:
    a picture of the editor has many, a blank or failed drawing one or two. */
std::size_t distinctShades (const juce::Image& picture)
{
    std::set<juce::uint8> shades;
    for (int y = 0; y < picture.getHeight(); y += 9)
        for (int x = 0; x < picture.getWidth(); x += 9)
            shades.insert ((juce::uint8) (picture.getPixelAt (x, y).getBrightness() * 255.0f));
    return shades.size();
}
} // namespace

TEST (TourPictures, EachDrawnPictureIsFoundByNameAndShowsTheEditorAtTheDesignSize)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    for (const auto& picture : drawnPictures)
    {
        SCOPED_TRACE (picture.name);
        const auto image = decodedPicture (picture.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1600);
        EXPECT_EQ (image.getHeight(), 900);
        EXPECT_GT (distinctShades (image), 20u);
        // The editor's window fills the whole picture: its black navigation
        // band runs along the top edge, the page lies below it.
        for (const int x : { 20, 300, 1580 })
            EXPECT_LT (image.getPixelAt (x, 4).getBrightness(), 0.1f) << "x " << x;
        EXPECT_GT (image.getPixelAt (700, 200).getBrightness(), 0.05f);
        ASSERT_NE (QuarmeloTourImages::getNamedResourceOriginalFilename (picture.name), nullptr);
        EXPECT_STREQ (QuarmeloTourImages::getNamedResourceOriginalFilename (picture.name), picture.file);
    }
}

TEST (TourPictures, EveryNameTheTourKnowsIsDrawn)
{
    for (int i = 0; i < QuarmeloTourImages::namedResourceListSize; ++i)
    {
        const auto* name = QuarmeloTourImages::namedResourceList[i];
        EXPECT_TRUE (std::any_of (std::begin (drawnPictures), std::end (drawnPictures),
                                  [name] (const auto& p) { return std::strcmp (p.name, name) == 0; }))
            << name;
    }
}

TEST (TourPictures, AnUnknownNameGivesNoBytes)
{
    int size = 123;
    EXPECT_EQ (QuarmeloTourImages::getNamedResource ("browser", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (QuarmeloTourImages::getNamedResourceOriginalFilename ("browser"), nullptr);
}

TEST (TourPictures, OpenedMenuAndPanelLieDarkOverTheLightSynthPage)
{
    // Where the settings menu, the sample editor, the preset browser and the
    // save card open, the synth page shows its light panels; each is drawn
    // dark over them.
    struct Case
    {
        const char* name;
        int x, y;
    };
    constexpr Case cases[] { { "settings_final_jpg", 1460, 300 }, { "sample_panel_jpg", 1000, 230 },
                             { "browser_jpg", 187, 363 },         { "sound_jpg", 187, 363 },
                             { "save_jpg", 770, 236 } };

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto page = decodedPicture ("main_jpg");
    ASSERT_TRUE (page.isValid());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = decodedPicture (c.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_GT (page.getPixelAt (c.x, c.y).getBrightness(), 0.6f);
        EXPECT_LT (image.getPixelAt (c.x, c.y).getBrightness(), 0.15f);
    }
}

TEST (TourPictures, ChosenPresetShowsSignaturePresetsAndItsRowLit)
{
    // The browser opens on All Presets with no row of the list chosen; after
    // the click, Signature Presets and the clicked first row take the
    // accent's red.
    struct Case
    {
        const char* what;
        int x, y;
    };
    constexpr Case cases[] { { "Signature Presets", 140, 457 }, { "first row", 1040, 298 } };

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto opened = decodedPicture ("browser_jpg");
    const auto chosen = decodedPicture ("sound_jpg");
    ASSERT_TRUE (opened.isValid());
    ASSERT_TRUE (chosen.isValid());
    const auto redness = [] (juce::Colour c) { return (int) c.getRed() - (int) c.getGreen(); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_GT (redness (chosen.getPixelAt (c.x, c.y)), redness (opened.getPixelAt (c.x, c.y)) + 10);
    }
}
