// The envelope graph: its tables (banks, display span, time texts, the plot
// geometry and the bent segments), and its drags against a recording model:
// which gestures each handle opens, what it writes, and the edges (a plot
// with no height, a drag past the right edge, Alt on the hold).

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "UI/Panels/EnvelopeGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;
using vornith::ui044::EnvelopeGraph;

// The recording model's calls name their target by this index, so expected gestures are built from
// it and not from the id text.
int number (const char* id)
{
    return (int) vornith::preview::indexOf (ControlRig::control (id));
}

// Sets are kept along with begins and ends, so the size of the result counts every recorded call.
std::vector<RecordingModel::Kind> kindsOf (const std::vector<RecordingModel::Call>& calls)
{
    std::vector<RecordingModel::Kind> kinds;
    for (const auto& call : calls)
        kinds.push_back (call.kind);
    return kinds;
}

/** The gestures of `calls` with the sets left out. */
std::vector<RecordingModel::Call> beginsAndEnds (const std::vector<RecordingModel::Call>& calls)
{
    std::vector<RecordingModel::Call> kept;
    for (const auto& call : calls)
        if (call.kind != RecordingModel::Kind::set)
            kept.push_back (call);
    return kept;
}

/** The controls the calls set, in order, each once. */
std::vector<int> controlsSet (const std::vector<RecordingModel::Call>& calls)
{
    std::vector<int> controls;
    // The order is that of the first write to each control, which lets a test check which of two
    // controls a drag writes first.
    for (const auto& call : calls)
        if (call.kind == RecordingModel::Kind::set
            && std::find (controls.begin(), controls.end(), call.target) == controls.end())
            controls.push_back (call.target);
    return controls;
}

/** A graph of the amp envelope on a recording model, 300 x 140, with known
    times: attack 0.1 s, decay 0.2 s, sustain 0.5, release 0.3 s. */
struct GraphRig
{
    GraphRig()
    {
        // The values and the bounds come before the refresh, which reads them. The curves are 0,
        // so every segment is straight. The calls are cleared last, so a test sees only what it
        // causes itself.
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
                 { "amp.attack", 0.1f }, { "amp.decay", 0.2f }, { "amp.sustain", 0.5f }, { "amp.release", 0.3f },
                 { "amp.curve.attack", 0.0f }, { "amp.curve.decay", 0.0f }, { "amp.curve.release", 0.0f } })
            rig.model.storePlain (id, value);
        graph.setBounds (0, 0, 300, 140);
        graph.refresh();
        rig.model.calls.clear();
    }

    // The rig is declared before the graph because the graph is built on its environment. It is
    // also destroyed after it, which matters because a graph destroyed in mid-drag still ends its
    // gestures on the model.
    ControlRig rig;
    EnvelopeGraph graph { rig.environment };
};

//==============================================================================
TEST (EnvelopeGraphTables, EachBankHoldsItsEnvelopesSevenControlsInOrder)
{
    // The position in this list is the bank number: bank 5, used by the span test below, is
    // aux2.env. The order does not follow the names, since aux.env comes before filter3.env.
    const char* const prefixes[] { "amp.", "filter.env.", "filter2.env.", "aux.env.", "filter3.env.", "aux2.env." };
    const char* const suffixes[] { "attack", "decay", "sustain", "release", "curve.attack", "curve.decay",
                                   "curve.release" };
    for (std::size_t bank = 0; bank < 6; ++bank)
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ (vornith::ui::controlIdText (EnvelopeGraph::banks[bank][i]),
                       juce::String (prefixes[bank]) + suffixes[i])
                << bank << " " << i;
}

// The span is 1.4 times the length, rounded up to one significant digit: 30 gives 42 and so 50,
// 0.0167 gives 0.02338 and so 0.03. Zero and NaN both end at the floor of 0.005, so a scale that
// divides by the span never divides by zero.
TEST (EnvelopeGraphTables, TheDisplaySpanRoundsUpAtItsFirstDigit)
{
    const std::pair<double, double> cases[] {
        { 0.0, 0.005 },        // the smallest span
        { 0.41, 0.6 },         // 1.4 x 0.41 = 0.574
        { 0.33, 0.5 },         // 0.462
        { 0.0167, 0.03 },      // 0.02338
        { 1.0, 2.0 },          // 1.4
        { 5.0 / 1.4, 5.0 },    // exactly 5 but for rounding: not 6
        { 30.0, 50.0 },        // 42
        { std::nan (""), 0.005 },
    };
    for (const auto& [length, span] : cases)
        EXPECT_NEAR (EnvelopeGraph::roundedSpan (length), span, 1e-12) << length;
}

