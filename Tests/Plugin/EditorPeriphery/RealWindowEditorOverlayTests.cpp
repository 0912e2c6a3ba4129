// The editor's dialogs when the editor closes while one is open (run under
// Xvfb, ctest label gui): the dialog ends with "no" and goes with the editor;
// the About panel takes keys through the window.

#include "EditorShellFixture.h"
#include "MessagePump.h"

#include "UI/Dialogs/PresetDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using RealWindowEditorDialogs = quarmelo::test::ShownEditor;

TEST_F (RealWindowEditorDialogs, ClosingTheEditorAnswersAnOpenQuestionNoAndRemovesTheDialog)
{
    auto answers = std::make_shared<std::vector<bool>>();
    vornith::ui::PresetDialog::showConfirmation ("Remove skin", "Remove it?", "Remove", editor.get(),
                                                 [answers] (bool confirmed) { answers->push_back (confirmed); });
    juce::Component::SafePointer<juce::Component> dialog (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);

    editor->removeFromDesktop();
    editor.reset();
    EXPECT_EQ (dialog, nullptr) << "the dialog must not outlive the window it was shown over";

    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (*answers, std::vector<bool> { false });
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
} // namespace

namespace
{
using RealWindowEditorAbout = quarmelo::test::ShownEditor;

TEST_F (RealWindowEditorAbout, OpeningFocusesTheCloseButtonAndEscapeThroughTheWindowCloses)
{
    auto& panel = editor->getAboutPanel();
    int closes = 0;
    panel.onClose = [&closes] { ++closes; };

    panel.open();
    ASSERT_TRUE (panel.isShowing());
    EXPECT_TRUE (panel.getCloseButton().hasKeyboardFocus (false));

    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress ('q'));
    EXPECT_TRUE (panel.isVisible());
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (closes, 1);
}
} // namespace
