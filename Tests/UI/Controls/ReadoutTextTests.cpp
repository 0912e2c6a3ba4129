// The texts values are shown and typed in: the knob readout and the compact
// value field's captions.

#include "RecordingModel.h"

#include "UI/Controls/ReadoutText.h"
#include "UI/Controls/ValueFieldText.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::RecordingModel;
using vornith::ui044::ValueFieldText;

// With no parameter tree in the environment there is nothing to format 0.5 with, so the value is
// left out.
TEST (ReadoutText, AControlWithoutParameterReadsItsIdAndTwoDashes)
{
    RecordingModel model;
    vornith::ui::ControlEnvironment environment;
    EXPECT_EQ (vornith::ui::readoutTextFor (environment, RecordingModel::controlOf ("filter.frequency"), 0.5f),
               "FILTER.FREQUENCY: --");
}

TEST (ReadoutText, PlainNumbersAreTidiedWithoutEverReadingZeroByMistake)
{
    // Larger numbers keep up to two decimals, but 0.004567 becomes 0.0046 because two decimals
    // would read 0. A negative zero loses its sign, 1e3 is written out, and text that is not
    // purely a number, such as +25.0%, passes through untouched.
    const std::pair<const char*, const char*> cases[] = {
        { "12.3456", "12.35" },
        { "-0.001", "-0.001" },
        { "0.004567", "0.0046" },
        { "0.000000001", "0.000000001" },
        { "1000.000", "1000" },
        { "-0.00", "0" },
        { "0", "0" },
        { "2.50", "2.5" },
        { "1e3", "1000" },
        { "50 %", "50 %" },
        { "+25.0%", "+25.0%" },
        { "-", "-" },
        { "LADDER", "LADDER" },
    };
    for (const auto& [text, tidied] : cases)
        EXPECT_EQ (vornith::ui::tidiedNumberText (text), tidied) << text;
}

TEST (ReadoutText, NameValueAndOneUnitFromTheRealParameters)
{
    RecordingModel model;
    vornith::ui::ControlEnvironment environment;
    environment.parameters = &model.tree();
    // readoutTextFor takes a normalised value, so the plain one is converted first: 1000 goes in
    // as its place in the cutoff range and has to come out as 1000 Hz again.
    const auto readout = [&] (const char* id, float plain) {
        const auto* parameter = model.tree().getParameter (id);
        return vornith::ui::readoutTextFor (environment, RecordingModel::controlOf (id), parameter->convertTo0to1 (plain));
    };
    EXPECT_EQ (readout ("filter.frequency", 1000.0f), "FILTER FREQUENCY: 1000 Hz");
    EXPECT_EQ (readout ("amp.attack", 0.5f), "AMP ATTACK: 0.5 s");
    // Plain value 2 is 2/19 normalised, on a range from 0 to 19. The expected text comes from the
    // parameter itself, so the division names can change without breaking this test.
    EXPECT_EQ (readout ("delay.division", 2.0f), "DELAY DIVISION: " + model.tree().getParameter ("delay.division")->getText (2.0f / 19.0f, 64));
    // A text that already carries its unit keeps a single one.
    const auto sustain = readout ("amp.sustain", 0.5f);
    EXPECT_EQ (sustain.indexOf ("%"), sustain.lastIndexOf ("%")) << sustain;
}

TEST (ReadoutText, TheFallbackUnitsCoverTheirControls)
{
    // The numbers are control indices for controlAt, so reordering the controls means updating
    // them. An empty text means that the control has no fallback unit.
    const std::pair<int, const char*> cases[] = {
        { 3, "cent" }, { 21, "cent" }, { 28, "Hz" }, { 210, "Hz" }, { 92, "Hz" },
        { 31, "s" }, { 55, "s" }, { 39, "ms" }, { 56, "ms" }, { 33, "" }, { 505, "" }, { 506, "" },
    };
    for (const auto& [control, unit] : cases)
        EXPECT_EQ (vornith::ui::fallbackUnitForControl (vornith::preview::controlAt ((std::size_t) control)), unit) << control;
}

// Both helpers speak in plain values while the code under test works in normalised ones: shown
// converts on the way in, typed on the way out.
struct FieldTextTest : ::testing::Test
{
    // Dereferences the lookup directly, so the id must exist in the model's tree.
    const juce::RangedAudioParameter& parameter (const char* id) { return *model.tree().getParameter (id); }
    juce::String shown (const char* caption, const char* id, float plain)
    {
        return ValueFieldText::display (caption, parameter (id), parameter (id).convertTo0to1 (plain));
    }
    float typed (const char* caption, const char* id, const char* text)
    {
        return parameter (id).convertFrom0to1 (ValueFieldText::parse (caption, parameter (id), text));
    }

    RecordingModel model;
};

