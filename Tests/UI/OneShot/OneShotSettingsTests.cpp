/*
 * Follows a playback edit from the control to the model and back. Sliders, markers and menus
 * change the panel's own settings first, and a commit then sends them as one request and leaves
 * the panel pending. While pending, loading previews do not move the controls; a finished or
 * failed answer hands them back to the model's settings. An edit made against a preview that has
 * since been replaced is dropped.
 */
#include "OneShotPanelRig.h"

#include "SyntheticMouse.h"
#include "UI/Panels/OneShotPlaybackEdit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::OneShotFakeModel;
using quarmelo::test::OneShotPanelRig;
using quarmelo::test::PlaybackSettings;
using Kind = OneShotFakeModel::Kind;
using namespace vornith::ui;

// A loop from 0.2 to 0.8 over the whole sample, with the given mode.
PlaybackSettings withLoop (int mode)
{
    PlaybackSettings p;
    p.loopStart = 0.2;
    p.loopEnd = 0.8;
    p.loopMode = mode;
    return p;
}

// The values on the way change just the panel, so four steps give one request carrying the last,
// 0.35. Sending every step would start a new load for each mouse move.
TEST (OneShotSettings, ASliderDragSendsOnceAtItsEnd)
{
    OneShotPanelRig rig;
    rig.dragSlider (startPosition, { 0.1, 0.2, 0.3, 0.35 });
    const auto sent = rig.model.requestsOf (Kind::playback);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_NEAR (sent[0].settings.start, 0.35, 1e-12);
    EXPECT_TRUE (rig.panel->isPending());
    EXPECT_NEAR (rig.panel->waveformEditor().settings().start, 0.35, 1e-12);
}

// With no drag in progress there is no end to wait for, so the change is committed straight away.
TEST (OneShotSettings, AValueChangeOutsideADragSendsAtOnce)
{
    OneShotPanelRig rig;
    rig.panel->slider (endPosition).setValue (0.5, juce::sendNotificationSync);
    ASSERT_EQ (rig.model.requestsOf (Kind::playback).size(), 1u);
    EXPECT_EQ (rig.model.requestsOf (Kind::playback)[0].settings.end, 0.5);
}

TEST (OneShotSettings, EndBelowTheLoopPullsItAndTheSlidersFollow)
{
    OneShotPanelRig rig;
    rig.model.previews[0] = OneShotFakeModel::sample ("kick", 60, "k1", withLoop (1));
    // The preview was replaced behind the panel's back; until this refresh the panel would still
    // hold the settings without a loop.
    rig.panel->refresh();
    EXPECT_TRUE (rig.panel->slider (loopEndPosition).isEnabled()) << "a loop is set";
    // An end of 0.5 lies below the loop end of 0.8, which is pulled down to 0.5. The loop end
    // slider has to show this too, although it was not touched itself.
    rig.panel->slider (endPosition).setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (rig.panel->settings().loopEnd, 0.5);
    EXPECT_EQ (rig.panel->slider (loopEndPosition).getValue(), 0.5);
    EXPECT_FALSE (rig.panel->slider (loopEndPosition).isEnabled()) << "disabled while the request loads";
}

TEST (OneShotSettings, LoopSlidersAreOffWithoutALoop)
{
    OneShotPanelRig rig;
    EXPECT_TRUE (rig.panel->slider (startPosition).isEnabled());
    EXPECT_FALSE (rig.panel->slider (loopStartPosition).isEnabled());
    EXPECT_FALSE (rig.panel->slider (loopFadePosition).isEnabled());
}

// A choice is a menu item ID, which is the loop mode plus 1. Choosing the current mode sends
// nothing, and neither do 4, which is past the last item, and 0, which JUCE reports when a menu is
// dismissed.
TEST (OneShotSettings, LoopModeChoices)
{
    OneShotPanelRig rig;
    rig.panel->applyLoopModeChoice (1); // "OFF" is already set
    EXPECT_TRUE (rig.model.requestsOf (Kind::playback).empty());
    EXPECT_FALSE (rig.panel->isPending());

    rig.panel->applyLoopModeChoice (4);
    rig.panel->applyLoopModeChoice (0);
    EXPECT_TRUE (rig.model.requestsOf (Kind::playback).empty());

    // ID 3 becomes loop mode 2. The caption and the tick in the menu follow at once, without
    // waiting for the model's answer.
    rig.panel->applyLoopModeChoice (3);
    ASSERT_EQ (rig.model.requestsOf (Kind::playback).size(), 1u);
    EXPECT_EQ (rig.model.requestsOf (Kind::playback)[0].settings.loopMode, 2);
    EXPECT_EQ (rig.button ("oneshot.loop.mode").getButtonText(), "PING-PONG LOOP");

    juce::StringArray items;
    const auto modes = rig.panel->loopModeMenu(); // the iterator keeps a reference
    for (juce::PopupMenu::MenuItemIterator it (modes); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text
                   + (it.getItem().isTicked ? " *" : ""));
    EXPECT_EQ (items.joinIntoString (","), "1 OFF,2 FORWARD,3 PING-PONG *");
}

