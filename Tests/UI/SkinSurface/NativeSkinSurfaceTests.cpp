// The native skin surface: installing loaded packages, the fit of the canvas
// into the component, value polling that repaints only changed frames, the
// overlay, display and keyboard updates with their refusals, and painting
// that leaves the package's pictures untouched.

#include "KeyboardWriter.h"
#include "SurfaceRig.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using quarmelo::test::SkinPackageFixture;
using quarmelo::test::SurfaceRig;
using vornith::skin::native::NativeSkinSurface;
using OverlayPatch = NativeSkinSurface::OverlayPatch;
using DisplayPatch = NativeSkinSurface::DisplayPatch;

// The image starts uncleared because the fill covers every pixel. The software image type keeps
// the pixels in plain memory, so reading them back does not depend on the platform's native image
// type.
juce::Image solid (int width, int height, juce::Colour colour = juce::Colours::red)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// The picture is made exactly as large as the bounds, so a patch built here can only be refused
// for its position, its generation or its place in a list. Each call makes a new image object: two
// calls with the same arguments give patches that look alike but do not share pixels, which the
// replacement test relies on.
OverlayPatch patch (const juce::String& id, juce::Rectangle<int> bounds)
{
    return { id, bounds, solid (bounds.getWidth(), bounds.getHeight()) };
}

// Starts a test with the package installed and the component at canvas size, 64 x 48. The scale is
// then 1 with no bands, so canvas coordinates and view coordinates are the same until a test
// resizes the surface.
struct LoadedRig : SurfaceRig
{
    LoadedRig()
    {
        surface->setSize (64, 48);
        // EXPECT is used here because GoogleTest's fatal assertions return from the enclosing
        // function and cannot be used in a constructor.
        EXPECT_TRUE (load());
        // A load can finish with an error and nothing installed, so the package is checked on its
        // own.
        EXPECT_TRUE (surface->installedPackage() != nullptr) << surface->status().error;
        // Resizing and installing both repaint. Dropping those records lets a test count only what
        // it caused itself.
        repaints.clear();
    }

    // Read afresh on every call, because each successful load changes the generation and patches
    // carrying an older one are refused.
    std::uint64_t generation() const { return surface->status().loadedGeneration; }
};

TEST (NativeSkinSurface, PaintsNothingBeforeTheFirstInstall)
{
    SurfaceRig rig;
    rig.surface->setSize (64, 48);
    EXPECT_TRUE (rig.surface->status().proofOnly);
    EXPECT_FALSE (rig.surface->status().loaded);
    EXPECT_TRUE (rig.surface->sourceToView().isIdentity());
    EXPECT_EQ (rig.surface->getComponentID(), "quarmelo.native-skin-surface");
    // Both flags start as true so that the call has to write false into each of them for the check
    // below to pass.
    bool self = true, children = true;
    rig.surface->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    const auto image = rig.painted();
    EXPECT_TRUE (quarmelo::test::samePixels (image, juce::Image (juce::Image::ARGB, 64, 48, true)));
    // An empty list is accepted once a package is installed, so this refusal comes from there
    // being no package and not from the list.
    EXPECT_FALSE (rig.surface->setOverlayPatches (0, {}));
}

