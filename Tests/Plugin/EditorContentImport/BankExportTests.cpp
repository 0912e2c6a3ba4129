// The user-preset export's answer to the dialog: the file and bank name it
// writes, what it tells the user, and the file it refuses to replace.

#include "Plugin/Editor/ContentImport/BankExportCompletion.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using vornith::plugin::BankExportCompletion;

// Tests what happens after the user has picked a file for exporting presets, with the exporter and
// the message box replaced by recorders. BankExportCompletion takes the chosen file, works out the
// target and bank name, calls the export service and reports one message. The fixture keeps each
// export and message, and a test sets failure beforehand to make the exporter fail.
struct BankExport : ::testing::Test
{
    BankExport()
    {
        services.exportUserBank = [this] (const juce::File& target, const juce::String& bank, juce::String& error)
        {
            exports.push_back ({ target, bank });
            error = failure;
            // The file is written only when no failure is set, because the && stops before
            // replaceWithText. The call has been recorded by then either way.
            return failure.isEmpty() && target.replaceWithText ("bank");
        };
        services.showMessage = [this] (const juce::String& title, const juce::String& text)
        { messages.push_back (title + ": " + text); };
    }

    struct Export
    {
        juce::File target;
        juce::String bank;
    };

    quarmelo::test::ScratchFolder scratch;
    vornith::plugin::ImportResultServices services;
    // The completion is built before the constructor body assigns the callbacks, so it has to look
    // them up in this services object when it runs. Services must also stay declared before it.
    BankExportCompletion completion { services };
    juce::String failure;
    std::vector<Export> exports;
    std::vector<juce::String> messages;
};

TEST_F (BankExport, TheChosenNameGetsTheBankExtensionAndNamesTheBank)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* bank;
    };
    // Only the last extension is replaced, whatever its case: Live.Set.QUARMELOBANK keeps the dot
    // in Live.Set for both the file and the bank.
    for (const auto& c : { Case { "My Sounds.txt", "My Sounds.quarmelobank", "My Sounds" },
                           Case { "My Sounds.quarmelobank", "My Sounds.quarmelobank", "My Sounds" },
                           Case { "Pads", "Pads.quarmelobank", "Pads" },
                           Case { "Live.Set.QUARMELOBANK", "Live.Set.quarmelobank", "Live.Set" } })
    {
        exports.clear();
        messages.clear();
        completion.exportTo (scratch.child (c.chosen));

        ASSERT_EQ (exports.size(), 1u) << c.chosen;
        EXPECT_EQ (exports[0].target, scratch.child (c.written)) << c.chosen;
        EXPECT_EQ (exports[0].bank, c.bank) << c.chosen;
        EXPECT_EQ (messages, std::vector<juce::String> { "Export presets: User presets exported." }) << c.chosen;
        // Removes the result so that rows do not depend on each other. With My Sounds.quarmelobank
        // left behind, a later row choosing My Sounds.txt would be refused.
        scratch.child (c.written).deleteFile();
    }
}

TEST_F (BankExport, AFailedExportShowsTheExportersSentenceUnchanged)
{
    failure = "There are no user presets to export.";
    completion.exportTo (scratch.child ("Mine.quarmelobank"));

    // The exporter was called once, so the message comes from its error text and not from a check
    // made beforehand.
    EXPECT_EQ (exports.size(), 1u);
    EXPECT_EQ (messages, std::vector<juce::String> { "Export presets: There are no user presets to export." });
}

TEST_F (BankExport, AFileTheDialogDidNotWarnAboutIsNeverReplaced)
{
    const auto existing = scratch.write ("My Sounds.quarmelobank", "someone else's bank");

    // The chosen name ends in .txt, so the dialog saw no existing file, yet the name to be written
    // is already taken. The export stops before the exporter is called.
    completion.exportTo (scratch.child ("My Sounds.txt"));

    EXPECT_TRUE (exports.empty());
    EXPECT_EQ (existing.loadFileAsString(), "someone else's bank");
    EXPECT_EQ (messages, std::vector<juce::String> { "Export presets: That .quarmelobank file exists. Select its full "
                                                     "filename in Save to confirm replacement." });

    // Chosen by its own name, the dialog has asked about replacing it.
    messages.clear();
    completion.exportTo (existing);
    // The refused attempt recorded no export, so this single entry belongs to the second call.
    ASSERT_EQ (exports.size(), 1u);
    EXPECT_EQ (existing.loadFileAsString(), "bank");
    EXPECT_EQ (messages, std::vector<juce::String> { "Export presets: User presets exported." });
}
} // namespace