TEST_F (FieldTextTest, CaptionsChooseHowTheValueReads)
{
    // Times keep three digits in all: 0.01 s reads 10.0ms, 0.005 s reads 5.00ms and 1.5 s reads
    // 1.50s.
    EXPECT_EQ (shown ("A", "amp.attack", 0.01f), "10.0ms");
    EXPECT_EQ (shown ("D", "amp.decay", 0.005f), "5.00ms");
    EXPECT_EQ (shown ("R", "amp.release", 1.5f), "1.50s");
    EXPECT_EQ (shown ("S", "amp.sustain", 0.7f), "70.0%");
    // One parameter, two captions: START shows the share of a full turn, 180 of 360 as 50.0%,
    // while POSITION shows the plain 90 as 90.0%.
    EXPECT_EQ (shown ("START", "lfo1.phase.position", 180.0f), "50.0%");
    EXPECT_EQ (shown ("POSITION", "lfo1.phase.position", 90.0f), "90.0%");
    EXPECT_EQ (shown ("FINE", "osc1.fine", -7.0f), "-7");
    EXPECT_EQ (shown ("FINE", "osc1.fine", 3.5f), "3.5");
    // A value that rounds to zero must not keep its minus sign.
    EXPECT_EQ (shown ("FINE", "osc1.fine", -0.001f), "0");
    EXPECT_EQ (shown ("SEMI", "osc1.semitone", 0.0f), "0");
    // CUT has no format of its own here; the parameter's text is used, limited to 24 characters.
    EXPECT_EQ (shown ("CUT", "filter.frequency", 1000.0f), parameter ("filter.frequency").getText (parameter ("filter.frequency").convertTo0to1 (1000.0f), 24));
}

TEST_F (FieldTextTest, TypedTextIsReadInTheCaptionsUnit)
{
    EXPECT_NEAR (typed ("A", "amp.attack", "80 ms"), 0.08f, 1e-4f);
    EXPECT_NEAR (typed ("A", "amp.attack", "0.08s"), 0.08f, 1e-4f);
    EXPECT_NEAR (typed ("A", "amp.attack", " 0.08 "), 0.08f, 1e-4f);
    // A time without a unit is read as seconds, even though short times are displayed in ms.
    EXPECT_NEAR (typed ("A", "amp.attack", "2"), 2.0f, 1e-3f);
    EXPECT_NEAR (typed ("D", "amp.decay", "80 MS"), 0.08f, 1e-4f);
    EXPECT_NEAR (typed ("S", "amp.sustain", "70"), 0.7f, 1e-5f);
    // The reverse of the START display: 50 percent of 360 gives 180.
    EXPECT_NEAR (typed ("START", "lfo1.phase.position", "50"), 180.0f, 1e-3f);
    EXPECT_NEAR (typed ("POSITION", "lfo1.phase.position", "90"), 90.0f, 1e-3f);
}

TEST_F (FieldTextTest, TextThatIsNoNumberReadsAsZeroAndTheRangeLimitsIt)
{
    const auto lowest = parameter ("amp.attack").getNormalisableRange().start;
    const auto highest = parameter ("amp.attack").getNormalisableRange().end;
    // The text reads as 0, which the range then lifts to its lowest attack time.
    EXPECT_NEAR (typed ("A", "amp.attack", "fast"), lowest, 1e-6f);
    EXPECT_NEAR (typed ("A", "amp.attack", "inf"), lowest, 1e-6f);
    EXPECT_NEAR (typed ("A", "amp.attack", "nan"), lowest, 1e-6f);
    // Reading stops at the x and gives 0, not hexadecimal 16. The words inf and nan above are
    // likewise not taken as numbers.
    EXPECT_NEAR (typed ("A", "amp.attack", "0x10"), lowest, 1e-6f);
    // Without a unit this is 80 seconds, beyond the range, so it ends at the top.
    EXPECT_NEAR (typed ("A", "amp.attack", "80"), highest, 1e-4f);
    EXPECT_NEAR (typed ("S", "amp.sustain", "-20"), 0.0f, 1e-6f);

    EXPECT_EQ (ValueFieldText::leadingNumber ("12.5e1 x"), 125.0);
    EXPECT_EQ (ValueFieldText::leadingNumber ("-.5"), -0.5);
    EXPECT_EQ (ValueFieldText::leadingNumber ("."), 0.0);
    // An exponent without digits is dropped and the 3 kept, whereas 1e999 below is too large for a
    // double and gives 0.
    EXPECT_EQ (ValueFieldText::leadingNumber ("3e"), 3.0);
    EXPECT_EQ (ValueFieldText::leadingNumber ("1e999"), 0.0);
}

TEST_F (FieldTextTest, LegalValuesSnapToTheRangeStepAndStayInside)
{
    const auto& octave = parameter ("osc1.octave");
    // legalNormalised takes a plain value and returns a normalised one. 1.4 snaps to 1 and 1.6 to
    // 2, while 7 is held at the highest octave, 2.
    EXPECT_FLOAT_EQ (octave.convertFrom0to1 (ValueFieldText::legalNormalised (octave, 1.4)), 1.0f);
    EXPECT_FLOAT_EQ (octave.convertFrom0to1 (ValueFieldText::legalNormalised (octave, 1.6)), 2.0f);
    EXPECT_FLOAT_EQ (octave.convertFrom0to1 (ValueFieldText::legalNormalised (octave, 7.0)), 2.0f);
}
} // namespace