TEST (NativeSkinSurface, InstallFillsTheStatusAndRepaintsEverything)
{
    SurfaceRig rig;
    rig.surface->setSize (64, 48);
    auto completions = 0;
    rig.surface->onLoadCompleted = [&] { ++completions; };
    ASSERT_TRUE (rig.load());

    const auto& status = rig.surface->status();
    EXPECT_FALSE (status.loading);
    EXPECT_TRUE (status.loaded);
    EXPECT_FALSE (status.proofOnly);
    EXPECT_EQ (status.packageId, "test-skin");
    EXPECT_EQ (status.controlCount, 1u);
    // Equal numbers mean that what was installed belongs to the latest request, not to an earlier
    // one.
    EXPECT_EQ (status.loadedGeneration, status.requestGeneration);
    EXPECT_GT (status.decodedBytes, 0u);
    EXPECT_FALSE (status.hasKeyboard);
    EXPECT_TRUE (status.error.isEmpty());
    EXPECT_EQ (completions, 1);
    ASSERT_FALSE (rig.repaints.empty());
    // Only the last repaint is compared, since resizing the surface may have recorded others
    // before it.
    EXPECT_EQ (rig.repaints.back(), rig.surface->getLocalBounds());

    // At canvas size the picture is the background with the rotary's first
    // frame over it.
    const auto image = rig.painted();
    const auto& package = *rig.surface->installedPackage();
    // The rotary covers (4, 4) to (12, 12), so (40, 30) shows bare background. The pixel (5, 6)
    // read next lies inside it, at (5 - 4, 6 - 4) = (1, 2) of the frame.
    EXPECT_EQ (image.getPixelAt (40, 30), package.background.getPixelAt (40, 30));
    EXPECT_EQ (image.getPixelAt (5, 6), package.controls[0].frames[0].image.getPixelAt (1, 2));
}

// The rotary has three frames, standing for 0, 0.5 and 1, and the nearest one shows. The midpoints
// are 0.25 and 0.75: 0.26 gives frame 1, and 0.75 is a tie that stays on frame 1 instead of moving
// to 2. Finite values are clamped to 0..1, so 1.7 is stored as 1, but +infinity is not treated as
// a large value: like NaN it is stored as 0.
TEST (NativeSkinSurface, ShowsTheFrameForEachValueItCanExpress)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float value;
        float stored;
        size_t frame;
    } cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f, 0 },
        { "+infinity", infinity, 0.0f, 0 },
        { "-infinity", -infinity, 0.0f, 0 },
        { "below 0", -0.3f, 0.0f, 0 },
        { "1.7", 1.7f, 1.0f, 2 },
        { "just past the midpoint", 0.26f, 0.26f, 1 },
        { "the midpoint shows the earlier frame", 0.75f, 0.75f, 1 },
    };

    for (const auto& row : cases)
    {
        LoadedRig rig;
        // Starting from 0.5 puts frame 1 on show, so a row that expects 0 cannot pass merely
        // because 0 was there from the beginning.
        rig.values["cutoff"] = 0.5f;
        rig.surface->refresh();
        rig.values["cutoff"] = row.value;
        rig.surface->refresh();
        ASSERT_EQ (rig.surface->controlValues().size(), 1u);
        EXPECT_EQ (rig.surface->controlValues()[0], row.stored) << row.what;

        const auto& frame = rig.surface->installedPackage()->controls[0].frames[row.frame];
        // View pixel (7, 5) is pixel (3, 1) of the frame, as the rotary starts at (4, 4) and the
        // scale is 1.
        EXPECT_EQ (rig.painted().getPixelAt (7, 5), frame.image.getPixelAt (3, 1)) << row.what;
    }
}

// The steps run on one surface, so each is judged against the frame the step before left on show.
// Frame 0 shows at the start; 0.26 crosses the midpoint at 0.25 and 0.76 the one at 0.75, and only
// those two repaint.
TEST (NativeSkinSurface, RepaintsOnlyWhenTheShownFrameChanges)
{
    LoadedRig rig;
    rig.surface->setSize (128, 96); // scale 2: the rotary (4, 4, 8, 8) shows at (8, 8, 16, 16)

    const struct
    {
        float value;
        bool repaints;
    } steps[] = {
        { 0.1f, false }, { 0.24f, false }, { 0.26f, true }, { 0.7f, false }, { 0.76f, true }, { 0.76f, false },
    };

    for (const auto& step : steps)
    {
        rig.repaints.clear();
        rig.values["cutoff"] = step.value;
        rig.surface->refresh();
        // The stored value follows every poll, including those that leave the same frame showing
        // and repaint nothing.
        EXPECT_EQ (rig.surface->controlValues()[0], step.value);
        ASSERT_EQ (rig.repaints.size(), step.repaints ? 1u : 0u) << step.value;

        // The shown rectangle (8, 8, 16, 16) grown by two pixels on each side starts at 6 and is
        // 16 + 4 = 20 wide and high.
        if (step.repaints)
            EXPECT_EQ (rig.repaints[0], juce::Rectangle<int> (6, 6, 20, 20)) << step.value;
    }
}

