// The export archive on its own: presets held in memory or staged on disk
// by the memory budget, and the read-back that proves every preset entry.

#include "BankTestSupport.h"
#include "State/Banks/BankExportArchive.h"
#include "State/Banks/BankFormat.h"
#include "State/Files/Sha256Hex.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quarmelo::test
{
namespace
{
using vornith::state::banks::BankExportArchive;
using vornith::state::banks::entryName;
using vornith::state::sha256HexOfText;

// Built once and shared, so references to it stay valid for the whole run. The texts differ from
// each other, so a mixed-up entry shows in a comparison.
const juce::StringArray& presetTexts()
{
    static const juce::StringArray texts { PresetLibraryRig::presetText ("One", "BASS"),
                                           PresetLibraryRig::presetText ("Two", "PAD", {}, 300.0f),
                                           PresetLibraryRig::presetText ("Three", "LEAD", {}, 900.0f) };
    return texts;
}

// Counts UTF-8 bytes and not characters, the unit in which the memory budget is measured.
juce::int64 sizeOf (const juce::String& text) { return (juce::int64) text.getNumBytesAsUTF8(); }

/** The offset of the first byte of an entry's stored data: just after its
    name in the local header, the first place the name appears. */
juce::int64 dataOffsetOf (const juce::File& archive, const juce::String& entry)
{
    juce::MemoryBlock bytes;
    archive.loadFileAsData (bytes);
    const std::string_view data ((const char*) bytes.getData(), bytes.getSize());
    const std::string name = entry.toStdString();
    // The local header comes before the central directory, so the first match is the right one.
    // The data follows the name directly only while the header has no extra field. An absent name
    // gives -1.
    const auto at = data.find (name);
    return at == std::string_view::npos ? -1 : (juce::int64) (at + name.size());
}

void flipByte (const juce::File& file, juce::int64 offset)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // XOR with a non-zero value changes the byte whatever it was. The offset must lie inside the
    // file, as nothing here checks it.
    static_cast<char*> (bytes.getData())[offset] ^= 0x5a;
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

class BankExportArchiveTest : public testing::Test
{
protected:
    void SetUp() override { staging.createDirectory(); }

    /** An archive of the three presets written to `target`. */
    const juce::StringArray& texts = presetTexts();

    // Runs the whole sequence: presets, then manifest, then publish. The archive object is
    // returned because it still knows what was meant to be written, and presetsReadBack() compares
    // a file with that.
    std::unique_ptr<BankExportArchive> publishWith (juce::int64 budget)
    {
        auto archive = std::make_unique<BankExportArchive> (staging, budget);
        juce::String error;

        for (int i = 0; i < texts.size(); ++i)
            EXPECT_TRUE (archive->addPreset (entryName (i), texts[i], sha256HexOfText (texts[i]), error)) << error;

        archive->addManifest (vornith::state::banks::utf8 ("{}"));
        EXPECT_TRUE (archive->publish (target, error)) << error;
        return archive;
    }

    // Declared before staging and target because members are initialised in this order and both
    // paths are made from it.
    ScratchFolder scratch;
    juce::File staging = scratch.child (".bank-export-test");
    juce::File target = scratch.child ("Out.quarmelobank");
};

TEST_F (BankExportArchiveTest, PresetsBeyondTheMemoryBudgetAreStagedOnDiskAndArchivedAlike)
{
    struct Case
    {
        const char* label;
        juce::int64 budget;
        juce::int64 inMemory;
        int stagedFiles;
    };

    // In the second case the budget equals the first text's size, so that text just fits, nothing
    // is left for the other two, and two files are staged. A budget of 0 stages all three.
    const Case cases[] = {
        { "all in memory", BankExportArchive::defaultMemoryBudget, sizeOf (texts[0]) + sizeOf (texts[1]) + sizeOf (texts[2]), 0 },
        { "budget fits the first preset only", sizeOf (texts[0]), sizeOf (texts[0]), 2 },
        { "no memory at all", 0, 0, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Emptied each round, so the file count below belongs to this budget alone.
        staging.deleteRecursively();
        staging.createDirectory();
        const auto archive = publishWith (c.budget);

        EXPECT_EQ (archive->bytesInMemory(), c.inMemory);
        EXPECT_EQ (staging.getNumberOfChildFiles (juce::File::findFiles), c.stagedFiles);
        const ArchiveContents contents (target);
        const juce::String expected[] { entryName (0), entryName (1), entryName (2), "bank.json" };
        EXPECT_EQ (contents.names, juce::StringArray (expected, 4));

        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ (contents.text (entryName (i)), texts[i]);

        EXPECT_TRUE (archive->presetsReadBack (target));
        EXPECT_TRUE (leftovers (scratch.folder(), "Out_temp").isEmpty()) << "no temporary archive left";
    }
}

TEST_F (BankExportArchiveTest, TheReadBackRefusesAnArchiveThatDiffersFromWhatWasMeant)
{
    // Held texts are compared byte by byte, staged ones by their digest.
    for (const auto budget : { BankExportArchive::defaultMemoryBudget, juce::int64 { 0 } })
    {
        SCOPED_TRACE (budget);
        staging.deleteRecursively();
        staging.createDirectory();
        const auto archive = publishWith (budget);
        // Kept aside before the target is damaged. That it still reads back at the end shows the
        // refusals came from the damaged files and not from a change in the archive object.
        const auto intact = scratch.child ("intact.zip");
        ASSERT_TRUE (target.copyFileTo (intact));

        // Eight bytes past the start of the data lands inside the second entry's content, not in
        // its name or header.
        flipByte (target, dataOffsetOf (target, entryName (1)) + 8);
        EXPECT_FALSE (archive->presetsReadBack (target)) << "a changed byte in the second preset";

        // An archive that lacks the last preset.
        BankExportArchive shorter (staging.getChildFile ("shorter"));
        juce::String error;
        // Only the first of the three presets is added, so the second and third are missing from
        // this otherwise complete archive.
        ASSERT_TRUE (shorter.addPreset (entryName (0), texts[0], sha256HexOfText (texts[0]), error));
        shorter.addManifest (vornith::state::banks::utf8 ("{}"));
        // Publishing replaces the damaged target, so the next refusal is due to the missing
        // entries alone.
        ASSERT_TRUE (shorter.publish (target, error)) << error;
        EXPECT_FALSE (archive->presetsReadBack (target)) << "a missing preset";

        EXPECT_TRUE (archive->presetsReadBack (intact));
        EXPECT_FALSE (archive->presetsReadBack (scratch.child ("none.zip"))) << "no archive at all";
    }
}
} // namespace
} // namespace quarmelo::test
