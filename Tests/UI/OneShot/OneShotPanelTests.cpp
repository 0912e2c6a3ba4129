/*
 * Drives a one-shot panel over the fake model and checks what a user would meet: captions, layout,
 * scaling, audition, import, and closing. Most tests build a fresh rig, act through a button or a
 * panel method, and then read the model's recorded notes and requests. The panel learns of model
 * changes when it polls, so a test that alters the model calls refresh() or timerCallback() before
 * it looks at the panel. Clicks sent with triggerClick() arrive as posted messages and need
 * dispatchPendingMessages() before their effect can be seen.
 */
#include "OneShotPanelRig.h"

#include "MessagePump.h"

#include "UI/Panels/OneShotPlaybackEdit.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::OneShotFakeModel;
using quarmelo::test::OneShotPanelRig;
using quarmelo::test::PlaybackSettings;
using Kind = OneShotFakeModel::Kind;
using Note = OneShotFakeModel::Note;
using namespace vornith::ui;

// Pins the panel's fixed surface: its size, captions, titles, tooltips and component IDs. Other
// code and tests find children by these IDs, so renaming one breaks the lookups.
TEST (OneShotPanel, ButtonsComponentsAndSize)
{
    OneShotPanelRig rig;
    auto& panel = *rig.panel;
    EXPECT_EQ (panel.getComponentID(), "oneshot.panel");
    EXPECT_EQ (panel.getWidth(), 660);
    EXPECT_EQ (panel.getHeight(), 440);

    struct Row
    {
        const char* id;
        const char* text;
        const char* title;
        const char* tooltip;
    };
    const Row rows[] {
        { "oneshot.browse", "SAMPLES", "", "" },
        { "oneshot.edit", "EDIT", "", "" },
        { "oneshot.category", "ALL CATEGORIES", "", "" },
        { "oneshot.previous", "<", "", "" },
        { "oneshot.next", ">", "", "" },
        { "oneshot.audition", "AUDITION", "Audition one-shot",
          "Hold to audition at the root note; existing held notes are left alone" },
        { "IMPORT", "IMPORT", "",
          "Choose one sample, or up to four files for round-robin playback in selection order" },
        { "CLEAR", "CLEAR", "", "" },
        { "oneshot.close", "Close", "Close One-Shot editor", "Close One-Shot editor" },
        { "oneshot.root", "ROOT C4", "", "" },
        { "oneshot.direction", "NORMAL", "", "" },
        { "oneshot.loop.mode", "LOOP OFF", "", "" },
    };
    // Counts the text buttons among the direct children. The table above has 12 rows, so the count
    // together with the row checks means that a button added to the panel must also be added to
    // the table.
    int buttons = 0;
    for (auto* child : panel.getChildren())
        buttons += dynamic_cast<juce::TextButton*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (buttons, 12);
    for (const auto& row : rows)
    {
        // button() tries the component ID first and the caption second, and throws when neither
        // matches. IMPORT and CLEAR are found by caption, which is why their IDs are checked to be
        // empty further down.
        auto& b = rig.button (row.id);
        EXPECT_EQ (b.getButtonText(), row.text) << row.id;
        EXPECT_EQ (b.getTitle(), row.title) << row.id;
        EXPECT_EQ (b.getTooltip(), row.tooltip) << row.id;
    }
    EXPECT_TRUE (rig.button ("IMPORT").getComponentID().isEmpty());
    EXPECT_TRUE (rig.button ("CLEAR").getComponentID().isEmpty());

    for (const char* id : { "oneshot.samples", "oneshot.waveform.editor", "oneshot.current-sample", "oneshot.start",
                            "oneshot.end", "oneshot.loop.start", "oneshot.loop.end", "oneshot.loop.fade" })
        EXPECT_NE (panel.findChildWithID (id), nullptr) << id;
    EXPECT_EQ (panel.list().getName(), "One-Shot samples");
    EXPECT_EQ (panel.slider (loopFadePosition).getTooltip(),
               "Loop overlap / turn smoothing, as a percentage of half the loop length");
}