TEST (EnvelopeGraphTables, TimeTexts)
{
    // Below one second the text is in milliseconds, with two decimals at 5 ms and one at 12.5 ms.
    // 0.9999 s must stay at 999.9ms; the change to seconds comes at exactly 1.
    const std::pair<double, const char*> cases[] {
        { 0.005, "5.00ms" }, { 0.25, "250.0ms" }, { 2.0, "2.00s" },   { 0.0, "0.00ms" },
        { 0.0125, "12.5ms" }, { 0.9999, "999.9ms" }, { 1.0, "1.00s" }, { 10.0, "10.00s" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (EnvelopeGraph::timeText (seconds), text) << seconds;
}

TEST (EnvelopeGraphTables, ABentSegmentStartsSlowForPositiveCurvesAndFastForNegative)
{
    const juce::Point<float> from { 0.0f, 100.0f }, to { 64.0f, 0.0f };
    struct Case
    {
        float curve, t, y;
    };
    // The expected heights fit t / (t + f(1 - t)), where f is 1 for a straight line. At t = 0.5, f
    // = 5 gives 0.5 / 3, about 0.167 of the way, so y is 83.3; f = 1/5 gives 0.5 / 0.6, about
    // 0.833, so y is 16.7. Only y bends: x stays linear in t, as the loop checks.
    const Case cases[] {
        { 0.0f, 0.5f, 50.0f },
        { 1.0f, 0.5f, 100.0f - 100.0f * (0.5f / 3.0f) }, // f = 5
        { -1.0f, 0.5f, 100.0f - 100.0f * (0.5f / 0.6f) }, // f = 1 / 5
        { 4.0f, 0.5f, 100.0f - 100.0f * (0.5f / 3.0f) },  // clamped to 1
        { std::nanf (""), 0.5f, 50.0f },                   // not finite: straight
        { 1.0f, 1.0f, 0.0f },                              // the ends stay put
        { -1.0f, 0.0f, 100.0f },
    };
    for (const auto& c : cases)
    {
        const auto point = EnvelopeGraph::curvePoint (from, to, c.curve, c.t);
        EXPECT_FLOAT_EQ (point.x, 64.0f * c.t) << c.curve;
        EXPECT_NEAR (point.y, c.y, 1e-4f) << c.curve << " at " << c.t;
    }
}

TEST (EnvelopeGraphTables, ThePlotLosesItsHeightBelow38Pixels)
{
    ControlRig rig;
    EnvelopeGraph graph (rig.environment);
    // The plot keeps 19 px above and 18 px below itself, so its height is the component's less 37:
    // 140 leaves 103 and 38 leaves 1. Smaller heights give 0, not a negative plot, and the top
    // stays at 19 even then.
    const std::pair<int, float> cases[] { { 37, 0.0f }, { 38, 1.0f }, { 140, 103.0f }, { 0, 0.0f } };
    for (const auto& [height, plotHeight] : cases)
    {
        graph.setBounds (0, 0, 300, height);
        const auto corners = graph.positions();
        EXPECT_FLOAT_EQ (corners.start.y - corners.peak.y, plotHeight) << height;
        EXPECT_FLOAT_EQ (corners.peak.y, 19.0f) << height;
    }
}

TEST (EnvelopeGraphTables, ThePositionsFollowTheEnginesTiming)
{
    GraphRig r;
    const auto& t = r.graph.timing();
    // Of the 300 px, 8 on each side are margin and 30 are the fixed hold, which leaves 254 px for
    // time. If the engine kept the asked 0.6 s exactly, 1.4 x 0.6 = 0.84 would give a span of 0.9
    // s and about 282 px per second.
    const double k = (300.0 - 16.0 - 30.0) / r.graph.displaySpan;
    const auto corners = r.graph.positions();

    EXPECT_EQ (corners.start, juce::Point<float> (8.0f, 122.0f));
    // The expected places are built from timing() and not from the stored 0.1, 0.2 and 0.3 s,
    // because the engine may lengthen them.
    EXPECT_FLOAT_EQ (corners.peak.x, 8.0f + (float) (t.attackSeconds * k));
    EXPECT_FLOAT_EQ (corners.peak.y, 19.0f);
    EXPECT_FLOAT_EQ (corners.sustainStart.x, corners.peak.x + (float) (t.decaySeconds * k));
    EXPECT_FLOAT_EQ (corners.sustainStart.y, 122.0f - 0.5f * 103.0f);
    EXPECT_FLOAT_EQ (corners.sustainEnd.x, corners.sustainStart.x + 30.0f);
    EXPECT_FLOAT_EQ (corners.end.x, corners.sustainEnd.x + (float) (t.releaseSeconds * k));
    EXPECT_FLOAT_EQ (corners.end.y, 122.0f);

    // The engine's lengths are at least the asked times, and the span shows
    // them with room to spare.
    EXPECT_GE (t.attackSeconds, 0.1 - 1e-6);
    EXPECT_DOUBLE_EQ (r.graph.displaySpan,
                      EnvelopeGraph::roundedSpan (t.attackSeconds + t.decaySeconds + t.releaseSeconds));
}

// The span changes only when the envelope outgrows it or fills less than 0.15 of it, so small
// edits do not rescale the picture. At the asked times the first span is 0.9 s and the lower limit
// 0.135 s: 0.5 s keeps it, 0.015 s does not.
TEST (EnvelopeGraphTables, TheSpanIsKeptWhileTheEnvelopeFillsAtLeastItsSixthAndFitsIt)
{
    GraphRig r;
    const double first = r.graph.displaySpan;
    const auto total = [&] { const auto& t = r.graph.timing(); return t.attackSeconds + t.decaySeconds + t.releaseSeconds; };

    // A little shorter: kept.
    r.rig.model.storePlain ("amp.release", 0.2f);
    r.graph.refresh();
    // The engine decides the real lengths, so the premise of each step is asserted before the span
    // is judged.
    ASSERT_GE (total(), 0.15 * first);
    EXPECT_EQ (r.graph.displaySpan, first);

    // Much shorter, as after loading a preset: a smaller span.
    for (const char* id : { "amp.attack", "amp.decay", "amp.release" })
        r.rig.model.storePlain (id, 0.005f);
    r.graph.refresh();
    ASSERT_LT (total(), 0.15 * first);
    EXPECT_LT (r.graph.displaySpan, first);
    EXPECT_DOUBLE_EQ (r.graph.displaySpan, EnvelopeGraph::roundedSpan (total()));

    // Longer than the span: a larger one.
    r.rig.model.storePlain ("amp.release", 4.0f);
    r.graph.refresh();
    EXPECT_DOUBLE_EQ (r.graph.displaySpan, EnvelopeGraph::roundedSpan (total()));

    // Another bank chooses its own span even when the old one would fit.
    r.rig.model.storePlain ("aux2.env.attack", 0.5f);
    r.rig.model.storePlain ("aux2.env.decay", 0.5f);
    r.rig.model.storePlain ("aux2.env.release", 1.5f);
    // At the asked times the old span is 6 s (4.01 x 1.4 = 5.614) and this envelope lasts 2.5 s,
    // which both fits and fills more than 0.15 of it. Only the change of bank can therefore bring
    // the new span, 4 s (2.5 x 1.4 = 3.5).
    r.graph.bank = 5;
    r.graph.refresh();
    EXPECT_DOUBLE_EQ (r.graph.displaySpan, EnvelopeGraph::roundedSpan (total()));
}

TEST (EnvelopeGraphTables, ValuesReadAndWriteThroughTheParametersRange)
{
    GraphRig r;
    EXPECT_NEAR (r.graph.raw (EnvelopeGraph::attackHandle), 0.1f, 1e-4f);
    EXPECT_NEAR (r.graph.raw (EnvelopeGraph::sustainHandle), 0.5f, 1e-6f);

    // Out of range plain values are clamped to the range.
    r.graph.setRaw (EnvelopeGraph::releaseHandle, 99.0f);
    EXPECT_NEAR (r.rig.model.plainValue ("amp.release"), 10.0f, 1e-3f);
    r.graph.setRaw (EnvelopeGraph::releaseHandle, -1.0f);
    EXPECT_NEAR (r.rig.model.plainValue ("amp.release"), 0.0f, 1e-6f);
    r.graph.setRaw (EnvelopeGraph::releaseHandle, std::nanf (""));
    EXPECT_NEAR (r.rig.model.plainValue ("amp.release"), 0.0f, 1e-6f); // not written

    // Without a parameter tree every value reads 0 and nothing is written.
    r.rig.environment.parameters = nullptr;
    EXPECT_EQ (r.graph.raw (EnvelopeGraph::attackHandle), 0.0f);
    r.rig.model.calls.clear();
    r.graph.setRaw (EnvelopeGraph::attackHandle, 1.0f);
    EXPECT_TRUE (r.rig.model.calls.empty());
}

//==============================================================================
struct EnvelopeGraphDrags : ::testing::Test, GraphRig
{
    EnvelopeGraph::Positions corners() const { return graph.positions(); }
};

TEST_F (EnvelopeGraphDrags, EachHandleOpensOneGesturePerControlItMoves)
{
    using RM = RecordingModel;
    const int attack = number ("amp.attack"), decay = number ("amp.decay"), sustain = number ("amp.sustain"),
              release = number ("amp.release");

    struct Case
    {
        const char* name;
        // The handle is a function and not a point, because each case moves the envelope and the
        // next one has to find its handle where it now is.
        juce::Point<float> (*handle) (const EnvelopeGraph::Positions&);
        std::vector<RM::Call> gestures;
        std::vector<int> set;
    };
    const Case cases[] {
        { "peak", [] (const EnvelopeGraph::Positions& p) { return p.peak; }, { RM::begin (attack), RM::end (attack) },
          { attack } },
        { "decay end", [] (const EnvelopeGraph::Positions& p) { return p.sustainStart; },
          { RM::begin (decay), RM::begin (sustain), RM::end (decay), RM::end (sustain) }, { sustain, decay } },
        { "hold end", [] (const EnvelopeGraph::Positions& p) { return p.sustainEnd; },
          { RM::begin (sustain), RM::end (sustain) }, { sustain } },
        { "release end", [] (const EnvelopeGraph::Positions& p) { return p.end; },
          { RM::begin (release), RM::end (release) }, { release } },
    };
    for (const auto& c : cases)
    {
        rig.model.calls.clear();
        SyntheticMouse mouse (graph);
        // The press is a little off the handle, so it also has to be found by distance and not by
        // an exact hit.
        mouse.press (c.handle (corners()) + juce::Point<float> (2.0f, 1.0f));
        // Drag positions are offsets from the press point, not places in the graph.
        mouse.dragTo (6.0f, -9.0f);
        mouse.dragTo (12.0f, -15.0f);
        mouse.release();

        EXPECT_EQ (beginsAndEnds (rig.model.calls), c.gestures) << c.name;
        EXPECT_EQ (controlsSet (rig.model.calls), c.set) << c.name;
        EXPECT_EQ (rig.model.openGestures(), 0) << c.name;
        EXPECT_EQ (graph.dragHandle, -1) << c.name;
    }
}

TEST_F (EnvelopeGraphDrags, TheGrabbedOffsetIsKeptSoAPressAloneChangesNothing)
{
    SyntheticMouse mouse (graph);
    const auto peak = corners().peak;
    mouse.press (peak + juce::Point<float> (5.0f, 0.0f));
    // Without the kept offset this would move the peak 5 px to the pointer. At a span of 0.9 s
    // that is about 0.018 s, well outside the tolerance.
    mouse.dragTo (0.0f, 0.0f);
    EXPECT_NEAR (rig.model.plainValue ("amp.attack"), 0.1f, 1e-3f);

    // 20 px to the right is 20 px of time at the graph's scale.
    mouse.dragTo (20.0f, 0.0f);
    const double secondsPerPixel = graph.displaySpan / (300.0 - 16.0 - 30.0);
    // The span does not change during the drag, so the scale read after the move is the one the
    // move used. At 0.9 s, 20 px are about 0.071 s, and the attack becomes about 0.171 s.
    EXPECT_NEAR (graph.timing().attackSeconds, 0.1 + 20.0 * secondsPerPixel, 2e-3);
    mouse.release();
}

TEST_F (EnvelopeGraphDrags, TheSustainFollowsThePointerWithinThePlot)
{
    SyntheticMouse mouse (graph);
    const auto hold = corners().sustainEnd;
    mouse.press (hold);
    // The press is on the handle itself, so subtracting its y turns a place in the plot into an
    // offset. The target is 19 + 25.75 = 44.75, a quarter down from the top, which reads as 1 -
    // 0.25 = 0.75. The moves of 500 px leave the plot and are held at 1 and 0.
    mouse.dragTo (0.0f, 19.0f + 103.0f * 0.25f - hold.y); // a quarter down from the top
    EXPECT_NEAR (rig.model.plainValue ("amp.sustain"), 0.75f, 1e-4f);
    mouse.dragTo (0.0f, -500.0f);
    EXPECT_NEAR (rig.model.plainValue ("amp.sustain"), 1.0f, 1e-6f);
    mouse.dragTo (0.0f, 500.0f);
    EXPECT_NEAR (rig.model.plainValue ("amp.sustain"), 0.0f, 1e-6f);
    mouse.release();
}

TEST_F (EnvelopeGraphDrags, ASustainDragOnAPlotWithNoHeightWritesNothing)
{
    // At 30 px the plot has no height, so a pointer's y cannot be turned into a level without
    // dividing by zero. The handle can still be grabbed, and its gesture has to close again
    // although no value is written.
    graph.setBounds (0, 0, 300, 30);
    SyntheticMouse mouse (graph);
    mouse.press (corners().sustainEnd);
    ASSERT_EQ (graph.dragHandle, EnvelopeGraph::sustainHandle);
    mouse.dragTo (0.0f, -10.0f);
    mouse.dragTo (0.0f, 10.0f);
    mouse.release();

    EXPECT_EQ (controlsSet (rig.model.calls), std::vector<int> {});
    EXPECT_NEAR (rig.model.plainValue ("amp.sustain"), 0.5f, 1e-6f);
    EXPECT_EQ (rig.model.openGestures(), 0);
}

TEST_F (EnvelopeGraphDrags, DraggingPastTheRightEdgeWidensTheSpanOnlyOnRelease)
{
    const double span = graph.displaySpan;
    SyntheticMouse mouse (graph);
    mouse.press (corners().end);
    mouse.dragTo (400.0f, 0.0f);
    const auto& t = graph.timing();
    // The total is copied before the release, because t refers to the graph's own timing.
    const double total = t.attackSeconds + t.decaySeconds + t.releaseSeconds;
    EXPECT_GT (total, span);
    EXPECT_EQ (graph.displaySpan, span);

    mouse.release();
    EXPECT_DOUBLE_EQ (graph.displaySpan, EnvelopeGraph::roundedSpan (total));
}

TEST_F (EnvelopeGraphDrags, AltDragsBendTheSegmentUnderThePointer)
{
    struct Case
    {
        const char* name;
        float x;
        const char* curve; // null: nothing happens
    };
    // The corners are read once for all cases: the curves bend the segments but leave their ends
    // in place.
    const auto p = corners();
    const Case cases[] {
        { "attack", (p.start.x + p.peak.x) / 2.0f, "amp.curve.attack" },
        { "decay", (p.peak.x + p.sustainStart.x) / 2.0f, "amp.curve.decay" },
        { "hold", (p.sustainStart.x + p.sustainEnd.x) / 2.0f, nullptr },
        { "release", (p.sustainEnd.x + p.end.x) / 2.0f, "amp.curve.release" },
    };
    for (const auto& c : cases)
    {
        rig.model.calls.clear();
        const auto curvesBefore = std::array<float, 3> { rig.model.getNormalizedValue (ControlRig::control ("amp.curve.attack")),
                                                         rig.model.getNormalizedValue (ControlRig::control ("amp.curve.decay")),
                                                         rig.model.getNormalizedValue (ControlRig::control ("amp.curve.release")) };
        SyntheticMouse mouse (graph);
        mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        // The same y serves every segment although the lines run at other heights, so it is the x
        // that picks the segment.
        mouse.press ({ c.x, 60.0f });
        mouse.dragTo (0.0f, -100.0f);
        mouse.release();

        if (c.curve == nullptr)
        {
            EXPECT_TRUE (rig.model.calls.empty()) << c.name;
            continue;
        }
        const auto control = ControlRig::control (c.curve);
        // The first letter picks the saved value: a for attack, d for decay, otherwise release.
        // The hold never gets here, because its case has already continued.
        const float before = curvesBefore[(std::size_t) (c.name[0] == 'a' ? 0 : c.name[0] == 'd' ? 1 : 2)];
        // 200 px cover the whole normalized range, so 100 px up add 0.5. A straight curve sits at
        // 0.5 and thus ends exactly at the top.
        EXPECT_NEAR (rig.model.getNormalizedValue (control), before + 0.5f, 1e-6f) << c.name;
        EXPECT_EQ (beginsAndEnds (rig.model.calls),
                   (std::vector<RecordingModel::Call> { RecordingModel::begin ((int) vornith::preview::indexOf (control)),
                                                        RecordingModel::end ((int) vornith::preview::indexOf (control)) }))
            << c.name;
        rig.model.store (control, before);
    }
}

TEST_F (EnvelopeGraphDrags, ACurveDragIsClampedAndDownwardsLowersIt)
{
    SyntheticMouse mouse (graph);
    mouse.keys = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const auto p = corners();
    const auto control = ControlRig::control ("amp.curve.release");
    mouse.press ({ (p.sustainEnd.x + p.end.x) / 2.0f, 60.0f });
    mouse.dragTo (0.0f, 50.0f);
    // 50 px down take 50 / 200 = 0.25 from the straight curve's 0.5. The 500 px that follow would
    // lead to -2 and are held at 0.
    EXPECT_NEAR (rig.model.getNormalizedValue (control), 0.25f, 1e-6f);
    mouse.dragTo (0.0f, 500.0f);
    EXPECT_NEAR (rig.model.getNormalizedValue (control), 0.0f, 1e-6f);
    mouse.release();
}

TEST_F (EnvelopeGraphDrags, PressesThatMissOrCannotEditDoNothing)
{
    SyntheticMouse mouse (graph);
    const auto p = corners();

    // The point lies straight below the peak, so its distance is exactly 12.5 px and no other
    // handle is near enough to take the press.
    mouse.click ({ p.peak.x, p.peak.y + 12.5f }); // just beyond the grab distance
    EXPECT_TRUE (rig.model.calls.empty());

    graph.setEnabled (false);
    mouse.click (p.peak);
    EXPECT_TRUE (rig.model.calls.empty());
    graph.setEnabled (true);

    // With no model there is nobody to open a gesture on, so the press must not even mark a handle
    // as grabbed.
    rig.environment.model = nullptr;
    mouse.click (p.peak);
    EXPECT_EQ (graph.dragHandle, -1);
    rig.environment.model = &rig.model;
    EXPECT_TRUE (rig.model.calls.empty());
}

TEST_F (EnvelopeGraphDrags, TheNearestHandleWinsAndTheEarlierOneOnATie)
{
    // A sustain of 1 puts the decay end on the peak's level; with no decay
    // both sit on one point and the peak, the earlier, wins.
    rig.model.storePlain ("amp.decay", 0.0f);
    rig.model.storePlain ("amp.sustain", 1.0f);
    graph.refresh();
    const auto p = corners();
    SyntheticMouse mouse (graph);
    // The engine may give a decay of 0 a small length, and the two handles then lie apart. The tie
    // is tested only when they really coincide.
    if (p.peak == p.sustainStart)
    {
        mouse.press (p.peak);
        EXPECT_EQ (graph.dragHandle, EnvelopeGraph::attackHandle);
        mouse.release();
    }
    mouse.press (p.sustainStart + juce::Point<float> (1.0f, 0.0f));
    // One pixel to the right is equally far from both handles if they coincide, so the peak wins
    // again. If they lie apart, the decay end is the nearer one and wins.
    EXPECT_EQ (graph.dragHandle, p.peak == p.sustainStart ? EnvelopeGraph::attackHandle : EnvelopeGraph::decayHandle);
    mouse.release();
}

TEST_F (EnvelopeGraphDrags, LosingTheEnabledStateOrTheGraphEndsTheDrag)
{
    {
        SyntheticMouse mouse (graph);
        mouse.press (corners().sustainStart);
        mouse.dragTo (5.0f, 5.0f);
        // The decay end holds two gestures, decay and sustain, and disabling the graph has to end
        // both without waiting for a mouse release.
        ASSERT_EQ (rig.model.openGestures(), 2);
        graph.setEnabled (false);
        EXPECT_EQ (rig.model.openGestures(), 0);
        mouse.dragTo (30.0f, 30.0f); // ignored now
        graph.setEnabled (true);
    }
    // The count is taken so that the last check can show that the second graph's gesture reached
    // the same model.
    const auto calls = rig.model.calls.size();

    auto other = std::make_unique<EnvelopeGraph> (rig.environment);
    other->setBounds (graph.getBounds());
    other->refresh();
    SyntheticMouse mouse (*other);
    mouse.press (other->positions().end);
    ASSERT_EQ (rig.model.openGestures(), 1);
    // No release is sent: the destructor alone has to end the gesture, or the model would keep it
    // open for good.
    other.reset();
    EXPECT_EQ (rig.model.openGestures(), 0);
    EXPECT_GT (rig.model.calls.size(), calls);
}

TEST_F (EnvelopeGraphDrags, ADoubleClickOnAHandleIsTwoPressesThatChangeNothing)
{
    // JUCE 7 reports the double-click after the second release: the graph has
    // no double-click action, and neither press moves anything.
    SyntheticMouse mouse (graph);
    mouse.doubleClick (corners().sustainStart);
    EXPECT_EQ (controlsSet (rig.model.calls), std::vector<int> {});
    EXPECT_EQ (rig.model.openGestures(), 0);
    // Each press records begin and end for both decay and sustain, four calls. As sets are counted
    // too, exactly 8 also leaves no room for a write.
    EXPECT_EQ (kindsOf (rig.model.calls).size(), 8u); // two presses of two gestures each
}

//==============================================================================
TEST (EnvelopeGraphPicture, EachLookHasItsGroundAndTheTraceItsAccent)
{
    GraphRig r;
    auto picture = r.graph.createComponentSnapshot (r.graph.getLocalBounds(), true, 1.0f);
    // At the asked times the release line passes x = 150 at about y = 87, so this pixel lies clear
    // of the trace. Column 0 holds the border.
    EXPECT_EQ (picture.getPixelAt (150, 60), juce::Colour (0xfff5f5f5u)) << "light ground";
    EXPECT_EQ (picture.getPixelAt (0, 60), juce::Colour (0xffb6b6b6u)) << "light border";

    juce::Component darkEditor;
    // The look is chosen by a property on a parent, so the graph has to become a child before the
    // second snapshot. It need not be visible, because the snapshot paints it directly.
    darkEditor.getProperties().set ("quarmelo.dark.editor", true);
    darkEditor.addChildComponent (r.graph);
    picture = r.graph.createComponentSnapshot (r.graph.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (picture.getPixelAt (0, 60), juce::Colour (0xff4b4f4cu)) << "dark border";

    // The release runs straight from the hold's end to the bottom line: its
    // middle is drawn in the accent.
    const auto p = r.graph.positions();
    // The midpoint of the two corners lies on the line only because the release curve is 0; a bent
    // segment would pass beside it. The colour is checked by limits and not exactly, since a
    // slanted line is smoothed at its edges.
    const auto middle = (p.sustainEnd + p.end) / 2.0f;
    const auto ink = picture.getPixelAt (juce::roundToInt (middle.x), juce::roundToInt (middle.y));
    EXPECT_GT (ink.getRed(), 200) << ink.toDisplayString (true);
    EXPECT_LT (ink.getGreen(), 140) << ink.toDisplayString (true);
    darkEditor.removeChildComponent (&r.graph);
}
} // namespace
