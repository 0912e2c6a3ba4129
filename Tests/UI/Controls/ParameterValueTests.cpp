// The compact value field: its drag and typing gestures, the inline editor
// and modulation drops.

#include "ControlRig.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ModDragPayload.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/ValueFieldText.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;
using Kind = RecordingModel::Kind;
using vornith::ui044::ParameterValue;

const juce::Point<float> inside { 20.0f, 8.0f };

struct ValueFieldTest : ::testing::Test
{
    std::unique_ptr<ParameterValue> makeField (const char* id, const char* caption)
    {
        auto field = std::make_unique<ParameterValue> (rig.environment, ControlRig::control (id), caption);
        field->setBounds (0, 0, 60, 16);
        return field;
    }

    // The source component is null and the position is the origin, so the payload is what tells
    // one drop from another.
    juce::DragAndDropTarget::SourceDetails drop (int source, int slot)
    {
        return { vornith::ui::moddrag::makePayload (source, slot), nullptr, {} };
    }

    ControlRig rig;
};

// A plain drag covers the range in 240 px, a Shift drag in 1600, and upward raises the value: 60
// px up gives 0.5 + 60 / 240 = 0.75. 500 px up would reach about 2.58 and is held at 1.
TEST_F (ValueFieldTest, DraggingMovesAQuarterOfTheRangeEverySixtyPixelsOrFinerWithShift)
{
    struct Case
    {
        bool shift;
        float dy;
        float value;
    };
    const Case cases[] = {
        { false, 24.0f, 0.4f },    // 0.5 - 24 / 240
        { false, -60.0f, 0.75f },
        { true, 160.0f, 0.4f },    // 0.5 - 160 / 1600
        { false, -500.0f, 1.0f },
    };
    const auto sustain = (int) ControlRig::control ("amp.sustain");
    for (const auto& c : cases)
    {
        // The cases share one rig, so the calls and the stored value are reset before the next
        // field is built.
        rig.model.calls.clear();
        rig.model.store (ControlRig::control ("amp.sustain"), 0.5f);
        auto field = makeField ("amp.sustain", "S");
        SyntheticMouse mouse (*field);
        mouse.keys = c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        mouse.press (inside);
        mouse.dragTo (0.0f, c.dy);
        mouse.release();

        ASSERT_EQ (rig.model.calls.size(), 3u);
        EXPECT_EQ (rig.model.calls[0], RecordingModel::begin (sustain));
        EXPECT_EQ (rig.model.calls[1].kind, Kind::set);
        EXPECT_NEAR (rig.model.calls[1].value, c.value, 1e-5f) << c.dy;
        EXPECT_EQ (rig.model.calls[2], RecordingModel::end (sustain));
        EXPECT_NEAR (field->shownValue(), c.value, 1e-5f);
    }
}

// The five octaves lie 0.25 apart, so the value switches halfway, at 0.625. The second move
// reaches 0.667 because it counts from the press; counted from the 0.5 just sent, its further 20
// px would end at 0.583 and snap back to 0.5. The first set repeats the stored 0.5 and is sent all
// the same.
TEST_F (ValueFieldTest, DraggingASteppedParameterSendsOnlyLegalValues)
{
    rig.model.store (ControlRig::control ("osc1.octave"), 0.5f);
    auto field = makeField ("osc1.octave", "OCT");
    SyntheticMouse mouse (*field);
    mouse.press (inside);
    mouse.dragTo (0.0f, -20.0f);   // 0.583: between octave 0 and 1
    mouse.dragTo (0.0f, -40.0f);   // 0.667: octave 1
    mouse.release();
    ASSERT_EQ (rig.model.calls.size(), 4u);
    EXPECT_FLOAT_EQ (rig.model.calls[1].value, 0.5f);
    EXPECT_FLOAT_EQ (rig.model.calls[2].value, 0.75f);
}

TEST_F (ValueFieldTest, DoubleClickOpensTheEditorAndReturnCommitsOneGesture)
{
    const auto attack = (int) ControlRig::control ("amp.attack");
    auto field = makeField ("amp.attack", "A");
    SyntheticMouse (*field).doubleClick (inside);

    ASSERT_TRUE (field->isEditing());
    EXPECT_TRUE (rig.model.calls.empty()); // neither press left a gesture behind
    EXPECT_EQ (field->textEditor().getText(), "10.0ms");

    field->textEditor().setText ("80 ms");
    field->textEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // TextEditor posts its reaction to Return and Escape as a message, so the queue has to run
    // before the result can be seen.
    quarmelo::test::dispatchPendingMessages();

    EXPECT_FALSE (field->isEditing());
    // The parameter is in seconds, so 80 ms is 0.08, and convertTo0to1 maps it through the
    // parameter's own range.
    const auto value = rig.model.tree().getParameter ("amp.attack")->convertTo0to1 (0.08f);
    ASSERT_EQ (rig.model.calls.size(), 3u);
    EXPECT_EQ (rig.model.calls[0], RecordingModel::begin (attack));
    EXPECT_NEAR (rig.model.calls[1].value, value, 1e-5f);
    EXPECT_EQ (rig.model.calls[2], RecordingModel::end (attack));
    EXPECT_NEAR (field->shownValue(), value, 1e-5f);
}

