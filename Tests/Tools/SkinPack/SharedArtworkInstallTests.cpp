/*
 * Installs generated artwork into a shared store and checks how stores are named, reused, rebuilt,
 * removed and referenced from plug-in bundles. Each test makes its own home folder and passes a
 * request whose callbacks write and check the artwork, so an install runs the real macro writer
 * and self-check at a small scale. The id of a store comes from its inventory, which depends on
 * the files and on the generator text; equal requests therefore lead to the same store. A
 * reference file in the bundle leads the plug-in's lookup to the store's skins folder.
 */
#include "MacroKnobArt.h"
#include "SharedArtworkInstall.h"
#include "SkinSelfCheck.h"

#include "TestFolders.h"

#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinLocation.h"

#include <gtest/gtest.h>

namespace quarmelo::skinart
{
namespace
{
using quarmelo::test::ScratchFolder;

/** A user's home of the test's own with one installed plug-in bundle. */
struct InstallPlace
{
    // Only the binary folder is made, so the resources folder has to come from the install itself.
    InstallPlace()
    {
        bundle.getChildFile ("Contents/x86_64-linux").createDirectory();
    }

    // The write callback keeps a pointer to this place for counting, so a request must not outlive
    // the place that made it.
    ArtworkInstallRequest request (const juce::String& generator)
    {
        ArtworkInstallRequest made;
        made.storesFolder = stores;
        made.bundle = bundle;
        made.generator = generator;
        made.writeRoot = [this, generator] (const juce::File& root)
        {
            // Counts how often an install really generates artwork, which tells a reuse from a
            // rebuild.
            ++writes;
            writeMatrixMacroArtwork (root, MacroKnobStyle {}, 0.125);
            root.getChildFile ("silver-console/notes.json").replaceWithText ("{\"generator\":\"" + generator + "\"}");
        };
        // An empty string means the root passed. Any other text is the reason for refusing the
        // install, and it reaches the caller word for word.
        made.checkRoot = [] (const juce::File& root)
        {
            SelfCheckScope scope;
            const auto result = runSelfCheck (root, scope);
            return result.passed() ? juce::String() : result.failure->sentence;
        };
        return made;
    }

    juce::File resources() const { return bundle.getChildFile ("Contents/Resources/QUARMELO"); }

