// What the main page's callbacks do on the real processor: arpeggiator
// settings, One Note against the arpeggiator, presets, dice options, undo.

#include "EditorShellFixture.h"

#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "DSP/Modulation/ModDestinations.h"
#include "UI/Panels/LfoExpandedEditor.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/LfoShapeMenu.h"

namespace
{
using quarmelo::test::EditorShell;
using quarmelo::test::viewWord;

// Each test starts with the editor already open, so page() and artboard() can be used from its
// first line.
struct MainPageWiring : EditorShell
{
    void SetUp() override { open(); }
    // Goes through the callback the editor attached to the page, not straight to the processor, so
    // these tests cover that wiring as well as the stored result.
    void set (const char* key, int value) { page().onArpeggiatorSetting (key, value); }
    /** Two presets in the test's own user folder, so there is something to step through. */
    void saveTwoUserPresets()
    {
        auto& presets = processor.getPresetManager();
        juce::String error;
        // A failed ASSERT in a helper ends only the helper, and the calling test runs on. That is
        // why a test that needs the presets checks their number again for itself.
        ASSERT_TRUE (presets.saveUserPreset ("Alpha", "LEAD", true, error, "Tester")) << error;
        ASSERT_TRUE (presets.saveUserPreset ("Beta", "PAD", true, error)) << error;
        presets.rescan();
    }

