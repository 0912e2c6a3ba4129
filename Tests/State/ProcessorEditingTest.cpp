// Editing through the editor model: gestures as undo steps, the layered LFO
// destination controls, the filter-model group, macro renames and the sound
// randomiser.

#include "EditHistoryInspector.h"
#include "ProcessorStateRig.h"

#include "State/Parameters/ParameterTables.h"
#include "State/HistoryImages.h"
#include "State/HostStateSchema.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace quarmelo::test;
using vornith::preview::Control;
using vornith::preview::controlAt;
using vornith::state::EditHistoryInspector;

// Control numbers are parameter indices, so controlOf and the literal controlAt numbers further
// down address the same table.
Control controlOf (std::string_view id)
{
    return controlAt ((std::size_t) vornith::state::parameterIndexOf (id));
}

//==============================================================================
TEST (ControlGestures, OneGestureIsOneUndoStep)
{
    auto p = makeProcessor();
    const auto start = plain (*p, "filter.frequency");
    const auto control = controlOf ("filter.frequency");
    auto* parameter = p->parameterFor (control);

    p->beginControlGesture (control);
    // Three writes inside one gesture: the step keeps the value before the first and the value
    // after the last, and 1500 and 3000 Hz leave no trace in the history.
    for (const auto hz : { 1500.0f, 3000.0f, 4200.0f })
        p->setNormalizedValue (control, parameter->convertTo0to1 (hz));
    p->endControlGesture (control);

    EXPECT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 1u);
    EXPECT_NEAR (plain (*p, "filter.frequency"), 4200.0f, 0.5f);
    ASSERT_TRUE (p->undoEdit());
    // Undo must give back the exact old value, while the checks on 4200 allow for rounding because
    // that value was set through the normalised range.
    EXPECT_EQ (plain (*p, "filter.frequency"), start);
    EXPECT_FALSE (p->canUndoEdit());
    ASSERT_TRUE (p->redoEdit());
    EXPECT_NEAR (plain (*p, "filter.frequency"), 4200.0f, 0.5f);
}

TEST (ControlGestures, AGestureEndingWhereItStartedRecordsNothing)
{
    auto p = makeProcessor();
    editControl (*p, "osc1.level", 0.3f);
    // Undoing an edit leaves a redo step behind. Recording anything new would discard it, so its
    // survival at the end shows that the gesture recorded nothing.
    ASSERT_TRUE (p->undoEdit());
    ASSERT_TRUE (p->canRedoEdit());

    const auto control = controlOf ("osc1.level");
    const auto start = p->getNormalizedValue (control);
    p->beginControlGesture (control);
    p->setNormalizedValue (control, 0.9f);
    // Writing back the normalised value that was read before the gesture leaves no difference
    // between start and end.
    p->setNormalizedValue (control, start);
    p->endControlGesture (control);
    EXPECT_FALSE (p->canUndoEdit());
    EXPECT_TRUE (p->canRedoEdit());
}

TEST (ControlGestures, NineEditsKeepTheLatestEight)
{
    auto p = makeProcessor();
    // The values run from 10 to 90. The ninth edit pushes out the first, so eight undos lead from
    // 90 back to 10 and not to the value before any edit.
    for (int i = 1; i <= 9; ++i)
        editControl (*p, "filter.env.amount", (float) i * 10.0f);

    int undone = 0;
    while (p->undoEdit())
        ++undone;
    EXPECT_EQ (undone, 8);
    EXPECT_EQ (plain (*p, "filter.env.amount"), 10.0f);
}

TEST (ControlGestures, NestedGesturesMakeOneStep)
{
    auto p = makeProcessor();
    const auto outer = controlOf ("osc1.fine");
    const auto inner = controlOf ("osc2.fine");
    const auto outerStart = plain (*p, "osc1.fine");
    const auto innerStart = plain (*p, "osc2.fine");

    p->beginControlGesture (outer);
    p->setNormalizedValue (outer, 0.8f);
    p->beginControlGesture (inner);
    p->setNormalizedValue (inner, 0.2f);
    p->endControlGesture (inner);
    // Ending the inner gesture closes just its own level. The step is recorded when the outermost
    // gesture ends and then holds both parameters as two changes.
    EXPECT_FALSE (p->canUndoEdit());
    p->endControlGesture (outer);

    ASSERT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 1u);
    EXPECT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).back().size(), 2u);
    ASSERT_TRUE (p->undoEdit());
    EXPECT_EQ (plain (*p, "osc1.fine"), outerStart);
    EXPECT_EQ (plain (*p, "osc2.fine"), innerStart);
}

