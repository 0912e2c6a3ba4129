/*
 * Checks that an expansion skin can be packed, verified, zipped for installing and pictured on
 * contact sheets. Each test builds a fresh place holding its own copy of the shared layout's
 * silver-console folder, packs it or writes its preview, and then looks at the result through the
 * reader, the self-check or the image files. The drawn layout is shared by the tests and must stay
 * unchanged, so edits go to the copies in scratch folders. Packing comes before reading, checking
 * or zipping, because the descriptor is written only then.
 */
#include "ContactSheets.h"
#include "ExpansionPackaging.h"
#include "MacroKnobArt.h"
#include "SkinSelfCheck.h"

#include "GeneratedSkinRoot.h"
#include "TestFolders.h"

#include "UI/Skin/ExpansionSkinPackage.h"

#include <gtest/gtest.h>

namespace quarmelo::skinart
{
namespace
{
using quarmelo::test::GeneratedSkinRoot;
using quarmelo::test::ScratchFolder;

/** The generated built-in layout, written once for all tests: writing its
    120 order backgrounds is the slow part. */
const GeneratedSkinRoot& layout()
{
    // The folder is declared before the root drawn into it. Statics are destroyed in reverse
    // order, so the folder outlives the root.
    static ScratchFolder folder;
    static GeneratedSkinRoot root { folder.child ("root") };
    return root;
}

/** An expansion folder drawn to the built-in layout. */
struct ExpansionPlace
{
    ExpansionPlace()
    {
        // A copy lets a test alter or move the expansion while the shared layout stays as the
        // other tests expect it.
        root.silverConsole().copyDirectoryTo (folder.getChildFile ("silver-console"));
        identity.id = "expansion.trelm.test";
        identity.name = "Test Expansion";
        identity.author = "Trelm Audio";
        identity.version = 3;
        identity.colours = { { "accent", "#7FD1C0" }, { "ink", "#F4EEDD" } };
    }

    juce::File pack()
    {
        // The preview must exist before the descriptor is written: a preview altered after packing
        // fails the self-check, so one drawn later would not match either.
        writeExpansionPreview (folder, 48);
        return writeExpansionDescriptor (folder, identity);
    }

    // Members are initialised in the order declared, and the expansion folder is derived from this
    // one, so this must stay first.
    ScratchFolder scratch;
    const GeneratedSkinRoot& root = layout();
    juce::File folder = scratch.child ("expansion");
    ExpansionIdentity identity;
};

TEST (ExpansionPackaging, DescriptorReadsAndValidatesAgainstTheLayout)
{
    ExpansionPlace place;
    place.pack();

    const auto package = vornith::skin::native::ExpansionSkinPackage::read (place.folder);
    EXPECT_EQ (package.id, "expansion.trelm.test");
    EXPECT_EQ (package.name, "Test Expansion");
    EXPECT_EQ (package.version, 3);
    EXPECT_EQ (package.projection, "silver-console/projection.json");
    // The six digits given as #7FD1C0 come back as a fully opaque colour, with ff as the alpha.
    EXPECT_EQ (package.palette.accent, juce::Colour (0xff7fd1c0));
    // The identity supplies only accent and ink, and this value equals neither of them.
    EXPECT_EQ (package.palette.inkOnPanel, juce::Colour (0xff303330));
    EXPECT_EQ (package.previewFile(), place.folder.getChildFile ("silver-console/preview.png"));
    EXPECT_EQ (package.metadata["schema"].toString(), "quarmelo-expansion-skin/v2");

    SelfCheckScope scope;
    // The place writes no macro artwork, so the check is told to leave it out.
    scope.matrixMacros = false;
    scope.expansions.add (place.folder);
    const auto result = runSelfCheck (place.root.root, scope);
    // The streamed text is evaluated only when the expectation fails, so the failure is not
    // dereferenced after a pass.
    EXPECT_TRUE (result.passed()) << result.failure->where << ": " << result.failure->sentence;
}

TEST (ExpansionPackaging, PreviewIsASmallPictureOfThePage)
{
    ExpansionPlace place;
    const auto preview = writeExpansionPreview (place.folder, 48);
    const auto image = juce::ImageFileFormat::loadFrom (preview);
    EXPECT_EQ (image.getWidth(), 48);
    // Only the width is asked for; the height follows the page's 4:3 shape, 48 * 3 / 4 = 36.
    EXPECT_EQ (image.getHeight(), 36);
    EXPECT_LE (preview.getSize(), largestPreviewBytes);
}

TEST (ExpansionPackaging, ChangedArtworkAfterPackingFailsTheSelfCheck)
{
    ExpansionPlace place;
    place.pack();
    // One byte after the end of the PNG data leaves the picture looking the same, so the check has
    // to notice the changed file and not a changed image.
    place.folder.getChildFile ("silver-console/preview.png").appendText ("x");

    SelfCheckScope scope;
    scope.matrixMacros = false;
    scope.allOrders = false;
    scope.expansions.add (place.folder);
    const auto result = runSelfCheck (place.root.root, scope);
    // This has to stop the test on a pass, because the next line dereferences the failure.
    ASSERT_FALSE (result.passed());
    EXPECT_EQ (result.failure->sentence, "Expansion resource is missing, linked or changed");
}

TEST (ExpansionPackaging, InstallFileHoldsThePackageAndIsTheSameEveryTime)
{
    ExpansionPlace place;
    place.pack();
    const auto first = place.scratch.child ("out/one.quarmeloskin");
    const auto second = place.scratch.child ("out/two.quarmeloskin");
    writeSkinInstallFile (place.folder, first);
    // Zip entries carry a modification time. Moving this one back three days between the two
    // writes would make the archives differ if the file's own time were stored.
    place.folder.getChildFile ("package.json").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (3));
    writeSkinInstallFile (place.folder, second);