TEST (NativeSkinSurface, RepaintAreasCoverTheShownRectangleAndTwoPixels)
{
    LoadedRig rig;
    // The last row shows that an empty area is not skipped: it still gives one repaint, of the
    // margin alone, and that area may reach outside the component.
    const struct
    {
        int width, height;
        juce::Rectangle<int> canvasArea, expected;
    } cases[] = {
        { 64, 48, { 4, 4, 8, 8 }, { 2, 2, 12, 12 } },
        // Scale 0.5 with bands of 12 px above and below: (3, 15.5) to
        // (7.5, 19.5) is rounded outward to (3, 15)..(8, 20), then grown.
        { 32, 48, { 6, 7, 9, 8 }, { 1, 13, 9, 9 } },
        { 64, 48, { 0, 0, 0, 0 }, { -2, -2, 4, 4 } },
    };

    for (const auto& row : cases)
    {
        rig.surface->setSize (row.width, row.height);
        // The resize has its own repaints, so the list is emptied after it and before the call
        // being measured.
        rig.repaints.clear();
        rig.surface->invalidateSource (row.canvasArea);
        ASSERT_EQ (rig.repaints.size(), 1u);
        EXPECT_EQ (rig.repaints[0], row.expected) << row.width << "x" << row.height;
    }
}

TEST (NativeSkinSurface, FitsTheCanvasWholeAndCentred)
{
    SurfaceRig rig;
    SkinPackageFixture::set (rig.fixture.manifest, "canvas", quarmelo::test::numbers ({ 1536, 872 }));
    SkinPackageFixture::set (rig.fixture.manifest, "background",
                             rig.fixture.pngFile ("pictures/large.png", { 1536, 872, 3 }));
    SkinPackageFixture::set (rig.fixture.manifest, "displays", juce::Array<juce::var>());
    ASSERT_TRUE (rig.load());
    ASSERT_TRUE (rig.surface->installedPackage() != nullptr) << rig.surface->status().error;

    // The smaller of the two ratios decides the scale: 1210 / 1536 is about 0.788 and 700 / 872
    // about 0.803, so the width fits exactly. The canvas is then about 686.93 px high, and half of
    // the remaining 13.07 px gives the vertical offset of 6.54.
    rig.surface->setSize (1210, 700);
    const auto fit = rig.surface->sourceToView();
    EXPECT_NEAR (fit.mat00, 1210.0f / 1536.0f, 1e-6f);
    EXPECT_NEAR (fit.mat11, 1210.0f / 1536.0f, 1e-6f);
    EXPECT_NEAR (fit.mat02, 0.0f, 1e-4f);
    EXPECT_NEAR (fit.mat12, 6.54f, 0.01f);

    // A side of zero would make the scale zero and the transform impossible to invert, so the
    // identity is expected instead.
    rig.surface->setSize (0, 700);
    EXPECT_TRUE (rig.surface->sourceToView().isIdentity());
    rig.surface->setSize (1210, 0);
    EXPECT_TRUE (rig.surface->sourceToView().isIdentity());
}

