// The skin root: the developer override, the bundle's resources, the shared
// artwork store a reference file names and its proof by digest, the
// inventory's listed manifests, the manifests offered per skin, and the
// proof switch. One table of cases, each on a layout written at test time.

#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinLocation.h"
#include "UI/Skin/SkinManifests.h"
#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"

#include "SharedStoreFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

using namespace vornith::skin::native;
using vornith::skin::SkinId;

namespace quarmelo::test
{
namespace
{
const juce::String mainSchema = "quarmelo-native-skin-package/v1";
const juce::String effectsSchema = "quarmelo-native-effects-skin/v2";

/** One case's own folder and store layout. */
struct Layout
{
    // Declared before store, whose initialiser takes a folder from it; members are built in this
    // order.
    ScratchFolder scratch;
    SharedStoreFixture store { scratch.child ("installed") };

    /** A valid store holding both manifests of the silver console. */
    Layout& standard()
    {
        // Merely records the files; nothing reaches the disk until store.write(). Cases rely on
        // that gap to set an edit, a raw inventory or a replacement file after this call and
        // before the write.
        store.withSkinFile ("silver-console/skin.json", SharedStoreFixture::manifest (mainSchema, "silver-console", false))
            .withSkinFile ("silver-console/effects/effects.json",
                           SharedStoreFixture::manifest (effectsSchema, "silver-console", false))
            .withSkinFile ("silver-console/art/background.png", "not read here");
        return *this;
    }

    juce::File resolve() const { return resolveArtworkResources (store.resources(), store.storesFolder()); }
    juce::String resolved() const { return describe (resolve()); }
    juce::String verified() const { return verifySharedArtworkMetadata (store.skinRoot()) ? "verified" : "refused"; }

    // Turns a path that differs from run to run into a fixed word a table can expect. Call it
    // after write() where a store is involved, since skinRoot() depends on the store id. An
    // unforeseen path is returned in full, so a failing case shows where the lookup went.
    juce::String describe (const juce::File& file) const
    {
        if (file == juce::File())
            return "none";
        if (file == store.skinRoot())
            return "store";
        if (file == store.resources().getChildFile ("skins"))
            return "bundle skins";
        return file.getFullPathName();
    }

    /** Rewrites the reference file with its JSON padded by spaces to the size. */
    void padReference (juce::int64 size) const
    {
        auto text = store.reference().loadFileAsString();
        // Spaces after the closing brace leave the JSON valid, so size is the one thing that
        // changes. A reference of 200 bytes padded to 4096 gets 3896 spaces; the size is then
        // checked on disk, because the cases depend on the exact byte.
        text << juce::String::repeatedString (" ", static_cast<int> (size) - static_cast<int> (text.getNumBytesAsUTF8()));
        ASSERT_TRUE (store.reference().replaceWithText (text));
        ASSERT_EQ (store.reference().getSize(), size);
    }

    /** Moves the file or folder out of the layout and leaves a symbolic link
        to it in its place; "" when that worked. */
    juce::String replaceWithLink (const juce::File& file) const
    {
        // The target lies outside the installed layout but keeps its content, so following the
        // link would still find valid bytes. A refusal therefore has to come from the link itself.
        const auto moved = scratch.child ("moved-" + file.getFileName());
        const auto linked = file.moveFileTo (moved) && moved.createSymbolicLink (file, true);
        // Callers put this text in front of what they observe. A failed link gives "cannot link
        // none", which does not equal "none", so a case cannot pass without its link.
        return linked ? "" : "cannot link ";
    }

    juce::File listed (const juce::String& path) const { return store.skinRoot().getChildFile (path); }

    /** The standard store's verdict before and after `change`. */
    juce::String verifiedAroundAChange (const std::function<void()>& change)
    {
        // The first verdict is part of the result on purpose: "verified then refused" shows that
        // the store was good and that the change caused the refusal.
        standard().store.write();
        const auto before = verified();
        change();
        return before + " then " + verified();
    }

