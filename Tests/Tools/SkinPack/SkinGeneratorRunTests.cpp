/*
 * Runs the artwork tool as a child process with its write, check and install commands and judges
 * it by exit code, output and the files it leaves. The written trees are then read in this process
 * with the plug-in's own loaders, so tool and plug-in have to agree on the format. Generating is
 * slow, so the tests write at reduced scales and reuse a written tree where they can. The install
 * test gives the child a home folder of its own through the environment, which must be set before
 * the tool starts.
 */
#include "SharedArtworkInstall.h"
#include "SkinSelfCheck.h"

#include "TestFolders.h"

#include "UI/Skin/KeyboardArt.h"
#include "UI/Skin/MatrixMacroArtwork.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/SkinId.h"
#include "UI/Skin/SkinManifests.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinLocation.h"

#include <gtest/gtest.h>

#include <map>

namespace quarmelo::skinart
{
namespace
{
namespace native = vornith::skin::native;
using quarmelo::test::ScopedEnvironment;
using quarmelo::test::ScratchFolder;

struct ToolRun
{
    // Stays at -1 when the process could not be started, so such a run matches neither the
    // expected 0 nor the expected 1.
    int exitCode = -1;
    juce::String output;
};

/** Runs the tool as a child process. It paints its pages into images and
    opens no window, so it needs no X server: the tests run it without one
    and stay clear of the virtual servers parallel tests would race for. */
ToolRun runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { QUARMELO_SKIN_ARTWORK };
    command.addArray (arguments);
    juce::ChildProcess child;
    ToolRun run;
    // Both streams are collected, so messages on either one can be searched and shown when a test
    // fails.
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // The output is read before waiting for the exit. Otherwise a child with much to say could
    // fill the pipe and stall while this side waits for it.
    run.output = child.readAllProcessOutput();
    // The limit is in milliseconds: 600000 is ten minutes.
    child.waitForProcessToFinish (600000);
    run.exitCode = (int) child.getExitCode();
    return run;
}

// Keys are paths relative to the root, so trees in different folders can be compared, and the
// sorted map hides the order in which the file system lists them. Empty folders leave no trace.
std::map<juce::String, juce::MemoryBlock> treeOf (const juce::File& root)
{
    std::map<juce::String, juce::MemoryBlock> tree;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (tree[entry.getFile().getRelativePathFrom (root)]);
    return tree;
}

// A failed run is recorded with EXPECT because the ASSERT macros can only be used in functions
// returning void. The folder is returned even then.
juce::File writeRoot (const juce::File& folder, const char* scale)
{
    const auto run = runTool ({ "write", "--out", folder.getFullPathName(), "--scale", scale });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    return folder;
}

// These names serve both as the skins to load below and as the list the self-check is told to
// require.
const juce::StringArray builtInSkins { "silver-console", "ember-walnut", "black-console" };

// Returns void so that it can use ASSERT macros; one that fails ends this function but not the
// test calling it.
void expectProductionContracts (const juce::File& root);

// Writing is the slow part, so one test writes twice and checks both the
// sameness of the two trees and the contracts of the first.
TEST (SkinGenerator, TwoReducedWritesGiveOneTreeAndOneInventoryWithEveryProductionContract)
{
    ScratchFolder scratch;
    const auto first = writeRoot (scratch.child ("first"), "0.25");
    const auto second = writeRoot (scratch.child ("second"), "0.25");

    const auto one = treeOf (first);
    const auto two = treeOf (second);
    // Two empty trees would count as equal, so the first must hold something.
    ASSERT_FALSE (one.empty());
    // Equal sizes, together with finding each path of the first tree in the second, rule out extra
    // files in either.
    ASSERT_EQ (one.size(), two.size());
    for (const auto& [path, bytes] : one)
    {
        const auto other = two.find (path);
        ASSERT_NE (other, two.end()) << path;
        // Comparing inside EXPECT_TRUE makes a failure name the path and leaves out the two blocks
        // of bytes.
        EXPECT_TRUE (other->second == bytes) << path;
    }
    // Both inventories use the same generator text, as a different one would change the id even
    // for equal trees.
    EXPECT_EQ (storeIdOf (inventoryFor (first, "test")), storeIdOf (inventoryFor (second, "test")));

    expectProductionContracts (first);
}

/** 129 states per rotary, a keyboard of 32 frames, finished artwork, 4 x 129
    macro frames, and the self-check over every pedal order. */
void expectProductionContracts (const juce::File& root)
{

    for (const auto& name : builtInSkins)
    {
        // Any name other than the two tested here falls through to silver-console, so a new entry
        // in the list needs its own case.
        const auto skin = name == "ember-walnut"    ? vornith::skin::SkinId::emberWalnut
                          : name == "black-console" ? vornith::skin::SkinId::blackConsole
                                                    : vornith::skin::SkinId::silverConsole;
        const auto manifest = native::availableSkinManifest (root, skin, false);
        ASSERT_TRUE (manifest.existsAsFile()) << name << " offers no finished main page";
        // The digest passed in is computed from the same manifest just before loading, so this
        // looks at the package's content and not at a digest recorded elsewhere.
        const auto page = native::Package::load (manifest, kembrot::ui::runtime::artworkFileSha256 (manifest), {});
        EXPECT_FALSE (page->proofOnly) << name;
        EXPECT_TRUE (page->missingControlIds.isEmpty()) << name;
        for (const auto& control : page->controls)
            EXPECT_EQ (control.frames.size(), 129u) << name << " " << control.id;
        // Stops before the null page keyboard would be dereferenced on the next line.
        ASSERT_NE (page->keyboard, nullptr) << name;
        EXPECT_EQ (page->keyboard->frames.size(), 32u) << name;
        EXPECT_TRUE (native::availableEffectsSkinManifest (root, skin, false).existsAsFile()) << name;
    }

    const auto macros = native::MatrixMacroArtwork::load (root.getChildFile ("matrix/macros.json"), false, {});
    for (const auto& frames : macros->frames)
        EXPECT_EQ (frames.size(), 129u);

    SelfCheckScope scope;
    scope.requiredSkins = builtInSkins;
    const auto result = runSelfCheck (root, scope);
    ASSERT_TRUE (result.passed()) << result.failure->where << ": " << result.failure->sentence;
    // Counts the report lines that mention 120 orders. Three are expected, one for each built-in
    // skin, so a skin checked in its default order only would be noticed.
    int effectsPages = 0;
    for (const auto& line : result.lines)
        effectsPages += line.what.contains ("(120 orders") ? 1 : 0;
    EXPECT_EQ (effectsPages, 3);
}

// Pairs a file, given relative to the written root, with the exact sentence expected once its
// middle byte is changed.
struct Corruption
{
    const char* path;
    const char* sentence;
};

TEST (SkinGenerator, AFileCorruptedAfterWritingFailsTheCheckWithTheLoadersSentence)
{
    // The sentence for effects.json speaks of its content and the others of a hash. It depends on
    // which byte lies in the middle, so a change to what is written there may call for another
    // sentence.
    const Corruption corruptions[] {
        { "silver-console/art/main.qoblirn", "Art package SHA256 differs" },
        { "silver-console/keyboard/frames/context-00.png", "Image SHA256 mismatch" },
        { "ember-walnut/art/background.png", "Image SHA256 mismatch" },
        { "silver-console/effects/effects.json", "FX destination view changes control identity or logical bounds" },
        { "matrix/macro-1/frame-064.png", "Matrix macro frame hash mismatch" },
    };

    // The smallest pictures keep every file the corruptions touch.
    ScratchFolder written;
    const auto original = writeRoot (written.child ("root"), "0.125");

    for (const auto& corruption : corruptions)
    {
        // A fresh copy for each case keeps corruptions from adding up, and the slow write is done
        // only once.
        ScratchFolder scratch;
        const auto copy = scratch.child ("root");
        ASSERT_TRUE (original.copyDirectoryTo (copy));
        const auto file = copy.getChildFile (corruption.path);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << corruption.path;
        // Flips a single bit and keeps the length. In ASCII text this swaps the case of a letter:
        // 0x61, an a, becomes 0x41, an A.
        static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x20;
        file.replaceWithData (bytes.getData(), bytes.getSize());

        const auto run = runTool ({ "check", "--root", copy.getFullPathName(), "--default-order-only" });
        // Exit code 1 is a check that ran and found a failure; a tool that never started would
        // give -1.
        EXPECT_EQ (run.exitCode, 1) << run.output;
        // The colon before and the line end after pin down the whole sentence, so a longer message
        // that merely contains it does not match.
        EXPECT_TRUE (run.output.contains (juce::String (": ") + corruption.sentence + "\n")) << run.output;
    }
}

TEST (SkinGenerator, InstallReusesAnUnchangedStoreAndDeletesAnUnreferencedOne)
{
    ScratchFolder home;
    const ScopedEnvironment homeVariable ("HOME", home.folder().getFullPathName().toRawUTF8());
    // This names a folder other than the one expected below, so a tool that followed it would put
    // its stores where the test does not look.
    const ScopedEnvironment configVariable ("XDG_CONFIG_HOME", home.child ("config").getFullPathName().toRawUTF8());
    const auto bundle = home.child (".vst3/QUARMELO.vst3");
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").createDirectory());
    // The user's data folder is ~/.config, whatever XDG_CONFIG_HOME says.
    const auto stores = home.child (".config/Trelm Audio/QUARMELO Artwork");

    // An older store that no bundle names any more.
    const auto older = stores.getChildFile (juce::String::repeatedString ("ab", 32));
    // This also creates the older folder itself, which the inventory on the next line needs.
    older.getChildFile ("skins").createDirectory();
    older.getChildFile ("inventory.json").replaceWithText ("{}");

    const juce::StringArray install { "install", "--bundle", bundle.getFullPathName(), "--scale", "0.25",
                                      "--default-order-only" };
    const auto first = runTool (install);
    ASSERT_EQ (first.exitCode, 0) << first.output;
    EXPECT_TRUE (first.output.contains ("installed store")) << first.output;
    EXPECT_FALSE (older.exists());

    // The bundle starts without a reference, so the lookup can reach a store only through what the
    // tool wrote.
    const auto root = native::resolveArtworkResources (bundle.getChildFile ("Contents/Resources/QUARMELO"), stores);
    ASSERT_TRUE (root.isDirectory());
    EXPECT_TRUE (native::verifySharedArtworkMetadata (root));
    EXPECT_TRUE (root.getChildFile ("matrix/macros.json").existsAsFile());

    const auto second = runTool (install);
    ASSERT_EQ (second.exitCode, 0) << second.output;
    // The root is the skins folder inside the store, so its parent's name is the store id that the
    // second run must report.
    EXPECT_TRUE (second.output.contains ("reused store " + root.getParentDirectory().getFileName())) << second.output;
}
} // namespace
} // namespace quarmelo::skinart
