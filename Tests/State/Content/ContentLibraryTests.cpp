/*
 * Checks how installed content packages are found, judged and listed, from the receipts on disk to
 * the item list and the catalogue read in the background. receiptFor and writePackage produce a
 * package, the InstalledContent fixture places packages beside a user folder with the factory
 * switched off, and FactoryLibrary adds a factory whose digests are trusted. Failures come in two
 * kinds: a damaged package is left out with a notice while the others stay listed, whereas a
 * linked root or a changed factory index refuses the whole read. The trusted digests are shared
 * state and must be put back after each test.
 */
#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentReceipts.h"

#include "TestFolders.h"

#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

namespace
{
using vornith::state::ContentLibrary;
using quarmelo::test::refusalOf;
using quarmelo::test::ScopedEnvironment;

juce::String sha256Of (const juce::String& text)
{
    return vornith::state::sha256HexOfText (text);
}

// Receipts carry this digest unless told otherwise. FactoryLibrary also trusts it as the factory's
// package digest.
const juce::String packageDigest = sha256Of ("package digest");

/** One item line of a receipt, with a file of the given content. */
struct ItemSpec
{
    int kind = 4;
    juce::String id = "kick";
    juce::String content = "kick audio";
    // A void value leaves the property out of the receipt altogether.
    juce::var rootNote = 36;
    // The size the receipt declares, here the length of "kick audio". Specs with other text keep
    // the 10 and are listed all the same, as the listing reports the declared figure.
    juce::var bytes = 10;
};

juce::var receiptFor (const juce::String& id, const std::vector<ItemSpec>& items, const juce::String& digest = packageDigest)
{
    // Nothing owns the object until the return statement wraps it in a juce::var, which then holds
    // it by reference count.
    auto* receipt = new juce::DynamicObject();
    receipt->setProperty ("format", "QUARMELO installed content");
    receipt->setProperty ("version", 1);
    receipt->setProperty ("id", id);
    receipt->setProperty ("name", "Package " + id);
    receipt->setProperty ("packageVersion", "1.0");
    receipt->setProperty ("digest", digest);
    receipt->setProperty ("selection", sha256Of ("selection"));
    juce::Array<juce::var> list;

    for (size_t n = 0; n < items.size(); ++n)
    {
        auto* item = new juce::DynamicObject();
        item->setProperty ("kind", items[n].kind);
        item->setProperty ("id", items[n].id);
        item->setProperty ("name", "Item " + items[n].id);
        // The number is the item's position, and writePackage names its files by the same rule, so
        // both must change together.
        item->setProperty ("path", "items/" + juce::String (n) + ".wav");
        item->setProperty ("sha256", sha256Of (items[n].content));
        item->setProperty ("bytes", items[n].bytes);
        item->setProperty ("category", "DRUMS");

        if (! items[n].rootNote.isVoid())
            item->setProperty ("rootNote", items[n].rootNote);

        list.add (juce::var (item));
    }

    // The list is stored only when complete, because the var takes its own copy of the array and
    // would miss items added later.
    receipt->setProperty ("items", list);
    return juce::var (receipt);
}

// Takes the receipt separately from the items, so a test can spoil the receipt and still have the
// right files beside it.
juce::File writePackage (const juce::File& folder, const juce::var& receipt, const std::vector<ItemSpec>& items)
{
    folder.createDirectory();

    for (size_t n = 0; n < items.size(); ++n)
    {
        const auto file = folder.getChildFile ("items/" + juce::String (n) + ".wav");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (items[n].content);
    }

    folder.getChildFile ("install.json").replaceWithText (juce::JSON::toString (receipt));
    return folder;
}

class InstalledContent : public ::testing::Test
{
protected:
    // Sets paths without creating anything, so a test begins with no content root at all. The root
    // lies beside the User folder, where rootForUser looks for it.
    void SetUp() override
    {
        userFolder = scratch.child ("Presets/User");
        contentRoot = scratch.child ("Presets/QUARMELO Content");
    }

    // Package folders are named with 64 hexadecimal digits, derived here from a small number so
    // that a test can find its package again.
    juce::File package (int n) const { return contentRoot.getChildFile (sha256Of (juce::String (n))); }

    juce::File addPackage (int n, const juce::String& id, const std::vector<ItemSpec>& items, int secondsAgo = 0)
    {
        auto folder = writePackage (package (n), receiptFor (id, items), items);
        // The receipt's time ranks packages against each other. It is set after writing, as
        // writing the file would reset it to now.
        folder.getChildFile ("install.json").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (secondsAgo));
        return folder;
    }