// Starts on the browse page and switches by a real click. The list begins at y = 146 and ends at
// 146 + 260 = 406, the same bottom edge as the page area of the edit page (108 + 298).
TEST (OneShotPanel, PagesShowTheirOwnControls)
{
    OneShotPanelRig rig (false);
    auto& panel = *rig.panel;
    EXPECT_FALSE (panel.isEditPage());
    EXPECT_TRUE (rig.button ("oneshot.browse").getToggleState());
    EXPECT_TRUE (panel.list().isVisible());
    EXPECT_FALSE (panel.waveformEditor().isVisible());
    EXPECT_EQ (panel.list().getBounds(), juce::Rectangle<int> (16, 146, 628, 260));

    // triggerClick() only posts the click; without the dispatch on the next line the panel would
    // still be on the browse page.
    rig.button ("oneshot.edit").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (panel.isEditPage());
    EXPECT_TRUE (panel.waveformEditor().isVisible());
    EXPECT_FALSE (panel.list().isVisible());
}

// Fixes the edit page's geometry in panel coordinates. The page area is the 660 pixel width less
// 16 on both sides, which gives 628. The sliders sit in columns 209 pixels apart (x = 27, 236,
// 445) and in rows 52 apart (y = 311, 363).
TEST (OneShotPanel, EditPageLayout)
{
    OneShotPanelRig rig;
    auto& panel = *rig.panel;
    EXPECT_TRUE (rig.button ("oneshot.edit").getToggleState());
    EXPECT_FALSE (rig.button ("oneshot.browse").getToggleState());
    EXPECT_FALSE (panel.list().isVisible());
    EXPECT_FALSE (rig.button ("oneshot.category").isVisible());
    EXPECT_EQ (panel.pageArea(), juce::Rectangle<int> (16, 108, 628, 298));
    EXPECT_EQ (panel.waveformEditor().getBounds(), juce::Rectangle<int> (16, 108, 628, 133));
    EXPECT_EQ (rig.button ("oneshot.close").getBounds(), juce::Rectangle<int> (608, 16, 28, 28));
    EXPECT_EQ (panel.slider (startPosition).getBounds(), juce::Rectangle<int> (27, 311, 181, 27));
    EXPECT_EQ (panel.slider (loopStartPosition).getBounds(), juce::Rectangle<int> (445, 311, 181, 27));
    EXPECT_EQ (panel.slider (loopFadePosition).getBounds(), juce::Rectangle<int> (236, 363, 181, 27));
    EXPECT_EQ (rig.button ("CLEAR").getBounds(), juce::Rectangle<int> (500, 66, 68, 30));
}

// Compares two transforms entry by entry with a small tolerance, since the panel may reach the
// same float values by a different order of operations. The first pair names its type so that the
// braced ones after it can be converted to it.
void expectTransform (const juce::AffineTransform& got, const juce::AffineTransform& wanted, const char* what)
{
    for (auto [a, b] : { std::pair { got.mat00, wanted.mat00 }, { got.mat01, wanted.mat01 }, { got.mat02, wanted.mat02 },
                         { got.mat10, wanted.mat10 }, { got.mat11, wanted.mat11 }, { got.mat12, wanted.mat12 } })
        EXPECT_NEAR (a, b, 1e-4) << what;
}

TEST (OneShotPanel, FitsIntoItsParentWithAMargin)
{
    OneShotPanelRig rig;
    juce::Component host;
    host.setSize (500, 300);
    host.addAndMakeVisible (*rig.panel);
    // The height decides here: 300 less a margin of 12 above and below leaves 276 for 440, a scale
    // of about 0.627, while the width would allow (500 - 24) / 660, about 0.721. The scaled panel
    // is 414 by 276, so it is centred at an offset of (43, 12).
    const float scale = 276.0f / 440.0f;
    const auto expected = juce::AffineTransform::scale (scale).translated ((500.0f - 660.0f * scale) * 0.5f,
                                                                           (300.0f - 440.0f * scale) * 0.5f);
    expectTransform (rig.panel->getTransform(), expected, "scaled down");

    // Resizing the host is enough to refit the panel. The scale stops at 1, so the spare room goes
    // into the offsets: (2000 - 660) / 2 = 670 and (1200 - 440) / 2 = 380.
    host.setSize (2000, 1200);
    expectTransform (rig.panel->getTransform(), juce::AffineTransform::translation (670.0f, 380.0f), "never grows");
    // The host is declared after the rig and is destroyed before it, so the panel is taken out
    // while both still exist.
    host.removeChildComponent (rig.panel.get());
}

