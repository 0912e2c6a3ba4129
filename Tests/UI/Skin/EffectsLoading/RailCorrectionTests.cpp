// Rotary frames matched to an order background: the difference of the 0.25
// frame carried to every frame, its exactness, the budget charged before
// storage is made, and every refusal, on packages built in memory.

#include "TestFolders.h"

#include "UI/Skin/MappedArtStorage.h"
#include "UI/Skin/OrderRailCorrection.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using vornith::skin::native::ControlArt;
using vornith::skin::native::correctOrderControls;
using vornith::skin::native::effectsSelectionBudget;
using vornith::skin::native::Package;
using vornith::skin::native::RotaryFrame;

// RGB has no alpha channel, so a test that needs a translucent pixel must convert the picture to
// ARGB before setting it.
juce::Image filled (int width, int height, juce::Colour colour, juce::Image::PixelFormat format = juce::Image::RGB)
{
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** An opaque picture of random colours. */
juce::Image noise (int width, int height, std::mt19937& random)
{
    auto image = filled (width, height, juce::Colours::black);
    std::uniform_int_distribution<int> channel (0, 255);

    // C++ leaves the order of the three channel draws unspecified, so one seed can give different
    // pictures on different compilers. Expected values must therefore be read from the pictures,
    // not written as constants.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) channel (random), (juce::uint8) channel (random),
                                                  (juce::uint8) channel (random)));

    return image;
}

/** A control whose n frames sit at i / (n - 1), each a plain colour; the
    frame at 0.25 has `baseline` (n - 1 must be a multiple of 4). */
ControlArt control (const juce::String& id, juce::Rectangle<int> bounds, int frameCount, juce::Colour baseline)
{
    ControlArt art;
    art.id = id;
    art.bounds = bounds;

    for (int i = 0; i < frameCount; ++i)
    {
        // The quotient is exactly 0.25 at i = (n - 1) / 4, which lets the next line compare floats
        // with ==: index 1 of 5 frames, 2 of 9, 32 of 129.
        const auto value = (float) i / (float) (frameCount - 1);
        // The other greys divide by the frame count, not by one less, so the last frame stays
        // below white: index 4 of five gets level 0.8, a channel value of 204. That leaves room
        // for a small upward correction.
        const auto colour = value == 0.25f ? baseline : juce::Colour::greyLevel ((float) i / (float) frameCount);
        art.frames.push_back ({ value, filled (bounds.getWidth(), bounds.getHeight(), colour) });
    }

    return art;
}

Package packageWith (std::vector<ControlArt> controls)
{
    Package package;
    package.id = "silver-console-pedal";
    package.canvas = { 40, 30 };
    package.proofOnly = false;
    package.controls = std::move (controls);
    return package;
}

juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

// Compares the identity of the pixel storage, not the colours. Copies of a juce::Image share
// storage, so true means a frame was passed on without new pixels; a separate picture of equal
// colours gives false.
bool sharesPixels (const juce::Image& a, const juce::Image& b) { return a.getPixelData() == b.getPixelData(); }

juce::String refusal (const Package& source, const juce::Image& background, juce::Point<int> origin,
                      std::uint64_t& decodedBytes, const vornith::skin::native::CancelTest& cancel = {})
{
    return quarmelo::test::refusalOf ([&] { correctOrderControls (source, background, origin, decodedBytes, cancel); });
}
} // namespace

// The background equals the 0.25 frame at every pixel, so the difference is zero and the source
// frames can serve as they are, whatever the control's size or frame count.
TEST (OrderRailCorrection, AMatchingBackgroundLeavesEveryFrameSharedAndChargesNothing)
{
    const auto grey = juce::Colour (0xff406080);
    const auto source = packageWith ({ control ("a", { 2, 3, 5, 4 }, 9, grey), control ("b", { 20, 10, 6, 6 }, 5, grey) });
    const auto background = filled (40, 30, grey);
    // A start other than zero shows that the count is left alone, not reset.
    std::uint64_t decodedBytes = 1000;

    const auto corrected = correctOrderControls (source, background, {}, decodedBytes, {});

    EXPECT_EQ (decodedBytes, 1000u);
    EXPECT_EQ (corrected->id, source.id);
    EXPECT_EQ (corrected->canvas, source.canvas);
    ASSERT_EQ (corrected->controls.size(), 2u);

    for (size_t c = 0; c < 2; ++c)
    {
        ASSERT_EQ (corrected->controls[c].frames.size(), source.controls[c].frames.size());

        for (size_t i = 0; i < source.controls[c].frames.size(); ++i)
            EXPECT_TRUE (sharesPixels (corrected->controls[c].frames[i].image, source.controls[c].frames[i].image));
    }
}