TEST (ControlGestures, ALoadInTheMiddleOfAGestureCannotLeaveTheHistoryStuck)
{
    auto p = makeProcessor();
    auto other = makeProcessor();
    const auto control = controlOf ("osc1.level");

    p->beginControlGesture (control);
    p->setNormalizedValue (control, 0.9f);
    // The load arrives between begin and end, so the end that follows finds its transaction
    // already gone. The depth must stay at 0: a leftover level would keep later edits from being
    // recorded.
    load (*p, stateOf (*other));
    p->endControlGesture (control);
    EXPECT_EQ (EditHistoryInspector::transactionDepth (p->getEditHistory()), 0);

    editControl (*p, "osc2.level", 0.2f);
    EXPECT_TRUE (p->canUndoEdit());

    // An end without any begin closes nothing either.
    p->endControlGesture (control);
    editControl (*p, "osc3.level", 0.2f);
    // The two steps are osc2.level and osc3.level; the interrupted gesture on osc1.level left
    // none.
    EXPECT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 2u);
}

TEST (ControlGestures, AGestureDuringUndoOpensNothing)
{
    auto p = makeProcessor();
    editControl (*p, "osc1.level", 0.2f);
    // An edit arriving while a step is applied (a listener reacting to the
    // undo, say) must neither record nor keep a transaction open.
    p->getEditHistory().onHistoryChanged = [&p]
    {
        // This runs inside undoEdit, while the history is still applying the step.
        const auto control = controlOf ("osc2.level");
        p->beginControlGesture (control);
        p->endControlGesture (control);
    };
    ASSERT_TRUE (p->undoEdit());
    // Removed before the next edit, which would otherwise fire the callback again and open a
    // gesture on osc2.level in the middle of the check.
    p->getEditHistory().onHistoryChanged = nullptr;
    EXPECT_EQ (EditHistoryInspector::transactionDepth (p->getEditHistory()), 0);
    editControl (*p, "osc3.level", 0.2f);
    EXPECT_TRUE (p->canUndoEdit());
}

TEST (ControlGestures, AnyFilterModelControlRecordsTheWholeGroupButTouchesOnlyItsOwnHostGesture)
{
    for (const auto* id : { "filter.mode", "filter2.mode", "filter.vintage", "filter2.vintage" })
    {
        auto p = makeProcessor();
        // A fresh processor is used for each of the four parameters, so the single step in the
        // list belongs to this edit.
        editControl (*p, id, 1.0f);
        ASSERT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 1u) << id;
        // The latest step is at the back of the list, and its first change carries the before
        // image.
        const auto& change = EditHistoryInspector::undoList (p->getEditHistory()).back().front();
        EXPECT_EQ (change.before.getProperty ("key").toString(), "filter-mode-pair") << id;
        juce::StringArray members;
        for (const auto& child : change.before)
            members.add (child.getProperty ("id").toString());
        // The image lists the four members in one fixed order whichever of them was edited, so an
        // undo puts the group back as a whole and not one mode at a time.
        EXPECT_EQ (members.joinIntoString (","), "filter.mode,filter2.mode,filter.vintage,filter2.vintage") << id;
    }
}