TEST (OneShotSettings, DirectionFlipsAndCommits)
{
    OneShotPanelRig rig;
    // Calls the handler directly, so nothing has to be dispatched.
    rig.button ("oneshot.direction").onClick();
    ASSERT_EQ (rig.model.requestsOf (Kind::playback).size(), 1u);
    EXPECT_TRUE (rig.model.requestsOf (Kind::playback)[0].settings.reverse);
    EXPECT_EQ (rig.button ("oneshot.direction").getButtonText(), "REVERSE");
}

// Guards against the thumb jumping back while a request is under way. A busy preview with start 0
// leaves the panel at 0.3 and still pending.
TEST (OneShotSettings, ALoadingPreviewAfterACommitMovesNoControl)
{
    OneShotPanelRig rig;
    rig.panel->slider (startPosition).setValue (0.3, juce::sendNotificationSync);
    ASSERT_TRUE (rig.panel->isPending());

    // Another loading preview, carrying other settings (as a queued root change would).
    rig.model.publishCopy (0, [] (quarmelo::test::OneShotPreview& p)
                           {
                               p.busy = true;
                               p.playback = PlaybackSettings {};
                           });
    rig.panel->refresh();
    EXPECT_NEAR (rig.panel->settings().start, 0.3, 1e-12);
    EXPECT_NEAR (rig.panel->slider (startPosition).getValue(), 0.3, 1e-12);
    EXPECT_TRUE (rig.panel->isPending());

    // The finished answer hands control back to the model's settings.
    auto answer = PlaybackSettings {};
    // Differs from the 0.3 that was sent, so the check can tell the model's answer from the
    // panel's own value.
    answer.start = 0.31;
    rig.model.publishCopy (0, [&answer] (quarmelo::test::OneShotPreview& p)
                           {
                               p.busy = false;
                               p.playback = answer;
                           });
    rig.panel->refresh();
    EXPECT_FALSE (rig.panel->isPending());
    EXPECT_EQ (rig.panel->settings().start, 0.31);
    EXPECT_EQ (rig.panel->slider (startPosition).getValue(), 0.31);
}

// A failure also ends the wait. The start returns to 0, the value the failed preview carries, so
// the panel does not go on showing settings the lane does not use.
TEST (OneShotSettings, AFailureClearsPendingAndRestoresTheLanesSettings)
{
    OneShotPanelRig rig;
    rig.panel->slider (startPosition).setValue (0.3, juce::sendNotificationSync);
    rig.model.fail (0, "Those settings cannot be used.", PlaybackSettings {});
    rig.panel->refresh();
    EXPECT_FALSE (rig.panel->isPending());
    EXPECT_EQ (rig.panel->settings().start, 0.0);
}

// The commit compares the model's current preview with the one the edit was based on. Sending the
// edit would overwrite the newer end of 0.7 with the old one, so the panel drops it and takes over
// the newer settings.
TEST (OneShotSettings, ANewerWaitingPreviewCancelsTheCommit)
{
    OneShotPanelRig rig;
    auto newer = PlaybackSettings {};
    newer.end = 0.7;
    rig.model.publishCopy (0, [&newer] (quarmelo::test::OneShotPreview& p) { p.playback = newer; });
    // The panel has not polled yet: its edit was made against the old preview.
    rig.panel->slider (startPosition).setValue (0.3, juce::sendNotificationSync);
    EXPECT_TRUE (rig.model.requestsOf (Kind::playback).empty());
    EXPECT_EQ (rig.panel->settings().end, 0.7);
    EXPECT_EQ (rig.panel->settings().start, 0.0);
    EXPECT_FALSE (rig.panel->isPending());
}

