// The visualiser renderer: its sizes, grid, bloom and fade, the caching of
// its picture, and its trail across frames and resizes. Pictures are checked
// by geometry (where the trail or grid has ink) and by the renderer's work
// counters, never compared whole.

#include "UI/Panels/ModernScopeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using trelm::ModernScopeRenderer;
using Packet = ModernScopeRenderer::Packet;

// Red is the strongest channel at 239, so the tests that measure a single channel read red.
const juce::Colour orange { 0xffef8b61u };

// The gain stays at Packet's own default, so the two levels are all that differs from a silent
// packet.
Packet steadyPacket (float left, float right)
{
    Packet packet;
    packet.left.fill (left);
    packet.right.fill (right);
    return packet;
}

/** A short horizontal stroke in the lissajous: the left channel sweeps
    0.6 .. 1.0 at a right channel of 0.8, around (436, 38) of a 512 x 256
    picture. */
Packet strokePacket()
{
    Packet packet;
    // Dividing by size - 1 makes the last sample exactly 1.0. The middle of the sweep is 0.8 like
    // the right channel, which centres the stroke on the point (436, 38) that the tests probe.
    for (std::size_t i = 0; i < packet.left.size(); ++i)
        packet.left[i] = 0.6f + 0.4f * (float) i / (float) (packet.left.size() - 1);
    packet.right.fill (0.8f);
    return packet;
}

/** The pixel of the highest alpha within two pixels of (x, y). */
juce::Point<int> inkiestNear (const juce::Image& image, int x, int y)
{
    juce::Point<int> inkiest { x, y };
    // Looks at 25 pixels, because antialiasing may put the fullest ink a pixel or two off the
    // computed point. Only a strictly higher alpha wins, so with no ink around the result is (x,
    // y) itself.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.getPixelAt (x + dx, y + dy).getAlpha() > image.getPixelAt (inkiest.x, inkiest.y).getAlpha())
                inkiest = { x + dx, y + dy };
    return inkiest;
}

/** The highest trail alpha within two pixels of (x, y). */
int alphaNear (const juce::Image& image, int x, int y)
{
    const auto at = inkiestNear (image, x, y);
    return image.getPixelAt (at.x, at.y).getAlpha();
}

//==============================================================================
TEST (ScopeRenderer, TheGridLiesOnTwelfthsAndSixths)
{
    // Lines fall at whole pixels rounded down, without the picture's own edges: 512 * 1 / 12 =
    // 42.67 gives 42 and 512 * 11 / 12 = 469.3 gives 469. The rows do the same with sixths of 256.
    const std::array<int, 11> columns { 42, 85, 128, 170, 213, 256, 298, 341, 384, 426, 469 };
    const std::array<int, 5> rows { 42, 85, 128, 170, 213 };
    EXPECT_EQ (ModernScopeRenderer::gridColumns (512), columns);
    EXPECT_EQ (ModernScopeRenderer::gridRows (256), rows);

    // The composed picture has grid ink on those lines and none beside them
    // (away from the ring and axes of a silent lissajous).
    ModernScopeRenderer renderer;
    renderer.update (Packet {}, 1.0 / 30.0, 1.0f, 0.35f);
    // A glow of 0 keeps the bloom out of the picture, so pixels three away from a line can be
    // expected to be exactly black.
    const auto& picture = renderer.render (512, 256, "lissajous", orange, 0.0f);
    for (const int x : { 42, 85, 469 })
    {
        EXPECT_GT (picture.getPixelAt (x, 6).getRed(), 0) << x;
        EXPECT_EQ (picture.getPixelAt (x + 3, 6).getRed(), 0) << x;
    }
    // Column 20 lies left of the first grid column at 42 and row 42 is far from the axis at 128,
    // so ink here belongs to the first grid row.
    EXPECT_GT (picture.getPixelAt (20, 42).getRed(), 0);
    EXPECT_EQ (picture.getPixelAt (20, 45).getRed(), 0);
}