TEST (ControlGestures, MovingThePolivoksModelBetweenFiltersUndoesAndRedoes)
{
    auto p = makeProcessor();
    editControl (*p, "filter.mode", 1.0f);
    ASSERT_EQ (p->resolvedFilterModes().filter1, 1);

    // Each editControl call is a gesture of its own. The surrounding transaction joins the two
    // into one step, so a single undo moves the model back and cannot stop halfway with neither
    // filter holding it.
    p->beginEditTransaction();
    editControl (*p, "filter.mode", 0.0f);
    editControl (*p, "filter2.mode", 1.0f);
    p->endEditTransaction();
    ASSERT_EQ (p->resolvedFilterModes().filter2, 1);

    ASSERT_TRUE (p->undoEdit());
    EXPECT_EQ (p->resolvedFilterModes().filter1, 1);
    EXPECT_EQ (p->resolvedFilterModes().filter2, 0);
    ASSERT_TRUE (p->redoEdit());
    EXPECT_EQ (p->resolvedFilterModes().filter1, 0);
    EXPECT_EQ (p->resolvedFilterModes().filter2, 1);
}

TEST (ControlGestures, ChoiceTextsFollowWhatPlays)
{
    auto p = makeProcessor();
    // The vintage switch is a separate parameter. The text of filter.mode has to follow it
    // although the mode itself was not changed, and filter 2 must keep its own text.
    setPlain (*p, "filter.vintage", 1.0f);
    EXPECT_EQ (p->getChoiceDisplayName (controlOf ("filter.mode")), "VINTAGE");
    EXPECT_NE (p->getChoiceDisplayName (controlOf ("filter2.mode")), "VINTAGE");
    EXPECT_FALSE (p->getChoiceDisplayName (controlOf ("filter2.mode")).empty());

    setPlain (*p, "osc1.oneshot.enabled", 1.0f);
    EXPECT_EQ (p->getChoiceDisplayName (controlOf ("osc1.mode")), "One-Shot");
    EXPECT_NE (p->getChoiceDisplayName (controlOf ("osc2.mode")), "One-Shot");
    // There are 506 parameters, numbered 0 to 505, so control 506 is the first one past the end.
    // Such controls read as empty text or 0 and must not index the table.
    EXPECT_EQ (p->getChoiceDisplayName (controlAt (506)), "");
    EXPECT_EQ (p->getNormalizedValue (controlAt (600)), 0.0f);
}

