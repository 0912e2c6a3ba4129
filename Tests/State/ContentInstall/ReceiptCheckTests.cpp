// The receipt check of an installed package: every way a package folder can
// differ from its ledger gives its sentence and changes nothing; and a
// damaged package of another library blocks nothing.

#include "InstallRig.h"

#include "State/Content/ContentReceiptCheck.h"
#include "State/Content/ContentReceipts.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;

// Used when a ledger entry is malformed or does not match its file; the next sentence covers the
// reverse, a file on disk that no ledger entry names.
const juce::String changed = "Installed content changed or is incomplete. Existing files were retained.";
const juce::String unexpected = "Installed content has unexpected files. Existing files were retained.";
const juce::String invalidLedger = "Invalid installed file ledger.";

// The two sounds are installed as items/0.wav and items/1.wav, the paths the cases below spoil.
// Both are one-shots, so kinds 4 selects the whole package.
juce::File oneShots (const InstallRig& rig)
{
    return LibraryWriter ("shots", "1", "Shots")
        .oneShot ("kick", "Kick.wav", wavBytes (4800, 1))
        .oneShot ("snare", "Snare.wav", wavBytes (2400, 2))
        .writeTo (rig.source ("Shots"));
}

// The reference leads into the array held by the receipt, so edits through it change the receipt
// itself. It stops being valid once the array grows or shrinks.
juce::var& ledgerEntry (juce::var& receipt, int n)
{
    return receipt["files"].getArray()->getReference (n);
}

struct Case
{
    const char* what;
    /** Changes the package folder or the receipt object (not the file). */
    std::function<void (const juce::File& package, juce::var& receipt)> spoil;
    juce::String sentence;
};

TEST (ContentReceiptCheck, EachDifferenceFromTheLedgerHasItsSentenceAndChangesNothing)
{
    // Some spoilers change the folder and leave the receipt alone, others do the opposite, so in
    // either case one side still describes the package as installed. The intact case expects an
    // empty sentence and proves that the unspoiled package passes.
    const Case cases[] {
        { "intact", [] (auto&, auto&) {}, "" },
        { "changed bytes", [] (const juce::File& p, auto&) { p.getChildFile ("items/0.wav").appendText ("x"); }, changed },
        { "same size, other bytes",
          [] (const juce::File& p, auto&)
          {
              const auto file = p.getChildFile ("items/0.wav");
              juce::MemoryBlock bytes;
              file.loadFileAsData (bytes);
              // Flips the lowest bit of one byte, so the length still matches the ledger and just
              // the digest can reveal the change.
              static_cast<char*> (bytes.getData())[100] ^= 1;
              file.replaceWithData (bytes.getData(), bytes.getSize());
          },
          changed },
        { "missing file", [] (const juce::File& p, auto&) { p.getChildFile ("items/1.wav").deleteFile(); }, changed },
        { "extra file", [] (const juce::File& p, auto&) { p.getChildFile ("items/stray.wav").replaceWithText ("x"); }, unexpected },
        { "extra hidden file", [] (const juce::File& p, auto&) { p.getChildFile (".hidden").replaceWithText ("x"); }, unexpected },
        { "linked file",
          [] (const juce::File& p, auto&)
          {
              const auto file = p.getChildFile ("items/0.wav");
              // The file moves beside the package folder, not within it, so it is not an
              // unexpected file. The link left in its place leads to the right bytes, so the
              // refusal is for the link itself.
              const auto moved = p.getSiblingFile ("moved.wav");
              file.moveFileTo (moved);
              moved.createSymbolicLink (file, true);
          },
          changed },
        { "linked folder",
          [] (const juce::File& p, auto&)
          {
              // Here both files still resolve through the linked folder with correct content,
              // which shows that parent folders are examined for links and not just the files.
              const auto items = p.getChildFile ("items");
              const auto moved = p.getSiblingFile ("moved-items");
              items.moveFileTo (moved);
              moved.createSymbolicLink (items, true);
          },
          changed },
        { "unsafe path", [] (auto&, juce::var& r) { ledgerEntry (r, 0).getDynamicObject()->setProperty ("path", "../escape.wav"); }, changed },
        { "absolute path", [] (auto&, juce::var& r) { ledgerEntry (r, 0).getDynamicObject()->setProperty ("path", "/etc/passwd"); }, changed },
        { "repeated path",
          [] (auto&, juce::var& r) { r["files"].getArray()->set (1, ledgerEntry (r, 0).clone()); }, changed },
        { "upper-case digest",
          [] (auto&, juce::var& r)
          {
              // The digest has the same value in capitals, so this pins down that the ledger
              // accepts lower-case hex alone.
              auto* entry = ledgerEntry (r, 0).getDynamicObject();
              entry->setProperty ("sha256", entry->getProperty ("sha256").toString().toUpperCase());
          },
          changed },
        { "wrong size", [] (auto&, juce::var& r) { ledgerEntry (r, 0).getDynamicObject()->setProperty ("bytes", 3); }, changed },
        { "size as text", [] (auto&, juce::var& r) { auto* e = ledgerEntry (r, 0).getDynamicObject(); e->setProperty ("bytes", e->getProperty ("bytes").toString()); }, changed },
        { "ledger missing", [] (auto&, juce::var& r) { r.getDynamicObject()->removeProperty ("files"); }, invalidLedger },
        { "ledger not a list", [] (auto&, juce::var& r) { r.getDynamicObject()->setProperty ("files", "items/0.wav"); }, invalidLedger },
        { "ledger above 9216 entries",
          [] (auto&, juce::var& r)
          {
              // Starting from two entries, the loop stops at 9217, one over the limit. The copies
              // also repeat a path, yet the expected sentence is the ledger one, so the count has
              // to be checked before the entries.
              auto* files = r["files"].getArray();
              while (files->size() <= 9216)
                  files->add (files->getFirst());
          },
          invalidLedger },
        { "a file dropped from the ledger", [] (auto&, juce::var& r) { r["files"].getArray()->remove (1); }, unexpected },
    };

    for (const auto& c : cases)
    {
        InstallRig rig;
        rig.publish (*rig.review (oneShots (rig)), 4);
        const auto package = rig.packages()[0];
        auto receipt = InstallRig::receiptOf (package);
        c.spoil (package, receipt);
        // Taken after the spoiler, so the comparison below covers what the check does and not the
        // damage.
        const auto before = rig.contentTree();

        juce::String sentence;

        try
        {
            // Gets the edited receipt object, not install.json, which is why ledger cases can
            // leave the folder as it was.
            vornith::state::content::verifyReceipt (package, receipt, {});
        }
        catch (const std::exception& failure)
        {
            sentence = failure.what();
        }

        EXPECT_EQ (sentence, c.sentence) << c.what;
        EXPECT_EQ (rig.contentTree(), before) << c.what;
    }
}

