// The editor's modal dialogs in real windows on an X server (run under Xvfb,
// ctest label gui): keys and clicks enter through the windows' peers, so JUCE
// itself routes them to the modal dialog or reports an attempt to use the
// window behind it.

#include "MessagePump.h"

#include "UI/Dialogs/PresetDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
using vornith::ui::PresetDialog;

// The host window stands in for the editor. Tests show a dialog for it, find the dialog with
// openDialog(), act through press() or click(), and then dispatch the queued messages before they
// look at the outcome.
struct RealWindowDialog : ::testing::Test
{
    RealWindowDialog()
    {
        host.setBounds (100, 100, 600, 400);
        host.addToDesktop (0);
        host.setVisible (true);
    }

    ~RealWindowDialog() override
    {
        // A test may end, or fail, with a dialog still open. It is ended here, and its messages
        // run, while the host and the list of answers still exist; otherwise the next test could
        // find it as the modal component.
        PresetDialog::dismissAllFor (host);
        quarmelo::test::dispatchPendingMessages();
        host.removeFromDesktop();
    }

    static PresetDialog* openDialog()
    {
        // JUCE returns the topmost modal component, so with several dialogs open this is the one
        // shown last. The result is null if none is open or if the topmost is no PresetDialog.
        return dynamic_cast<PresetDialog*> (juce::Component::getCurrentlyModalComponent());
    }

    static juce::TextButton* button (PresetDialog& dialog, const juce::String& text)
    {
        // Searches direct children only and compares the visible text, so callers must use the
        // exact label.
        for (auto* child : dialog.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

    /** A press and release through the peer of `component`'s window. */
    static void click (juce::Component& component, juce::Point<int> localPoint)
    {
        auto* peer = component.getPeer();
        // A failed ASSERT leaves only this helper; the test itself goes on.
        ASSERT_NE (peer, nullptr);
        // The peer expects positions relative to its window's component, which for a button is the
        // dialog around it and for the host is the host itself.
        const auto at = peer->getComponent().getLocalPoint (&component, localPoint).toFloat();
        const auto now = juce::Time::currentTimeMillis();
        const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
        // A move, then the press and the release, 10 ms apart, so that the pointer is over the
        // target before the button goes down.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 1.0f, 0.0f, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, left, 1.0f, 0.0f, now + 10);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 1.0f, 0.0f, now + 20);
    }

    static void press (PresetDialog& dialog, int keyCode)
    {
        ASSERT_NE (dialog.getPeer(), nullptr);
        // Goes to the window rather than to a button, so JUCE's own key routing decides who
        // handles it.
        dialog.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
    }

    // Each answer is appended, so a dialog that answered twice would leave two entries.
    void confirm (const juce::String& confirmLabel = "Remove")
    {
        PresetDialog::showConfirmation ("Remove skin", "Remove it?", confirmLabel, &host,
                                        [this] (bool confirmed) { answers.push_back (confirmed); });
    }

    juce::Component host;
    std::vector<bool> answers;
};

TEST_F (RealWindowDialog, AMessageIsModalWithOneCloseButtonAndItsId)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    PresetDialog::showMessage ("Default preset", "Saved.", &host);

    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getComponentID(), "preset.details-dialog");
    EXPECT_EQ (dialog->getNumButtons(), 1);
    EXPECT_NE (button (*dialog, "Close"), nullptr);
    EXPECT_TRUE (dialog->isShowing());
}

TEST_F (RealWindowDialog, ReturnEscapeOrTheButtonCloseAMessage)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    // The 0 is no key: it selects the click on the Close button.
    for (const int key : { (int) juce::KeyPress::returnKey, (int) juce::KeyPress::escapeKey, 0 })
    {
        SCOPED_TRACE (key);
        PresetDialog::showMessage ("User presets", "Nothing to show.", &host);
        // A SafePointer turns null when its component is deleted, which is how the test sees that
        // the dialog is gone.
        juce::Component::SafePointer<PresetDialog> dialog (openDialog());
        ASSERT_NE (dialog, nullptr);

        if (key != 0)
            press (*dialog, key);
        else
            click (*dialog, button (*dialog, "Close")->getBounds().getCentre());
        quarmelo::test::dispatchPendingMessages();

        EXPECT_EQ (dialog, nullptr) << "dismissed dialogs delete themselves";
        // A dialog left modal here could be taken for the new one in the next pass.
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST_F (RealWindowDialog, AnotherKeyLeavesAMessageOpen)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    PresetDialog::showMessage ("User presets", "Nothing to show.", &host);
    juce::Component::SafePointer<PresetDialog> dialog (openDialog());
    ASSERT_NE (dialog, nullptr);

    // Shows that it is the particular key, not just any key press, that closes a message.
    press (*dialog, 'x');
    quarmelo::test::dispatchPendingMessages();
    EXPECT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
}