TEST (ScopeRenderer, BloomImagesAndRadiusFollowThePictureSize)
{
    struct Case
    {
        int width, height;
        float glow;
        int radius;
    };
    // Each of the two smaller sizes is tried at two glows that must give the same radius, so a
    // change in how strongly glow counts shows up here as well as a change in the size rule.
    const Case cases[] {
        { 512, 256, 0.45f, 3 },
        { 512, 256, 0.65f, 3 },
        { 100, 50, 0.45f, 1 },
        { 100, 50, 0.65f, 1 },
        { 1536, 864, 1.0f, 8 }, // held to 8
    };
    for (const auto& c : cases)
        EXPECT_EQ (ModernScopeRenderer::bloomRadius (c.width, c.height, c.glow), c.radius) << c.width << " " << c.glow;

    ModernScopeRenderer renderer;
    renderer.update (Packet {}, 1.0 / 30.0, 1.0f, 0.35f);
    const auto& picture = renderer.render (512, 256, "ribbon", orange, 0.65f);
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (512, 256));
    EXPECT_EQ (picture.getFormat(), juce::Image::RGB);
    // The bloom is a quarter of the picture in each direction: 512 / 4 = 128 and 256 / 4 = 64.
    EXPECT_EQ (renderer.bloomImage().getBounds(), juce::Rectangle<int> (128, 64));
    EXPECT_EQ (renderer.trailImage().getFormat(), juce::Image::ARGB);

    // Whole quarters of 3 and 2 would be 0, and an image needs at least one pixel. This render
    // comes last because it reuses the renderer that the checks above read from.
    renderer.render (3, 2, "ribbon", orange, 0.65f);
    EXPECT_EQ (renderer.bloomImage().getBounds(), juce::Rectangle<int> (1, 1)) << "never smaller than one pixel";
}

