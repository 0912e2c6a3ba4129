// Undo and redo of tree steps: exact restoration, the checks that refuse a
// step, and the order in which parameters are set.

#include "EditHistoryInspector.h"
#include "HistoryRig.h"

#include "State/HistoryImages.h"
#include "State/MacroNameCodec.h"
#include "State/StateIdentifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vornith::state
{
namespace
{
using quarmelo::test::HistoryRig;
using vornith::state::EditHistoryInspector;

// The gesture is nested in an outer transaction, and the names and the session change only after
// the gesture has ended. A single entry in the undo list at the end shows that all three changes
// share one step.
TEST (EditHistoryUndo, UndoAndRedoRestoreParametersAndRootPropertiesExactly)
{
    HistoryRig rig;
    const float cutoffBefore = rig.value ("filter.cutoff");
    const auto namesBefore = rig.names;
    const auto oneNoteBefore = rig.oneNote;

    const auto outer = rig.history.beginTransaction();
    // Root properties are handed over as they are before the edit, so both calls must come before
    // the names and the session change. The values that redo restores are never passed in; the
    // history has to read them from the rig itself.
    rig.history.includeRootProperty (oneNoteSessionProperty, rig.oneNote);
    rig.history.includeRootProperty (macroNamesProperty, encodeMacroNames (rig.names));
    const auto t = rig.beginGesture ("filter.cutoff", { "filter.cutoff" });
    rig.set ("filter.cutoff", 1234.5f);
    rig.history.endTransaction (t);
    rig.names[2] = "Drive";
    rig.oneNote = "{\"phrase\":77}";
    rig.history.endTransaction (outer);

    // Read back rather than assumed to be 1234.5, because the skewed cutoff range can round a
    // value on its way through the normalised form.
    const float cutoffAfter = rig.value ("filter.cutoff");
    const auto namesAfter = rig.names;
    ASSERT_NE (cutoffAfter, cutoffBefore);

    int notifications = 0;
    // Installed after the edit, so the count of 2 covers just the undo and the redo.
    rig.history.onHistoryChanged = [&] { ++notifications; };
    ASSERT_TRUE (rig.history.undo());
    EXPECT_EQ (rig.value ("filter.cutoff"), cutoffBefore);
    EXPECT_EQ (rig.names, namesBefore);
    EXPECT_EQ (rig.oneNote, oneNoteBefore);

    ASSERT_TRUE (rig.history.redo());
    EXPECT_EQ (rig.value ("filter.cutoff"), cutoffAfter);
    EXPECT_EQ (rig.names, namesAfter);
    EXPECT_EQ (rig.oneNote, "{\"phrase\":77}");
    EXPECT_EQ (notifications, 2);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
    EXPECT_TRUE (EditHistoryInspector::redoList (rig.history).empty());
}

TEST (EditHistoryUndo, ParameterChangesReachTheHostAsGestures)
{
    struct Watcher final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
        int changes = 0, begins = 0, ends = 0;
    } watcher;

    // Declared after the watcher, so the rig is destroyed first and its listener outlives it.
    HistoryRig rig;
    rig.edit ("osc2.level", 0.6f);
    // Added after the edit, which would otherwise raise the change count to 2. The step holds one
    // parameter, so undo owes the host one begin, one change and one end.
    rig.addListener (&watcher);
    ASSERT_TRUE (rig.history.undo());
    rig.removeListener (&watcher);
    EXPECT_EQ (watcher.begins, 1);
    EXPECT_EQ (watcher.changes, 1);
    EXPECT_EQ (watcher.ends, 1);
}

TEST (EditHistoryUndo, AutomationThatMovedAParameterBlocksItsStepUntilItIsBack)
{
    HistoryRig rig;
    rig.edit ("osc1.level", 0.75f);
    rig.edit ("osc2.level", 0.5f);

    // The step recorded 0.75 as its result. The difference of 0.01 is far beyond the tolerance at
    // that value, about 0.0000007.
    rig.set ("osc1.level", 0.76f);                    // the host moved it after the edit
    ASSERT_TRUE (rig.history.undo()) << "the newer step is unaffected";
    EXPECT_FALSE (rig.history.undo());
    EXPECT_FALSE (rig.history.undo()) << "keeps refusing while the mismatch lasts";
    EXPECT_EQ (rig.value ("osc1.level"), 0.76f);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);

    // Back at the recorded result, the refused step becomes usable again, because refusing it left
    // it on the undo list. Undo then returns the level to its default of 0.5.
    rig.set ("osc1.level", 0.75f);
    EXPECT_TRUE (rig.history.undo());
    EXPECT_EQ (rig.value ("osc1.level"), 0.5f);
}