    juce::String installedRefusal() const { return refusalOf ([&] { ContentLibrary::installed (userFolder); }); }

    /** The sentence of the one entry the listing left out as damaged, or ""
        when it left nothing out. A damaged entry never fails the listing. */
    juce::String leftOut() const
    {
        // An expectation and not an assertion, because GoogleTest's fatal assertions need a
        // function that returns void.
        EXPECT_EQ (installedRefusal(), "");
        const auto content = vornith::state::content::readInstalledContent (userFolder);
        EXPECT_LE (content.notices.size(), 1);
        // A StringArray answers an index out of range with an empty string, so no notice at all
        // comes out as "". Otherwise the part up to "damaged: " is cut off and the plain sentence
        // remains.
        return content.notices[0].fromFirstOccurrenceOf ("damaged: ", false, false);
    }

    quarmelo::test::ScratchFolder scratch;
    // A relative path does not count as a factory folder, so a factory configured on the machine
    // cannot add items to these tests.
    ScopedEnvironment noFactory { "QUARMELO_PRESET_FACTORY_FOLDER", "relative" };
    juce::File userFolder, contentRoot;
};

TEST_F (InstalledContent, NothingInstalledIsAnEmptyList)
{
    EXPECT_TRUE (ContentLibrary::installed (userFolder).empty());
    EXPECT_EQ (ContentLibrary::rootForUser (userFolder), contentRoot);
    EXPECT_EQ (ContentLibrary::bundledFactoryFolder(), juce::File());
}

TEST_F (InstalledContent, ReadsItemsAndSkipsStagingEntries)
{
    // The second item has no root note, and its declared size fits its text: "wave data" is nine
    // bytes.
    addPackage (1, "trelm.drums", { ItemSpec {}, ItemSpec { 8, "wave", "wave data", juce::var(), 9 } });
    // Entries whose names begin with a dot, such as a publish in progress, do not show up as
    // packages.
    contentRoot.getChildFile (".publish-1234").createDirectory();
    contentRoot.getChildFile (".DS_Store").replaceWithText ("x");

    const auto items = ContentLibrary::installed (userFolder);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].kind, 4);
    EXPECT_EQ (items[0].id, "kick");
    EXPECT_EQ (items[0].name, "Item kick");
    EXPECT_EQ (items[0].rootNote, 36);
    EXPECT_EQ (items[0].bytes, 10);
    EXPECT_EQ (items[0].category, "DRUMS");
    EXPECT_EQ (items[0].file, package (1).getChildFile ("items/0.wav"));
    EXPECT_FALSE (items[0].factory);
    EXPECT_EQ (items[1].rootNote, -1) << "an item without a root note has none";
    EXPECT_EQ (items[1].version, 1);
}

TEST_F (InstalledContent, NewerReceiptsWinAndRepeatsAreDropped)
{
    // Both packages hold the same item. The receipt written 100 seconds ago loses to the one from
    // 10 seconds ago, whose file is the one listed.
    addPackage (1, "old", { ItemSpec {} }, 100);
    addPackage (2, "new", { ItemSpec {} }, 10);

    const auto items = ContentLibrary::installed (userFolder);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].file, package (2).getChildFile ("items/0.wav"));
}

TEST_F (InstalledContent, InventoryRules)
{
    contentRoot.createDirectory();
    // A plain file among the package folders breaks the inventory rule, which shares its sentence
    // with the limit on the number of packages.
    contentRoot.getChildFile ("stray.txt").replaceWithText ("x");
    EXPECT_EQ (leftOut(), "The installed content inventory is invalid or exceeds 256 packages.");
    contentRoot.getChildFile ("stray.txt").deleteFile();

    package (0).createDirectory();
    EXPECT_EQ (leftOut(), "Missing or oversized content descriptor: install.json");
    package (0).deleteRecursively();

    // Each package gets its own item id and its own audio text, so none is dropped as a repeat and
    // the count shows the limit alone.
    for (int n = 0; n < 256; ++n)
        addPackage (n, "p" + juce::String (n), { ItemSpec { 4, "k" + juce::String (n), "audio " + juce::String (n) } });

    EXPECT_EQ (ContentLibrary::installed (userFolder).size(), 256u);
    EXPECT_EQ (leftOut(), "");

    // The 257th entry is left out; the 256 before it stay listed.
    addPackage (256, "one-too-many", { ItemSpec { 4, "k256", "audio 256" } });
    EXPECT_EQ (leftOut(), "The installed content inventory is invalid or exceeds 256 packages.");
    // Going over the limit costs only the surplus entry.
    EXPECT_EQ (ContentLibrary::installed (userFolder).size(), 256u);
}