    /** The file's text with one letter changed, so its size stays and its
        digest does not; written in place (the same inode) or as a new file. */
    static void changeOneLetter (const juce::File& file, bool inPlace)
    {
        auto text = file.loadFileAsString();
        // Turns the first "silver" into "Silver". One ASCII letter for another keeps the byte
        // count, so a size comparison cannot notice the change and the digest has to.
        text = text.replaceSection (text.indexOf ("silver"), 1, "S");

        if (! inPlace)
        {
            ASSERT_TRUE (file.replaceWithText (text));
            return;
        }

        juce::FileOutputStream out (file);
        // JUCE opens an existing file for writing at its end, so without going back to the start
        // the text would be appended. The file is not shortened, which does no harm as the new
        // text has the same length.
        ASSERT_TRUE (out.openedOk() && out.setPosition (0));
        out.writeText (text, false, false, nullptr);
    }

    /** Lists one entry in the inventory by hand. */
    static void list (juce::DynamicObject& inventory, const juce::String& path, juce::int64 bytes, const juce::String& sha256)
    {
        juce::DynamicObject::Ptr entry (new juce::DynamicObject());
        entry->setProperty ("bytes", bytes);
        entry->setProperty ("sha256", sha256);
        // Setting a path that is already listed replaces its entry; the wrong-size cases use this
        // to override the generated one. The "files" object must already be there, so an edit that
        // swaps it does so before calling this.
        inventory.getProperty ("files").getDynamicObject()->setProperty (path, entry.get());
    }

    /** A skin folder with the given main and proof manifests below a plain root. */
    juce::File manifestRoot (const juce::String& skin, const juce::String& main, const juce::String& proof = {}) const
    {
        // The root is the same folder on each call within a layout, so a second call overwrites
        // the manifest an earlier one wrote. Cases about manifests changing after they were
        // offered depend on this.
        const auto root = scratch.child ("root");
        // An empty main text means two things. Without a proof text it writes an empty skin.json;
        // with one it writes no skin.json at all.
        if (main.isNotEmpty() || proof.isEmpty())
            scratch.write ("root/" + skin + "/skin.json", main);
        if (proof.isNotEmpty())
            scratch.write ("root/" + skin + "/skin-proof.json", proof);
        return root;
    }

    juce::String offeredMain (const juce::File& root, SkinId skin, bool proof) const
    {
        const auto file = availableSkinManifest (root, skin, proof);
        return file == juce::File() ? "none" : file.getFileName();
    }