// A list is taken or refused as a unit: one bad patch refuses the good ones listed with it, and
// the list set earlier stays in force. A patch may touch the canvas edge, as 54 + 10 = 64 and 38 +
// 10 = 48 do, but may not pass it.
TEST (NativeSkinSurface, OverlayPatchListsAreCheckedWhole)
{
    // Positions stay within x 0..59 and y 0..39, so every 2 x 2 patch fits the canvas and only the
    // count can decide. They repeat after 120 patches, so overlapping patches are accepted, while
    // the ids stay distinct.
    const auto many = [] (int count) {
        std::vector<OverlayPatch> list;
        for (int i = 0; i < count; ++i)
            list.push_back (patch ("p" + juce::String (i), { i % 60, i % 40, 2, 2 }));
        return list;
    };
    auto shortImage = patch ("short", { 10, 10, 8, 8 });
    // The bounds stay 8 x 8 while the picture is only 8 x 7.
    shortImage.image = solid (8, 7);

    const struct
    {
        const char* what;
        std::vector<OverlayPatch> patches;
        bool accepted;
    } cases[] = {
        { "an empty list", {}, true },
        { "512 patches", many (512), true },
        { "513 patches", many (513), false },
        { "touching the right and bottom edges", { patch ("edge", { 54, 38, 10, 10 }) }, true },
        { "one pixel past the right edge", { patch ("wide", { 55, 0, 10, 10 }) }, false },
        { "one pixel past the bottom edge", { patch ("tall", { 0, 39, 10, 10 }) }, false },
        { "x = -1", { patch ("left", { -1, 0, 10, 10 }) }, false },
        { "y = -1", { patch ("top", { 0, -1, 10, 10 }) }, false },
        { "an image one pixel short, after a good patch", { patch ("good", { 0, 0, 4, 4 }), shortImage }, false },
        { "no image", { OverlayPatch { "none", { 0, 0, 4, 4 }, {} } }, false },
    };

    for (const auto& row : cases)
    {
        LoadedRig rig;
        // This patch covers (1, 1) to (4, 4), clear of the rotary, so the red pixel read at (2, 2)
        // after a refusal comes from an overlay.
        std::vector<OverlayPatch> kept { patch ("kept", { 1, 1, 3, 3 }) };
        ASSERT_TRUE (rig.surface->setOverlayPatches (rig.generation(), kept));
        rig.repaints.clear();

        EXPECT_EQ (rig.surface->setOverlayPatches (rig.generation(), row.patches), row.accepted) << row.what;

        if (! row.accepted)
        {
            // The old list still shows and nothing was repainted.
            EXPECT_TRUE (rig.repaints.empty()) << row.what;
            EXPECT_EQ (rig.painted().getPixelAt (2, 2), juce::Colours::red) << row.what;
        }
    }
}

TEST (NativeSkinSurface, OverlayBoundsWithAWrappingEdgeAreRefused)
{
    LoadedRig rig;
    // 10 plus the largest int does not fit in an int. A right edge worked out in that type could
    // come out negative and seem to lie inside the canvas.
    OverlayPatch wrapping { "wrap", { 10, 0, std::numeric_limits<int>::max(), 1 }, solid (1, 1) };
    EXPECT_FALSE (rig.surface->setOverlayPatches (rig.generation(), { wrapping }));
}

// Patches are compared with the list in force, and each step here starts from the list the
// previous step set, so the order of the rows matters. A changed patch repaints its old area first
// and then its new one, without merging them even when they are equal. Pictures are compared by
// identity, not by pixels, so a new image object counts as a change even if it looks the same.
TEST (NativeSkinSurface, OverlayReplacementRepaintsOnlyWhatChanged)
{
    LoadedRig rig;
    const auto first = patch ("a", { 0, 0, 4, 4 });
    const auto second = patch ("b", { 10, 10, 4, 4 });
    ASSERT_TRUE (rig.surface->setOverlayPatches (rig.generation(), { first, second }));
    EXPECT_EQ (rig.repaints.size(), 2u);

    const auto grown = [] (juce::Rectangle<int> area) { return area.expanded (2); };
    const struct
    {
        const char* what;
        std::vector<OverlayPatch> next;
        std::vector<juce::Rectangle<int>> repainted;
    } steps[] = {
        { "the same list", { first, second }, {} },
        { "an equal-looking image as a new object", { first, patch ("b", { 10, 10, 4, 4 }) },
          { grown ({ 10, 10, 4, 4 }), grown ({ 10, 10, 4, 4 }) } },
        { "a moved patch", { first, OverlayPatch { "b", { 20, 10, 4, 4 }, second.image } },
          { grown ({ 10, 10, 4, 4 }), grown ({ 20, 10, 4, 4 }) } },
        { "a removed patch", { first }, { grown ({ 20, 10, 4, 4 }) } },
        { "an added patch", { first, second }, { grown ({ 10, 10, 4, 4 }) } },
    };

    for (const auto& step : steps)
    {
        rig.repaints.clear();
        ASSERT_TRUE (rig.surface->setOverlayPatches (rig.generation(), step.next)) << step.what;
        EXPECT_EQ (rig.repaints, step.repainted) << step.what;
    }
}

