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
    { "ballast_jpg", "ballast.jpg" }, { "fx_jpg", "fx.jpg" },           { "glide_jpg", "glide.jpg" },
    { "main_jpg", "main.jpg" },       { "matrix_jpg", "matrix.jpg" },   { "onenote_jpg", "onenote.jpg" },
    { "play_jpg", "play.jpg" },       { "routing_jpg", "routing.jpg" }, { "sample_origin_jpg", "sample_origin.jpg" },
    { "sample_panel_jpg", "sample_panel.jpg" }, { "settings_final_jpg", "settings_final.jpg" },
};

/** Pictures of parts of the editor not built yet; the tour shows its dark
    ground for them. */
constexpr const char* notYetDrawn[] { "browser_jpg", "sound_jpg", "save_jpg" };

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

TEST (TourPictures, PicturesNotDrawnYetGiveNoBytes)
{
    for (const auto* name : notYetDrawn)
    {
        SCOPED_TRACE (name);
        int size = 123;
        EXPECT_EQ (QuarmeloTourImages::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_NE (QuarmeloTourImages::getNamedResourceOriginalFilename (name), nullptr);
    }
}

TEST (TourPictures, EveryNameTheTourKnowsIsEitherDrawnOrNotYet)
{
    for (int i = 0; i < QuarmeloTourImages::namedResourceListSize; ++i)
    {
        const auto* name = QuarmeloTourImages::namedResourceList[i];
        const bool drawn = std::any_of (std::begin (drawnPictures), std::end (drawnPictures),
                                        [name] (const auto& p) { return std::strcmp (p.name, name) == 0; });
        const bool pending = std::any_of (std::begin (notYetDrawn), std::end (notYetDrawn),
                                          [name] (const char* p) { return std::strcmp (p, name) == 0; });
        EXPECT_NE (drawn, pending) << name;
    }
}

TEST (TourPictures, OpenedMenuAndPanelLieDarkOverTheLightSynthPage)
{
    // Where the settings menu and the sample editor open, the synth page
    // shows its light panels; both are drawn dark over them.
    struct Case
    {
        const char* name;
        int x, y;
    };
    constexpr Case cases[] { { "settings_final_jpg", 1460, 300 }, { "sample_panel_jpg", 1000, 230 } };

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