TEST (EditHistoryUndo, TheMatchToleranceIsTwoToTheMinusTwentyOfTheValue)
{
    HistoryRig rig;
    rig.edit ("filter.cutoff", 4096.0f);
    // The tests write this atomic directly. Going through set() would pass the value through the
    // normalised range, whose rounding could blur offsets this small.
    const auto* live = rig.rawParameterValue ("filter.cutoff");
    const float tolerance = 4096.0f * std::ldexp (1.0f, -20);   // 1/256

    // Moved by just under the tolerance: still counts as unchanged.
    const_cast<std::atomic<float>*> (live)->store (4096.0f + tolerance * 0.75f);
    EXPECT_TRUE (rig.history.undo());
    ASSERT_TRUE (rig.history.redo());

    // Floats at 4096 lie 1/2048 apart, so the tolerance is 8 steps. The accepted offset above was
    // 6 steps and this one is 12, which leaves some room for rounding in the recorded value.
    const_cast<std::atomic<float>*> (live)->store (4096.0f + tolerance * 1.5f);
    EXPECT_FALSE (rig.history.undo());
}

/** A step built by hand, as a corrupted or stale one might look. */
EditHistory::Change groupChange (const char* key, history::ParameterValues before, history::ParameterValues after)
{
    // Undo writes the first image, and the second must match the live values before it may do so.
    // Both carry the same group key.
    return { history::makeParameterGroupImage (key, before), history::makeParameterGroupImage (key, after), nullptr };
}

struct RefusedStepCase
{
    const char* label;
    // What undo would write to filter.cutoff, whose range is 20 to 20000.
    float target;
};

class EditHistoryUnusableTarget : public ::testing::TestWithParam<RefusedStepCase> {};