    juce::MemoryBlock one, two;
    first.loadFileAsData (one);
    second.loadFileAsData (two);
    EXPECT_EQ (one, two);

    const auto unpacked = place.scratch.child ("unpacked");
    juce::ZipFile zip (first);
    ASSERT_TRUE (zip.uncompressTo (unpacked).wasOk());
    // The descriptor's place as the first entry is part of the expected format, so the order of
    // entries matters and not just their presence.
    EXPECT_EQ (zip.getEntry (0)->filename, "package.json");
    const auto package = vornith::skin::native::ExpansionSkinPackage::read (unpacked);
    EXPECT_NO_THROW (package.verifyFiles ({}));
    // Equal digests show that the descriptor went through the archive byte for byte.
    EXPECT_EQ (package.manifestSha256,
               vornith::skin::native::ExpansionSkinPackage::read (place.folder).manifestSha256);
}
TEST (ContactSheets, PictureEverySkinTheMacroKnobsAndTheExpansion)
{
    ExpansionPlace place;
    place.pack();
    // The macro artwork is written into a copy, since adding it to the shared layout would change
    // what later tests see.
    const auto root = place.scratch.child ("root");
    ASSERT_TRUE (place.root.root.copyDirectoryTo (root));
    writeMatrixMacroArtwork (root, MacroKnobStyle {}, 0.125);

    const auto expansion = place.scratch.child ("expansion.trelm.test");
    // The folder takes the package id as its name, and the expected sheet names start with that
    // same text. From here on place.folder names a path that no longer exists, so the new one is
    // used.
    ASSERT_TRUE (place.folder.moveFileTo (expansion));
    const auto out = place.scratch.child ("sheets");
    auto written = writeSkinRootSheets (root, out);
    written.addArray (writeExpansionSheets (expansion, out));

    juce::StringArray names;
    for (const auto& file : written)
        names.add (file.getFileName());
    // The comparison depends on order: the three sheets of the skin, then the macros, then the
    // expansion's three sheets and its preview.
    EXPECT_EQ (names, juce::StringArray ({ "silver-console-main.png", "silver-console-knobs.png",
                                          "silver-console-effects.png", "matrix-macros.png",
                                          "expansion.trelm.test-main.png", "expansion.trelm.test-knobs.png",
                                          "expansion.trelm.test-effects.png", "expansion.trelm.test-preview.png" }));

    const auto main = juce::ImageFileFormat::loadFrom (out.getChildFile ("silver-console-main.png"));
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (64, 48));
    const auto macros = juce::ImageFileFormat::loadFrom (out.getChildFile ("matrix-macros.png"));
    // The sheet is a grid of whole knob frames, nine across and four down, with no margin. The
    // four rows match the number of macros.
    EXPECT_EQ (macros.getWidth(), 9 * macroKnobEdge (0.125));
    EXPECT_EQ (macros.getHeight(), 4 * macroKnobEdge (0.125));
}
} // namespace
} // namespace quarmelo::skinart