TEST_F (InstalledContent, LinkedRootIsRefused)
{
    const auto elsewhere = scratch.child ("elsewhere");
    elsewhere.createDirectory();
    // Creating a link needs its parent folder, which SetUp has not made.
    userFolder.getParentDirectory().createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (contentRoot, true));
    // Unlike a damaged package, a linked root makes the listing itself refuse, so installedRefusal
    // is asked here and not leftOut.
    EXPECT_EQ (installedRefusal(), "The installed content root is linked or invalid.");
}

TEST_F (InstalledContent, ReceiptAndItemChecks)
{
    struct Case
    {
        const char* what;
        // Receives the receipt and its single item and changes one of them; the unnamed parameter
        // in each case is the part left alone.
        std::function<void (juce::DynamicObject&, juce::DynamicObject&)> spoil;
        juce::String refusal;
    };

    // Several values sit just past a limit: 128 follows the highest MIDI note, and 1073741825 is 1
    // GiB plus one. 4294967297 would turn into a valid version 1 if cut to 32 bits, so the check
    // must come before any narrowing.
    const Case cases[] {
        { "version 2", [] (auto& r, auto&) { r.setProperty ("version", 2); }, "Invalid installed content receipt." },
        { "version 2^32 + 1", [] (auto& r, auto&) { r.setProperty ("version", juce::int64 { 4294967297 }); },
          "Invalid installed content receipt." },
        { "version 1.5", [] (auto& r, auto&) { r.setProperty ("version", 1.5); }, "Invalid installed content receipt." },
        { "other format", [] (auto& r, auto&) { r.setProperty ("format", "x"); }, "Invalid installed content receipt." },
        { "upper-case digest", [] (auto& r, auto&) { r.setProperty ("digest", packageDigest.toUpperCase()); }, "Invalid installed content receipt." },
        { "dotted id", [] (auto& r, auto&) { r.setProperty ("id", ".hidden"); }, "Invalid installed content receipt." },
        { "kind 3", [] (auto&, auto& i) { i.setProperty ("kind", 3); }, "Invalid installed content kind." },
        { "unsafe path", [] (auto&, auto& i) { i.setProperty ("path", "../../escape.wav"); }, "Ambiguous content path: ../../escape.wav" },
        { "no path", [] (auto&, auto& i) { i.removeProperty ("path"); }, "An installed content item names no path." },
        { "empty path", [] (auto&, auto& i) { i.setProperty ("path", ""); }, "Missing content path." },
        { "name on two lines", [] (auto&, auto& i) { i.setProperty ("name", "a\nb"); }, "Invalid installed content identity." },
        { "short digest", [] (auto&, auto& i) { i.setProperty ("sha256", "abc"); }, "Invalid installed content identity." },
        { "root note 128", [] (auto&, auto& i) { i.setProperty ("rootNote", 128); }, "Invalid installed audio metadata." },
        { "negative bytes", [] (auto&, auto& i) { i.setProperty ("bytes", -1); }, "Invalid installed audio metadata." },
        { "bytes above 1 GiB", [] (auto&, auto& i) { i.setProperty ("bytes", juce::int64 { 1073741825 }); }, "Invalid installed audio metadata." },
        { "missing file", [] (auto&, auto& i) { i.setProperty ("path", "items/9.wav"); }, "An installed content resource is missing or linked." },
    };

    for (const auto& c : cases)
    {
        // Clears the packages of the previous round, since leftOut expects one damaged entry at
        // most.
        contentRoot.deleteRecursively();
        auto receipt = receiptFor ("pkg", { ItemSpec {} });
        // getDynamicObject points at the object shared with the receipt, so the change reaches the
        // JSON written on the next line.
        c.spoil (*receipt.getDynamicObject(), *receipt["items"][0].getDynamicObject());
        writePackage (package (1), receipt, { ItemSpec {} });
        // An intact neighbour in every round shows whether the damage stays within its own
        // package.
        addPackage (2, "sound", { ItemSpec { 4, "snare", "snare audio" } });
        EXPECT_EQ (leftOut(), c.refusal) << c.what;

        // The damaged package hides nothing else.
        const auto items = ContentLibrary::installed (userFolder);
        ASSERT_EQ (items.size(), 1u) << c.what;
        EXPECT_EQ (items[0].id, "snare") << c.what;
    }
}