    // Sets One Note on the processor directly, without the page, so a test can start from that
    // state. It then checks the published flag, which is what the tests read.
    void switchOneNote (bool on)
    {
        processor.getOneNote().setEnabled (on);
        ASSERT_EQ (processor.getOneNote().publishedEnabled(), on);
    }
};

TEST_F (MainPageWiring, ModeFourSetsTheThirdModeBitAndClearsTheLowBits)
{
    // Mode 4 is binary 100: its top bit is kept at bit 9, and its two low bits at bits 2 and 3 are
    // zero. Mode 3 (binary 011) goes first so that those low bits have something to clear. The
    // mask 0x20C covers just these three bits.
    set ("mode", 3);
    set ("mode", 4);
    EXPECT_EQ (arpWord() & 0x20Cu, 0x200u);
    EXPECT_EQ (undoSteps(), 2u);
}

TEST_F (MainPageWiring, OutOfRangeSettingsLeaveTheWordAndAddNoStep)
{
    const auto before = arpWord();
    struct Case { const char* key; int value; };
    // The cases sit just outside the accepted ranges: mode 4, rate 6 and octaves 4 are accepted in
    // other tests, while mode 5, rate 8 and octaves 0 and 5 are refused. The last case is a key
    // that is not a setting at all.
    for (const auto& c : { Case { "mode", 5 }, Case { "rate", 8 }, Case { "octaves", 0 }, Case { "octaves", 5 },
                           Case { "colour", 1 } })
    {
        set (c.key, c.value);
        EXPECT_EQ (arpWord(), before) << c.key << " " << c.value;
    }
    EXPECT_EQ (undoSteps(), 0u);
    // A refused value must not leave a transaction open either, because later edits would then
    // fall into it instead of making steps of their own.
    EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
}

TEST_F (MainPageWiring, EachSettingIsOneUndoStep)
{
    const auto before = arpWord();
    set ("rate", 6);
    set ("octaves", 4);
    set ("latch", 1);
    EXPECT_EQ (undoSteps(), 3u);
    // The rate is held in bits 4 to 6, so shifting right by four and masking with 7 gives it back:
    // 6 is stored as 0x60. The latch and octave changes made after it must leave these bits alone.
    EXPECT_EQ ((arpWord() >> 4) & 7u, 6u);
    // One undo for each of the three settings has to bring back the whole word, which shows that
    // no step holds two settings and none holds only part of one.
    ASSERT_TRUE (processor.undoEdit());
    ASSERT_TRUE (processor.undoEdit());
    ASSERT_TRUE (processor.undoEdit());
    EXPECT_EQ (arpWord(), before);
}

TEST_F (MainPageWiring, SyncIsOneGestureOnItsParameter)
{
    // Sync is a parameter of its own and not a bit of the arpeggiator word, so it is read through
    // the parameter tree. An unknown id gives a null pointer here, hence the check before the
    // first load.
    auto* sync = processor.getParameterTree().getRawParameterValue ("arp.sync");
    ASSERT_NE (sync, nullptr);
    set ("sync", 0);
    EXPECT_EQ (sync->load(), 0.0f);
    set ("sync", 1);
    EXPECT_EQ (sync->load(), 1.0f);
    EXPECT_EQ (undoSteps(), 2u);
}

TEST_F (MainPageWiring, WhileOneNotePlaysOnlyTheOnSwitchActs)
{
    switchOneNote (true);
    // Cleared after One Note is switched on, so that the step counts below start from zero
    // whatever the setup added.
    processor.getEditHistory().clear();
    const auto before = arpWord();
    auto* rate = processor.getParameterTree().getRawParameterValue ("arp.rateHz");
    const float rateBefore = rate->load();

    // The value 1 is not one of the refused values tested above, so it is One Note that holds
    // these settings back. Sync lies outside the word, so for that key the proof is the step count
    // staying at zero.
    for (const char* key : { "latch", "mode", "rate", "octaves", "sync" })
        set (key, 1);
    // A rate drag is held back too, and its begin and end calls must not leave an empty step in
    // the history.
    page().onArpeggiatorRateGesture (true);
    page().onArpeggiatorRate (20.0f);
    page().onArpeggiatorRateGesture (false);
    EXPECT_EQ (arpWord(), before);
    EXPECT_EQ (rate->load(), rateBefore);
    EXPECT_EQ (undoSteps(), 0u);

    // The on switch is the exception: it turns One Note off and the arpeggiator on together, as
    // one step.
    set ("enabled", 1);
    EXPECT_FALSE (processor.getOneNote().publishedEnabled());
    EXPECT_EQ (arpWord() & 1u, 1u);
    EXPECT_EQ (undoSteps(), 1u);

    // A single undo has to restore both sides, since undoing only one would leave the two both on
    // or both off.
    ASSERT_TRUE (processor.undoEdit());
    EXPECT_TRUE (processor.getOneNote().publishedEnabled());
    EXPECT_EQ (arpWord() & 1u, 0u);
}

TEST_F (MainPageWiring, AFreeRateDragIsOneGestureOnTheRate)
{
    auto* rate = processor.getParameterTree().getRawParameterValue ("arp.rateHz");
    // The begin and end calls enclose both values, so the drag counts as one step and the last
    // value, 12.5, is the one that stays.
    page().onArpeggiatorRateGesture (true);
    page().onArpeggiatorRate (3.0f);
    page().onArpeggiatorRate (12.5f);
    page().onArpeggiatorRateGesture (false);
    EXPECT_NEAR (rate->load(), 12.5f, 0.01f);
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (MainPageWiring, TheOneNoteButtonLeavesTheArpeggiatorOffInTheSameStep)
{
    set ("enabled", 1);
    // Switching the arpeggiator on made a step of its own. Clearing it leaves only the One Note
    // button to be counted.
    processor.getEditHistory().clear();
    ASSERT_EQ (arpWord() & 1u, 1u);

    page().onOneNoteAction ("enable", nullptr);
    EXPECT_TRUE (processor.getOneNote().publishedEnabled());
    EXPECT_EQ (arpWord() & 1u, 0u);
    EXPECT_EQ (undoSteps(), 1u);

    // A mood change is a step of its own and does not join the one made by the enable button.
    page().onOneNoteAction ("next-mood", nullptr);
    EXPECT_EQ (undoSteps(), 2u);
}

TEST_F (MainPageWiring, TheDiceScopeChangesAreStoredInTheViewWord)
{
    auto* actions = artboard().getOneNoteActions();
    ASSERT_NE (actions, nullptr);
    ASSERT_TRUE (actions->onDiceScopeChanged);
    // The first argument is the pattern option and the second the sound option. The second call
    // below changes only the pattern, to show that the sound option is kept.
    actions->onDiceScopeChanged (true, true);
    EXPECT_TRUE (view().randomizePattern);
    EXPECT_TRUE (view().randomizeSound);

    actions->onDiceScopeChanged (false, true);
    EXPECT_FALSE (view().randomizePattern);
    EXPECT_TRUE (view().randomizeSound);
}

TEST_F (MainPageWiring, TheDiceOptionsComeFromTheViewWord)
{
    // The word is written while no editor exists, so the options read below can come only from the
    // word. The two flags differ, so mixing them up would show.
    editor.reset();
    processor.setViewStateWord (viewWord (0, 0, 0, 0, false, true));
    // The actions object lives with the artboard, so a new editor reads the word.
    open();
    auto* actions = artboard().getOneNoteActions();
    ASSERT_NE (actions, nullptr);
    EXPECT_FALSE (actions->diceRandomizesPattern);
    EXPECT_TRUE (actions->diceRandomizesSound);
}

TEST_F (MainPageWiring, PresetStepsChangeTheTextAtOnce)
{
    auto& presets = processor.getPresetManager();
    saveTwoUserPresets();
    ASSERT_GE (presets.getNumPresets(), 2);
    // Kept so that the step can be seen at once: the text is compared straight after the callback,
    // with no refresh in between.
    const auto before = artboard().getPresetBar().displayText;
    page().onPresetAction ("next", nullptr);
    const auto after = artboard().getPresetBar().displayText;
    EXPECT_NE (after, before);
    // Only the start of the text is compared, because the bar can add the author and a dirty mark
    // after the name.
    EXPECT_TRUE (after.startsWith (presets.getCurrentName()));

    page().onPresetAction ("previous", nullptr);
    // An unknown action name must leave the bar and the current preset in agreement.
    page().onPresetAction ("frobnicate", nullptr);
    EXPECT_TRUE (artboard().getPresetBar().displayText.startsWith (presets.getCurrentName()));
}

TEST_F (MainPageWiring, APresetActionFromAClosedPageIsIgnored)
{
    saveTwoUserPresets();
    // The callback is copied because closing the page takes the original away with it. The two
    // presets saved above give a step somewhere to go, so an index that stays put means the call
    // was ignored.
    auto callback = page().onPresetAction;
    const auto index = processor.getPresetManager().getCurrentIndex();
    artboard().closeProductionPanel();
    // A new page is open when the old callback runs, so the callback has to recognise that its own
    // page is gone; finding that some page is open is not enough.
    artboard().openProductionPanel();
    callback ("next", nullptr);
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), index);
}