//==============================================================================
TEST (LfoDestinationControl, WritesTheLayerThatCarriesTheDestination)
{
    // The normalised value is the destination number divided by 109, so 64 / 109 stands for
    // destination 64.
    struct Case
    {
        const char* name;
        Control control;
        float normalised;
        std::vector<std::pair<const char*, float>> expected;
    };
    // The highest layer that is not 0 decides. A choice therefore clears the layers above its own
    // and may leave old values below: destination 64 sets filter3 to 1 and clears semitone,
    // modulator and aftertouch, while lfo1.dest keeps its 7 and the extended layer its 2.
    // Destination 80 becomes 10 in the modulator layer.
    const std::vector<Case> cases {
        { "aftertouch only", controlAt (81), 1.0f,
          { { "lfo1.dest", 7.0f }, { "lfo1.dest.extended", 2.0f }, { "lfo1.dest.aftertouch", 1.0f } } },
        { "third filter, upper layers cleared", controlAt (81), 64.0f / 109.0f,
          { { "lfo1.dest", 7.0f }, { "lfo1.dest.extended", 2.0f }, { "lfo1.dest.filter3", 1.0f },
            { "lfo1.dest.semitone", 0.0f }, { "lfo1.dest.modulator", 0.0f }, { "lfo1.dest.aftertouch", 0.0f } } },
        { "base row", controlAt (81), 30.0f / 109.0f,
          { { "lfo1.dest", 30.0f }, { "lfo1.dest.extended", 0.0f }, { "lfo1.dest.aftertouch", 0.0f } } },
        { "not a number is destination 0", controlAt (87), std::numeric_limits<float>::quiet_NaN(),
          { { "lfo2.dest", 0.0f }, { "lfo2.dest.extended", 0.0f }, { "lfo2.dest.filter3", 0.0f },
            { "lfo2.dest.semitone", 0.0f }, { "lfo2.dest.modulator", 0.0f }, { "lfo2.dest.aftertouch", 0.0f } } },
        { "far above range is the top", controlAt (312), 1.0e30f, { { "lfo3.dest.aftertouch", 1.0f } } },
        { "modulator row", controlAt (312), 80.0f / 109.0f, { { "lfo3.dest.modulator", 10.0f }, { "lfo3.dest.aftertouch", 0.0f } } },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // Lower layers hold old values that the new choice must not need.
        setPlain (*p, "lfo1.dest", 7.0f);
        setPlain (*p, "lfo1.dest.extended", 2.0f);
        // These values are set outside the history; the check for exactly one step below depends
        // on that.
        setPlain (*p, "lfo2.dest", 9.0f);
        setPlain (*p, "lfo2.dest.semitone", 1.0f);

        p->beginControlGesture (c.control);
        p->setNormalizedValue (c.control, c.normalised);
        p->endControlGesture (c.control);
        for (const auto& [id, value] : c.expected)
            EXPECT_EQ (plain (*p, id), value) << c.name << ": " << id;

        // Works out the expected destination from the input: clamp to 0 to 1, multiply by 109,
        // round. 1.0e30 is finite and clamps to 109, while a value that is not a number is taken
        // as 0 before it can reach lround.
        const auto expectedDestination = std::isfinite (c.normalised)
                                             ? std::lround (juce::jlimit (0.0f, 1.0f, c.normalised) * 109.0f) : 0L;
        EXPECT_FLOAT_EQ (p->getNormalizedValue (c.control), (float) expectedDestination / 109.0f) << c.name;

        // One step, and undo puts all six layers back.
        ASSERT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 1u) << c.name;
        EXPECT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).back().front().before.getNumChildren(), 6) << c.name;
        ASSERT_TRUE (p->undoEdit()) << c.name;
        // These checks run for every case. Where the edit went to another LFO, they show that
        // neither the edit nor its undo disturbed this one.
        EXPECT_EQ (plain (*p, "lfo1.dest"), 7.0f) << c.name;
        EXPECT_EQ (plain (*p, "lfo1.dest.extended"), 2.0f) << c.name;
        EXPECT_EQ (plain (*p, "lfo2.dest.semitone"), 1.0f) << c.name;
    }
}

TEST (LfoDestinationControl, ShowsTheLabelOfTheLayeredDestination)
{
    auto p = makeProcessor();
    p->writeLfoDestinationSelection (0, 109);
    EXPECT_EQ (p->getChoiceDisplayName (controlAt (81)),
               std::string (vornith::dsp::mod::destinations[109].label));
    // Going from the top destination down to 1 has to clear the layer that carried 109, or the
    // label would stay at the old choice.
    p->writeLfoDestinationSelection (0, 1);
    EXPECT_EQ (p->getChoiceDisplayName (controlAt (81)), std::string (vornith::dsp::mod::destinations[1].label));
}

//==============================================================================
TEST (MacroRename, IsOneStepAndUndoes)
{
    auto p = makeProcessor();
    // Blanks and the line break around the name are removed before it is stored.
    p->setMacroName (1, "  Bass\n");
    EXPECT_EQ (p->macroName (1), "Bass");
    EXPECT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 1u);

    // This cleans up to the name already in place, so no step is recorded.
    p->setMacroName (1, "Bass ");
    EXPECT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 1u);

    // There is no macro at index 7; the call is ignored and leaves no step.
    p->setMacroName (7, "Nothing");
    EXPECT_EQ (EditHistoryInspector::undoList (p->getEditHistory()).size(), 1u);

    ASSERT_TRUE (p->undoEdit());
    // The default name counts from one, so index 1 is MACRO 2.
    EXPECT_EQ (p->macroName (1), "MACRO 2");
    ASSERT_TRUE (p->redoEdit());
    EXPECT_EQ (p->macroName (1), "Bass");
}

//==============================================================================
std::array<float, 506> valuesOf (const VornithAudioProcessor& p)
{
    std::array<float, 506> values {};
    // Reads the raw values in table order, so two sounds can be compared exactly and an index
    // matches parameterIndexOf.
    for (int row = 0; row < 506; ++row)
        values[(std::size_t) row] = p.rawValueForControl (row)->load();
    return values;
}

