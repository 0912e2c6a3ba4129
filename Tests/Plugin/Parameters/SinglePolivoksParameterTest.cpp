// The filter-model parameters: one Polivoks filter at most, refusal, snapping,
// texts, and the host being told the model that really plays after a refusal.

#include "AtomicSinglePolivoksModesInspector.h"
#include "Model/AtomicSinglePolivoksModes.h"
#include "State/Parameters/SinglePolivoksParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own message pump (Linux). The shared code is built without modal
// loops, so runDispatchLoopUntil is not available to drive the message thread.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using vornith::model::AtomicSinglePolivoksModes;
using vornith::model::AtomicSinglePolivoksModesInspector;
using vornith::state::SinglePolivoksParameter;

// The filter argument is a plain bool: false picks the low two bits of the shared word, true the
// two bits above them.
constexpr bool filter1 = false;
constexpr bool filter2 = true;

class FilterModelTest : public ::testing::Test
{
protected:
    // Both parameters write into this one object, which is how each sees what the other holds. It
    // is declared before them so that it is built first and destroyed last.
    AtomicSinglePolivoksModes modes;
    SinglePolivoksParameter first { juce::ParameterID { "filter.mode", 3 }, "Filter Mode", modes, filter1 };
    SinglePolivoksParameter second { juce::ParameterID { "filter2.mode", 6 }, "Filter 2 Mode", modes, filter2 };
};

/** Records what the host would be told. */
struct HostView final : juce::AudioProcessorParameter::Listener
{
    // Values are kept in the order of the calls, so a test can tell the request from the
    // correction that follows it. The parameter index is ignored because each test listens to a
    // single parameter.
    std::vector<float> values;
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}
};

//==============================================================================
TEST (AtomicSinglePolivoksModes, PacksBothFiltersIntoOneWord)
{
    AtomicSinglePolivoksModes modes;
    EXPECT_EQ (modes.load(), 0u);

    EXPECT_TRUE (modes.set (filter1, 2));
    EXPECT_EQ (modes.load(), 0x2u);
    EXPECT_TRUE (modes.set (filter1, 0));
    // Mode 1 for filter 2 sits two bits up, 1 << 2 = 0x4. In the same way 0x8 below reads back as
    // mode 2 for filter 2.
    EXPECT_TRUE (modes.set (filter2, 1));
    EXPECT_EQ (modes.load(), 0x4u);
    EXPECT_EQ (modes.modeOf (filter2), 1);
    EXPECT_EQ (modes.modeOf (filter1), 0);
    EXPECT_EQ (AtomicSinglePolivoksModesInspector::modeInWord (0x8u, filter2), 2);
}

TEST (AtomicSinglePolivoksModes, RefusesASecondPolivoksFilter)
{
    AtomicSinglePolivoksModes modes;
    ASSERT_TRUE (modes.set (filter1, 1));

    // A refused call returns false and must leave the whole word as it was, so filter 1 keeps mode
    // 1 and filter 2 stays at 0.
    EXPECT_FALSE (modes.set (filter2, 1));
    EXPECT_FALSE (modes.set (filter2, 2));
    EXPECT_EQ (modes.load(), 0x1u);

    EXPECT_TRUE (modes.set (filter2, 0)) << "the ladder is never refused";
    EXPECT_TRUE (modes.set (filter1, 2)) << "a filter may change its own Polivoks model";
    EXPECT_EQ (modes.load(), 0x2u);
}

// Out-of-range modes are clamped, not refused: 7 becomes 2, stored for filter 2 as 2 << 2 = 0x8,
// and -3 becomes 0. That return to 0 also frees the Polivoks place, without which the request of
// 99 for filter 1 would be turned down.
TEST (AtomicSinglePolivoksModes, ClampsModesOutsideTheThreeModels)
{
    AtomicSinglePolivoksModes modes;

    EXPECT_TRUE (modes.set (filter2, 7));
    EXPECT_EQ (modes.load(), 0x8u);
    EXPECT_TRUE (modes.set (filter2, -3));
    EXPECT_EQ (modes.load(), 0x0u);
    EXPECT_TRUE (modes.set (filter1, 99));
    EXPECT_EQ (modes.load(), 0x2u);

    modes.reset();
    EXPECT_EQ (modes.load(), 0u);
}