// The after values equal the live ones, so the match check passes and the cutoff target alone is
// at fault. The good osc1.level change comes first in the step: applying changes one by one would
// leave it at 0.1 before the bad target was reached.
TEST_P (EditHistoryUnusableTarget, RefusesTheWholeStepAndAppliesNothing)
{
    HistoryRig rig;
    const float level = rig.value ("osc1.level");
    const float cutoff = rig.value ("filter.cutoff");
    rig.history.append ({ groupChange ("osc1.level", { { "osc1.level", 0.1f } }, { { "osc1.level", level } }),
                          groupChange ("filter.cutoff", { { "filter.cutoff", GetParam().target } },
                                       { { "filter.cutoff", cutoff } }) });

    EXPECT_FALSE (rig.history.undo()) << GetParam().label;
    EXPECT_EQ (rig.value ("osc1.level"), level);
    EXPECT_EQ (rig.value ("filter.cutoff"), cutoff);
    EXPECT_EQ (EditHistoryInspector::undoList (rig.history).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (Cases, EditHistoryUnusableTarget, ::testing::Values (
    RefusedStepCase { "above the range", 20001.0f },
    RefusedStepCase { "below the range", 19.0f },
    RefusedStepCase { "not a number", std::numeric_limits<float>::quiet_NaN() },
    RefusedStepCase { "infinite", std::numeric_limits<float>::infinity() }));

TEST (EditHistoryUndo, StepsThatDoNotFitTheProcessorAreRefused)
{
    // Each call builds its own rig with default values, so a refused step cannot stay on the undo
    // list and affect the next case.
    const auto refused = [] (EditHistory::Change change)
    {
        HistoryRig rig;
        rig.history.append ({ std::move (change) });
        return ! rig.history.undo();
    };

    EXPECT_TRUE (refused ({ history::makeRootPropertyImage ("lightCpuMode", true),
                            history::makeRootPropertyImage ("lightCpuMode", false), nullptr }))
        << "unknown root property";
    EXPECT_TRUE (refused (groupChange ("x", { { "no.such.parameter", 0.0f } }, { { "no.such.parameter", 1.0f } })))
        << "unknown parameter";
    EXPECT_TRUE (refused (groupChange ("x", { { "osc1.level", 0.1f } }, { { "osc2.level", 0.5f } })))
        << "ids that do not pair";
    // Both after values match the rig's defaults, 0.5 and 0.25, so the differing group sizes are
    // what is left to refuse.
    EXPECT_TRUE (refused (groupChange ("x", { { "osc1.level", 0.1f } }, { { "osc1.level", 0.5f }, { "osc2.level", 0.25f } })))
        << "groups of different sizes";
    EXPECT_TRUE (refused ({ history::makeRootPropertyImage (macroNamesProperty, encodeMacroNames (defaultMacroNames())),
                            history::makeRootPropertyImage (macroNamesProperty, "[\"renamed elsewhere\"]"), nullptr }))
        << "macro names changed since";
    // The after image equals the rig's current names, so the refusal has to come from the target
    // text.
    EXPECT_TRUE (refused ({ history::makeRootPropertyImage (macroNamesProperty, "[1,2]"),
                            history::makeRootPropertyImage (macroNamesProperty, encodeMacroNames (defaultMacroNames())),
                            nullptr }))
        << "target names that do not decode";
    EXPECT_TRUE (refused ({ history::makeRootPropertyImage (oneNoteSessionProperty, "{\"phrase\":0}"),
                            history::makeRootPropertyImage (oneNoteSessionProperty, "{\"phrase\":9}"), nullptr }))
        << "One Note session changed since";
    // Here the live session does match, but the target has no braces, so the rig's
    // acceptsOneNoteText() turns it down.
    EXPECT_TRUE (refused ({ history::makeRootPropertyImage (oneNoteSessionProperty, "not a session"),
                            history::makeRootPropertyImage (oneNoteSessionProperty, "{\"phrase\":1}"), nullptr }))
        << "target session that would not restore";
}

TEST (EditHistoryUndo, AOneNoteRestoreThatFailsLeavesEverythingAsItWas)
{
    HistoryRig rig;
    const auto outer = rig.history.beginTransaction();
    rig.history.includeRootProperty (macroNamesProperty, encodeMacroNames (rig.names));
    rig.history.includeRootProperty (oneNoteSessionProperty, rig.oneNote);
    const auto t = rig.beginGesture ("osc1.level", { "osc1.level" });
    rig.set ("osc1.level", 0.9f);
    rig.history.endTransaction (t);
    rig.names[0] = "Changed";
    rig.oneNote = "{\"phrase\":5}";
    rig.history.endTransaction (outer);

    // The target text still passes acceptsOneNoteText(); only the restore itself fails. This
    // reaches a failure that checking the step beforehand cannot foresee, and the names and the
    // level must still end up unchanged.
    rig.oneNoteRestoreFails = true;
    EXPECT_FALSE (rig.history.undo());
    EXPECT_EQ (rig.names[0], "Changed");
    EXPECT_EQ (rig.value ("osc1.level"), 0.9f);
    EXPECT_EQ (rig.oneNote, "{\"phrase\":5}");

    rig.oneNoteRestoreFails = false;
    EXPECT_TRUE (rig.history.undo()) << "the step is still usable once the engine accepts it";
    EXPECT_EQ (rig.names[0], "MACRO 1");
}

TEST (EditHistoryUndo, MovingThePolivoksModelBetweenFiltersUndoesAndRedoesCleanly)
{
    HistoryRig rig;
    // Set outside a transaction, so it is the starting point and not a step. In modeOf(), false
    // stands for filter 1 and true for filter 2.
    rig.set ("filter.mode", 1.0f);
    ASSERT_EQ (rig.modes.modeOf (false), 1);

    // Both modes go into one group, so a single undo moves the model back.
    const auto t = rig.beginGesture ("filter-mode-pair", { "filter.mode", "filter2.mode" });
    rig.set ("filter.mode", 0.0f);
    rig.set ("filter2.mode", 1.0f);
    rig.history.endTransaction (t);
    ASSERT_EQ (rig.modes.modeOf (false), 0);
    ASSERT_EQ (rig.modes.modeOf (true), 1);

    // Undo goes from 0/1 to 1/0 and redo the other way. With one unchanging write order, one of
    // the two would pass through 1/1: filter 1 first does so on undo, filter 2 first on redo. The
    // order therefore has to depend on the values being written.
    ASSERT_TRUE (rig.history.undo());
    EXPECT_EQ (rig.modes.modeOf (false), 1);
    EXPECT_EQ (rig.modes.modeOf (true), 0);

    ASSERT_TRUE (rig.history.redo());
    EXPECT_EQ (rig.modes.modeOf (false), 0);
    EXPECT_EQ (rig.modes.modeOf (true), 1);
}
} // namespace
} // namespace vornith::state