TEST (SoundRandomiser, TheSameSeedGivesTheSameSoundAsOneStep)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    const auto start = valuesOf (*a);
    a->randomizeSynthSound (0x5eed);
    b->randomizeSynthSound (0x5eed);
    EXPECT_EQ (valuesOf (*a), valuesOf (*b));
    EXPECT_NE (valuesOf (*a), start);

    // A seed just one higher must already give a different sound.
    auto c = makeProcessor();
    c->randomizeSynthSound (0x5eee);
    EXPECT_NE (valuesOf (*c), valuesOf (*a));

    // The draw changes many parameters but counts as one edit, and undoing it must restore each of
    // the 506 values exactly.
    EXPECT_EQ (EditHistoryInspector::undoList (a->getEditHistory()).size(), 1u);
    ASSERT_TRUE (a->undoEdit());
    EXPECT_EQ (valuesOf (*a), start);
}

TEST (SoundRandomiser, DrawsOnlyItsOwnParametersWithinTheirRanges)
{
    // The limits start the wrong way round, so the first drawn position replaces both.
    float lowestPosition = 100.0f, highestPosition = 0.0f;
    for (std::int64_t seed = 1; seed <= 12; ++seed)
    {
        auto p = makeProcessor();
        const auto start = valuesOf (*p);
        p->randomizeSynthSound (seed * 7919);
        const auto now = valuesOf (*p);

        // The bounds are slightly wider than the drawn ranges, for example 179.9 for 180 Hz,
        // because values pass through the normalised form and may be rounded.
        EXPECT_GE (plain (*p, "filter.frequency"), 179.9f);
        EXPECT_LE (plain (*p, "filter.frequency"), 12000.1f);
        EXPECT_GE (plain (*p, "lfo2.rate"), 0.2499f);
        EXPECT_LE (plain (*p, "lfo2.rate"), 8.001f);
        EXPECT_GE (plain (*p, "amp.attack"), 0.0029f);
        EXPECT_LE (plain (*p, "amp.attack"), 0.8001f);
        EXPECT_GE (plain (*p, "osc2.level"), 0.2499f);
        EXPECT_LE (plain (*p, "osc2.level"), 0.6501f);

        for (const auto* untouched : { "lfo1.dest", "matrix01.depth", "osc1.semitone", "amp.curve.attack",
                                       "filter.env.amount" })
            EXPECT_EQ (plain (*p, untouched), start[(std::size_t) vornith::state::parameterIndexOf (untouched)])
                << untouched;
        // The effects are found by searching the ids, so a delay or reverb parameter added later
        // is covered without changing the test.
        for (int row = 0; row < 506; ++row)
        {
            const std::string_view id = vornith::state::parameterIds[(std::size_t) row];
            if (id.find ("delay") != std::string_view::npos || id.find ("reverb") != std::string_view::npos)
                EXPECT_EQ (now[(std::size_t) row], start[(std::size_t) row]) << id;
        }

        const auto position = plain (*p, "osc1.wavetable.position");
        lowestPosition = std::min (lowestPosition, position);
        highestPosition = std::max (highestPosition, position);
    }
    // The position is drawn over the whole table, not its first percent.
    EXPECT_GT (highestPosition, 50.0f);
    EXPECT_LT (lowestPosition, 50.0f);
}

TEST (SoundRandomiser, PhrasePartsAlreadyOnTheSynthSoundAreNotSwitchedAgain)
{
    // A new session already plays its parts with the synthesizer's sound;
    // switching again would mark the session as touched and save it.
    auto p = makeProcessor();
    // Both conditions are asserted first: if the session already had state of its own, its
    // presence after the draw would prove nothing.
    ASSERT_TRUE (p->getOneNote().midiOnlySounds());
    ASSERT_FALSE (p->getOneNote().hasSessionState());
    p->randomizeSynthSound (3);
    EXPECT_TRUE (p->getOneNote().midiOnlySounds());
    EXPECT_FALSE (p->getOneNote().hasSessionState());
}
} // namespace