    // The two paths below are built from this folder, so it must be declared before them.
    ScratchFolder home;
    juce::File stores = home.child ("config/Trelm Audio/QUARMELO Artwork");
    juce::File bundle = home.child (".vst3/QUARMELO.vst3");
    int writes = 0;
};

TEST (SharedArtworkInstall, MakesAStoreNamedByItsInventoryAndPointsTheBundleAtIt)
{
    InstallPlace place;
    const auto result = installSharedArtwork (place.request ("generator one"));

    EXPECT_FALSE (result.reused);
    EXPECT_EQ (place.writes, 1);
    EXPECT_EQ (result.store.getParentDirectory(), place.stores);
    juce::MemoryBlock inventory;
    ASSERT_TRUE (result.store.getChildFile ("inventory.json").loadFileAsData (inventory));
    // Hashing the stored inventory again must give the folder's id, which ties the name to the
    // bytes on disk.
    EXPECT_EQ (result.storeId, storeIdOf (inventory));

    // The bundle holds the reference file alone; the plug-in's own lookup
    // finds and trusts the store through it.
    EXPECT_EQ (juce::RangedDirectoryIterator (place.bundle.getChildFile ("Contents/Resources"), true, "*",
                                              juce::File::findFiles)->getFile().getFileName(),
               "shared-artwork.json");
    const auto root = vornith::skin::native::resolveArtworkResources (place.resources(), place.stores);
    EXPECT_EQ (root, result.store.getChildFile ("skins"));
    EXPECT_TRUE (vornith::skin::native::verifySharedArtworkMetadata (root));
    EXPECT_TRUE (root.getChildFile ("matrix/macros.json").existsAsFile());

    // Paths in the inventory are relative to the skins folder, so they begin with matrix/ and not
    // with skins/.
    const auto listed = juce::JSON::parse (inventory.toString())["files"];
    EXPECT_TRUE (listed.hasProperty ("matrix/macros.json"));
    EXPECT_TRUE (listed.hasProperty ("matrix/macro-3/frame-128.png"));
}

TEST (SharedArtworkInstall, ReusesAnUnchangedStoreWithoutWritingIt)
{
    InstallPlace place;
    const auto first = installSharedArtwork (place.request ("generator one"));
    const auto second = installSharedArtwork (place.request ("generator one"));

    EXPECT_TRUE (second.reused);
    // The count stays at one from the first install, so the second never called the write
    // callback.
    EXPECT_EQ (place.writes, 1);
    EXPECT_EQ (second.storeId, first.storeId);
    EXPECT_TRUE (second.removedStores.isEmpty());
}

TEST (SharedArtworkInstall, RebuildsAStoreWhoseFilesChanged)
{
    InstallPlace place;
    const auto first = installSharedArtwork (place.request ("generator one"));
    // The inventory itself is untouched here, so the change shows up only if the listed files are
    // compared with it.
    first.store.getChildFile ("skins/matrix/macro-1/frame-007.png").appendText ("x");

    const auto second = installSharedArtwork (place.request ("generator one"));
    EXPECT_FALSE (second.reused);
    EXPECT_EQ (place.writes, 2);
    // The same generator writes the same tree again, so the rebuilt store gets its old id back.
    EXPECT_EQ (second.storeId, first.storeId);
    EXPECT_TRUE (storeIsIntact (second.store));
}

TEST (SharedArtworkInstall, DeletesOlderStoresOnlyWhenNoInstalledBundleNamesThem)
{
    InstallPlace place;
    const auto older = installSharedArtwork (place.request ("generator one"));

    // A second installed bundle still names the older store: it stays.
    const auto otherBundle = place.home.child (".vst3/QUARMELO Beta.vst3");
    // create() also makes the missing parent folders of the reference file.
    otherBundle.getChildFile ("Contents/Resources/QUARMELO/shared-artwork.json").create();
    otherBundle.getChildFile ("Contents/Resources/QUARMELO/shared-artwork.json").replaceWithText (referenceText (older.storeId));
    // This moves the first bundle's reference to the new store, leaving the second bundle as the
    // only one that names the older store.
    const auto newer = installSharedArtwork (place.request ("generator two"));
    EXPECT_NE (newer.storeId, older.storeId);
    EXPECT_TRUE (newer.removedStores.isEmpty());
    EXPECT_TRUE (older.store.isDirectory());

    // Once nothing names it, the next install removes it; folders that are
    // not stores are left alone.
    otherBundle.deleteRecursively();
    const auto unrelated = place.stores.getChildFile ("Read Me");
    unrelated.createDirectory();
    const auto again = installSharedArtwork (place.request ("generator two"));
    // Old stores are cleaned up even when the install itself has nothing to write.
    EXPECT_TRUE (again.reused);
    // The list holds just the older id: neither the unrelated folder nor the store in use counts
    // as removed.
    EXPECT_EQ (again.removedStores, juce::StringArray (older.storeId));
    EXPECT_FALSE (older.store.exists());
    EXPECT_TRUE (unrelated.isDirectory());
    EXPECT_TRUE (newer.store.isDirectory());
}

TEST (SharedArtworkInstall, AStoreThatFailsItsCheckIsRemovedAndNeverReferenced)
{
    InstallPlace place;
    const auto kept = installSharedArtwork (place.request ("generator one"));

    auto broken = place.request ("generator broken");
    // Only the writing is replaced; the check made by the request stays and is what refuses the
    // store.
    broken.writeRoot = [] (const juce::File& root)
    {
        writeMatrixMacroArtwork (root, MacroKnobStyle {}, 0.125);
        // The byte is added after the manifest has been written, so the frame no longer matches
        // the hash recorded for it.
        root.getChildFile ("matrix/macro-0/frame-000.png").appendText ("x");
    };
    EXPECT_EQ (quarmelo::test::refusalOf ([&] { installSharedArtwork (broken); }), "Matrix macro frame hash mismatch");

    // The bundle's reference must still lead to the earlier store, so a refused install cannot
    // have replaced it.
    EXPECT_EQ (vornith::skin::native::resolveArtworkResources (place.resources(), place.stores),
               kept.store.getChildFile ("skins"));
    int folders = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (place.stores, false, "*", juce::File::findDirectories))
        folders += entry.getFile().isDirectory() ? 1 : 0;
    // The one folder left is the kept store; a leftover from the refused install would make two.
    EXPECT_EQ (folders, 1);
}

TEST (SharedArtworkInstall, InventoryIsTheSameForTheSameTree)
{
    ScratchFolder first, second;
    // The loop goes over pointers, as a list of the folders themselves would have to copy them.
    for (const auto* scratch : { &first, &second })
    {
        writeMatrixMacroArtwork (scratch->folder(), MacroKnobStyle {}, 0.125);
        scratch->write ("b/z.json", "{}");
        // This file is created last and yet expected first in the inventory, so the order must
        // come from the paths and not from the time of writing.
        scratch->write ("a.json", "{}");
    }
    const auto one = inventoryFor (first.folder(), "g");
    EXPECT_EQ (one, inventoryFor (second.folder(), "g"));
    // The tree is the same in both calls, so the generator text alone is enough to change the id.
    EXPECT_NE (storeIdOf (one), storeIdOf (inventoryFor (first.folder(), "h")));

    const auto text = one.toString();
    EXPECT_LT (text.indexOf ("\"a.json\""), text.indexOf ("\"b/z.json\""));
    EXPECT_LT (text.indexOf ("\"b/z.json\""), text.indexOf ("\"matrix/macro-0/frame-000.png\""));
}
} // namespace
} // namespace quarmelo::skinart