// Pressing the button sends a note-on for the sample's root at velocity 0.75, and letting go sends
// the matching note-off. setState() reports the change synchronously, so no message dispatch is
// needed.
TEST (OneShotPanel, AuditionHoldsTheRootNoteAndLeavesHeldNotesAlone)
{
    OneShotPanelRig rig;
    auto& audition = rig.button ("oneshot.audition");
    audition.setState (juce::Button::buttonDown);
    EXPECT_EQ (rig.panel->auditionNote(), 60);
    audition.setState (juce::Button::buttonNormal);
    EXPECT_EQ (rig.model.notes, (std::vector<Note> { { true, 60, 0.75f }, { false, 60, 0.0f } }));

    rig.model.notes.clear();
    // Note 60 now counts as held by something else. A note-off from the panel would cut that note
    // short, so the press must send nothing and the release must not send an off either.
    rig.model.held[60] = true;
    audition.setState (juce::Button::buttonDown);
    audition.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (rig.model.notes.empty()) << "a note held elsewhere gets no note on or off";
}

// An audition belongs to the sample it was started on. A repeated finish of that sample leaves the
// note sounding, but a new request ends it at the next refresh, and auditionNote() then returns
// -1.
TEST (OneShotPanel, TheNextRequestEndsTheAuditionTheSameSampleFinishedKeepsIt)
{
    OneShotPanelRig rig;
    auto& audition = rig.button ("oneshot.audition");
    audition.setState (juce::Button::buttonDown);

    rig.model.finish (0); // the same sample, finished again
    rig.panel->refresh();
    EXPECT_EQ (rig.panel->auditionNote(), 60);
    EXPECT_EQ (rig.model.notes.size(), 1u);

    rig.model.setOneShotPlayback (0, PlaybackSettings {}); // any request publishes a loading preview
    rig.panel->refresh();
    EXPECT_EQ (rig.panel->auditionNote(), -1);
    EXPECT_EQ (rig.model.notes.back(), (Note { false, 60, 0.0f }));

    audition.setState (juce::Button::buttonNormal);
    EXPECT_EQ (rig.model.notes.size(), 2u) << "releasing afterwards sends no second note-off";
}

// The label shows the first name and the number of variations, and its tooltip lists the play
// order counted from 1. While loading, the name gives way to LOADING... but the count stays.
TEST (OneShotPanel, RoundRobinNameAndTooltip)
{
    OneShotPanelRig rig;
    rig.model.publishCopy (0, [] (quarmelo::test::OneShotPreview& p)
                           {
                               p.variationCount = 3;
                               p.variationNames = { "kick", "kick b", "kick c" };
                           });
    rig.panel->refresh();
    auto* name = dynamic_cast<juce::Label*> (rig.panel->findChildWithID ("oneshot.current-sample"));
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getText(), "kick / 3 samples");
    EXPECT_EQ (name->getTooltip(), "Round-robin order (retrigger to advance):\n1. kick\n2. kick b\n3. kick c");

    rig.model.setOneShotPlayback (0, PlaybackSettings {});
    rig.panel->refresh();
    EXPECT_EQ (name->getText(), "LOADING... / 3 samples");

    OneShotPanelRig empty (true, false);
    auto* blank = dynamic_cast<juce::Label*> (empty.panel->findChildWithID ("oneshot.current-sample"));
    EXPECT_EQ (blank->getText(), "Choose a sample");
    EXPECT_EQ (blank->getTooltip(), "Choose a factory sample or import your own");
}

struct AudioFiles
{
    AudioFiles()
    {
        folder.createDirectory();
        for (const char* name : { "a.wav", "b.WAV", "c.aiff", "d.flac", "e.wav" })
        {
            const auto file = folder.getChildFile (name);
            file.replaceWithText ("x");
            paths.add (file.getFullPathName());
        }
    }
    ~AudioFiles() { folder.deleteRecursively(); }

    // Initialised before the constructor body runs, which creates the folder and fills it.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("oneshot-panel-test", "", false);
    juce::StringArray paths;
};

// Five files are one over the limit. The whole selection is refused instead of being cut to the
// first four, so the model sees no request. The rig records the message as title, a bar, then
// text.
TEST (OneShotPanel, FiveImportedFilesAreRefusedWithAMessage)
{
    AudioFiles files;
    OneShotPanelRig rig;
    rig.chosenFiles = files.paths;
    rig.button ("IMPORT").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (rig.messages,
               (std::vector<juce::String> { "One-Shot samples|Choose up to four samples for round-robin playback." }));
    EXPECT_TRUE (rig.model.requests.empty());
}

