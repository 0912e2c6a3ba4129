// The progress lines and failure texts of the content import card.

#include "ContentImportRig.h"

namespace content_import_test
{
namespace
{
// Spelled as UTF-8 bytes behind CharPointer_UTF8 because juce::String expects plain ASCII from a
// bare char pointer.
const juce::String ellipsisText (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

struct ProgressCase
{
    const char* stage;
    juce::int64 done, total;
    juce::String expected;
};

TEST (ContentImportTexts, ProgressLinesCountItemsOrBytesWithPercentsRoundedHalfToEven)
{
    // A total of zero or less gives the stage as passed plus an ellipsis, whatever the done count.
    // Stage names match exactly: the trailing space in "Checking presets " turns an item count
    // into a byte count. Ties go to the even percent: 1 of 8 is 12.5 and shows 12, 3 of 8 is 37.5
    // and shows 38.
    const std::vector<ProgressCase> cases {
        { "Reading", 0, 0, "Reading" + ellipsisText },
        { "Checking oneShots", 4, 0, "Checking oneShots" + ellipsisText },
        { "Copying", 7, -1, "Copying" + ellipsisText },
        { "Checking oneShots", 3, 10, "Checking one-shots: 3 of 10" },
        { "Checking presets", 2, 5, "Checking presets: 2 of 5" },
        { "Checking wavetables", 0, 1, "Checking wavetables: 0 of 1" },
        { "Copying", 1, 3, "Copying: 1 byte of 3 bytes (33%)" },
        { "Copying", 2, 3, "Copying: 2 bytes of 3 bytes (67%)" },
        { "Checking file checksums", 1, 8, "Checking file checksums: 1 byte of 8 bytes (12%)" },
        { "Checking file checksums", 3, 8, "Checking file checksums: 3 bytes of 8 bytes (38%)" },
        { "Installing", 5, 200, "Installing: 5 bytes of 200 bytes (2%)" },
        { "Installing", 7, 200, "Installing: 7 bytes of 200 bytes (4%)" },
        { "Verifying installed files", 1536, 1048576, "Verifying installed files: 1.5 KB of 1.0 MB (0%)" },
        { "Checking presets ", 1, 2, "Checking presets : 1 byte of 2 bytes (50%)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ContentImportPanel::progressText (c.stage, c.done, c.total), c.expected)
            << c.stage << " " << c.done << " of " << c.total;
}

TEST (ContentImportTexts, FailureTextsNameThePackageAndTheFolderAndReplaceEmptySentences)
{
    PanelRig rig;
    auto& panel = rig.review();
    // The folder path comes from the rig, since the temporary directory differs between machines.
    const juce::String tail =
        "\n\nDownload the complete package to this computer before importing. Check that your content folder is "
        "writable and has enough free space.\n\nIf this continues, send support this message, your QUARMELO version, "
        "OS and the package filename.\nContent folder: "
        + rig.userFolder.getFullPathName();

    const juce::String plain = "The package could not be read or verified.";
    // Blank text and a lone "Error", in any case and with spaces around it, give way to the plain
    // sentence. The whole text has to match, so "Errors were found." stays.
    const std::vector<std::pair<juce::String, juce::String>> details {
        { "", plain },
        { " \n", plain },
        { "Error", plain },
        { " eRRor ", plain },
        { "Errors were found.", "Errors were found." },
        { "The package is larger than the free space.", "The package is larger than the free space." },
    };
    // The action changes the first line alone; detail and tail are the same for both verbs.
    for (const auto& [error, detail] : details)
        for (const juce::String action : { "inspect", "install" })
            EXPECT_EQ (panel.failureText (action, error),
                       "Could not " + action + " Drums.quarmelopack.\n\n" + detail + tail)
                << action << " / " << error;
}
} // namespace
} // namespace content_import_test