// The decision is made per control: one differing pixel under "lit" gives all five of its frames
// new storage, the 0.25 frame included, while "same" keeps its source pixels.
TEST (OrderRailCorrection, OnlyTheControlThatDiffersGetsNewFramesInOneMappedBlock)
{
    const auto grey = juce::Colour (0xff406080);
    const auto source = packageWith ({ control ("same", { 0, 0, 4, 4 }, 5, grey),
                                       control ("lit", { 10, 10, 5, 3 }, 5, grey) });
    auto background = filled (40, 30, grey);
    // This is local pixel (2, 1) of "lit". Red goes from 0x40 to 0x41, the smallest difference a
    // channel can have.
    background.setPixelAt (12, 11, juce::Colour (0xff416080));
    std::uint64_t decodedBytes = 0;

    const auto corrected = correctOrderControls (source, background, {}, decodedBytes, {});

    EXPECT_TRUE (sharesPixels (corrected->controls[0].frames[2].image, source.controls[0].frames[2].image));

    const auto& lit = corrected->controls[1];
    // Rows of three bytes a pixel padded to four: 5 pixels take 16 bytes.
    EXPECT_EQ (decodedBytes, 5u * 16u * 3u);

    for (size_t i = 0; i < lit.frames.size(); ++i)
    {
        EXPECT_FALSE (sharesPixels (lit.frames[i].image, source.controls[1].frames[i].image));
        EXPECT_EQ (lit.frames[i].image.getFormat(), juce::Image::RGB);
        EXPECT_EQ (lit.frames[i].value, source.controls[1].frames[i].value);
    }

    // Only the one pixel that differs moves, by one step of red, in every frame.
    const auto& original = source.controls[1].frames[4].image;
    EXPECT_EQ (pixel (lit.frames[4].image, 2, 1).getRed(), pixel (original, 2, 1).getRed() + 1);
    EXPECT_EQ (pixel (lit.frames[4].image, 0, 0), pixel (original, 0, 0));
}

// Random pictures make the difference vary in sign and size between pixels and channels. The
// control helper supplies just the values and bounds here; with nine frames, index 2 is the one at
// 0.25.
TEST (OrderRailCorrection, CorrectedBaselineFrameEqualsTheBackgroundForRandomPictures)
{
    std::mt19937 random (20261215);

    for (int round = 0; round < 20; ++round)
    {
        const juce::Rectangle<int> bounds (3, 2, 7, 5);
        auto art = control ("k", bounds, 9, juce::Colours::black);

        for (auto& frame : art.frames)
            frame.image = noise (bounds.getWidth(), bounds.getHeight(), random);

        const auto source = packageWith ({ art });
        const auto background = noise (60, 40, random);
        // An origin other than zero checks that both offsets are added: the control's first pixel
        // maps to background (11 + 3, 7 + 2) = (14, 9), its last to (20, 13).
        const juce::Point<int> origin (11, 7);
        std::uint64_t decodedBytes = 0;

        const auto corrected = correctOrderControls (source, background, origin, decodedBytes, {});
        const auto& frames = corrected->controls[0].frames;

        for (int y = 0; y < bounds.getHeight(); ++y)
        {
            for (int x = 0; x < bounds.getWidth(); ++x)
            {
                const auto m = pixel (background, origin.x + bounds.getX() + x, origin.y + bounds.getY() + y);
                const auto k = pixel (art.frames[2].image, x, y);
                // For this frame the sum is k + (m - k) = m, which fits a byte, so clamping cannot
                // disturb it and equality must be exact.
                ASSERT_EQ (pixel (frames[2].image, x, y), m);

                // Every other frame moves by the same difference, clamped.
                const auto s = pixel (art.frames[7].image, x, y);
                const auto out = pixel (frames[7].image, x, y);
                // The channel bytes are promoted to int, so the sum can pass either end without
                // wrapping: s = 200, m = 250, k = 100 gives 350, clamped to 255.
                EXPECT_EQ ((int) out.getRed(), std::clamp (s.getRed() + m.getRed() - k.getRed(), 0, 255));
                EXPECT_EQ ((int) out.getGreen(), std::clamp (s.getGreen() + m.getGreen() - k.getGreen(), 0, 255));
                EXPECT_EQ ((int) out.getBlue(), std::clamp (s.getBlue() + m.getBlue() - k.getBlue(), 0, 255));
            }
        }
    }
}