TEST (ContentReceiptCheck, AChangedInstalledSelectionIsNeverReportedAsInstalled)
{
    InstallRig rig;
    const auto plan = rig.review (oneShots (rig));
    rig.publish (*plan, 4);
    const auto package = rig.packages()[0];
    package.getChildFile ("items/0.wav").appendText ("x");
    const auto before = rig.contentTree();

    // Publishing the same plan again finds its own folder already there. That folder must be
    // verified before it may be returned as installed, so the damage surfaces as a refusal and is
    // not repaired.
    EXPECT_EQ (rig.publishRefusal (*plan, 4), changed);
    EXPECT_EQ (rig.contentTree(), before);
}

TEST (ContentReceiptCheck, AnotherPackagesDamagedReceiptBlocksNothingAndIsNamed)
{
    InstallRig rig;
    // Sixty-four hex characters have the shape of a SHA-256 folder name, so the folder is taken
    // for a package and its receipt is read.
    const auto damaged = rig.contentRoot().getChildFile (juce::String::repeatedString ("e", 64));
    writeFile (damaged.getChildFile ("install.json"), "{ \"format\": \"QUARMELO installed content\", \"version\": 2 }");

    const auto plan = rig.review (oneShots (rig));
    EXPECT_EQ (rig.publishRefusal (*plan, 4), "");

    const auto content = vornith::state::content::readInstalledContent (rig.userFolder());
    EXPECT_EQ (content.notices, juce::StringArray ("The installed package '" + damaged.getFileName()
                                                   + "' was left out because it is damaged: Invalid installed content receipt."));
    // The damaged package is counted too: one damaged and one new make 2, although just the new
    // one supplies items.
    EXPECT_EQ (content.packageCount, 2);

    // The new package and the factory items are listed; the damaged one is not.
    int fromNewPackage = 0, factory = 0;

    for (const auto& item : ContentLibrary::installed (rig.userFolder()))
    {
        fromNewPackage += item.file.isAChildOf (rig.contentRoot()) ? 1 : 0;
        factory += item.factory ? 1 : 0;
        EXPECT_FALSE (item.file.isAChildOf (damaged));
    }

    // The kick and the snare, one item each.
    EXPECT_EQ (fromNewPackage, 2);
    EXPECT_GT (factory, 0);
    EXPECT_TRUE (damaged.getChildFile ("install.json").existsAsFile()) << "a damaged package is never touched";
}
} // namespace
