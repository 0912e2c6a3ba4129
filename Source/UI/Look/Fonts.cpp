/*
 * Turns embedded font data into fonts sized by the height of their capitals. Each face is measured
 * once, when its set is first asked for, and the resulting ratio scales every later request. The
 * two sets are function statics, so faces and ratios are shared by all callers.
 */
#include "UI/Look/Fonts.h"

#include "UI/Resources/EmbeddedResources.h"

#include <algorithm>
#include <array>

namespace vornith::ui
{
namespace
{
constexpr float measuringHeight = 100.0f;

juce::Typeface::Ptr typefaceFromResource (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Nominal height per unit of capital height: a font asked for at cap height c
// is made c * ratio tall. A face that draws no "HEIGHT" keeps its nominal size.
float capRatioOf (const juce::Typeface::Ptr& face)
{
    // If "HEIGHT" inks 70 units at the measuring height of 100, the ratio is 100 / 70 = 1.43, and
    // a request for capitals 9 units tall yields a font about 12.9 tall.
    const auto capHeight = measuredCapHeight (juce::Font (face).withHeight (measuringHeight));
    return capHeight > 0.0f ? measuringHeight / capHeight : 1.0f;
}

template <size_t count>
struct FaceSet
{
    std::array<juce::Typeface::Ptr, count> faces;
    std::array<float, count> ratios {};

    explicit FaceSet (std::array<juce::Typeface::Ptr, count> madeFaces) : faces (std::move (madeFaces))
    {
        for (size_t i = 0; i < count; ++i)
            ratios[i] = capRatioOf (faces[i]);
    }

    juce::Font font (size_t index, float capHeight) const
    {
        return juce::Font (faces[index]).withHeight (capHeight * ratios[index]);
    }
};

const FaceSet<3>& artworkFaces()
{
    using namespace QuarmeloArtworkFontData;
    // The order must match ArtworkFace, whose values index this array.
    static const FaceSet<3> set ({ typefaceFromResource (MichromaRegular_ttf, MichromaRegular_ttfSize),
                                   typefaceFromResource (NunitoSemiBold_ttf, NunitoSemiBold_ttfSize),
                                   typefaceFromResource (SyncopateBold_ttf, SyncopateBold_ttfSize) });
    return set;
}

const FaceSet<2>& menuFaces()
{
    using namespace QuarmeloArtworkFontData;
    // Index 0 is regular and 1 is medium, as menuFont picks them.
    static const FaceSet<2> set ({ typefaceFromResource (InterRegular_ttf, InterRegular_ttfSize),
                                   typefaceFromResource (InterMedium_ttf, InterMedium_ttfSize) });
    return set;
}
} // namespace

float measuredCapHeight (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "HEIGHT", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight();
}

juce::Font artworkFont (float capHeight, int face)
{
    jassert (face >= printedFace && face <= brandFace);
    // The clamp still holds in builds where jassert does nothing, and keeps the unchecked array
    // index in range: face 7 becomes 2.
    return artworkFaces().font ((size_t) std::clamp (face, (int) printedFace, (int) brandFace), capHeight);
}

juce::Font menuFont (float capHeight, bool medium)
{
    return menuFaces().font (medium ? 1 : 0, capHeight);
}
} // namespace vornith::ui