TEST (OrderRailCorrection, DifferencesThatLeaveTheByteRangeAreClamped)
{
    // Frame 0.25 is mid grey, the background white: +127 on every channel.
    const juce::Rectangle<int> bounds (0, 0, 2, 2);
    auto art = control ("k", bounds, 5, juce::Colour (0xff808080));
    art.frames[4].image = filled (2, 2, juce::Colour (0xffc00010));
    const auto source = packageWith ({ art });
    auto background = filled (8, 8, juce::Colours::white);
    std::uint64_t decodedBytes = 0;

    auto corrected = correctOrderControls (source, background, {}, decodedBytes, {});
    // From 0xc00010: 192 + 127 = 319 clamps to 255, 0 + 127 is 0x7f, and 16 + 127 = 143 is 0x8f.
    EXPECT_EQ (pixel (corrected->controls[0].frames[4].image, 1, 1), juce::Colour (0xffff7f8f));

    // And the other way: black background, -128 on every channel.
    background = filled (8, 8, juce::Colours::black);
    corrected = correctOrderControls (source, background, {}, decodedBytes, {});
    // 192 - 128 = 64 is 0x40, while 0 - 128 and 16 - 128 both clamp to 0. Frame 1 is the one at
    // 0.25, so it must match the black background.
    EXPECT_EQ (pixel (corrected->controls[0].frames[4].image, 0, 0), juce::Colour (0xff400000));
    EXPECT_EQ (pixel (corrected->controls[0].frames[1].image, 0, 0), juce::Colours::black);
}

TEST (OrderRailCorrection, RefusalsComeBeforeAnythingIsCharged)
{
    const auto grey = juce::Colour (0xff406080);
    const auto white = juce::Colours::white;
    const juce::Rectangle<int> bounds (4, 4, 6, 6);

    struct Case
    {
        const char* name;
        std::function<void (Package&, juce::Image&, juce::Point<int>&, std::uint64_t&)> change;
        const char* expected;
    };

    // The budget check reckons four bytes a pixel, 144 a frame. The last case leaves 288 bytes
    // where five frames need 720.
    const auto frameBytes = (std::uint64_t) 6 * 6 * 4;
    // The control covers 4 to 9 on both axes of a 32 x 20 background. An origin of x = 27 moves it
    // to columns 31 to 36, past the last column 31; y = -5 moves its top row to -1.
    const std::vector<Case> cases {
        { "no frame at exactly 0.25",
          [] (Package& p, juce::Image&, juce::Point<int>&, std::uint64_t&) { p.controls[0].frames[1].value = 0.2501f; },
          "Order correction requires normalized frame032" },
        { "origin pushes the rotary off the right edge",
          [] (Package&, juce::Image&, juce::Point<int>& origin, std::uint64_t&) { origin = { 27, 0 }; },
          "FX correction crop escapes order baseline" },
        { "negative origin",
          [] (Package&, juce::Image&, juce::Point<int>& origin, std::uint64_t&) { origin = { 0, -5 }; },
          "FX correction crop escapes order baseline" },
        { "background pixel of alpha 254 under the rotary",
          [] (Package&, juce::Image& background, juce::Point<int>&, std::uint64_t&)
          {
              // RGB storage could not hold the alpha, so the conversion comes first. (9, 9) is the
              // last pixel under the control, which a scan that stopped early would miss.
              background = background.convertedToFormat (juce::Image::ARGB);
              background.setPixelAt (9, 9, juce::Colour (0xfe406080));
          },
          "Order correction requires fully opaque rotary support" },
        { "baseline frame pixel of alpha 254",
          [] (Package& p, juce::Image&, juce::Point<int>&, std::uint64_t&)
          {
              auto& image = p.controls[0].frames[1].image;
              image = image.convertedToFormat (juce::Image::ARGB);
              image.setPixelAt (0, 5, juce::Colour (0xfe406080));
          },
          "Order correction requires fully opaque rotary support" },
        { "budget already spent",
          [] (Package&, juce::Image&, juce::Point<int>&, std::uint64_t& bytes) { bytes = effectsSelectionBudget + 1; },
          "FX corrected views exceed memory budget" },
        { "budget within one frame of its end",
          [frameBytes] (Package&, juce::Image&, juce::Point<int>&, std::uint64_t& bytes)
          { bytes = effectsSelectionBudget - frameBytes * 2; },
          "FX corrected views exceed memory budget" },
    };

    for (const auto& c : cases)
    {
        auto source = packageWith ({ control ("k", bounds, 5, grey) });
        // White differs from the grey baseline at every pixel, so the control needs new frames and
        // the budget has to be consulted.
        auto background = filled (32, 20, white);
        juce::Point<int> origin;
        std::uint64_t decodedBytes = 0;
        c.change (source, background, origin, decodedBytes);
        // Taken after the change, since the budget cases set the count themselves.
        const auto before = decodedBytes;

        EXPECT_EQ (refusal (source, background, origin, decodedBytes), c.expected) << c.name;
        EXPECT_EQ (decodedBytes, before) << c.name;
    }
}

