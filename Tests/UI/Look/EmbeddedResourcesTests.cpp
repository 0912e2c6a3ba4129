// The resources the plug-in carries: every name answers with its bytes and
// file name, the fonts load, and names that are not resources answer with
// nothing, including one that shares a resource's hash.

#include "UI/Resources/EmbeddedResources.h"
#include "UI/Resources/TourImages.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A resource name paired with the file name it must report. The lists below are compared index by
// index with the embedded ones, so their order matters as well as their contents.
struct NamedFile
{
    const char* name;
    const char* file;
};

// In a resource name the dot becomes an underscore and a hyphen disappears: "Inter-Medium.ttf" is
// listed as InterMedium_ttf. Underscores already in a file name stay, as in sample_origin_jpg.
const std::vector<NamedFile> artworkResources {
    { "MichromaRegular_ttf", "Michroma-Regular.ttf" }, { "NunitoSemiBold_ttf", "Nunito-SemiBold.ttf" },
    { "SyncopateBold_ttf", "Syncopate-Bold.ttf" },     { "InterRegular_ttf", "Inter-Regular.ttf" },
    { "InterMedium_ttf", "Inter-Medium.ttf" },         { "trelmlogo_png", "trelm-logo.png" },
};

const std::vector<NamedFile> tourImages {
    { "ballast_jpg", "ballast.jpg" },
    { "browser_jpg", "browser.jpg" },
    { "fx_jpg", "fx.jpg" },
    { "glide_jpg", "glide.jpg" },
    { "main_jpg", "main.jpg" },
    { "matrix_jpg", "matrix.jpg" },
    { "onenote_jpg", "onenote.jpg" },
    { "play_jpg", "play.jpg" },
    { "routing_jpg", "routing.jpg" },
    { "sample_origin_jpg", "sample_origin.jpg" },
    { "sample_panel_jpg", "sample_panel.jpg" },
    { "save_jpg", "save.jpg" },
    { "settings_final_jpg", "settings_final.jpg" },
    { "sound_jpg", "sound.jpg" },
};

// Used to confirm that the made-up names really collide. Unsigned arithmetic wraps at 32 bits, and
// the signed char cast makes bytes above 127 count as negative on every platform.
std::uint32_t resourceHash (const std::string& name)
{
    std::uint32_t hash = 0;
    for (const char c : name)
        hash = 31u * hash + (std::uint32_t) (std::int32_t) (signed char) c;
    return hash;
}

// Another name with the same hash: raising one character by 1 and lowering
// the next by 31 leaves 31 a + b unchanged.
std::string collidingName (std::string name)
{
    // Takes the first pair whose second character stays at '!' or above, so the result has no
    // spaces or control characters. For "trelmlogo_png" the pair "tr" becomes "uS": 31 * 116 + 114
    // and 31 * 117 + 83 are both 3710. Writing i + 1 < size also keeps an empty name from wrapping
    // the unsigned bound.
    for (size_t i = 0; i + 1 < name.size(); ++i)
        if (name[i + 1] - 31 >= '!')
        {
            name[i] = (char) (name[i] + 1);
            name[i + 1] = (char) (name[i + 1] - 31);
            return name;
        }

    // The unchanged name would pass the later hash comparison, so the failure has to be recorded
    // here.
    ADD_FAILURE() << "no colliding name for " << name;
    return name;
}

juce::Path outlineOf (juce::Typeface::Ptr face, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (face).withHeight (50.0f), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}
} // namespace

namespace
{
// One namespace's lists and lookups against the expected names and files;
// `expectBytes` checks what a listed name's lookup gives.
template <typename Namespace>
void expectListedResources (const std::vector<NamedFile>& expectedList,
                            const std::function<void (const char* bytes, int size)>& expectBytes)
{
    // A fatal assertion leaves only this helper, which must return void for it. It keeps the loop
    // from reading past the end of a shorter embedded list.
    ASSERT_EQ (Namespace::size, (int) expectedList.size());

    for (int i = 0; i < (int) expectedList.size(); ++i)
    {
        const auto& expected = expectedList[(size_t) i];
        SCOPED_TRACE (expected.name);
        EXPECT_STREQ (Namespace::names[i], expected.name);
        EXPECT_STREQ (Namespace::files[i], expected.file);
        EXPECT_STREQ (Namespace::originalFilename (expected.name), expected.file);

        // Starts at -1 so that a size of 0 can only have come from the lookup; the tour pictures
        // rely on this.
        int size = -1;
        const auto* bytes = Namespace::resource (expected.name, size);
        expectBytes (bytes, size);
    }
}

// A C++ namespace cannot be a template argument, so this struct and the next expose the same five
// members for the helper. The references bind to the arrays and counts themselves, and the
// function pointers are called like ordinary functions.
struct ArtworkData
{
    static constexpr auto& size = QuarmeloArtworkFontData::namedResourceListSize;
    static constexpr auto& names = QuarmeloArtworkFontData::namedResourceList;
    static constexpr auto& files = QuarmeloArtworkFontData::originalFilenames;
    static constexpr auto originalFilename = &QuarmeloArtworkFontData::getNamedResourceOriginalFilename;
    static constexpr auto resource = &QuarmeloArtworkFontData::getNamedResource;
};

struct TourData
{
    static constexpr auto& size = QuarmeloTourImages::namedResourceListSize;
    static constexpr auto& names = QuarmeloTourImages::namedResourceList;
    static constexpr auto& files = QuarmeloTourImages::originalFilenames;
    static constexpr auto originalFilename = &QuarmeloTourImages::getNamedResourceOriginalFilename;
    static constexpr auto resource = &QuarmeloTourImages::getNamedResource;
};
} // namespace