    juce::String offeredEffects (const juce::String& skin, const juce::String& text, SkinId id) const
    {
        // Rewrites the same file on each call and then asks without proof, so calling it twice
        // shows whether an earlier answer is wrongly reused.
        scratch.write ("root/" + skin + "/effects/effects.json", text);
        const auto file = availableEffectsSkinManifest (scratch.child ("root"), id, false);
        return file == juce::File() ? "none" : file.getFileName();
    }
};

/** No file system's statuses are trusted for the life of the object. */
struct DistrustedFileSystems
{
    // The switch is global, so it is tied to a scope; left on, it would change how later cases in
    // the process are verified.
    DistrustedFileSystems() { vornith::state::FileStatus::distrustAllFileSystems() = true; }
    ~DistrustedFileSystems() { vornith::state::FileStatus::distrustAllFileSystems() = false; }
};

// One row of the table: observe prepares the layout, acts and sums up the outcome as text, which
// must equal expected. Joining several observations into one string lets a row check a sequence.
struct EdgeCase
{
    const char* name;
    std::function<juce::String (Layout&)> observe;
    const char* expected;
};

const std::vector<EdgeCase>& edgeCases()
{
    static const std::vector<EdgeCase> cases {
        // The developer override.
        { "QUARMELO_SKIN_ROOT empty is unset",
          [] (Layout&) {
              const ScopedEnvironment empty ("QUARMELO_SKIN_ROOT", "");
              // The test program lies in no bundle, so unset means no root.
              return juce::String (resolveNativeSkinRoot() == juce::File() ? "none" : "a root");
          },
          "none" },
        { "QUARMELO_SKIN_ROOT relative gives no root",
          [] (Layout&) {
              // The value is a perfectly good relative path, so the missing root comes from its
              // being relative and not from its being empty.
              const ScopedEnvironment relative ("QUARMELO_SKIN_ROOT", "skins/here");
              return juce::String (resolveNativeSkinRoot() == juce::File() ? "none" : "a root");
          },
          "none" },
        { "QUARMELO_SKIN_ROOT absolute is used unchecked",
          [] (Layout& l) {
              const auto missing = l.scratch.child ("no/such/folder");
              const ScopedEnvironment absolute ("QUARMELO_SKIN_ROOT", missing.getFullPathName().toRawUTF8());
              return juce::String (resolveNativeSkinRoot() == missing ? "that folder" : "another");
          },
          "that folder" },

        // The bundle's resources and the reference file.
        { "bundle image leads to Contents/Resources/QUARMELO",
          [] (Layout& l) {
              return juce::String (bundleResourcesFor (l.store.bundleImage()) == l.store.resources() ? "resources" : "elsewhere");
          },
          "resources" },
        { "resources with neither reference nor skins",
          [] (Layout& l) { l.store.resources().createDirectory(); return l.resolved(); }, "none" },
        { "resources with their own skins folder",
          [] (Layout& l) { l.store.resources().getChildFile ("skins").createDirectory(); return l.resolved(); },
          "bundle skins" },
        { "valid reference and store", [] (Layout& l) { l.standard().store.write(); return l.resolved(); }, "store" },
        { "reference of exactly 4096 bytes",
          [] (Layout& l) { l.standard().store.write(); l.padReference (4096); return l.resolved(); }, "store" },
        { "reference of 4097 bytes, skins beside it",
          [] (Layout& l) {
              l.standard().store.write();
              // Gives the lookup something to fall back on. The expected "none", where "bundle
              // skins" would be possible, shows that a reference which is present but unacceptable
              // ends the lookup.
              l.store.resources().getChildFile ("skins").createDirectory();
              l.padReference (4097);
              return l.resolved();
          },
          "none" },
        { "reference that is a symbolic link, skins beside it",
          [] (Layout& l) {
              l.standard().store.write();
              // The skins folder again offers a fallback, so "none" shows that a linked reference
              // counts as a bad one and not as an absent one.
              l.store.resources().getChildFile ("skins").createDirectory();
              const auto linked = l.replaceWithLink (l.store.reference());
              return linked + l.resolved();
          },
          "none" },
        { "reference with another schema",
          [] (Layout& l) {
              // Just the version at the end of the schema differs; the store id is still right and
              // the store itself is valid, so the schema must be matched in full.
              l.standard().store.editReference = [] (juce::DynamicObject& r) { r.setProperty ("schema", "quarmelo-shared-artwork-reference/v2"); };
              l.store.write();
              return l.resolved();
          },
          "none" },
        { "store id in upper case",
          [] (Layout& l) {
              // The folder on disk keeps its lower-case name, as the edit touches the reference
              // alone. The spelling has to be exact even though the digits mean the same number.
              l.standard().store.editReference = [] (juce::DynamicObject& r) { r.setProperty ("storeId", r.getProperty ("storeId").toString().toUpperCase()); };
              l.store.write();
              return l.resolved();
          },
          "none" },
        { "store id of 63 characters",
          [] (Layout& l) {
              // A SHA-256 in hex has 64 characters, so dropping one leaves an id of the wrong
              // length that also names no folder.
              l.standard().store.editReference = [] (juce::DynamicObject& r) { r.setProperty ("storeId", r.getProperty ("storeId").toString().dropLastCharacters (1)); };
              l.store.write();
              return l.resolved();
          },
          "none" },

        // The store itself.
        { "store folder that is a symbolic link",
          [] (Layout& l) {
              l.standard().store.write();
              // The link has the store's correct name and leads to a complete, matching store, so
              // neither the name nor the digest gives a reason to refuse it.
              const auto linked = l.replaceWithLink (l.store.store());
              return linked + l.resolved();
          },
          "none" },
        { "store skins folder that is a symbolic link",
          [] (Layout& l) {
              l.standard().store.write();
              // Here the store folder and its inventory are genuine and just the inner folder is a
              // link, so checking the outer folder alone would not be enough.
              const auto linked = l.replaceWithLink (l.store.skinRoot());
              return linked + l.resolved();
          },
          "none" },
        { "inventory that is a symbolic link",
          [] (Layout& l) {
              l.standard().store.write();
              // The linked inventory still hashes to the store's name, so the digest cannot be
              // what refuses it.
              const auto linked = l.replaceWithLink (l.store.inventory());
              return linked + l.resolved();
          },
          "none" },
        { "inventory no longer hashing to the store name: no root",
          [] (Layout& l) { l.standard().store.write(); l.store.inventory().appendText (" "); return l.resolved(); }, "none" },
        { "inventory no longer hashing to the store name: refused",
          [] (Layout& l) { l.standard().store.write(); l.store.inventory().appendText (" "); return l.verified(); }, "refused" },
        { "inventory of exactly 4 MiB is hashed",
          [] (Layout& l) {
              // The bytes are all zero and so are not JSON, yet the root is accepted: finding the
              // store checks the inventory's size and digest but not its meaning. Reading the
              // content is left to verifySharedArtworkMetadata.
              l.store.rawInventory = juce::MemoryBlock (4 * 1024 * 1024, true);
              l.store.write();
              return l.resolved();
          },
          "store" },
        { "inventory of 4 MiB and one byte",
          [] (Layout& l) {
              // One byte above the size accepted in the case before. The store is still named by
              // the right digest, so the limit alone turns "store" into "none".
              l.store.rawInventory = juce::MemoryBlock (4 * 1024 * 1024 + 1, true);
              l.store.write();
              return l.resolved();
          },
          "none" },
        { "empty inventory",
          [] (Layout& l) { l.store.rawInventory = juce::MemoryBlock(); l.store.write(); return l.resolved(); }, "none" },

        // Verifying the listed manifests.
        { "root outside any store is not read",
          [] (Layout& l) {
              // The folder is called "skins" but has no inventory beside it. With no store there
              // is nothing to check, so the answer is "verified" and not a refusal.
              l.scratch.write ("plain/skins/anything", "");
              return juce::String (verifySharedArtworkMetadata (l.scratch.child ("plain/skins")) ? "verified" : "refused");
          },
          "verified" },
        { "valid store", [] (Layout& l) { l.standard().store.write(); return l.verified(); }, "verified" },
        { "inventory with an empty files object",
          [] (Layout& l) {
              // An inventory that lists nothing is refused, even though there is no member that
              // could fail a check.
              l.store.editInventory = [] (juce::DynamicObject& i) { i.setProperty ("files", new juce::DynamicObject()); };
              l.store.write();
              return l.verified();
          },
          "refused" },
        { "inventory with another schema",
          [] (Layout& l) {
              // The store is named by the digest of this edited inventory, so the name check
              // passes and the refusal comes from the content.
              l.standard().store.editInventory = [] (juce::DynamicObject& i) { i.setProperty ("schema", "quarmelo-shared-artwork-inventory/v2"); };
              l.store.write();
              return l.verified();
          },
          "refused" },
        { "only PNG members, none of them present",
          [] (Layout& l) {
              l.store.editInventory = [] (juce::DynamicObject& i) {
                  // Puts a fresh object in place before listing into it, so the PNG is the sole
                  // member. It is absent from the disk and still passes, which shows that the
                  // sizes and digests of PNG members are not compared with files here.
                  i.setProperty ("files", new juce::DynamicObject());
                  Layout::list (i, "silver-console/art/a.png", 10, juce::String::repeatedString ("0", 64));
              };
              l.store.write();
              return l.verified();
          },
          "verified" },
        { "json member climbing out with ..",
          [] (Layout& l) {
              // The entry is added to the valid members from standard(), so one bad member is
              // enough to refuse the whole inventory.
              l.standard().store.editInventory = [] (juce::DynamicObject& i) { Layout::list (i, "silver-console/../x.json", 2, ""); };
              l.store.write();
              return l.verified();
          },
          "refused" },
        { "json member with an absolute path",
          [] (Layout& l) {
              l.standard().store.editInventory = [] (juce::DynamicObject& i) { Layout::list (i, "/etc/x.json", 2, ""); };
              l.store.write();
              return l.verified();
          },
          "refused" },
        { "json member with a backslash",
          [] (Layout& l) {
              // The C++ literal holds a single backslash. On Linux that is an ordinary character
              // in a file name and not a separator, so the path has to be judged by its text.
              l.standard().store.editInventory = [] (juce::DynamicObject& i) { Layout::list (i, "silver-console\\skin.json", 2, ""); };
              l.store.write();
              return l.verified();
          },
          "refused" },
        { "json member listed one byte long",
          [] (Layout& l) {
              // The same text that standard() stores, so the digest listed below is correct and
              // the size is the one false value. The edit overrides the generated entry for this
              // path.
              const auto text = SharedStoreFixture::manifest (mainSchema, "silver-console", false);
              l.standard().store.editInventory = [text] (juce::DynamicObject& i) {
                  Layout::list (i, "silver-console/skin.json", static_cast<juce::int64> (text.getNumBytesAsUTF8()) + 1, vornith::state::sha256HexOfText (text));
              };
              l.store.write();
              return l.verified();
          },
          "refused" },
        { "json member listed one byte short",
          [] (Layout& l) {
              // The mirror of the case above: a listed size below the real one must be refused
              // too, so the size is compared for equality and is not just an upper bound.
              const auto text = SharedStoreFixture::manifest (mainSchema, "silver-console", false);
              l.standard().store.editInventory = [text] (juce::DynamicObject& i) {
                  Layout::list (i, "silver-console/skin.json", static_cast<juce::int64> (text.getNumBytesAsUTF8()) - 1, vornith::state::sha256HexOfText (text));
              };
              l.store.write();
              return l.verified();
          },
          "refused" },
        { "json member with another digest",
          [] (Layout& l) {
              // "{}" and "[]" are both two bytes long, so replacing one with the other after the
              // write passes the size comparison and leaves the digest to catch it.
              l.standard().store.withSkinFile ("silver-console/skin.json", "{}").write();
              l.store.skinRoot().getChildFile ("silver-console/skin.json").replaceWithText ("[]");
              return l.verified();
          },
          "refused" },
        { "json member missing",
          [] (Layout& l) {
              l.standard().store.write();
              // Deleted after the write, so the inventory still lists it with its true size and
              // digest; a listed manifest that is absent is a failure and is not skipped.
              l.store.skinRoot().getChildFile ("silver-console/skin.json").deleteFile();
              return l.verified();
          },
          "refused" },
        { "json member that is a symbolic link",
          [] (Layout& l) {
              l.standard().store.write();
              const auto listed = l.store.skinRoot().getChildFile ("silver-console/skin.json");
              const auto linked = l.replaceWithLink (listed);
              return linked + l.verified();
          },
          "refused" },
        { "json member of 9 MiB with matching size and digest",
          [] (Layout& l) {
              const auto big = l.scratch.child ("big.json");
              // 9 MiB is 9,437,184 zero bytes. The block below has the same content in memory, so
              // its digest is the file's digest, and the refusal cannot come from comparing size
              // or hash.
              SharedStoreFixture::writeSparse (big, 9 * 1024 * 1024);
              juce::MemoryBlock zeros (9 * 1024 * 1024, true);
              // Capturing by reference is sound because write(), which runs the edit, is called
              // while the block is still in scope.
              l.standard().store.editInventory = [&zeros] (juce::DynamicObject& i) {
                  Layout::list (i, "silver-console/big.json", 9 * 1024 * 1024, vornith::state::sha256Hex (zeros));
              };
              l.store.write();
              // Moved in after write(), which creates the store and the "silver-console" folder;
              // before that there is no folder to move it into.
              big.moveFileTo (l.store.skinRoot().getChildFile ("silver-console/big.json"));
              return l.verified();
          },
          "refused" },

        // A passing verification stands only while the files it read are unchanged.
        { "unchanged store verified twice", [] (Layout& l) { return l.verifiedAroundAChange ([] {}); }, "verified then verified" },
        { "json member replaced after a passing verification",
          [] (Layout& l) { return l.verifiedAroundAChange ([&l] { Layout::changeOneLetter (l.listed ("silver-console/skin.json"), false); }); },
          "verified then refused" },
        { "json member rewritten in place where file statuses prove nothing",
          [] (Layout& l) {
              // Must be in force for both verifications, hence its place before the call. The
              // rewrite keeps the inode and the size, and with statuses distrusted the second
              // verdict has to come from reading the bytes again.
              const DistrustedFileSystems distrusted;
              return l.verifiedAroundAChange ([&l] { Layout::changeOneLetter (l.listed ("silver-console/effects/effects.json"), true); });
          },
          "verified then refused" },
        { "inventory replaced after a passing verification",
          [] (Layout& l) { return l.verifiedAroundAChange ([&l] { Layout::changeOneLetter (l.store.inventory(), false); }); },
          "verified then refused" },
        { "json member deleted after a passing verification",
          [] (Layout& l) { return l.verifiedAroundAChange ([&l] { l.listed ("silver-console/skin.json").deleteFile(); }); },
          "verified then refused" },

        // The manifests offered per skin.
        { "skin.json without proofOnly",
          [] (Layout& l) { return l.offeredMain (l.manifestRoot ("silver-console", SharedStoreFixture::manifest (mainSchema, "silver-console", {})), SkinId::silverConsole, true); },
          "none" },
        { "skin.json with proofOnly 0",
          [] (Layout& l) { return l.offeredMain (l.manifestRoot ("silver-console", SharedStoreFixture::manifest (mainSchema, "silver-console", 0)), SkinId::silverConsole, true); },
          "none" },
        { "empty skin.json", [] (Layout& l) { return l.offeredMain (l.manifestRoot ("silver-console", {}), SkinId::silverConsole, false); }, "none" },
        { "skin.json of 4 MiB and one byte",
          [] (Layout& l) {
              auto text = SharedStoreFixture::manifest (mainSchema, "silver-console", false);
              // Brings the text to 4,194,305 bytes in total. The trailing spaces keep the JSON
              // valid and the manifest would otherwise be offered, so the size is what rules it
              // out.
              text << juce::String::repeatedString (" ", 4 * 1024 * 1024 + 1 - static_cast<int> (text.getNumBytesAsUTF8()));
              return l.offeredMain (l.manifestRoot ("silver-console", text), SkinId::silverConsole, false);
          },
          "none" },
        { "proof skin.json refused without proof, proof file beside it ignored",
          [] (Layout& l) {
              // The file beside it says proofOnly false, so its content would be acceptable
              // without proof. It is still not offered: while proof is not admitted,
              // skin-proof.json does not count at all.
              return l.offeredMain (l.manifestRoot ("silver-console", SharedStoreFixture::manifest (mainSchema, "silver-console", true),
                                                    SharedStoreFixture::manifest (mainSchema, "silver-console-proof", false)),
                                    SkinId::silverConsole, false);
          },
          "none" },
        { "with proof admitted, a proof skin.json comes first",
          [] (Layout& l) {
              // Both files are proofs that could be offered here, so the expected name shows which
              // one is tried first.
              return l.offeredMain (l.manifestRoot ("silver-console", SharedStoreFixture::manifest (mainSchema, "silver-console", true),
                                                    SharedStoreFixture::manifest (mainSchema, "silver-console-proof", true)),
                                    SkinId::silverConsole, true);
          },
          "skin.json" },
        { "with proof admitted, skin-proof.json stands in for a bad skin.json",
          [] (Layout& l) {
              // The object "{}" is valid JSON but has neither schema nor id. With proof admitted,
              // such a skin.json does not end the search as it would without proof.
              return l.offeredMain (l.manifestRoot ("silver-console", "{}", SharedStoreFixture::manifest (mainSchema, "silver-console-proof", true)),
                                    SkinId::silverConsole, true);
          },
          "skin-proof.json" },
        { "ember-walnut-x belongs to skin 1",
          [] (Layout& l) { return l.offeredMain (l.manifestRoot ("ember-walnut", SharedStoreFixture::manifest (mainSchema, "ember-walnut-x", false)), SkinId::emberWalnut, false); },
          "skin.json" },
        { "ember-walnut2 does not",
          [] (Layout& l) { return l.offeredMain (l.manifestRoot ("ember-walnut", SharedStoreFixture::manifest (mainSchema, "ember-walnut2", false)), SkinId::emberWalnut, false); },
          "none" },
        { "a value outside the table is the silver console",
          [] (Layout& l) { return l.offeredMain (l.manifestRoot ("silver-console", SharedStoreFixture::manifest (mainSchema, "silver-console", false)), static_cast<SkinId> (7), false); },
          "skin.json" },
        { "effects manifest v3 of black-console",
          [] (Layout& l) { return l.offeredEffects ("black-console", SharedStoreFixture::manifest ("quarmelo-native-effects-skin/v3", "black-console", false), SkinId::blackConsole); },
          "effects.json" },
        { "effects manifest of an unknown version",
          [] (Layout& l) { return l.offeredEffects ("black-console", SharedStoreFixture::manifest ("quarmelo-native-effects-skin/v4", "black-console", false), SkinId::blackConsole); },
          "none" },
        { "empty effects manifest", [] (Layout& l) { return l.offeredEffects ("silver-console", "", SkinId::silverConsole); }, "none" },
        { "skin.json made a proof after it was offered",
          [] (Layout& l) {
              const auto root = l.manifestRoot ("silver-console", SharedStoreFixture::manifest (mainSchema, "silver-console", false));
              const auto first = l.offeredMain (root, SkinId::silverConsole, false);
              // Called for its write alone; it replaces the skin.json under the same root. The new
              // text differs just in proofOnly, so an answer remembered by path would wrongly
              // offer it again.
              l.manifestRoot ("silver-console", SharedStoreFixture::manifest (mainSchema, "silver-console", true));
              return first + " then " + l.offeredMain (root, SkinId::silverConsole, false);
          },
          "skin.json then none" },
        { "effects manifest emptied after it was offered",
          [] (Layout& l) {
              const auto first = l.offeredEffects ("silver-console", SharedStoreFixture::manifest (effectsSchema, "silver-console", false), SkinId::silverConsole);
              // The second call empties the same effects.json before asking, so the earlier
              // "effects.json" must not be handed out again for a file that no longer holds a
              // manifest.
              return first + " then " + l.offeredEffects ("silver-console", "", SkinId::silverConsole);
          },
          "effects.json then none" },
        { "proof effects manifest without proof",
          [] (Layout& l) { return l.offeredEffects ("silver-console", SharedStoreFixture::manifest (effectsSchema, "silver-console", true), SkinId::silverConsole); },
          "none" },
    };
    return cases;
}

TEST (SkinRoot, EdgeCases)
{
    for (const auto& edge : edgeCases())
    {
        // A new layout for each row, so files and edits from one case cannot reach the next. The
        // row's name is attached to the failure, as all rows share one assertion.
        Layout layout;
        EXPECT_EQ (edge.observe (layout), edge.expected) << edge.name;
    }
}

TEST (SkinRoot, ProofOnlyWithExactlyOne)
{
    // The near misses matter most: " 1" and "1 " show that the value is not trimmed, and "true"
    // and "yes" that no other word for consent is taken.
    const std::vector<std::pair<const char*, bool>> values {
        { "1", true }, { "true", false }, { "yes", false }, { " 1", false }, { "1 ", false }, { "", false }, { "0", false },
    };

    for (const auto& [value, admitted] : values)
    {
        const ScopedEnvironment proof ("QUARMELO_ALLOW_SKIN_PROOF", value);
        EXPECT_EQ (expansionProofPermitted(), admitted) << juce::String (value).quoted();
    }

    // The null pointer stands for a variable that is not set, as opposed to the empty text in the
    // table; both must mean that proof artwork is not admitted.
    const ScopedEnvironment unset ("QUARMELO_ALLOW_SKIN_PROOF", nullptr);
    EXPECT_FALSE (expansionProofPermitted());
}

TEST (SkinRoot, ListedSizeIsComparedBeforeTheFileIsOpened)
{
    // A pipe listed as one byte long: its size (0) differs, so it must be
    // refused without being opened, which would wait for a writer forever.
    Layout layout;
    layout.standard().store.editInventory = [] (juce::DynamicObject& i) { Layout::list (i, "silver-console/pipe.json", 1, ""); };
    layout.store.write();
    const auto pipe = layout.store.skinRoot().getChildFile ("silver-console/pipe.json");
    // Made after write(), which creates the folder it goes into. A pipe has no stored content, so
    // its reported size of 0 can never equal the listed 1.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Runs on a thread of its own so that the test can give up waiting; on this thread a blocking
    // open would hang the whole test program.
    auto verdict = std::async (std::launch::async, [&] { return verifySharedArtworkMetadata (layout.store.skinRoot()); });

    // Failing here is not enough by itself: a future from std::async waits for its task when
    // destroyed, so a reader left blocked would hang the test at the end of the scope. Opening the
    // pipe for writing and closing it again lets that reader go on.
    if (verdict.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
    {
        // Release the reader so the test can end, then fail.
        const auto handle = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY);
        ::close (handle);
        ADD_FAILURE() << "the listed pipe was opened before its size was compared";
    }

    // Collects the verdict on both paths. The member must be refused, so a run that finishes in
    // time but answers true still fails.
    EXPECT_FALSE (verdict.get());
}
} // namespace
} // namespace quarmelo::test