TEST_F (InstalledContent, LinkedResourcesAndHostileJsonAreRefused)
{
    addPackage (1, "pkg", { ItemSpec {} });
    const auto item = package (1).getChildFile ("items/0.wav");
    const auto outside = scratch.write ("outside.wav", "kick audio");
    // The file has to go before a link can take its name. The link's target holds the same bytes,
    // so a digest would match and the link itself is what is refused.
    item.deleteFile();
    ASSERT_TRUE (outside.createSymbolicLink (item, true));
    EXPECT_EQ (leftOut(), "An installed content resource is missing or linked.");

    package (1).getChildFile ("install.json").replaceWithText (juce::String::repeatedString ("[", 100000));
    // A hundred thousand open brackets must end as a parse error and not exhaust the stack.
    // Reading stops at the receipt, so the linked item from the first half no longer matters.
    EXPECT_EQ (leftOut(), "Invalid JSON in install.json");
}

// Adds a trusted factory library to the fixture. Its package holds the same kick as the default
// ItemSpec, which lets a test set a factory item against an installed copy.
class FactoryLibrary : public InstalledContent
{
protected:
    void SetUp() override
    {
        // Runs first because it fills in the user folder and content root that the tests here use
        // as well.
        InstalledContent::SetUp();
        factoryFolder = scratch.child ("Factory");
        writePackage (factoryFolder, receiptFor ("trelm.quarmelo.factory", { ItemSpec {} }, packageDigest), { ItemSpec {} });
        // Replaces the relative path set by the base fixture. Being a member of the derived class,
        // it is destroyed before the base's noFactory, in the reverse order of their creation.
        environment = std::make_unique<ScopedEnvironment> ("QUARMELO_PRESET_FACTORY_FOLDER", factoryFolder.getFullPathName().toRawUTF8());
        // The built-in digests must be saved before trustIndex overwrites them, as TearDown has
        // nothing else to restore them from.
        saved = ContentLibrary::factoryDigests();
        trustIndex();
    }

    void TearDown() override { ContentLibrary::factoryDigests() = saved; }

    // Hashes the index as it stands on disk now, so it has to be called again after each change
    // that a test wants accepted.
    void trustIndex()
    {
        ContentLibrary::factoryDigests() = { sha256Of (factoryFolder.getChildFile ("install.json").loadFileAsString()), packageDigest };
    }

    juce::File factoryFolder;
    std::unique_ptr<ScopedEnvironment> environment;
    ContentLibrary::FactoryDigests saved;
};

TEST_F (FactoryLibrary, FactoryItemsComeFirstAndWinOverInstalledCopies)
{
    // The kick repeats the factory's item and is dropped in favour of it; the snare exists only
    // here and follows the factory items.
    addPackage (1, "pkg", { ItemSpec {}, ItemSpec { 4, "snare", "snare audio" } });

    const auto items = ContentLibrary::installed (userFolder);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_TRUE (items[0].factory);
    EXPECT_EQ (items[0].file, factoryFolder.getChildFile ("items/0.wav"));
    EXPECT_EQ (items[1].id, "snare");
    EXPECT_FALSE (items[1].factory);
}

TEST_F (FactoryLibrary, OnlyTheBuiltInPackageDigestMarksFactoryItems)
{
    const std::vector<ItemSpec> forged { ItemSpec { 4, "forged", "forged audio" } };
    // This package uses the factory's id but another digest. It is listed as ordinary content, so
    // the id alone does not make an item a factory one.
    writePackage (package (1), receiptFor ("trelm.quarmelo.factory", forged, sha256Of ("other")), forged);

    const auto items = ContentLibrary::installed (userFolder);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_FALSE (items[1].factory);
}

TEST_F (FactoryLibrary, AChangedIndexOrLinkedItemsFolderIsRefused)
{
    EXPECT_EQ (ContentLibrary::factoryInstalled().size(), 1u);

    const auto index = factoryFolder.getChildFile ("install.json");
    // A trailing space leaves the JSON valid and its meaning unchanged, so only the digest of the
    // text can reveal the change.
    index.appendText (" ");
    EXPECT_EQ (refusalOf ([] { ContentLibrary::factoryInstalled(); }), "The built-in factory index is damaged.");

    // Trusting the new text makes the same index acceptable again, which leaves the link as the
    // only fault in the next step.
    trustIndex();
    EXPECT_EQ (ContentLibrary::factoryInstalled().size(), 1u);

    const auto items = factoryFolder.getChildFile ("items");
    ASSERT_TRUE (items.moveFileTo (scratch.child ("real-items")));
    // The link stands where the folder was and leads to the same files, so every path in the
    // receipt still resolves.
    ASSERT_TRUE (scratch.child ("real-items").createSymbolicLink (items, true));
    EXPECT_EQ (refusalOf ([] { ContentLibrary::factoryInstalled(); }), "The factory library is linked.");
}