// Two writers compete for the single Polivoks place while a third thread looks for any moment at
// which both filters hold one. This catches a check and a store done as separate steps, where both
// writers could find the place free and both take it.
TEST (AtomicSinglePolivoksModes, TwoThreadsNeverBothHoldAPolivoksModel)
{
    AtomicSinglePolivoksModes modes;
    std::atomic<bool> running { true };
    std::atomic<int> violations { 0 };

    const auto fight = [&] (bool filter)
    {
        for (int i = 0; i < 200000; ++i)
        {
            // Alternates between modes 1 and 2. The result is ignored because a refusal is an
            // expected outcome here, and the return to 0 lets the other thread win its turn.
            modes.set (filter, 1 + (i & 1));
            modes.set (filter, 0);
        }
    };

    std::thread watcher ([&]
    {
        while (running.load())
        {
            // Both halves must come from one load. Two separate reads could join an old half to a
            // new one and count a violation that never existed.
            const auto word = modes.load();
            if ((word & 0x3u) != 0 && (word & 0xCu) != 0)
                ++violations;
            // Only the low four bits carry modes, so a bit above them means that a write spilled
            // out of its field.
            if ((word & ~0xFu) != 0)
                ++violations;
        }
    });

    std::thread a (fight, filter1);
    std::thread b (fight, filter2);
    a.join();
    b.join();
    // The watcher is stopped only after both writers have finished, so it keeps looking for as
    // long as they run.
    running = false;
    watcher.join();

    EXPECT_EQ (violations.load(), 0);
    // The last call of each writer asks for mode 0, which is never refused, so the word has to end
    // empty.
    EXPECT_EQ (modes.load(), 0u);
}