// A preview that arrives mid-drag makes the rest of that drag void: the value 0.4 is ignored and
// its end sends nothing. The end does reset the state, so the following drag is sent as usual.
TEST (OneShotSettings, ANewPreviewDuringADragAbandonsIt)
{
    OneShotPanelRig rig;
    auto& s = rig.panel->slider (startPosition);
    s.onDragStart();
    s.setValue (0.2, juce::sendNotificationSync);
    rig.model.finish (0);
    rig.panel->refresh();
    s.setValue (0.4, juce::sendNotificationSync);
    s.onDragEnd();
    EXPECT_TRUE (rig.model.requestsOf (Kind::playback).empty());
    EXPECT_EQ (rig.panel->settings().start, 0.0) << "the lane's settings, as the new preview has them";
    EXPECT_EQ (s.getValue(), 0.0) << "the thumb goes back to the settings";

    s.onDragStart();
    s.setValue (0.1, juce::sendNotificationSync);
    s.onDragEnd();
    EXPECT_EQ (rig.model.requestsOf (Kind::playback).size(), 1u) << "the next drag works again";
}

TEST (OneShotSettings, AMarkerDragIsOneCommit)
{
    OneShotPanelRig rig;
    rig.panel->setBounds (0, 0, 660, 440);
    auto& editor = rig.panel->waveformEditor();
    quarmelo::test::SyntheticMouse mouse (editor);
    // The waveform is 628 pixels wide and its 608 pixel track starts 10 pixels in, so a fraction
    // of 0.1 lies at x = 10 + 60.8 = 70.8.
    mouse.press ({ 10.0f + 608.0f * 0.1f, 10.0f });
    mouse.dragTo (30.0f, 0.0f);
    mouse.dragTo (60.0f, 0.0f);
    EXPECT_TRUE (rig.model.requestsOf (Kind::playback).empty());
    // The slider follows the marker during the drag, although no request has been sent yet.
    EXPECT_NEAR (rig.panel->slider (startPosition).getValue(), editor.settings().start, 1e-5);
    mouse.release();
    EXPECT_EQ (rig.model.requestsOf (Kind::playback).size(), 1u);
}

// The menu has one submenu per octave. Ten full octaves and the eight notes from C9 up make 10 x
// 12 + 8 = 128 items.
TEST (OneShotSettings, RootNoteMenuAndChoice)
{
    OneShotPanelRig rig;
    const auto menu = rig.panel->rootNoteMenu();
    juce::StringArray octaves;
    int items = 0;
    bool ids = true;
    juce::String ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        octaves.add (it.getItem().text);
        for (juce::PopupMenu::MenuItemIterator note (*it.getItem().subMenu); note.next();)
        {
            const auto& item = note.getItem();
            // Adding 1 to the note keeps ID 0 free, since JUCE uses 0 for a dismissed menu. The
            // last argument makes note 60 read as C4.
            ids = ids && item.text == juce::MidiMessage::getMidiNoteName (item.itemID - 1, true, true, 4);
            // The IDs are appended, so a second ticked item would lengthen the string and fail the
            // comparison with "61", which is note 60.
            if (item.isTicked)
                ticked << item.itemID;
            ++items;
        }
    }
    EXPECT_EQ (octaves.size(), 11);
    EXPECT_EQ (octaves[0], "C-1");
    EXPECT_EQ (octaves[10], "C9");
    EXPECT_EQ (items, 128);
    EXPECT_TRUE (ids) << "item id is the note + 1";
    EXPECT_EQ (ticked, "61");

    rig.button ("oneshot.audition").setState (juce::Button::buttonDown);
    // ID 70 is note 69, or A4. The held audition was playing the old root, so it has to be
    // released.
    rig.panel->applyRootNoteChoice (70);
    ASSERT_EQ (rig.model.requestsOf (Kind::root).size(), 1u);
    EXPECT_EQ (rig.model.requestsOf (Kind::root)[0].note, 69);
    EXPECT_EQ (rig.panel->auditionNote(), -1) << "a new root releases the audition";
    // ID 129 would be note 128, one past the MIDI range, and 0 is a dismissed menu; the request
    // count stays at one.
    rig.panel->applyRootNoteChoice (129);
    rig.panel->applyRootNoteChoice (0);
    EXPECT_EQ (rig.model.requestsOf (Kind::root).size(), 1u);
    rig.panel->refresh();
    EXPECT_EQ (rig.button ("oneshot.root").getButtonText(), "ROOT A4");
}
} // namespace