TEST (NativeSkinSurface, PatchesForAnotherGenerationOrDuringALoadAreRefused)
{
    LoadedRig rig;
    const auto loaded = rig.generation();
    // The list is valid in itself, and is accepted at the end of the test, so each refusal before
    // that comes from the generation or the pending load.
    const std::vector<OverlayPatch> list { patch ("a", { 0, 0, 4, 4 }) };
    EXPECT_FALSE (rig.surface->setOverlayPatches (loaded - 1, list));
    EXPECT_FALSE (rig.surface->setOverlayPatches (loaded + 1, list));

    // While a new load is pending, not even the current generation passes.
    rig.surface->loadAsync (rig.fixture.manifestFile, rig.fixture.sha256, rig.surface->installedPackage());
    EXPECT_FALSE (rig.surface->setOverlayPatches (loaded, list));
    // The same rule holds for display patches, and an empty list is no exception.
    EXPECT_FALSE (rig.surface->setDisplayPatches (loaded, {}));
    ASSERT_TRUE (rig.waitForLoad());

    // The reload installed a new generation: the old one is stale now.
    EXPECT_NE (rig.generation(), loaded);
    EXPECT_FALSE (rig.surface->setOverlayPatches (loaded, list));
    EXPECT_TRUE (rig.surface->setOverlayPatches (rig.generation(), list));
}

TEST (NativeSkinSurface, AFailedLoadKeepsTheInstalledPackage)
{
    LoadedRig rig;
    const auto shown = rig.surface->installedPackage();
    const std::vector<OverlayPatch> list { patch ("a", { 0, 0, 4, 4 }) };
    ASSERT_TRUE (rig.surface->setOverlayPatches (rig.generation(), list));
    // Sets a value other than the initial one, so the check after the failed load can tell a kept
    // value from a reset one.
    rig.values["cutoff"] = 1.0f;
    rig.surface->refresh();

    auto completions = 0;
    rig.surface->onLoadCompleted = [&] { ++completions; };
    rig.surface->loadAsync (rig.fixture.manifestFile, juce::String::repeatedString ("0", 64), {});
    // The wait also succeeds for a load that failed: it tells that loading has ended, and the
    // status error tells how.
    ASSERT_TRUE (rig.waitForLoad());

    const auto& status = rig.surface->status();
    EXPECT_FALSE (status.loading);
    EXPECT_FALSE (status.error.isEmpty());
    EXPECT_EQ (completions, 1);
    // Compares the pointers, so the very same package object must still be installed, not an equal
    // one loaded again.
    EXPECT_EQ (rig.surface->installedPackage(), shown);
    EXPECT_EQ (rig.surface->controlValues()[0], 1.0f);
    // Patches are still accepted for the generation still shown.
    EXPECT_TRUE (rig.surface->setOverlayPatches (rig.generation(), list));
    EXPECT_EQ (rig.painted().getPixelAt (1, 1), juce::Colours::red);
}