TEST (ScopeRenderer, PicturesNeverExceedTheirLimitAndKeepTheAspect)
{
    struct Case
    {
        int width, height;
        juce::Point<int> size;
    };
    // 4000 is scaled by 1536 / 4000 = 0.384, which takes 2000 to 768. With 100000 x 10 the same
    // scaling leaves a height of 0.15, held to 1, so there the aspect gives way. Zero and negative
    // sides also become 1.
    const Case cases[] {
        { 512, 256, { 512, 256 } },
        { 4000, 2000, { 1536, 768 } },
        { 0, -5, { 1, 1 } },
        { 100000, 10, { 1536, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ModernScopeRenderer::pictureSize (c.width, c.height), c.size) << c.width << "x" << c.height;
}

//==============================================================================
TEST (ScopeRenderer, TheSameRequestReturnsThePictureWithoutDrawingAgain)
{
    ModernScopeRenderer renderer;
    renderer.update (steadyPacket (0.3f, -0.2f), 1.0 / 30.0, 1.0f, 0.35f);
    // The address is kept so that the next call can be shown to return the very same object. The
    // pixel data is compared too, since an Image can stay in place while its pixels are replaced.
    const auto* first = &renderer.render (512, 256, "lissajous", orange, 0.45f);
    const auto firstData = first->getPixelData();
    // A copy of the counters as they stand after the first render, not a view that moves on with
    // later ones.
    const auto work = renderer.work();
    EXPECT_EQ (work.trailDraws, 1u);
    EXPECT_EQ (work.compositions, 1u);

    const auto& again = renderer.render (512, 256, "lissajous", orange, 0.45f);
    EXPECT_EQ (&again, first);
    EXPECT_EQ (again.getPixelData(), firstData) << "the same image, not a copy";
    EXPECT_EQ (renderer.work().trailDraws, 1u);
    EXPECT_EQ (renderer.work().compositions, 1u);

    // Only the glow changed: composed again, the trail neither faded nor drawn.
    renderer.render (512, 256, "lissajous", orange, 0.2f);
    EXPECT_EQ (renderer.work().trailDraws, 1u);
    EXPECT_EQ (renderer.work().compositions, 2u);

    // A colour differing only in alpha is the same colour.
    renderer.render (512, 256, "lissajous", orange.withAlpha (0.5f), 0.2f);
    // The glow stays at 0.2 as in the call before, so the colour's alpha is the only difference
    // and the count must not move.
    EXPECT_EQ (renderer.work().compositions, 2u);

    // A new frame is drawn once, however often it is asked for.
    renderer.update (steadyPacket (0.1f, 0.1f), 1.0 / 30.0, 1.0f, 0.35f);
    renderer.render (512, 256, "lissajous", orange, 0.2f);
    renderer.render (512, 256, "lissajous", orange, 0.2f);
    // One update followed by two equal renders adds one to each counter: the first render draws
    // and composes, the second finds its picture ready.
    EXPECT_EQ (renderer.work().trailDraws, 2u);
    EXPECT_EQ (renderer.work().compositions, 3u);
}

//==============================================================================
TEST (ScopeRenderer, TheTrailFadesByThePersistencePerFrameStep)
{
    // Even with no time passed the factor is slightly below 1. At 1/30 s about 8 % is left, so an
    // alpha of 200 would drop to about 16.
    EXPECT_NEAR (ModernScopeRenderer::fadeFactor (0.35f, 0.0), 0.99873, 1e-4);
    EXPECT_NEAR (ModernScopeRenderer::fadeFactor (0.35f, 1.0 / 30.0), 0.0784, 1e-3);

    // A point drawn at the upper right, then silent frames at the centre.
    const auto drawnAt = [] (double secondStep)
    {
        // Each run has its own renderer, so no trail from an earlier run adds to the alpha being
        // measured.
        ModernScopeRenderer renderer;
        renderer.update (strokePacket(), 1.0 / 30.0, 1.0f, 0.35f);
        // The stroke reaches the trail only when it is rendered. Without this call the second
        // update would replace the packet before it was ever drawn.
        renderer.render (512, 256, "lissajous", orange, 0.45f);
        const int before = alphaNear (renderer.trailImage(), 436, 38);
        // The silent frame puts its dot at the centre, far from (436, 38), so whatever is left
        // there is the old stroke after fading.
        renderer.update (Packet {}, secondStep, 1.0f, 0.35f);
        renderer.render (512, 256, "lissajous", orange, 0.45f);
        return std::pair { before, alphaNear (renderer.trailImage(), 436, 38) };
    };

    const auto [before, afterNoTime] = drawnAt (0.0);
    // Stops here if the stroke left little ink, since the fade limits below would then say
    // nothing.
    ASSERT_GT (before, 100);
    EXPECT_GE (afterNoTime, before - 1) << "two frames in the same millisecond barely fade the trail";
    EXPECT_LE (afterNoTime, before);

    const auto [again, afterFrame] = drawnAt (1.0 / 30.0);
    // For an alpha of 200 the limit is ceil (15.68) + 1 = 17, the extra one allowing for rounding
    // to whole alpha steps.
    EXPECT_LE (afterFrame, (int) std::ceil (again * 0.0784) + 1) << "a 30 Hz step keeps about 8 %";
    EXPECT_GT (afterFrame, 0);
}

TEST (ScopeRenderer, AResizeKeepsTheTrailScaledIntoTheNewSize)
{
    ModernScopeRenderer renderer;
    renderer.update (strokePacket(), 1.0 / 30.0, 1.0f, 0.35f);
    renderer.render (512, 256, "lissajous", orange, 0.45f);
    // A silent frame with no time step: the smaller render then draws no stroke of its own and
    // hardly fades the old one, so ink at the probed point must have been carried over by the
    // resize.
    renderer.update (Packet {}, 0.0, 1.0f, 0.35f);

    renderer.render (256, 128, "lissajous", orange, 0.45f);
    EXPECT_EQ (renderer.trailImage().getBounds(), juce::Rectangle<int> (256, 128));
    EXPECT_EQ (renderer.bloomImage().getBounds(), juce::Rectangle<int> (64, 32));
    EXPECT_GT (alphaNear (renderer.trailImage(), 218, 19), 40) << "the old point, at half the coordinates";
}

TEST (ScopeRenderer, WithoutGlowThereIsNoBloomAndTheTrailShowsAtATenth)
{
    ModernScopeRenderer renderer;
    renderer.update (strokePacket(), 1.0 / 30.0, 1.0f, 0.35f);
    const auto& picture = renderer.render (512, 256, "lissajous", orange, 0.0f);

    const auto& bloom = renderer.bloomImage();
    // Every fourth pixel each way is enough to find a bloom that was drawn, and keeps the loop to
    // 512 reads for a 128 x 64 image.
    for (int y = 0; y < bloom.getHeight(); y += 4)
        for (int x = 0; x < bloom.getWidth(); x += 4)
            ASSERT_EQ (bloom.getPixelAt (x, y).getAlpha(), 0) << "the bloom stays untouched";

    // Away from the grid, the picture is black plus a tenth of the trail.
    const auto inkiest = inkiestNear (renderer.trailImage(), 436, 38);
    // The search stays within columns 434 to 438 and rows 36 to 40, clear of the grid lines at
    // column 426 and row 42, whose ink would add to the red.
    const auto trail = renderer.trailImage().getPixelAt (inkiest.x, inkiest.y);
    ASSERT_GT (trail.getAlpha(), 100);
    // With a trail alpha of 200 this is 0.1 * 0.784 * 239 = 18.7. The tolerance of 3 covers
    // rounding in the trail and in the composition.
    const float expectedRed = 0.1f * trail.getFloatAlpha() * (float) orange.getRed();
    EXPECT_NEAR ((float) picture.getPixelAt (inkiest.x, inkiest.y).getRed(), expectedRed, 3.0f);

    ModernScopeRenderer glowing;
    glowing.update (strokePacket(), 1.0 / 30.0, 1.0f, 0.35f);
    glowing.render (512, 256, "lissajous", orange, 1.0f);
    const auto& glow = glowing.bloomImage();
    int inked = 0;
    for (int y = 0; y < glow.getHeight(); ++y)
        for (int x = 0; x < glow.getWidth(); ++x)
            inked += glow.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (inked, 0) << "with glow the bloom carries the trace";
}

//==============================================================================
TEST (ScopeRenderer, ASilentLissajousIsADotInsideTheRingAndAxes)
{
    ModernScopeRenderer renderer;
    renderer.update (Packet {}, 1.0 / 30.0, 1.0f, 0.35f);
    renderer.render (512, 256, "lissajous", orange, 0.45f);
    const auto& trail = renderer.trailImage();
    // 0.44 * 256 = 112.64 rounds to 113, so the ring crosses the centre row at column 369.
    const int ring = (int) std::lround (0.44 * 256);

    // The vertical axis runs through both points, so only the dot can make the centre stronger by
    // this margin.
    EXPECT_GT (alphaNear (trail, 256, 128), alphaNear (trail, 256, 60) + 15) << "the dot at the centre, over the axes";
    EXPECT_GT (alphaNear (trail, 256 + ring, 128), 0) << "the ring";
    EXPECT_GT (alphaNear (trail, 256, 10), 0) << "the vertical axis";
    EXPECT_GT (alphaNear (trail, 10, 128), 0) << "the horizontal axis";
    // The point (312, 184) is about 79 pixels from the centre, inside the ring and away from both
    // axes.
    EXPECT_EQ (alphaNear (trail, 256 + ring / 2, 128 + ring / 2), 0) << "nothing else";
}

TEST (ScopeRenderer, ARibbonIsShapedByTheLeftChannelOnly)
{
    const auto trailOf = [] (const Packet& packet)
    {
        ModernScopeRenderer renderer;
        renderer.update (packet, 1.0 / 30.0, 1.0f, 0.35f);
        renderer.render (512, 256, "ribbon", orange, 0.65f);
        // Images share their pixels when copied, so each trail gets pixels of its own before the
        // renderer goes away.
        return renderer.trailImage().createCopy();
    };
    const auto inkedRows = [] (const juce::Image& image, int x)
    {
        // The start values make any inked row replace both ends. A column without ink comes back
        // as { height, -1 }.
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                top = std::min (top, y), bottom = std::max (bottom, y);
        return std::pair { top, bottom };
    };

    const auto silent = trailOf (Packet {});
    const auto [top, bottom] = inkedRows (silent, 100);
    EXPECT_GT (top, 40) << "the strands stay near the middle";
    EXPECT_LT (bottom, 216);

    const auto rightOnly = trailOf (steadyPacket (0.0f, 1.0f));
    // Both trails come from fresh renderers with the same time step, so the right channel is the
    // only input that differs.
    EXPECT_EQ (inkedRows (rightOnly, 100), inkedRows (silent, 100));

    const auto leftUp = trailOf (steadyPacket (0.5f, 0.0f));
    // A left level of 0.5 moves the strands by 0.5 * 0.12 * 256 = 15.4 rows, comfortably past the
    // 10 asked for.
    EXPECT_GT (inkedRows (leftUp, 100).second, bottom + 10) << "0.12 of the height per unit, downwards in the picture";
}

//==============================================================================
TEST (ScopeRenderer, AFrameIsCleanedBeforeItIsKept)
{
    ModernScopeRenderer renderer;
    auto packet = steadyPacket (0.25f, -0.5f);
    packet.left[0] = 40.0f;
    packet.left[1] = -40.0f;
    packet.right[2] = std::numeric_limits<float>::quiet_NaN();
    packet.right[3] = std::numeric_limits<float>::infinity();
    packet.gain = 100.0f;
    // The step, speed and persistence are out of range as well. The phase moves on by the held
    // step times the held speed: 0.1 * 4 = 0.4.
    renderer.update (packet, 0.5, 10.0f, 7.0f);

    const auto& kept = renderer.currentPacket();
    EXPECT_FLOAT_EQ (kept.left[0], 16.0f);
    EXPECT_FLOAT_EQ (kept.left[1], -16.0f);
    EXPECT_FLOAT_EQ (kept.left[5], 0.25f);
    EXPECT_FLOAT_EQ (kept.right[2], 0.0f);
    // Infinity becomes 0 like NaN, while finite values beyond the range, such as 40, are held at
    // 16.
    EXPECT_FLOAT_EQ (kept.right[3], 0.0f);
    EXPECT_FLOAT_EQ (kept.gain, 64.0f);
    EXPECT_DOUBLE_EQ (renderer.currentPhase(), 0.4) << "a step of at most 0.1 s at a speed of at most 4";

    packet.gain = std::numeric_limits<float>::quiet_NaN();
    renderer.update (packet, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 0.35f);
    // A gain that is not a number falls back to 1, where a sample would fall back to 0. A NaN step
    // and speed leave the phase where it was.
    EXPECT_FLOAT_EQ (renderer.currentPacket().gain, 1.0f);
    EXPECT_DOUBLE_EQ (renderer.currentPhase(), 0.4);
}

TEST (ScopeRenderer, TheBoxBlurAveragesAWindowAndHoldsTheEnds)
{
    juce::Image source (juce::Image::ARGB, 6, 3, true);
    juce::Image destination (juce::Image::ARGB, 6, 3, true);
    {
        // The braces end the write access before the blur reads the image. All four channels get
        // the same value, so the order of the bytes in a pixel does not matter.
        juce::Image::BitmapData data (source, juce::Image::BitmapData::writeOnly);
        for (int c = 0; c < 4; ++c)
        {
            data.getPixelPointer (0, 1)[c] = 255;
            data.getPixelPointer (4, 1)[c] = 90;
        }
    }
    ModernScopeRenderer::blurPass (source, destination, 1, true);
    const juce::Image::BitmapData row (destination, juce::Image::BitmapData::readOnly);
    // With radius 1, pixel 0 is (255 + 255 + 0) / 3 = 170, pixel 1 is 255 / 3 = 85, and pixels 3
    // to 5 each have the 90 once in their window, giving 30.
    const int expected[] { 170, 85, 0, 30, 30, 30 }; // the window of 3 past the start reads the first pixel twice
    for (int x = 0; x < 6; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ (row.getPixelPointer (x, 1)[c], expected[x]) << x << " channel " << c;
    EXPECT_EQ (row.getPixelPointer (0, 0)[3], 0) << "rows do not mix";

    juce::Image columns (juce::Image::ARGB, 6, 3, true);
    // The last argument now selects the vertical direction. Column 0 holds 0, 255, 0, so each of
    // its three windows contains the 255 once and gives 85.
    ModernScopeRenderer::blurPass (source, columns, 1, false);
    const juce::Image::BitmapData column (columns, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (column.getPixelPointer (0, 0)[3], 85);
    EXPECT_EQ (column.getPixelPointer (0, 1)[3], 85);
    EXPECT_EQ (column.getPixelPointer (0, 2)[3], 85);
    EXPECT_EQ (column.getPixelPointer (1, 1)[3], 0);
}

TEST (ScopeRenderer, AmplifyingTheBloomRoundsAndHoldsEachChannelAt255)
{
    juce::Image image (juce::Image::ARGB, 2, 1, true);
    {
        // Bytes are written directly because setting a pixel by colour would premultiply it and
        // change the values under test.
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        const juce::uint8 first[] { 10, 100, 101, 200 };
        for (int c = 0; c < 4; ++c)
            data.getPixelPointer (0, 0)[c] = first[c];
    }
    ModernScopeRenderer::amplifyBloom (image, 1.5f);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // 101 * 1.5 = 151.5 rounds up to 152, and 200 * 1.5 = 300 is held at 255 instead of wrapping
    // round to a small value.
    const int expected[] { 15, 150, 152, 255 };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (data.getPixelPointer (0, 0)[c], expected[c]) << c;
    EXPECT_EQ (data.getPixelPointer (1, 0)[0], 0);
}
} // namespace