TEST (EmbeddedResources, ArtworkNamesListTheFontsAndLogoWithTheirFiles)
{
    expectListedResources<ArtworkData> (artworkResources, [] (const char* bytes, int size) {
        EXPECT_NE (bytes, nullptr);
        EXPECT_GT (size, 0);
    });
}

TEST (EmbeddedResources, EveryFontLoadsAsATypefaceThatDrawsText)
{
    for (const auto* name : { "MichromaRegular_ttf", "NunitoSemiBold_ttf", "SyncopateBold_ttf", "InterRegular_ttf",
                              "InterMedium_ttf" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* bytes = QuarmeloArtworkFontData::getNamedResource (name, size);
        ASSERT_NE (bytes, nullptr);

        auto face = juce::Typeface::createSystemTypefaceFor (bytes, (size_t) size);
        ASSERT_NE (face, nullptr);
        // The text is set at height 50, so 10 is a loose lower bound; an empty outline has height
        // 0 and fails.
        EXPECT_GT (outlineOf (face, "HEIGHT").getBounds().getHeight(), 10.0f);
    }
}

TEST (EmbeddedResources, LogoIsAPictureWithTransparentGroundAndOpaqueInk)
{
    int size = 0;
    const auto* bytes = QuarmeloArtworkFontData::getNamedResource ("trelmlogo_png", size);
    ASSERT_NE (bytes, nullptr);

    const auto logo = juce::ImageFileFormat::loadFrom (bytes, (size_t) size);
    ASSERT_TRUE (logo.isValid());
    EXPECT_TRUE (logo.hasAlphaChannel());

    int opaque = 0, clear = 0;
    // Samples every second pixel both ways, about a quarter of the picture. Partly transparent
    // edge pixels count towards neither total.
    for (int y = 0; y < logo.getHeight(); y += 2)
        for (int x = 0; x < logo.getWidth(); x += 2)
        {
            const auto alpha = logo.getPixelAt (x, y).getAlpha();
            opaque += alpha == 255 ? 1 : 0;
            clear += alpha == 0 ? 1 : 0;
        }

    EXPECT_GT (opaque, 100);
    EXPECT_GT (clear, opaque);
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (EmbeddedResources, TourPicturesAreNamedButGiveNoBytesUntilMade)
{
    // Names and files must match in full, while each lookup returns null and writes 0 over the
    // helper's -1.
    expectListedResources<TourData> (tourImages, [] (const char* bytes, int size) {
        EXPECT_EQ (bytes, nullptr);
        EXPECT_EQ (size, 0);
    });
}

TEST (EmbeddedResources, NamesThatAreNotResourcesGiveNothing)
{
    const auto logoTwin = collidingName ("trelmlogo_png");
    const auto fontTwin = collidingName ("MichromaRegular_ttf");
    const auto tourTwin = collidingName ("main_jpg");
    ASSERT_EQ (resourceHash (logoTwin), resourceHash ("trelmlogo_png"));
    ASSERT_EQ (resourceHash (fontTwin), resourceHash ("MichromaRegular_ttf"));
    ASSERT_EQ (resourceHash (tourTwin), resourceHash ("main_jpg"));

    // Near misses: a lost or added ending, wrong case, a file name in place of a resource name,
    // and the three twins. A lookup that trusted the hash without comparing the name would answer
    // the twins. Their strings must outlive this list, which holds only pointers.
    const std::vector<const char*> strangers { nullptr,          "",   "trelmlogo",      "trelmlogo_png ",
                                               "MICHROMAREGULAR_TTF", "main.jpg", logoTwin.c_str(), fontTwin.c_str(),
                                               tourTwin.c_str() };

    for (const auto* name : strangers)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // The filler value shows that a failed lookup sets the size to 0 itself. It is set again
        // before the second lookup because the first has already cleared it.
        int size = 123;
        EXPECT_EQ (QuarmeloArtworkFontData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        size = 123;
        EXPECT_EQ (QuarmeloTourImages::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (QuarmeloArtworkFontData::getNamedResourceOriginalFilename (name), nullptr);
        EXPECT_EQ (QuarmeloTourImages::getNamedResourceOriginalFilename (name), nullptr);
    }
}