//==============================================================================
TEST_F (FilterModelTest, HasTheShapeOfAThreeWayChoice)
{
    EXPECT_EQ (first.getParameterID(), "filter.mode");
    EXPECT_EQ (first.getVersionHint(), 3);
    EXPECT_EQ (second.getName (100), "Filter 2 Mode");
    EXPECT_EQ (second.getVersionHint(), 6);
    EXPECT_EQ (first.getDefaultValue(), 0.0f);
    EXPECT_EQ (first.getNumSteps(), 3);
    EXPECT_TRUE (first.isDiscrete());
    EXPECT_FALSE (first.isBoolean());
    EXPECT_TRUE (first.getLabel().isEmpty());
    EXPECT_TRUE (first.isAutomatable());
    EXPECT_FALSE (first.isMetaParameter());
    EXPECT_EQ (first.getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_EQ (first.getAllValueStrings(), juce::StringArray ({ "LADDER", "SOVIET LP", "SOVIET BP" }));
    // The interval counts whole models, while the normalised value moves by 0.5 from one model to
    // the next.
    EXPECT_EQ (first.getNormalisableRange().interval, 1.0f);
    EXPECT_EQ (first.getValue(), 0.0f);
    EXPECT_EQ (modes.load(), 0u);
}

// A normalised value as a host might send it, and the model index it has to select.
struct SnapCase
{
    float normalised;
    int mode;
};

TEST_F (FilterModelTest, NormalisedValuesSnapToTheNearestModel)
{
    // The value is doubled and rounded in effect: 0.3 gives 0.6 and so model 1. The two ties go to
    // the even model, 0.25 (0.5) to 0 and 0.75 (1.5) to 2. Finite values outside 0 to 1 go to the
    // nearer end, but infinity and NaN both give the ladder.
    const SnapCase cases[] {
        { 0.0f, 0 }, { 0.24f, 0 }, { 0.25f, 0 }, { 0.3f, 1 }, { 0.5f, 1 }, { 0.74f, 1 }, { 0.75f, 2 }, { 1.0f, 2 },
        { -0.5f, 0 }, { 3.0f, 2 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        // Puts both filters back on the ladder, so that no row can pass on the model left by the
        // row before.
        modes.reset();
        first.setValue (c.normalised);
        EXPECT_EQ (modes.modeOf (filter1), c.mode);
        EXPECT_EQ (first.getValue(), 0.5f * static_cast<float> (c.mode));
        EXPECT_EQ (modes.modeOf (filter2), 0);
    }
}

TEST_F (FilterModelTest, APolivoksRequestIsRefusedWhileTheOtherFilterHoldsOne)
{
    first.setValue (0.5f); // "SOVIET LP"
    ASSERT_EQ (modes.load(), 0x1u);

    // Both Polivoks models are tried, since the rule is about holding either of them and not about
    // two filters using the same one. The refused parameter reads back as 0.0, the model in force,
    // and not as the value requested.
    for (const float request : { 0.5f, 1.0f })
    {
        second.setValue (request);
        EXPECT_EQ (modes.load(), 0x1u);
        EXPECT_EQ (second.getValue(), 0.0f);
    }

    first.setValue (1.0f);
    EXPECT_EQ (modes.load(), 0x2u) << "a filter may switch between the two Polivoks models";
    first.setValue (0.5f);
    EXPECT_EQ (modes.load(), 0x1u);

    second.setValue (0.0f);
    EXPECT_EQ (modes.load(), 0x1u);
    // The order matters: filter 1 has to let go before filter 2 asks, or the request would be
    // refused as above.
    first.setValue (0.0f);
    second.setValue (1.0f);
    EXPECT_EQ (modes.load(), 0x8u) << "free again once filter 1 is back on the ladder";
    EXPECT_EQ (second.getValue(), 1.0f);
}

//==============================================================================
struct PolivoksTextCase
{
    const char* text;
    float normalised;
};

// Both the SOVIET names on display and the POLIVOKS names are understood. Matching is
// case-sensitive, and text that matches no name, the empty string included, falls back to the
// ladder.
TEST_F (FilterModelTest, TextsReadAsModels)
{
    const PolivoksTextCase cases[] {
        { "LADDER", 0.0f },
        { "SOVIET LP", 0.5f },
        { "SOVIET BP", 1.0f },
        { "POLIVOKS LP", 0.5f },
        { "POLIVOKS BP", 1.0f },
        { "soviet bp", 0.0f },
        { "polivoks bp", 0.0f },
        { "Ladder", 0.0f },
        { "MOOG", 0.0f },
        { "", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (first.getValueForText (c.text), c.normalised);
    }
}

// The requested length is ignored, so even 0 gives the full name and no model name is cut short.
TEST_F (FilterModelTest, ShowsTheModelNameWhateverLengthIsAsked)
{
    for (const int length : { 0, 1, 4, 100 })
    {
        EXPECT_EQ (first.getText (0.5f, length), "SOVIET LP");
        EXPECT_EQ (first.getText (0.0f, length), "LADDER");
        EXPECT_EQ (first.getText (1.0f, length), "SOVIET BP");
    }

    // Text goes through the same snapping as values: 0.3 shows model 1, and NaN shows the ladder.
    EXPECT_EQ (first.getText (0.3f, 0), "SOVIET LP");
    EXPECT_EQ (first.getText (std::numeric_limits<float>::quiet_NaN(), 0), "LADDER");

    second.setValue (1.0f);
    EXPECT_EQ (second.getCurrentValueAsText(), "SOVIET BP");
}

//==============================================================================
TEST_F (FilterModelTest, AfterARefusalTheHostIsToldTheModelThatPlays)
{
    HostView host;
    second.addListener (&host);

    // The listener is on the second parameter only, so this change takes the Polivoks place
    // without adding to the recorded values.
    first.setValueNotifyingHost (0.5f);
    second.setValueNotifyingHost (1.0f); // refused
    ASSERT_EQ (host.values, std::vector<float> { 1.0f }) << "the framework passes the request on as it came";
    EXPECT_EQ (second.getValue(), 0.0f);

    // The correction sends the value in force, 0.0, after the refused 1.0, and clears the pending
    // refusal. Messages are not pumped in this test, so it is this direct call that delivers it.
    EXPECT_TRUE (second.reportRefusedRequest());
    EXPECT_EQ (host.values, (std::vector<float> { 1.0f, 0.0f }));

    EXPECT_FALSE (second.reportRefusedRequest()) << "each refusal is reported once";
    EXPECT_EQ (host.values.size(), 2u);

    // The listener is a local object while the parameter belongs to the fixture and outlives it,
    // so it has to be detached before the test returns.
    second.removeListener (&host);
}

TEST_F (FilterModelTest, TheMessageThreadCorrectsTheHostWithoutBeingAsked)
{
    HostView host;
    second.addListener (&host);

    first.setValueNotifyingHost (1.0f);
    second.setValueNotifyingHost (0.5f); // refused

    // This thread is the message thread: pump its messages (timers included)
    // until the correction arrives, for at most two seconds.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 2000;

    // The dispatch call returns false when no message is waiting. The short sleep then keeps the
    // loop from spinning until the timer is due.
    while (host.values.size() < 2 && juce::Time::getMillisecondCounter() < giveUpAt)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);

    EXPECT_EQ (host.values, (std::vector<float> { 0.5f, 0.0f }));
    // The correction sent from the message loop has already used up the refusal, so asking again
    // finds nothing to report.
    EXPECT_FALSE (second.reportRefusedRequest());

    second.removeListener (&host);
}

// The second filter stays on the ladder throughout, so each request is granted. The host must see
// just the three values it sent, with no extra correction among them.
TEST_F (FilterModelTest, AcceptedRequestsNeedNoCorrection)
{
    HostView host;
    first.addListener (&host);

    first.setValueNotifyingHost (1.0f);
    first.setValueNotifyingHost (0.5f);
    first.setValueNotifyingHost (0.0f);

    EXPECT_FALSE (first.reportRefusedRequest());
    EXPECT_EQ (host.values, (std::vector<float> { 1.0f, 0.5f, 0.0f }));

    first.removeListener (&host);
}

} // namespace