TEST (NativeSkinSurface, ALoadCompletionMayDestroyTheSurface)
{
    SurfaceRig rig;
    // The callback runs inside refresh(), so the surface is destroyed while one of its own methods
    // is still on the stack. After calling it, refresh() must not touch the surface again.
    rig.surface->onLoadCompleted = [&] { rig.surface.reset(); };
    rig.fixture.write();
    rig.surface->loadAsync (rig.fixture.manifestFile, rig.fixture.sha256, {});

    // The pointer is tested before every call because any refresh may be the one that destroys the
    // surface. The count bounds the wait at roughly ten seconds or somewhat more if the load never
    // completes.
    for (int i = 0; i < 10000 && rig.surface != nullptr; ++i)
    {
        rig.surface->refresh();
        juce::Thread::sleep (1);
    }

    EXPECT_EQ (rig.surface, nullptr);
    // The value callback never ran on the destroyed surface.
    EXPECT_EQ (rig.valueCalls, 0);
}

TEST (NativeSkinSurface, DisplayPatchesMustNameADisplayAndFitItsBox)
{
    LoadedRig rig;
    const auto& display = *rig.surface->installedPackage()->findDisplay ("screen");
    const auto box = display.bounds;

    const struct
    {
        const char* what;
        std::vector<DisplayPatch> patches;
        bool accepted;
    } cases[] = {
        { "an unknown display", { DisplayPatch { "elsewhere", solid (box.getWidth(), box.getHeight()) } }, false },
        { "one pixel narrow", { DisplayPatch { "screen", solid (box.getWidth() - 1, box.getHeight()) } }, false },
        { "no image", { DisplayPatch { "screen", {} } }, false },
        { "the box's size", { DisplayPatch { "screen", solid (box.getWidth(), box.getHeight(), juce::Colours::blue) } },
          true },
    };

    // One surface serves all the rows. The accepted row has to stay last, since the blue pixel
    // checked after the loop is its picture.
    for (const auto& row : cases)
    {
        rig.repaints.clear();
        EXPECT_EQ (rig.surface->setDisplayPatches (rig.generation(), row.patches), row.accepted) << row.what;
        EXPECT_EQ (rig.repaints.size(), row.accepted ? 1u : 0u) << row.what;
    }

    EXPECT_EQ (rig.painted().getPixelAt (box.getCentreX(), box.getCentreY()), juce::Colours::blue);
}

// Adds the keyboard writer's 20 x 6 keyboard at (2, 40): notes 60..79 in
// four strips of five columns, each picture a solid colour of its own.
quarmelo::test::KeyboardWriter addKeyboard (SurfaceRig& rig)
{
    // Has to be called before the package is loaded, because it only writes the keyboard's files
    // beside the skin manifest and adds a reference to the manifest in memory. The returned writer
    // lets a test look up the colour expected for a set of held notes.
    quarmelo::test::KeyboardWriter keyboard;
    keyboard.canvas = { 64, 48 };
    keyboard.bounds = { 2, 40, 20, 6 };
    const auto written = keyboard.writeTo (rig.fixture.manifestFile.getParentDirectory(), "keys/");
    juce::var reference (new juce::DynamicObject());
    SkinPackageFixture::set (reference, "path", written.manifestPath);
    SkinPackageFixture::set (reference, "sha256", written.sha256);
    SkinPackageFixture::set (rig.fixture.manifest, "keyboard", reference);
    return keyboard;
}