TEST_F (FactoryLibrary, CachedReadIsReusedOnlyWhileTheFilesAreUnchanged)
{
    // The first read passes the digest check and fills the cache that the next step depends on.
    ASSERT_EQ (ContentLibrary::factoryInstalled().size(), 1u);

    // The digest no longer vouches for the index, but the cached read of the
    // unchanged files is still handed back without hashing again...
    ContentLibrary::factoryDigests().index = sha256Of ("something else");
    EXPECT_EQ (refusalOf ([] { ContentLibrary::factoryInstalled(); }), "");

    // ...until the index is touched, which forces a fresh, checked read.
    factoryFolder.getChildFile ("install.json").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    // Setting the time five seconds ahead makes it differ from the cached one even where file
    // times are coarse.
    EXPECT_EQ (refusalOf ([] { ContentLibrary::factoryInstalled(); }), "The built-in factory index is damaged.");
}

/** Asks for a fresh read and waits until a catalogue read after the ask is
    stored. */
std::shared_ptr<const ContentLibrary::Catalog> waitForFreshCatalog (const juce::File& userFolder)
{
    // Holding this pointer keeps the old catalogue alive, so its address cannot be reused and
    // comparing pointers reliably tells a new read from the old one.
    const auto before = ContentLibrary::catalog (userFolder);
    ContentLibrary::refreshCatalog (userFolder);
    auto current = before;

    // Waits for a catalogue that is both another object and ready. After 500 rounds of 10 ms,
    // about five seconds, it returns what it has, so a stalled read fails the caller's checks and
    // does not hang the test.
    for (int attempt = 0; attempt < 500 && (current == before || ! current->ready); ++attempt)
    {
        juce::Thread::sleep (10);
        current = ContentLibrary::catalog (userFolder);
    }

    return current;
}

TEST_F (InstalledContent, CatalogueStartsEmptyThenBecomesReadyInTheBackground)
{
    addPackage (1, "pkg", { ItemSpec {} });

    const auto first = ContentLibrary::catalog (userFolder);
    ASSERT_NE (first, nullptr);
    // The first call answers at once with a placeholder and does not wait for the disk, so callers
    // have to check ready before trusting the items.
    EXPECT_FALSE (first->ready);

    std::shared_ptr<const ContentLibrary::Catalog> current;

    for (int attempt = 0; attempt < 500 && (current == nullptr || ! current->ready); ++attempt)
    {
        juce::Thread::sleep (10);
        current = ContentLibrary::catalog (userFolder);
    }

    // Stops the test if the wait ran out, since the items of an unfinished catalogue would say
    // nothing.
    ASSERT_TRUE (current->ready);
    EXPECT_EQ (current->items.size(), 1u);
    EXPECT_TRUE (current->error.isEmpty());
}

TEST_F (InstalledContent, AFailedReadIsStoredWithItsSentence)
{
    // A damaged entry is named beside the items that read cleanly.
    addPackage (1, "pkg", { ItemSpec {} });
    contentRoot.getChildFile ("stray.txt").replaceWithText ("x");
    const auto withStray = waitForFreshCatalog (userFolder);
    EXPECT_EQ (withStray->items.size(), 1u);
    EXPECT_TRUE (withStray->error.isEmpty());
    ASSERT_EQ (withStray->notices.size(), 1);
    // Only the end is compared, because the notice first says which entry was left out.
    EXPECT_TRUE (withStray->notices[0].endsWith ("The installed content inventory is invalid or exceeds 256 packages."));

    // A content root that is no folder fails the whole read.
    const auto otherUser = scratch.child ("Other/User");
    // Written beside Other/User, exactly where the content root of that user would be.
    scratch.write ("Other/QUARMELO Content", "not a folder");
    const auto failed = waitForFreshCatalog (otherUser);
    EXPECT_TRUE (failed->items.empty());
    // A failure of the whole read goes into error and leaves no items, while a single damaged
    // entry, as above, goes into notices and leaves error empty.
    EXPECT_EQ (failed->error, "The installed content root is linked or invalid.");
}
} // namespace
