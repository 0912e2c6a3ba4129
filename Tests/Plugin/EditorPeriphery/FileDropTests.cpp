// Which drops the editor takes, where the import panel goes, and what a drop
// does to an open content chooser.

#include "EditorShellFixture.h"

#include "Plugin/Editor/EditorFileDrops.h"

#include <gtest/gtest.h>

namespace
{
namespace filedrops = vornith::plugin::filedrops;

struct Drops : ::testing::Test
{
    // GoogleTest's ASSERT macros do not compile in a constructor, so a folder that cannot be made
    // is reported here without stopping the test.
    Drops() { EXPECT_TRUE (folder.createDirectory()); }
    ~Drops() override { folder.deleteRecursively(); }

    // Creates the file on disk and returns its full path, so a refusal in the table below comes
    // from the name or the number of paths and not from a missing file.
    juce::String file (const juce::String& name) const
    {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.create());
        return f.getFullPathName();
    }

    const juce::File folder = juce::File::createTempFile ("drops");
};

TEST_F (Drops, OneContentFileOrFolderIsTakenWhateverTheCaseOfItsExtension)
{
    for (const auto* name : { "a.quarmelopreset", "b.quarmelobank", "c.quarmelolibrary", "d.quarmeloskin", "e.zip",
                              "f.wav", "g.aif", "h.aiff", "Bank.QUARMELOBANK", "Kick.WaV", "Pack.Zip" })
        EXPECT_TRUE (filedrops::isAcceptedDrop (juce::StringArray { file (name) })) << name;

    // The name ends in .d, which is not among the content extensions above, so this path is taken
    // for being a folder.
    const auto sub = folder.getChildFile ("Library Folder.wav.d");
    ASSERT_TRUE (sub.createDirectory());
    EXPECT_TRUE (filedrops::isAcceptedDrop (juce::StringArray { sub.getFullPathName() }));
}

TEST_F (Drops, AnythingElseIsRefused)
{
    struct Case
    {
        const char* why;
        juce::StringArray paths;
    };
    // The file calls run while the table is built, so those files exist before the loop starts.
    // The relative path is written out by hand because file would return an absolute one.
    const Case cases[] = {
        { "nothing", {} },
        { "two presets", { file ("one.quarmelopreset"), file ("two.quarmelopreset") } },
        { "a preset and a folder", { file ("three.quarmelopreset"), folder.getFullPathName() } },
        { "another extension", { file ("notes.txt") } },
        { "a content extension followed by another", { file ("bank.quarmelobank.txt") } },
        { "no extension", { file ("quarmelobank") } },
        { "an extension only in the name", { file ("wav") } },
        { "a relative path", { "relative/bank.quarmelobank" } },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (filedrops::isAcceptedDrop (c.paths)) << c.why;
}

struct DropsOnTheEditor : quarmelo::test::EditorShell
{
    void SetUp() override
    {
        open();
        // Replaces the chooser's dialog with one that records the title and never calls the
        // callback, so the chooser stays open until something closes it.
        editor->getContentChooser().useDialog (
            [this] (juce::FileChooser&, const vornith::plugin::ContentChooser::Request& request,
                    std::function<void (const juce::File&)>) { titles.push_back (request.title); });
    }

    std::vector<juce::String> titles;
    const juce::File folder = juce::File::createTempFile ("editor-drops");
};

TEST_F (DropsOnTheEditor, TheEditorTakesExactlyTheDropsItCanImport)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto bank = folder.getChildFile ("Mine.quarmelobank");
    const auto notes = folder.getChildFile ("Notes.txt");
    ASSERT_TRUE (bank.create());
    ASSERT_TRUE (notes.create());
    EXPECT_TRUE (editor->isInterestedInFileDrag (juce::StringArray { bank.getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag (juce::StringArray { notes.getFullPathName() }));
    // The same bank given twice is refused for the number of paths alone, since one copy is
    // accepted above.
    EXPECT_FALSE (editor->isInterestedInFileDrag (juce::StringArray { bank.getFullPathName(), bank.getFullPathName() }));
    folder.deleteRecursively();
}

// An accepted drop closes the open dialog and imports the dropped file (the
// editor's content import tests).
TEST_F (DropsOnTheEditor, TheChoosersOpenOneAtATimeAndARefusedDropLeavesTheOpenOne)
{
    ASSERT_TRUE (folder.createDirectory());
    editor->choosePresetBankFile (false, false);
    // Asks for the export while the import is still open. The request is dropped and not queued,
    // so titles keeps its single entry.
    editor->choosePresetBankFile (true, false);
    EXPECT_EQ (titles, std::vector<juce::String> { "Import QUARMELO content" });

    editor->filesDropped ({ folder.getChildFile ("two.zip").getFullPathName(), folder.getFullPathName() }, 10, 10);
    EXPECT_TRUE (editor->getContentChooser().isOpen()) << "a refused drop changes nothing";

    // Without this the next request would be turned away like the second one above; after it, the
    // export title is recorded.
    editor->getContentChooser().discard();
    editor->choosePresetBankFile (true, false);
    EXPECT_EQ (titles.back(), "Export user presets");
    folder.deleteRecursively();
}
} // namespace