// A note's strip is its distance from 60 divided by 5, and the remainder is its bit in that strip.
// Note 66 is 6 past the first: strip 1, bit 1. That strip starts at x = 2 + 5 = 7, which gives the
// repainted area (7, 40, 5, 6) before the margin.
TEST (NativeSkinSurface, HeldNotesRepaintOnlyTheStripsThatChange)
{
    SurfaceRig rig;
    const auto keyboard = addKeyboard (rig);
    rig.surface->setSize (64, 48);
    ASSERT_TRUE (rig.load());
    ASSERT_TRUE (rig.surface->status().hasKeyboard) << rig.surface->status().error;

    vornith::skin::native::KeyboardArt::HeldNotes notes {};
    const struct
    {
        const char* what;
        int note;
        bool held;
        std::vector<juce::Rectangle<int>> repainted;
    } steps[] = {
        { "a note of the second strip", 66, true, { juce::Rectangle<int> (7, 40, 5, 6).expanded (2) } },
        { "the same note again", 66, true, {} },
        { "a note outside the keyboard", 20, true, {} },
        { "released", 66, false, { juce::Rectangle<int> (7, 40, 5, 6).expanded (2) } },
    };

    for (const auto& step : steps)
    {
        rig.repaints.clear();
        // The set carries over between steps, so note 20 stays held to the end of the test. It
        // lies below the keyboard's range and changes no strip.
        notes[(size_t) step.note] = step.held;
        rig.surface->setKeyboardNotes (notes);
        EXPECT_EQ (rig.repaints, step.repainted) << step.what;
    }

    notes[61] = true;
    rig.surface->setKeyboardNotes (notes);
    // Note 61 is bit 1 of the first strip, which spans x 2 to 7 and so contains the pixel (3, 42).
    EXPECT_EQ (rig.painted().getPixelAt (3, 42), keyboard.frameColour (1 << 1));
}

TEST (NativeSkinSurface, PaintingLeavesThePackagePicturesAlone)
{
    LoadedRig rig;
    const auto& package = *rig.surface->installedPackage();
    // Copying a juce::Image only shares its pixels, so a plain copy would change along with the
    // original and the comparison could never fail. createCopy() duplicates them.
    const auto background = package.background.createCopy();
    const auto frame = package.controls[0].frames[0].image.createCopy();
    ASSERT_TRUE (rig.surface->setOverlayPatches (rig.generation(), { patch ("a", { 0, 0, 30, 30 }) }));

    // The sizes cover drawing unscaled, enlarged (scale 1.875) and reduced (scale about 0.354).
    for (const auto size : { juce::Point<int> (64, 48), juce::Point<int> (200, 90), juce::Point<int> (31, 17) })
    {
        rig.surface->setSize (size.x, size.y);
        // The result is not needed; the call is made for whatever painting might do to the
        // package.
        rig.painted();
    }

    EXPECT_TRUE (quarmelo::test::samePixels (package.background, background));
    EXPECT_TRUE (quarmelo::test::samePixels (package.controls[0].frames[0].image, frame));
}