TEST_F (ValueFieldTest, EscapeDiscardsTheTypedTextAndLosingFocusCommitsIt)
{
    auto field = makeField ("amp.sustain", "S");
    SyntheticMouse mouse (*field);

    mouse.doubleClick (inside);
    field->textEditor().setText ("20");
    field->textEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    quarmelo::test::dispatchPendingMessages();
    EXPECT_FALSE (field->isEditing());
    // With the editor closed a further commit must do nothing, or the discarded 20 would still
    // reach the model.
    field->commitText();
    EXPECT_TRUE (rig.model.calls.empty());

    mouse.doubleClick (inside);
    field->textEditor().setText ("20");
    // Calling an empty std::function throws, so the callback is checked first. The typed 20 is
    // read as per cent and becomes 0.2.
    ASSERT_TRUE (field->textEditor().onFocusLost);
    field->textEditor().onFocusLost();
    ASSERT_EQ (rig.model.calls.size(), 3u);
    EXPECT_NEAR (rig.model.calls[1].value, 0.2f, 1e-6f);
}

TEST_F (ValueFieldTest, TheEnvelopeTimeFieldsExplainWhatCanBeTyped)
{
    EXPECT_EQ (makeField ("amp.attack", "A")->getTooltip(),
               "Requested time: type seconds or a value such as 80 ms. The graph shows effective audio timing.");
    EXPECT_EQ (makeField ("amp.sustain", "S")->getTooltip(), "");
}

// The three calls are the begin, set and end of the first drag, the end being sent by setEnabled
// while the button is still down. The rest of that drag adds none, and closing the editor later
// commits nothing.
TEST_F (ValueFieldTest, DisablingEndsTheDragAndClosesTheEditor)
{
    auto field = makeField ("amp.sustain", "S");
    SyntheticMouse mouse (*field);
    mouse.press (inside);
    mouse.dragTo (0.0f, 12.0f);
    field->setEnabled (false);
    EXPECT_EQ (rig.model.openGestures(), 0);
    mouse.dragTo (0.0f, 40.0f);
    mouse.release();
    EXPECT_EQ (rig.model.calls.size(), 3u);

    field->setEnabled (true);
    mouse.doubleClick (inside);
    ASSERT_TRUE (field->isEditing());
    field->setEnabled (false);
    EXPECT_FALSE (field->isEditing());
    EXPECT_EQ (rig.model.calls.size(), 3u);
}

// The drag and the commit have no model to write to and must pass without effect, while opening
// the editor does not depend on one.
TEST_F (ValueFieldTest, WithoutAModelTheFieldShowsZeroChangesNothingButStillOpensTheEditor)
{
    rig.environment.model = nullptr;
    auto field = makeField ("amp.sustain", "S");
    EXPECT_EQ (field->shownValue(), 0.0f);
    SyntheticMouse mouse (*field);
    mouse.press (inside);
    mouse.dragTo (0.0f, -50.0f);
    mouse.release();
    mouse.doubleClick (inside);
    EXPECT_TRUE (field->isEditing());
    field->textEditor().setText ("50");
    field->commitText();
    EXPECT_TRUE (rig.model.calls.empty());
}

TEST_F (ValueFieldTest, TheTextFollowsTheParameterTreeTheEnvironmentNamesNow)
{
    // The field keeps the parameter it found; it must not keep it past a
    // change of tree, nor keep "none" once a tree is named.
    auto field = makeField ("amp.sustain", "S");
    EXPECT_EQ (field->displayText (0.5f), "50.0%");

    auto* tree = rig.environment.parameters;
    rig.environment.parameters = nullptr;
    // The value is the same 0.5 as before, so a text remembered by value alone would still come
    // back as 50.0%.
    EXPECT_EQ (field->displayText (0.5f), "");

    rig.environment.parameters = tree;
    EXPECT_EQ (field->displayText (0.25f), "25.0%");
}

TEST_F (ValueFieldTest, TheTextIsMadeAgainWheneverTheValueChangesEvenInSign)
{
    // The field keeps the text it made last; it must give each value its
    // own text, -0 included, wherever the values come in a row.
    auto field = makeField ("amp.sustain", "S");
    auto* parameter = rig.environment.parameters->getParameter ("amp.sustain");
    ASSERT_NE (parameter, nullptr);
    // 0.0f and -0.0f compare equal, so a check with == would hand one the text kept for the other.
    // The repeated 0.5 covers reuse, and the return to 0.5 after 0.75 covers making the text
    // again.
    for (const float value : { 0.5f, 0.5f, 0.75f, 0.5f, 0.0f, -0.0f, 0.0f, 1.0f })
        EXPECT_EQ (field->displayText (value), vornith::ui044::ValueFieldText::display ("S", *parameter, value)) << value;
}

TEST_F (ValueFieldTest, ADropRoutesTheSourceOrOpensTheMatrixAtTheRouteThatExists)
{
    rig.model.store (ControlRig::control ("filter.frequency"), 0.25f);
    auto field = makeField ("filter.frequency", "CUT");
    ASSERT_TRUE (field->isInterestedInDragSource (drop (1, -1)) == false); // not showing

    // The drop is delivered directly, although the field just declined the drag for not being on
    // screen. At 0.25 the travel left is 75 per cent, which becomes the depth.
    field->itemDropped (drop (1, -1));
    ASSERT_EQ (rig.model.calls.size(), 1u);
    EXPECT_EQ (rig.model.calls[0], RecordingModel::routing (0, { 1, 0, 75.0f, false }));

    rig.model.calls.clear();
    // The same drop again finds the route just made in slot 0 and opens the matrix there instead
    // of adding a second one.
    field->itemDropped (drop (1, -1));
    EXPECT_TRUE (rig.model.calls.empty());
    EXPECT_EQ (rig.opened, (std::vector<int> { 0 }));
    // These lists cover both drops: unlike the knob, the field shows no readout and selects no
    // source even when it makes the route.
    EXPECT_TRUE (rig.readouts.empty());
    EXPECT_TRUE (rig.selected.empty());
}
} // namespace