// The check covers the whole control up front at 8 x 8 x 4 = 256 bytes a frame, while the charge
// uses the real row size. In the first half 32768 bytes are left: the 129 RGB frames would really
// take 24768, yet the control is refused.
TEST (OrderRailCorrection, ABudgetForAFewFramesRefusesAControlOf129BeforeMakingItsBlock)
{
    const juce::Rectangle<int> bounds (0, 0, 8, 8);
    const auto source = packageWith ({ control ("k", bounds, 129, juce::Colour (0xff406080)) });
    const auto background = filled (16, 16, juce::Colours::white);
    const auto frameBytes = (std::uint64_t) 8 * 8 * 4;

    // Room for 128 frames at four bytes a pixel, one short of the control.
    std::uint64_t decodedBytes = effectsSelectionBudget - frameBytes * 128;
    const auto before = decodedBytes;
    EXPECT_EQ (refusal (source, background, {}, decodedBytes), "FX corrected views exceed memory budget");
    EXPECT_EQ (decodedBytes, before);

    // Room for all 129 passes, charged at the real row size of 24 bytes.
    decodedBytes = effectsSelectionBudget - frameBytes * 129;
    // Exactly 129 x 256 = 33024 bytes are left, so a request equal to the remaining budget must be
    // accepted.
    const auto start = decodedBytes;
    correctOrderControls (source, background, {}, decodedBytes, {});
    EXPECT_EQ (decodedBytes - start, 129u * 24u * 8u);
}

// Index 3 of five is the frame at 0.75, so the baseline passes its own opacity check and the
// translucent pixel is met in another frame, which has a different message.
TEST (OrderRailCorrection, ATransparentPixelInAnotherFrameIsRefused)
{
    auto art = control ("k", { 0, 0, 4, 4 }, 5, juce::Colour (0xff406080));
    art.frames[3].image = art.frames[3].image.convertedToFormat (juce::Image::ARGB);
    art.frames[3].image.setPixelAt (1, 2, juce::Colour (0xfe101010));
    std::uint64_t decodedBytes = 0;

    EXPECT_EQ (refusal (packageWith ({ art }), filled (8, 8, juce::Colours::white), {}, decodedBytes),
               "Order correction state has transparent rotary support");
}

// The callback answers false for allowedChecks calls and true from then on. With 0 the first check
// stops the work, with 1 the second and with 3 the fourth, so the correction must ask at least
// four times.
TEST (OrderRailCorrection, CancellationStopsBeforeTheNextControlOrFrame)
{
    const auto source = packageWith ({ control ("a", { 0, 0, 4, 4 }, 5, juce::Colours::black),
                                       control ("b", { 5, 0, 4, 4 }, 5, juce::Colours::black) });
    const auto background = filled (16, 16, juce::Colours::white);

    for (int allowedChecks : { 0, 1, 3 })
    {
        int checks = 0;
        std::uint64_t decodedBytes = 0;
        const auto cancel = [&] { return checks++ >= allowedChecks; };
        EXPECT_EQ (refusal (source, background, {}, decodedBytes, cancel), "Obsolete FX order correction")
            << allowedChecks;
    }
}