TEST_F (MainPageWiring, WheelsGoToTheProcessor)
{
    page().onPitchWheel (0.75f);
    page().onModWheel (0.25f);
    EXPECT_NEAR (processor.getPitchWheelPosition(), 0.75f, 1e-4);
    EXPECT_NEAR (processor.getPerformanceModWheel(), 0.25f, 1e-2);
}

/** The main page's LFO graph (the page holds one). */
vornith::ui044::LfoGraph* findLfoGraph (juce::Component& parent)
{
    // Searches depth first, testing each child before going into it, and returns the first graph
    // found. The result is null when there is none, so callers must check it.
    for (auto* child : parent.getChildren())
    {
        if (auto* graph = dynamic_cast<vornith::ui044::LfoGraph*> (child))
            return graph;
        if (auto* inner = findLfoGraph (*child))
            return inner;
    }
    return nullptr;
}

/** The editor in a window of its own, so that a refresh tick does its work
    (a hidden editor's tick returns at once and leaves the LFO panel showing
    the shape from before an undo). */
struct RealWindowMainPageLfo : quarmelo::test::ShownEditor
{
};

TEST_F (RealWindowMainPageLfo, LfoGraphDrawingsAreUndoStepsAmongThePanelsAndKnobEdits)
{
    // This pointer is used until the end of the test, so nothing in between may close or rebuild
    // the main page.
    auto* pageGraph = findLfoGraph (page());
    ASSERT_NE (pageGraph, nullptr);
    auto& panel = artboard().getLfoPanel();
    const auto cutoff = quarmelo::test::controlFor ("filter.frequency");

    // The two things the edits below can change: the first LFO's drawn shape and the filter
    // cutoff. The comparison is exact, so undo and redo must bring back the very same values, not
    // close ones.
    struct Sound
    {
        vornith::dsp::mod::EditableShape shape;
        float cutoff;
        bool operator== (const Sound& other) const { return shape == other.shape && cutoff == other.cutoff; }
    };
    const auto sound = [&] { return Sound { processor.getEditableShapes()[0], processor.getNormalizedValue (cutoff) }; };
    /** A drawn shape shows as stored; a factory waveform as its preview. */
    const auto showsStoredShape = [&]
    {
        const auto editable = vornith::ui044::LfoPanel::lfoControlOf (0, "shape.editable");
        // Below 0.5 the LFO is not on its drawn shape, so the check passes without comparing the
        // graph. Otherwise the graph must hold exactly what the processor stores.
        return processor.getNormalizedValue (editable) < 0.5f || pageGraph->shape == processor.getEditableShapes()[0];
    };

    /** A press, a drag and a release on a graph, at a fraction of its width. */
    const auto draw = [] (vornith::ui044::LfoGraph& graph, float xFraction)
    {
        // The press is at mid height, and since the y axis points down in JUCE, the negative drag
        // goes upward.
        const auto area = graph.getLocalBounds().toFloat();
        quarmelo::test::SyntheticMouse mouse (graph);
        mouse.press ({ area.getX() + area.getWidth() * xFraction, area.getCentreY() });
        mouse.dragTo (0.0f, -area.getHeight() * 0.25f);
        mouse.release();
    };
    const auto turnKnob = [&] (float to)
    {
        // The begin and end calls make the change one step, as a real knob turn would.
        processor.beginControlGesture (cutoff);
        processor.setNormalizedValue (cutoff, to);
        processor.endControlGesture (cutoff);
    };
    // Drawings on the page alternate with edits made elsewhere, so the page's graph has to keep up
    // with changes it did not make. The drawings use different places across the width (0.3, 0.62,
    // 0.45, 0.8), because the loop below requires every edit to change the sound.
    const std::pair<const char*, std::function<void()>> edits[] {
        { "knob", [&] { turnKnob (0.3f); } },
        { "page graph", [&] { draw (*pageGraph, 0.3f); } },
        { "panel shape menu", [&] { panel.applyPresetMenu (panel.menuContext(), vornith::ui044::shapeMenu::firstFactoryId + 2); } },
        { "page graph again", [&] { draw (*pageGraph, 0.62f); } },
        { "expanded graph", [&]
          {
              // The expanded editor exists only between opening and closing, so its graph is
              // fetched afresh and used before the close.
              panel.openExpanded();
              ASSERT_NE (panel.getExpanded(), nullptr);
              draw (panel.getExpanded()->graph, 0.45f);
              panel.closeExpanded();
          } },
        { "page graph last", [&] { draw (*pageGraph, 0.8f); } },
        { "knob again", [&] { turnKnob (0.7f); } },
    };

    processor.getEditHistory().clear();
    // The first entry is the sound before any edit, and entry n is the sound after n edits. Seven
    // edits therefore give eight entries, which the undo and redo loops below index into.
    std::vector<Sound> sounds { sound() };
    for (const auto& [label, edit] : edits)
    {
        SCOPED_TRACE (label);
        edit();
        // The refresh is run by hand so that the views have caught up with the processor before
        // the next check or edit.
        artboard().runRefreshTick();
        EXPECT_FALSE (sound() == sounds.back()) << "the edit changed the sound";
        // The new sound is not in the list yet, so the list's size equals the number of edits
        // made: after the first edit it is 1, and so is the step count.
        EXPECT_EQ (undoSteps(), sounds.size()) << "one step";
        EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor.getEditHistory()), 0);
        sounds.push_back (sound());
    }

    // The second round shows that going all the way back and forward once leaves the history
    // complete.
    for (int round = 0; round < 2; ++round)
    {
        // Counts from 7 down to 1. The index is unsigned, so the loop must stop before 0 is used.
        // Undoing edit number step - 1 goes from sounds[step] to sounds[step - 1].
        for (auto step = sounds.size() - 1; step > 0; --step)
        {
            SCOPED_TRACE ("undo of " + juce::String (edits[step - 1].first));
            ASSERT_TRUE (processor.undoEdit());
            artboard().runRefreshTick();
            EXPECT_TRUE (sound() == sounds[step - 1]);
            EXPECT_TRUE (showsStoredShape()) << "the page shows the shape undone to";
            // Asks for the start of an edit as a press would, but draws nothing. The next undo or
            // redo must still land on its expected sound, so asking must not disturb the history.
            EXPECT_TRUE (pageGraph->onBeginEdit()) << "a press on the page's graph is taken";
        }
        EXPECT_FALSE (processor.undoEdit()) << "nothing before the first edit";
        // The mirror of the loop above: redoing edit number step - 1 leads to sounds[step], from 1
        // up to 7.
        for (std::size_t step = 1; step < sounds.size(); ++step)
        {
            SCOPED_TRACE ("redo of " + juce::String (edits[step - 1].first));
            ASSERT_TRUE (processor.redoEdit());
            artboard().runRefreshTick();
            EXPECT_TRUE (sound() == sounds[step]);
            EXPECT_TRUE (showsStoredShape()) << "the page shows the shape redone to";
            EXPECT_TRUE (pageGraph->onBeginEdit()) << "a press on the page's graph is taken";
        }
    }

    // The first drawing after an undo, and after a redo, is taken and is one
    // step of its own.
    for (const bool redoFirst : { false, true })
    {
        SCOPED_TRACE (redoFirst ? "drawing after a redo" : "drawing after an undo");
        // The first pass undoes the last knob turn and draws from sounds[6]. The second undoes the
        // page drawing before it, to sounds[5], and redoes it, so it also draws from sounds[6].
        ASSERT_TRUE (processor.undoEdit());
        if (redoFirst)
            ASSERT_TRUE (processor.redoEdit());
        artboard().runRefreshTick();
        const auto before = sound();
        // Counted after the undo or redo, so that only the drawing can raise it.
        const auto steps = undoSteps();
        draw (*pageGraph, redoFirst ? 0.55f : 0.12f);
        artboard().runRefreshTick();
        EXPECT_FALSE (sound() == before) << "the first press draws";
        EXPECT_EQ (undoSteps(), steps + 1);
        // Undoing the drawing must give back exactly the sound it started from, which also leaves
        // the history ready for the next pass.
        ASSERT_TRUE (processor.undoEdit());
        artboard().runRefreshTick();
        EXPECT_TRUE (sound() == before);
    }
}