TEST (NativeSkinSurface, TheResampledBackgroundMatchesADirectDraw)
{
    LoadedRig rig;

    for (const auto size : { juce::Point<int> (200, 90), juce::Point<int> (31, 17), juce::Point<int> (64, 48) })
    {
        rig.surface->setSize (size.x, size.y);
        const auto viaSurface = rig.painted();

        juce::Image direct (juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
        {
            juce::Graphics g (direct);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImageTransformed (rig.surface->installedPackage()->background, rig.surface->sourceToView());
        }

        // Away from the rotary the two must agree pixel for pixel.
        const auto rotary = juce::Point<float> (12.0f, 12.0f).transformedBy (rig.surface->sourceToView());
        auto differing = 0;
        // A pixel counts if it lies right of or below the rotary's far corner, with three pixels
        // to spare for resampling at its edge. At 200 x 90 the scale is 1.875 with bands of 40 px
        // at the sides, so the corner is at (62.5, 22.5), and pixels with x above 65.5 or y above
        // 25.5 are compared.
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if ((float) x > rotary.x + 3 || (float) y > rotary.y + 3)
                    differing += viaSurface.getPixelAt (x, y) != direct.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << size.x << "x" << size.y;
    }
}

// Gives the largest difference in any one channel at any pixel, from 0 to 255. The first image
// sets the area walked, so both should have the same size.
int largestDifference (const juce::Image& first, const juce::Image& second)
{
    auto largest = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
        {
            const auto a = first.getPixelAt (x, y), b = second.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                  std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
        }
    return largest;
}

TEST (NativeSkinSurface, TheResampledKeyboardFollowsHeldNotes)
{
    SurfaceRig rig;
    addKeyboard (rig);
    ASSERT_TRUE (rig.load());
    ASSERT_TRUE (rig.surface->status().hasKeyboard) << rig.surface->status().error;
    const auto& package = *rig.surface->installedPackage();

    // A scale of 1.5625 puts the strip edges between pixels.
    rig.surface->setSize (100, 75);
    // Painting once before the notes change lets the surface build its resampled copy without held
    // notes, so the next painting shows that copy being updated, not a first build.
    rig.painted();
    vornith::skin::native::KeyboardArt::HeldNotes notes {};
    // Note 72 is 12 past the first, so it is bit 2 of the third strip. Two neighbouring strips
    // change together and share an edge that falls between pixels.
    notes[66] = notes[72] = true;
    rig.surface->setKeyboardNotes (notes);
    const auto updated = rig.painted();

    // A copy built afresh for these notes (a size change rebuilds it).
    rig.surface->setSize (90, 70);
    // The painting at the other size matters: without it the surface might return to 100 x 75 with
    // its earlier copy still in place, and the comparison would be of that copy with itself.
    rig.painted();
    rig.surface->setSize (100, 75);
    // The software renderer steps through a span from the clip's left edge,
    // so a redraw clipped elsewhere may round a channel by one.
    EXPECT_LE (largestDifference (updated, rig.painted()), 1);

    // And both show what drawing the pictures directly shows, to within
    // the rounding of compositing in a different order.
    juce::Image direct (juce::Image::ARGB, 100, 75, true, juce::SoftwareImageType());
    {
        juce::Graphics g (direct);
        // With the transform on the context, the calls that follow can draw in canvas coordinates,
        // such as the rotary at (4, 4).
        g.addTransform (rig.surface->sourceToView());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        package.drawBackground (g);
        g.drawImageAt (package.controls[0].frames[0].image, 4, 4);
        package.keyboard->draw (g, notes);
    }

    EXPECT_LE (largestDifference (updated, direct), 2);

    // The held strips show their pictures: note 66 is bit 1 of the second strip.
    const auto centre = juce::Point<float> (9.5f, 43.0f).transformedBy (rig.surface->sourceToView()).roundToInt();
    // The strip's centre (9.5, 43) lands at about (14.84, 67.19), so pixel (15, 67) is read. The
    // strip spans about 10.9 to 18.75 across, far enough from either edge for the colour to be
    // exact.
    EXPECT_EQ (updated.getPixelAt (centre.x, centre.y), quarmelo::test::KeyboardWriter::frameColour (1 << 1));
}

TEST (NativeSkinSurface, TheTimerPollsOnlyWhileShowingOrLoading)
{
    LoadedRig rig;
    // Loading the rig may already have asked for values, so counting starts again here.
    rig.valueCalls = 0;
    rig.surface->setVisible (false);
    // The timer callback is called directly, so the test does not depend on a running message
    // loop.
    rig.surface->timerCallback();
    EXPECT_EQ (rig.valueCalls, 0);

    // A pending load is taken even while hidden.
    rig.surface->loadAsync (rig.fixture.manifestFile, rig.fixture.sha256, rig.surface->installedPackage());
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (rig.surface->status().loading && juce::Time::getMillisecondCounter() < deadline)
    {
        rig.surface->timerCallback();
        juce::Thread::sleep (2);
    }
    // The loop also ends when its time runs out, so this check tells a load that was taken from
    // one that never finished.
    EXPECT_FALSE (rig.surface->status().loading);
    // The surface is still hidden, so these value requests come from the ticks that dealt with the
    // pending load.
    EXPECT_GT (rig.valueCalls, 0);
}
} // namespace