TEST (OrderRailCorrection, ALargeControlIsCorrectedOnSeveralThreadsAsIfFrameByFrame)
{
    // 129 frames of 180 x 180: enough pixels to be shared among threads.
    const juce::Rectangle<int> bounds (0, 0, 180, 180);
    auto art = control ("k", bounds, 129, juce::Colour (0xff406080));

    // The frame at 0.25 keeps its colour. The brightest other frame has level 128 / 200, a channel
    // value of 163, so adding 16 gives 179 and nothing is clamped.
    for (size_t i = 0; i < art.frames.size(); ++i)
        if (art.frames[i].value != 0.25f)
            art.frames[i].image = filled (180, 180, juce::Colour::greyLevel ((float) i / 200.0f));

    const auto background = filled (200, 200, juce::Colour (0xff507090));
    const auto frameBytes = (std::uint64_t) kembrot::ui::runtime::mappedArtStride (180) * 180;
    std::uint64_t decodedBytes = 0;

    const auto corrected = correctOrderControls (packageWith ({ art }), background, {}, decodedBytes, {});
    EXPECT_EQ (decodedBytes, 129 * frameBytes);

    for (size_t i = 0; i < art.frames.size(); ++i)
    {
        // The bottom right pixel shows that a frame was worked through to its end. The greys
        // differ from frame to frame, so a frame stored in the wrong place would show as well.
        const auto s = pixel (art.frames[i].image, 179, 179);
        const auto expected = juce::Colour ((juce::uint8) std::min (255, s.getRed() + 0x10),
                                            (juce::uint8) std::min (255, s.getGreen() + 0x10),
                                            (juce::uint8) std::min (255, s.getBlue() + 0x10));
        ASSERT_EQ (pixel (corrected->controls[0].frames[i].image, 179, 179), expected) << i;
    }

    // Two frames with a transparent pixel: the earlier one is reported, and
    // only the frames before it are charged, as when written one by one.
    for (const size_t bad : { 90u, 40u })
    {
        auto& image = art.frames[bad].image;
        image = image.convertedToFormat (juce::Image::ARGB);
        image.setPixelAt (7, 7, juce::Colour (0x80101010));
    }

    decodedBytes = 0;
    EXPECT_EQ (refusal (packageWith ({ art }), background, {}, decodedBytes),
               "Order correction state has transparent rotary support");
    // Frames 0 to 39 stay charged after the refusal, unlike the refusals made before any frame is
    // written. Frames after the bad one must not be counted, even if another thread has handled
    // them.
    EXPECT_EQ (decodedBytes, 40 * frameBytes);
}

TEST (OrderRailCorrection, APreviousCorrectionServesOnlyWhileTheBackgroundUnderItsControlsIsUnchanged)
{
    using vornith::skin::native::reuseOrderControls;

    const auto grey = juce::Colour (0xff406080);
    const auto source = packageWith ({ control ("same", { 0, 0, 4, 4 }, 5, grey),
                                       control ("lit", { 10, 10, 5, 3 }, 5, grey) });
    const juce::Point<int> origin { 3, 2 };
    auto before = filled (40, 30, grey);
    // With origin (3, 2) this is local pixel (2, 1) of "lit", so the previous result holds new
    // frames for "lit" and source frames for "same". Reuse has to watch the pixels under both.
    before.setPixelAt (15, 13, juce::Colour (0xff416080));
    std::uint64_t firstCharge = 0;
    const auto previous = correctOrderControls (source, before, origin, firstCharge, {});

    struct Case
    {
        const char* name;
        // In background coordinates, origin included. (18, 12) is one column right of "lit", (6,
        // 5) is the last pixel of "same", and (13, 14) is the bottom left corner of "lit".
        juce::Point<int> changedPixel;
        bool reused;
    };

    // Pixels under "same" (3..6, 2..5) and "lit" (13..17, 12..14) count;
    // the one just beside "lit" does not.
    for (const auto& row : { Case { "outside every control", { 18, 12 }, true },
                             Case { "under the shared control", { 6, 5 }, false },
                             Case { "under the corrected control", { 13, 14 }, false } })
    {
        // A plain copy of a juce::Image shares its pixels, so without createCopy the next line
        // would alter before as well and there would be no change to find.
        auto after = before.createCopy();
        after.setPixelAt (row.changedPixel.x, row.changedPixel.y, juce::Colour (0xff102030));
        // Starting at 7 tells adding from overwriting: reuse must give 7 + 240, as "lit" costs 5 x
        // 16 x 3 bytes and "same" costs nothing.
        std::uint64_t reuseCharge = 7;
        const auto reused = reuseOrderControls (source, previous, before, after, origin, reuseCharge);

        EXPECT_EQ (reused == previous, row.reused) << row.name;
        EXPECT_EQ (reused == nullptr, ! row.reused) << row.name;

        // Reused, it costs what correcting again costs; refused, nothing.
        std::uint64_t freshCharge = 7;
        correctOrderControls (source, after, origin, freshCharge, {});
        EXPECT_EQ (reuseCharge, row.reused ? freshCharge : 7u) << row.name;
    }

    std::uint64_t unchanged = 0;
    // One counter runs through the calls below, so the final comparison with firstCharge also
    // shows that the two calls returning null charged nothing.
    EXPECT_EQ (reuseOrderControls (source, nullptr, before, before, origin, unchanged), nullptr);
    EXPECT_EQ (reuseOrderControls (source, previous, before, filled (41, 30, grey), origin, unchanged), nullptr);
    EXPECT_EQ (reuseOrderControls (source, previous, before, before, origin, unchanged), previous);
    EXPECT_EQ (unchanged, firstCharge);
}
