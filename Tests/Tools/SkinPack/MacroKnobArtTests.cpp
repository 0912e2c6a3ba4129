/*
 * Checks the drawing of the macro knobs and the files written from it. Single frames are rendered
 * in memory to show that value and macro change the picture, while whole sets are written to
 * scratch folders and read back by the plug-in's loader or the self-check. Identical input has to
 * give identical bytes, both for one frame and for a written set.
 */
#include "MacroKnobArt.h"
#include "SkinSelfCheck.h"

#include "TestFolders.h"

#include "UI/Skin/MatrixMacroArtwork.h"

#include <gtest/gtest.h>

namespace quarmelo::skinart
{
namespace
{
using quarmelo::test::ScratchFolder;

// A missing file gives an empty block instead of an error.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

TEST (MacroKnobArt, WritesFinishedArtworkThePlugInLoads)
{
    ScratchFolder scratch;
    const auto manifest = writeMatrixMacroArtwork (scratch.folder(), MacroKnobStyle {}, 0.25);
    ASSERT_EQ (manifest, scratch.child ("matrix/macros.json"));

    const auto artwork = vornith::skin::native::MatrixMacroArtwork::load (manifest, false, {});
    EXPECT_FALSE (artwork->proofOnly);
    for (const auto& frames : artwork->frames)
    {
        // Frames are numbered 000 to 128, which makes 129. The assertion also keeps front() from
        // being called on an empty list.
        ASSERT_EQ (frames.size(), 129u);
        EXPECT_EQ (frames.front().image.getWidth(), macroKnobEdge (0.25));
        EXPECT_TRUE (frames.front().image.hasAlphaChannel());
    }
}

TEST (MacroKnobArt, PointerFollowsTheValueAndMacrosDiffer)
{
    const MacroKnobStyle style;
    const auto edge = 64;
    // Returns the whole PNG encoding and not a hash, so any difference in pixels shows as a
    // difference in bytes.
    const auto digestOf = [] (const juce::Image& image)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        return png.getMemoryBlock();
    };

    const auto start = digestOf (renderMacroKnobFrame (style, 0, 0.0, edge));
    // 129 frames span 0 to 1 in 128 steps, so this is the frame right after the start; even the
    // smallest step must be visible at 64 pixels.
    const auto next = digestOf (renderMacroKnobFrame (style, 0, 1.0 / 128.0, edge));
    const auto end = digestOf (renderMacroKnobFrame (style, 0, 1.0, edge));
    const auto otherMacro = digestOf (renderMacroKnobFrame (style, 1, 0.0, edge));
    EXPECT_NE (start, next);
    EXPECT_NE (start, end);
    EXPECT_NE (start, otherMacro);
    EXPECT_EQ (start, digestOf (renderMacroKnobFrame (style, 0, 0.0, edge)));

    // The pointer's tip lies in the lower left at 0 and the lower right at 1:
    // the knob's corner outside the skirt stays transparent, the pointer's
    // side of the cap is darker than the other side.
    const auto low = renderMacroKnobFrame (style, 0, 0.0, edge);
    const auto high = renderMacroKnobFrame (style, 0, 1.0, edge);
    EXPECT_EQ (low.getPixelAt (0, 0).getAlpha(), 0);
    // With an edge of 64 the integer divisions give 32 - 9 = 23 and 32 + 9 = 41, a point nine
    // pixels left of and nine below the centre.
    const auto lowerLeft = juce::Point<int> (edge / 2 - edge / 7, edge / 2 + edge / 7);
    // The same point is compared in both renders, so the cap's own shading there does not decide
    // the result.
    EXPECT_LT (low.getPixelAt (lowerLeft.x, lowerLeft.y).getBrightness(),
               high.getPixelAt (lowerLeft.x, lowerLeft.y).getBrightness());
}

TEST (MacroKnobArt, TwoWritesGiveTheSameBytes)
{
    ScratchFolder first, second;
    writeMatrixMacroArtwork (first.folder(), MacroKnobStyle {}, 0.25);
    writeMatrixMacroArtwork (second.folder(), MacroKnobStyle {}, 0.25);

    // The sample takes the manifest, the first frame of the first macro and the last frame of the
    // last one.
    for (const auto& path : { "matrix/macros.json", "matrix/macro-0/frame-000.png", "matrix/macro-3/frame-128.png" })
        EXPECT_EQ (bytesOf (first.child (path)), bytesOf (second.child (path))) << path;
}

TEST (MacroKnobArt, SelfCheckReportsTheReadersSentenceForACorruptFrame)
{
    ScratchFolder scratch;
    writeMatrixMacroArtwork (scratch.folder(), MacroKnobStyle {}, 0.25);
    SelfCheckScope scope;
    // Passing first proves that the later failure comes from the flipped bit alone.
    ASSERT_TRUE (runSelfCheck (scratch.folder(), scope).passed());

    const auto frame = scratch.child ("matrix/macro-2/frame-064.png");
    auto bytes = bytesOf (frame);
    // Flipping one bit keeps the file's length, so a check of the size alone would miss it.
    static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x01;
    frame.replaceWithData (bytes.getData(), bytes.getSize());

    const auto result = runSelfCheck (scratch.folder(), scope);
    ASSERT_FALSE (result.passed());
    // The failure is placed at the manifest being read, not at the frame that was altered.
    EXPECT_EQ (result.failure->where, "matrix/macros.json");
    EXPECT_EQ (result.failure->sentence, "Matrix macro frame hash mismatch");
}
} // namespace
} // namespace quarmelo::skinart
