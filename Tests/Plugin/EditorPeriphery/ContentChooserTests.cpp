// The content chooser with a stand-in dialog answered by hand: its settings
// for import and export, one dialog at a time, and when it is let go of.

#include "MessagePump.h"

#include "Plugin/Editor/ContentChooser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using vornith::plugin::ContentChooser;
using Browser = juce::FileBrowserComponent;

/** Records each dialog it is asked to show and answers when told to. */
struct HandAnsweredDialogs
{
    // The returned function refers to this object, so it must outlive every chooser that was given
    // it.
    ContentChooser::Show show()
    {
        return [this] (juce::FileChooser&, const ContentChooser::Request& request,
                       std::function<void (const juce::File&)> done)
        {
            requests.push_back (request);
            answers.push_back (std::move (done));
        };
    }

    std::vector<ContentChooser::Request> requests;
    // Kept in the order the dialogs were opened and never removed, so answers[0] can still be
    // called after its dialog was discarded or its chooser destroyed.
    std::vector<std::function<void (const juce::File&)>> answers;
};

const juce::File documents { "/nonexistent/Documents" };

struct Chooser : ::testing::Test
{
    Chooser()
    {
        chooser.onChosen = [this] (bool exportPresets, const juce::File& file)
        { chosen.emplace_back (exportPresets, file); };
    }

    HandAnsweredDialogs dialogs;
    // Declared after dialogs because its initialiser calls dialogs.show(); it is therefore also
    // destroyed first.
    ContentChooser chooser { dialogs.show(), [] { return documents; } };
    // The flag tells an export target (true) from a file to import (false).
    std::vector<std::pair<bool, juce::File>> chosen;
};

TEST (ContentChooserRequest, ExportSuggestsTheBankFileAndWarnsBeforeOverwriting)
{
    const auto request = ContentChooser::requestFor (true, documents);
    EXPECT_EQ (request.title, "Export user presets");
    EXPECT_EQ (request.initial, documents.getChildFile ("QUARMELO User Presets.quarmelobank"));
    EXPECT_EQ (request.patterns, "*.quarmelobank");
    EXPECT_EQ (request.flags, Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting);
}

TEST (ContentChooserRequest, ImportStartsInTheFolderAndTakesFilesAndFolders)
{
    const auto request = ContentChooser::requestFor (false, documents);
    EXPECT_EQ (request.title, "Import QUARMELO content");
    EXPECT_EQ (request.initial, documents);
    EXPECT_EQ (request.patterns,
               "*.quarmelolibrary;*.quarmeloskin;*.quarmelobank;*.quarmelopreset;*.zip;*.wav;*.aif;*.aiff");
    EXPECT_EQ (request.flags, Browser::openMode | Browser::canSelectFiles | Browser::canSelectDirectories);
}

TEST_F (Chooser, OnlyOneDialogIsOpenAtATime)
{
    // The open dialog blocks both kinds of request, and a refusal shows only in the return value:
    // no second request is recorded.
    EXPECT_TRUE (chooser.choose (false));
    EXPECT_FALSE (chooser.choose (true));
    EXPECT_FALSE (chooser.choose (false));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Import QUARMELO content");
    EXPECT_EQ (dialogs.requests[0].initial, documents);
}

TEST_F (Chooser, AChosenFileIsHandedOnAndTheDialogLetGoOfOnTheNextTurn)
{
    const juce::File bank ("/nonexistent/Documents/Mine.quarmelobank");
    ASSERT_TRUE (chooser.choose (true));
    dialogs.answers[0] (bank);

    EXPECT_EQ (chosen, (std::vector<std::pair<bool, juce::File>> { { true, bank } }));
    EXPECT_TRUE (chooser.isOpen()) << "its own callback is still running";
    EXPECT_FALSE (chooser.choose (false));

    // The release is posted as a message, so a new dialog is accepted only once that message has
    // run.
    quarmelo::test::dispatchPendingMessages();
    EXPECT_FALSE (chooser.isOpen());
    EXPECT_TRUE (chooser.choose (false));
}

TEST_F (Chooser, ACancelledDialogHandsNothingOn)
{
    ASSERT_TRUE (chooser.choose (false));
    // JUCE reports a cancelled file dialog as an empty File.
    dialogs.answers[0] (juce::File());
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (chosen.empty());
    EXPECT_FALSE (chooser.isOpen());
}

TEST_F (Chooser, ADiscardedDialogHasNoSayAndTheNextOneStaysOpen)
{
    ASSERT_TRUE (chooser.choose (false));
    chooser.discard();
    EXPECT_FALSE (chooser.isOpen());

    ASSERT_TRUE (chooser.choose (true));
    // This answer belongs to the discarded first dialog while the second is open. It must neither
    // be handed on nor close the second.
    dialogs.answers[0] (juce::File ("/nonexistent/late.zip"));
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (chooser.isOpen());

    // The second dialog answers, then a third opens before the second's
    // release runs: the release leaves the third alone.
    dialogs.answers[1] (juce::File ("/nonexistent/out.quarmelobank"));
    // The answered dialog still counts as open until its release runs, so it has to be discarded
    // before a third can open in the same turn. Its release is then still waiting when the third
    // is shown.
    chooser.discard();
    ASSERT_TRUE (chooser.choose (false));
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (chooser.isOpen());
    // Only the second dialog's file was handed on; the first one's late answer adds nothing.
    EXPECT_EQ (chosen.size(), 1u);
}

TEST (ChooserLifetime, AnAnswerAfterTheChooserIsGoneDoesNothing)
{
    HandAnsweredDialogs dialogs;
    int chosen = 0;
    // Held by pointer so that it can be destroyed while dialogs still keeps its completion.
    auto chooser = std::make_unique<ContentChooser> (dialogs.show(), [] { return documents; });
    chooser->onChosen = [&chosen] (bool, const juce::File&) { ++chosen; };
    ASSERT_TRUE (chooser->choose (false));
    chooser.reset();

    dialogs.answers[0] (juce::File ("/nonexistent/a.zip"));
    // Runs whatever the late answer may have posted, so the count also covers a delayed call.
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (chosen, 0);
}
} // namespace