TEST (OneShotPanel, ImportedFilesLoadInOrderWithThePanelsSettings)
{
    AudioFiles files;
    OneShotPanelRig rig;
    rig.panel->changeSetting (startPosition, 0.25);
    // Picked in the order c.aiff, a.wav, so a panel that sorted the paths would fail. The changed
    // start of 0.25 has sent no request by itself; it travels with the import.
    rig.chosenFiles = juce::StringArray { files.paths[2], files.paths[0] };
    rig.panel->chooseFile();
    ASSERT_EQ (rig.model.requests.size(), 1u);
    const auto& r = rig.model.requests[0];
    EXPECT_EQ (r.kind, Kind::files);
    EXPECT_EQ (r.texts, (std::vector<std::string> { files.paths[2].toStdString(), files.paths[0].toStdString() }));
    EXPECT_EQ (r.settings.start, 0.25);

    OneShotPanelRig empty (true, false);
    // A single path goes out as a file request, two as a files request.
    empty.chosenFiles = juce::StringArray { files.paths[1] };
    empty.panel->chooseFile();
    ASSERT_EQ (empty.model.requests.size(), 1u);
    EXPECT_EQ (empty.model.requests[0].kind, Kind::file);
    EXPECT_EQ (empty.model.requests[0].settings, PlaybackSettings {}) << "nothing loaded: the default settings";

    EXPECT_TRUE (rig.panel->isInterestedInFileDrag ({ files.paths[0], files.paths[3] }));
    EXPECT_FALSE (rig.panel->isInterestedInFileDrag (files.paths)) << "five files";
    EXPECT_FALSE (rig.panel->isInterestedInFileDrag ({ files.folder.getFullPathName() }));
}

// The panel finds out about the switch in its poll, which the test calls by hand instead of
// waiting for the timer. Detaching also has to end the sounding audition, as otherwise note 60
// would hang.
TEST (OneShotPanel, ASwitchedOffLaneDetachesHidesAndReleases)
{
    OneShotPanelRig rig;
    rig.panel->setVisible (true);
    rig.button ("oneshot.audition").setState (juce::Button::buttonDown);
    rig.model.setLaneOn (0, false);
    rig.panel->timerCallback();
    EXPECT_FALSE (rig.panel->isVisible());
    EXPECT_FALSE (rig.panel->isTimerRunning());
    EXPECT_FALSE (rig.panel->isLive());
    EXPECT_EQ (rig.model.notes.back(), (Note { false, 60, 0.0f }));
    for (auto* child : rig.panel->getChildren())
        EXPECT_FALSE (child->isEnabled());

    rig.model.setLaneOn (0, true);
    EXPECT_FALSE (rig.panel->isLive()) << "a detached panel stays inert";
    // Neither call may reach the model, although the lane is on again: being detached is final for
    // this panel object.
    rig.panel->chooseFile();
    rig.panel->applyLoopModeChoice (2);
    EXPECT_TRUE (rig.model.requests.empty());
}

// Escape is consumed and both hides and detaches the panel. Another key returns false, which lets
// JUCE offer it to the parent components.
TEST (OneShotPanel, EscapeAndCloseClose)
{
    OneShotPanelRig rig;
    rig.panel->setVisible (true);
    EXPECT_FALSE (rig.panel->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (rig.panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.panel->isVisible());
    EXPECT_FALSE (rig.panel->isLive());
}

TEST (OneShotPanel, ClearRequestsAndDisablesWhileLoading)
{
    OneShotPanelRig rig;
    rig.button ("CLEAR").triggerClick();
    quarmelo::test::dispatchPendingMessages();
    // The clear request leaves a loading preview in the model; the refresh makes the panel see it
    // and disable the button.
    rig.panel->refresh();
    ASSERT_FALSE (rig.model.requestsOf (Kind::clear).empty());
    EXPECT_FALSE (rig.button ("CLEAR").isEnabled()) << "loading";
}
} // namespace

namespace
{
// Slot 0 stands for the primary sample and slot n for variations[n - 1], so slot 2 selects the
// third sample. The pointers are compared, so the very preview object must be drawn, not an equal
// one.
TEST (OneShotPanel, TheRoundRobinSampleNowPlayingIsDrawn)
{
    OneShotPanelRig rig;
    const auto second = OneShotFakeModel::sample ("kick b");
    const auto third = OneShotFakeModel::sample ("kick c");
    rig.model.variations = { second, third };
    rig.model.playbackPosition = 0.3;
    rig.model.playbackSlot = 2;
    rig.panel->refresh();
    EXPECT_EQ (rig.panel->waveformEditor().drawnPreview(), third.get());

    // A negative position means nothing is playing. It outweighs the slot, which is still 2 here.
    rig.model.playbackPosition = -1.0;
    rig.panel->refresh();
    EXPECT_EQ (rig.panel->waveformEditor().drawnPreview(), rig.model.previews[0].get()) << "stopped: the primary";
}
} // namespace