TEST_F (RealWindowDialog, AConfirmationIsTrueOnlyForItsButton)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";

    struct Case
    {
        const char* how;
        bool expected;
    };
    for (const auto& [how, expected] : { Case { "confirm button", true }, Case { "cancel button", false },
                                         Case { "escape", false }, Case { "click behind", false } })
    {
        SCOPED_TRACE (how);
        // Starts each pass with an empty list, so the check at its end sees this dialog's answer
        // alone.
        answers.clear();
        confirm();
        juce::Component::SafePointer<PresetDialog> dialog (openDialog());
        ASSERT_NE (dialog, nullptr);
        ASSERT_EQ (dialog->getNumButtons(), 2);

        // As a juce::String the name is compared by its text; comparing char pointers with ==
        // would compare addresses.
        const juce::String way (how);
        if (way == "confirm button")
            click (*dialog, button (*dialog, "Remove")->getBounds().getCentre());
        else if (way == "cancel button")
            click (*dialog, button (*dialog, "Cancel")->getBounds().getCentre());
        else if (way == "escape")
            press (*dialog, juce::KeyPress::escapeKey);
        else
            click (host, { 20, 20 });
        quarmelo::test::dispatchPendingMessages();

        // Exactly one answer is expected, so neither silence nor a second call passes.
        EXPECT_EQ (answers, std::vector<bool> { expected });
        EXPECT_EQ (dialog, nullptr);
    }
}

TEST_F (RealWindowDialog, TheConfirmButtonHasNoShortcutKey)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    // The confirm label's first letter is no shortcut either.
    confirm ("Remove");
    // The dialog stays open to the end of the test; the fixture's destructor ends it.
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    auto* confirmButton = button (*dialog, "Remove");
    ASSERT_NE (confirmButton, nullptr);

    for (const int key : { (int) 'r', (int) 'R', (int) juce::KeyPress::spaceKey, (int) juce::KeyPress::escapeKey })
        EXPECT_FALSE (confirmButton->isRegisteredForShortcut (juce::KeyPress (key))) << key;
    // Escape belongs to Cancel, which is why the loop above also requires that the confirm button
    // does not have it.
    EXPECT_TRUE (button (*dialog, "Cancel")->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (RealWindowDialog, AConfirmationWithoutAnAnswerSimplyCloses)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    // No function is given for the answer, so confirming must close the dialog without calling
    // one.
    PresetDialog::showConfirmation ("Remove skin", "Remove it?", "Remove", &host, nullptr);
    juce::Component::SafePointer<PresetDialog> dialog (openDialog());
    ASSERT_NE (dialog, nullptr);

    click (*dialog, button (*dialog, "Remove")->getBounds().getCentre());
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (dialog, nullptr);
}

TEST_F (RealWindowDialog, EndingTheOwnersDialogsAnswersNoAndDeletesThemAtOnce)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    // The panel is a child of the host, so a dialog shown for it counts as the host's; elsewhere
    // has no link to the host.
    juce::Component panel;
    host.addAndMakeVisible (panel);
    juce::Component elsewhere;

    // Three dialogs are stacked, and each is fetched right after it is shown, while it is the
    // topmost modal one.
    confirm();
    juce::Component::SafePointer<PresetDialog> forHost (openDialog());
    PresetDialog::showConfirmation ("Inner", "Inside the host", "OK", &panel,
                                    [this] (bool confirmed) { answers.push_back (confirmed); });
    juce::Component::SafePointer<PresetDialog> forPanel (openDialog());
    PresetDialog::showMessage ("Other", "Shown for something else", &elsewhere);
    juce::Component::SafePointer<PresetDialog> forElsewhere (openDialog());
    ASSERT_TRUE (forHost != nullptr && forPanel != nullptr && forElsewhere != nullptr);

    PresetDialog::dismissAllFor (host);
    // Checked before any message is dispatched: the two dialogs must be gone when dismissAllFor()
    // returns, not only after a turn of the message loop.
    EXPECT_EQ (forHost, nullptr);
    EXPECT_EQ (forPanel, nullptr);
    EXPECT_NE (forElsewhere, nullptr);

    quarmelo::test::dispatchPendingMessages();
    // One no for each of the two confirmations; the message dialog has no answer to give.
    EXPECT_EQ (answers, (std::vector<bool> { false, false }));

    // The fixture's destructor ends only the host's dialogs, so this one has to be ended here,
    // while its owner still exists.
    PresetDialog::dismissAllFor (elsewhere);
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (forElsewhere, nullptr);
}

TEST_F (RealWindowDialog, TheDialogWearsItsOwnDarkLook)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    PresetDialog::showMessage ("Title", "Message", &host);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);

    EXPECT_NE (dynamic_cast<vornith::ui::PresetDialogLook*> (&dialog->getLookAndFeel()), nullptr);
    EXPECT_FALSE (dialog->isOpaque());

    juce::Image picture (juce::Image::ARGB, dialog->getWidth(), dialog->getHeight(), true);
    {
        juce::Graphics g (picture);
        // The true makes JUCE ignore the component's own alpha level, so a dialog that is partly
        // faded would still be painted in full colour.
        dialog->paintEntireComponent (g, true);
    }
    // Row 4 at mid-width lies on the card just below its top edge, where its plain ground shows.
    EXPECT_EQ (picture.getPixelAt (dialog->getWidth() / 2, 4), juce::Colour (0xff121211u));
}
} // namespace