TEST_F (MainPageWiring, LfoEditsStartThroughTheLfoPanel)
{
    // The panel mirrors the processor's shape first, then lets the edit start.
    // (The shape menu it offers opens a window; the editor scenarios open it.)
    EXPECT_TRUE (page().onLfoEditStarting());
    // Starting an edit must not move the selection: the panel and the stored view both stay on the
    // first LFO.
    EXPECT_EQ (artboard().getLfoPanel().getSelectedLfo(), 0);
    EXPECT_EQ (view().lfoBank, 0);
}
} // namespace

namespace
{
using quarmelo::test::EditorShell;

TEST_F (EditorShell, ThePresetBarShowsNameAuthorAndTheDirtyMark)
{
    open();
    auto& presets = processor.getPresetManager();
    juce::String error;
    ASSERT_TRUE (presets.saveUserPreset ("Alpha", "LEAD", true, error, "Tester")) << error;
    presets.rescan();
    int alpha = -1;
    // The row is looked up by name, because its place in the list depends on what other presets
    // there are. It stays -1 when the name is missing, which the check below catches before
    // loading.
    for (int row = 0; row < presets.getNumPresets(); ++row)
        if (presets.getPreset (row).name == "Alpha")
            alpha = row;
    ASSERT_GE (alpha, 0);
    ASSERT_TRUE (presets.loadPreset (alpha));

    auto& bar = artboard().getPresetBar();
    // The bar is refreshed by hand here and after the edit below, so the text checked is up to
    // date without waiting for a timer.
    bar.refresh();
    EXPECT_EQ (bar.displayText, "Alpha / Tester");

    // Any change to a parameter after loading makes the preset differ from its saved form, and the
    // bar then adds the mark after the author.
    processor.setNormalizedValue (quarmelo::test::controlFor ("filter.frequency"), 0.123f);
    presets.pollScan();
    bar.refresh();
    EXPECT_EQ (bar.displayText, "Alpha / Tester *");
}

TEST_F (EditorShell, TheLfoPanelWorksOutThePitchGridOfADirectRoute)
{
    open();
    int pitchRow = -1;
    // Takes the first pitch destination with a span of 12, found by its properties so that the
    // test does not depend on the table's order. The extra loop condition stops the search at the
    // first match.
    for (int row = 0; row < (int) vornith::dsp::mod::destinationCount && pitchRow < 0; ++row)
        if (vornith::dsp::mod::destinations[(std::size_t) row].scaleKind == vornith::dsp::mod::scaleKind::pitch
            && vornith::dsp::mod::destinations[(std::size_t) row].span == 12.0f)
            pitchRow = row;
    ASSERT_GE (pitchRow, 0);

    auto& panel = artboard().getLfoPanel();
    panel.selectBank (0);
    EXPECT_EQ (panel.pitchGrid().text, "No pitch route selected");

    processor.writeLfoDestinationSelection (0, pitchRow);
    auto* depth = processor.getParameterTree().getParameter ("lfo1.depth");
    // The host call takes a value from 0 to 1, so the depth of 50 is converted from the
    // parameter's own units first.
    depth->setValueNotifyingHost (depth->convertTo0to1 (50.0f));

    const auto& grid = panel.pitchGrid();
    // Half of the destination's span of 12 is 6 semitones, lying evenly around zero: 3 below and 3
    // above, with no offset.
    EXPECT_NEAR (grid.span, 3.0f, 1e-4);
    EXPECT_EQ (grid.offset, 0.0f);
    // The escaped bytes are UTF-8, so the text is built with fromUTF8; the plain constructor
    // expects ASCII.
    EXPECT_EQ (grid.text, juce::String::fromUTF8 ("DIRECT \xc2\xb7 50.0% \xc2\xb7 -3.00 to 3.00 st"));
}
} // namespace

namespace
{
using quarmelo::test::EditorShell;

TEST_F (EditorShell, OnlyOneLargeEditorIsOpenAtATime)
{
    open();
    auto& envelope = artboard().getEnvelopePanel();
    auto& lfo = artboard().getLfoPanel();
    envelope.openExpanded();
    ASSERT_NE (envelope.getExpandedEditor(), nullptr);
    // Opening either large editor closes the other. Both directions are tried, since each panel
    // has to know about the other one.
    lfo.openExpanded();
    EXPECT_EQ (envelope.getExpandedEditor(), nullptr);
    EXPECT_NE (lfo.getExpanded(), nullptr);
    envelope.openExpanded();
    EXPECT_EQ (lfo.getExpanded(), nullptr);
    EXPECT_NE (envelope.getExpandedEditor(), nullptr);
}
} // namespace
