/*
 * Turns packets of stereo points into a scope picture with a grid, a fading trace and a bloom.
 * update() cleans and stores a packet, advances the animation and raises a sequence number;
 * render() compares that number, the size, mode, colour and glow with the last picture to decide
 * how much work is needed. New traces go into the trail image, which carries the history from
 * frame to frame, while compose() rebuilds the picture from black each time using grid, blurred
 * trail and trail. Calling render() again with nothing changed returns the existing picture.
 */
#include "UI/Panels/ModernScopeRenderer.h"

#include <algorithm>
#include <cmath>

namespace trelm
{
namespace
{
constexpr int sizeLimit = 16384;
// With samples held to 16 and gain to 64, a scaled sample stays within 1024, so the path
// coordinates built from them remain finite.
constexpr float pointLimit = 16.0f;
constexpr float gainLimit = 64.0f;

// Has to come before std::clamp, which would let a NaN through because every comparison with it is
// false.
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// Infinity becomes 0 rather than the limit, while a finite 20 becomes 16.
float cleanPoint (float value) noexcept
{
    return std::clamp (finiteOr (value, 0.0f), -pointLimit, pointLimit);
}

/** A pixel line of an image: its first channel byte and the step between pixels. */
struct PixelLine
{
    juce::uint8* first;
    int step;
};

// For a horizontal line the index is a row and the step one pixel; for a vertical one the index is
// a column and the step a whole row. That lets blurLine serve both directions.
PixelLine lineOf (const juce::Image::BitmapData& data, int index, bool horizontal) noexcept
{
    if (horizontal)
        return { data.getLinePointer (index), data.pixelStride };
    return { data.data + (std::size_t) index * (std::size_t) data.pixelStride, data.lineStride };
}

/** Blurs one line of n pixels of four channels with a window of 2r + 1;
    positions beyond either end read the end pixel. */
void blurLine (PixelLine from, PixelLine to, int n, int r)
{
    const auto at = [&] (int i) { return from.first + (std::ptrdiff_t) std::clamp (i, 0, n - 1) * from.step; };
    const int window = 2 * r + 1;
    std::array<int, 4> sum {};
    for (int i = -r; i <= r; ++i)
        for (int c = 0; c < 4; ++c)
            sum[(std::size_t) c] += at (i)[c];

    // The sum slides along: each step adds the pixel entering the window and drops the one
    // leaving, so the cost per pixel does not grow with r. With r = 1, the values 0 0 90 0 0
    // become 0 30 30 30 0. The source is still read behind the write position, so from and to must
    // be different memory.
    for (int i = 0; i < n; ++i)
    {
        auto* out = to.first + (std::ptrdiff_t) i * to.step;
        for (int c = 0; c < 4; ++c)
        {
            out[c] = (juce::uint8) (sum[(std::size_t) c] / window);
            sum[(std::size_t) c] += at (i + r + 1)[c] - at (i - r)[c];
        }
    }
}
} // namespace

void ModernScopeRenderer::update (const Packet& next, double dt, float speed, float newPersistence)
{
    for (std::size_t i = 0; i < points; ++i)
    {
        packet.left[i] = cleanPoint (next.left[i]);
        packet.right[i] = cleanPoint (next.right[i]);
    }
    packet.gain = std::clamp (finiteOr (next.gain, 1.0f), 0.0f, gainLimit);

    // A long stall counts as at most 0.1 s, which limits both the jump in phase (0.4 at top speed)
    // and the fade of the trail.
    timeStep = std::isfinite (dt) ? std::clamp (dt, 0.0, 0.1) : 0.0;
    phase += timeStep * (double) std::clamp (finiteOr (speed, 0.0f), 0.0f, 4.0f);
    persistence = std::clamp (finiteOr (newPersistence, 0.0f), 0.0f, 1.0f);
    // Raised even when the samples are identical, so that render() still fades the trail and draws
    // again.
    ++packetSequence;
}

juce::Point<int> ModernScopeRenderer::fitWithin (int width, int height, double maxWidth, double maxHeight) noexcept
{
    const double w = std::clamp (width, 1, sizeLimit);
    const double h = std::clamp (height, 1, sizeLimit);
    // The 1.0 prevents enlarging. An 800 x 400 request within 400 x 400 gives scale 0.5 and a size
    // of 400 x 200.
    const double scale = std::min ({ maxWidth / w, maxHeight / h, 1.0 });
    return { std::max (1, (int) std::lround (w * scale)), std::max (1, (int) std::lround (h * scale)) };
}

int ModernScopeRenderer::bloomRadius (int width, int height, float glow) noexcept
{
    // The radius counts pixels of the quarter-size bloom image, though it is worked out from the
    // full picture. A shorter side of 400 gives 1 at no glow, 4 at glow 0.5 and 6 at full glow.
    const auto r = (int) std::ceil ((double) std::min (width, height) * (1.0 + 5.0 * (double) glow) / 400.0);
    return std::clamp (r, 1, 8);
}

float ModernScopeRenderer::fadeFactor (float keep, double dt) noexcept
{
    // The exponent counts frames of 1/60 s, so the trail fades at the same rate per second at any
    // frame rate: with keep 1, one frame leaves 0.8 and a step of 1/30 s leaves 0.64. The floor of
    // 0.001 avoids pow(0, 0), which is 1 and would keep the trail when persistence is zero.
    return (float) std::pow ((double) keep * 0.8, std::max (0.001, dt * 60.0));
}

std::array<int, 11> ModernScopeRenderer::gridColumns (int width) noexcept
{
    // Eleven inner lines split the width into twelve parts; the borders get none. A width of 400
    // starts 33, 66, 100.
    std::array<int, 11> at {};
    for (int k = 1; k <= 11; ++k)
        at[(std::size_t) k - 1] = (int) std::floor ((double) k * width / 12.0);
    return at;
}

std::array<int, 5> ModernScopeRenderer::gridRows (int height) noexcept
{
    std::array<int, 5> at {};
    for (int k = 1; k <= 5; ++k)
        at[(std::size_t) k - 1] = (int) std::floor ((double) k * height / 6.0);
    return at;
}

int ModernScopeRenderer::internalModeForId (const juce::String& modeId) noexcept
{
    // Unknown ids fall back to the lissajous mode.
    return modeId == "ribbon" ? ribbonMode : lissajousMode;
}

const juce::Image& ModernScopeRenderer::render (int width, int height, const juce::String& modeId, juce::Colour colour,
                                                float glow)
{
    const auto size = pictureSize (width, height);
    const int mode = internalModeForId (modeId);
    // Alpha is dropped before the comparison below, so a colour that differs only in alpha does
    // not cause a redraw.
    colourNow = colour.withAlpha (1.0f);
    // A NaN glow would never equal renderedGlow and would force a new composition on every call.
    glow = std::isfinite (glow) ? std::clamp (glow, 0.0f, 1.0f) : 0.0f;

    const bool sameSize = picture.isValid() && picture.getWidth() == size.x && picture.getHeight() == size.y;
    const bool sameFrame = renderedSequence == packetSequence && sameSize && mode == renderedMode
                           && colourNow == renderedColour;
    // If only the glow differs, the trail is left alone and just compose() runs.
    if (sameFrame && glow == renderedGlow)
        return picture;

    // Without this, the old mode's figure would linger under the new one while it fades.
    if (mode != renderedMode && trail.isValid())
        trail.clear (trail.getBounds());
    if (! sameSize)
        remakeImages (size.x, size.y, mode == renderedMode);

    if (! sameFrame)
    {
        // Fading comes before drawing, so the newest trace goes in at full strength and only older
        // ones lose alpha.
        trail.multiplyAllAlphas (fadeFactor (persistence, timeStep));
        juce::Graphics g (trail);
        draw (g, (float) size.x, (float) size.y, mode, colourNow);
        ++done.trailDraws;
    }

    compose (glow);
    renderedSequence = packetSequence;
    renderedMode = mode;
    renderedColour = colourNow;
    renderedGlow = glow;
    return picture;
}

void ModernScopeRenderer::remakeImages (int width, int height, bool keepTrail)
{
    juce::Image freshTrail (juce::Image::ARGB, width, height, true);
    if (keepTrail && trail.isValid())
    {
        juce::Graphics g (freshTrail);
        // After a plain resize the old trail is stretched to the new size, so the history survives
        // instead of starting from blank.
        g.drawImage (trail, freshTrail.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    trail = freshTrail;
    picture = juce::Image (juce::Image::RGB, width, height, true);
    // A quarter of each side means a sixteenth of the pixels to blur; the minimum of 1 keeps tiny
    // pictures valid.
    bloomA = juce::Image (juce::Image::ARGB, std::max (1, width / 4), std::max (1, height / 4), true);
    bloomB = juce::Image (juce::Image::ARGB, bloomA.getWidth(), bloomA.getHeight(), true);
}

void ModernScopeRenderer::compose (float glow)
{
    const int w = picture.getWidth();
    const int h = picture.getHeight();
    juce::Graphics g (picture);
    g.fillAll (juce::Colours::black);

    g.setColour (colourNow.withAlpha (0.16f));
    for (const int x : gridColumns (w))
        g.drawVerticalLine (x, 0.0f, (float) h);
    for (const int y : gridRows (h))
        g.drawHorizontalLine (y, 0.0f, (float) w);

    if (glow > 0.001f)
    {
        bloomA.clear (bloomA.getBounds());
        {
            // The inner block ends this context before blurPass opens the same image for direct
            // pixel access.
            juce::Graphics bloom (bloomA);
            bloom.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            bloom.drawImage (trail, bloomA.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }
        const int radius = bloomRadius (w, h, glow);
        // Three box blurs in a row come close to a Gaussian. Each pass goes from A to B
        // horizontally and back to A vertically, so the result ends in bloomA.
        for (int pass = 0; pass < 3; ++pass)
        {
            blurPass (bloomA, bloomB, radius, true);
            blurPass (bloomB, bloomA, radius, false);
        }
        amplifyBloom (bloomA, glow * (1.0f + 4.0f * glow));
        // Images are drawn with the current opacity, which would otherwise still be the grid's
        // 0.16.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (bloomA, picture.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    // The trail's opacity rises steeply at first: 0.1 at glow 0, 0.55 at 0.25 and 1.0 at 1.
    g.setOpacity (0.1f + 0.9f * std::sqrt (glow));
    g.drawImageAt (trail, 0, 0);
    ++done.compositions;
}

// Both images must have the same size and four channels, since the line count and length come from
// the source alone.
void ModernScopeRenderer::blurPass (const juce::Image& source, juce::Image& destination, int radius, bool horizontal)
{
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (destination, juce::Image::BitmapData::writeOnly);
    const int lines = horizontal ? from.height : from.width;
    const int length = horizontal ? from.width : from.height;
    for (int index = 0; index < lines; ++index)
        blurLine (lineOf (from, index, horizontal), lineOf (to, index, horizontal), length, radius);
}

void ModernScopeRenderer::amplifyBloom (juce::Image& image, float gain)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        auto* pixel = data.getLinePointer (y);
        // All four channels get the same gain and the same cap, so premultiplied colour never
        // exceeds its alpha. At glow 0.5 the gain is 1.5: 100 becomes 150 and 200 stops at 255.
        for (int x = 0; x < data.width * data.pixelStride; ++x)
            pixel[x] = (juce::uint8) std::min (255.0f, std::round ((float) pixel[x] * gain));
    }
}

void ModernScopeRenderer::stroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float alpha)
{
    alpha = std::isfinite (alpha) ? std::clamp (alpha, 0.0f, 1.0f) : 0.0f;
    g.setColour (colour.withMultipliedAlpha (alpha));
    g.strokePath (path, juce::PathStrokeType (std::max (width, 0.2f), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

void ModernScopeRenderer::draw (juce::Graphics& g, float width, float height, int mode, juce::Colour colour) const
{
    if (mode == ribbonMode)
        drawRibbon (g, width, height, colour);
    else
        drawLissajous (g, width, height, colour);
}

void ModernScopeRenderer::drawLissajous (juce::Graphics& g, float width, float height, juce::Colour colour) const
{
    const float s = std::min (width, height) / 400.0f;
    const float line = std::max (0.65f, 1.2f * s);
    const float cx = width / 2.0f;
    const float cy = height / 2.0f;

    juce::Path axes;
    axes.startNewSubPath (cx, 0.0f);
    axes.lineTo (cx, height);
    axes.startNewSubPath (0.0f, cy);
    axes.lineTo (width, cy);
    stroke (g, axes, colour, line, 0.24f);

    // The ring radius matches the trace's vertical scale, so a right sample of 1 at gain 1 just
    // reaches its top.
    const float ring = std::max (0.1f, 0.44f * height);
    g.setColour (colour.withMultipliedAlpha (0.24f));
    g.drawEllipse (cx - ring, cy - ring, 2.0f * ring, 2.0f * ring, line);

    // The first 1400 points: about two thirds of the frame, enough for a
    // closed figure without smearing the newest samples over the oldest.
    const float g0 = packet.gain;
    juce::Path trace;
    trace.preallocateSpace (3 * 1400 + 4);
    for (std::size_t i = 0; i < 1400; ++i)
    {
        // Left moves the point sideways and right moves it up, hence the minus in y. At 400 x 200
        // and gain 1, a pair of 0.5 and 0.5 lands at x 288, y 56.
        const float x = cx + g0 * packet.left[i] * 0.44f * width;
        const float y = cy - g0 * packet.right[i] * 0.44f * height;
        if (i == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }
    // At least a pixel wide: the main page's scope asks for pictures under
    // 100 px high, where 1.25 * s would be a third of a pixel and the trace
    // would vanish into the grid.
    const float traceWidth = std::max (1.0f, 1.25f * s);
    stroke (g, trace, colour, traceWidth, 1.0f);

    // A trace that never moves (silence, or DC on both channels) is a single
    // point; the stroker gives a zero-length path no caps, so its round cap
    // is drawn here as the dot it stands for.
    const auto extent = trace.getBounds();
    if (extent.getWidth() < 1.0e-3f && extent.getHeight() < 1.0e-3f)
    {
        const float dot = traceWidth;
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (extent.getCentre()));
    }
}

void ModernScopeRenderer::drawRibbon (juce::Graphics& g, float width, float height, juce::Colour colour) const
{
    const float s = std::min (width, height) / 400.0f;
    const float line = std::max (1.0f, 1.2f * s);
    const float cy = height / 2.0f;
    const float g0 = packet.gain;

    juce::Path strand;
    for (int k = 0; k < 18; ++k)
    {
        strand.clear();
        strand.preallocateSpace (3 * 420 + 4);
        // Subtracting 8.5 centres the 18 strands on the middle, spreading them over 25.5% of the
        // height either way: 98 to 302 at a height of 400.
        const float baseY = cy + ((float) k - 8.5f) * 0.03f * height;
        for (int j = 0; j < 420; ++j)
        {
            const float x = (float) j / 419.0f * width;
            const auto sway = (float) std::sin (0.15 * k + 0.012 * j + phase);
            // Each strand starts 17 samples after the one before and reads every third sample. The
            // highest index is 17 * 17 + 3 * 419 = 1546, so the packet must hold at least 1547
            // points; check this before changing either count.
            const float y = baseY + 0.12f * height * g0 * packet.left[(std::size_t) (17 * k + 3 * j)] + 0.06f * height * sway;
            if (j == 0)
                strand.startNewSubPath (x, y);
            else
                strand.lineTo (x, y);
        }
        // Opacity climbs from 0.34 for the first strand to about 0.91 for the last, which is drawn
        // over the others.
        stroke (g, strand, colour, line, 0.34f + (float) k / 30.0f);
    }
}
} // namespace trelm
