// Every consumer of the parameter table against the table itself: the host
// parameters and the stored columns, the audio thread's reader, the modulation
// destinations and the sound engine's records. Each keeps no numbers of its own
// for a host parameter, so a number written back into one of them shows here
// as soon as it parts from the table.

#include "ParameterHost.h"

#include "DSP/Effects/EffectParameters.h"
#include "DSP/Modulation/ModDestinations.h"
#include "DSP/StereoDelayDSP.h"
#include "DSP/VoiceParameters.h"
#include "Engine/RuntimeParameterReader.h"
#include "Parameters/ParameterTable.h"
#include "State/Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using vornith::parameters::Parameter;
using vornith::parameters::table;

// Finds a table entry by id with a linear scan, so that tests name parameters and do not depend on
// row numbers.
const Parameter& row (std::string_view id)
{
    for (const auto& p : table)
        if (p.id == id)
            return p;

    // A function that returns a value cannot use a fatal assertion, so an unknown id is recorded
    // as a failure and the first entry is returned to keep the reference valid. Any mismatch
    // reported right after that message compares against the wrong parameter and can be ignored.
    ADD_FAILURE() << "no parameter " << id;
    return table.front();
}

void expectClose (double actual, double expected, double relativeTolerance = 1.0e-6)
{
    // The tolerance is relative with a floor of 1: an expected 20000 may be off by 0.02, an
    // expected 0.25 by 0.000001. Without the floor, an expected zero would have to match exactly.
    EXPECT_NEAR (actual, expected, relativeTolerance * std::max (1.0, std::abs (expected)));
}

//==============================================================================
TEST (ParameterTableConsumers, StoredColumnsAreTheTablesStoredColumns)
{
    // Exact comparison throughout, because the stored columns should be the table's own numbers
    // and not results worked out again. The table carries two defaults and two steps: defaultValue
    // and step belong to these columns, hostDefault and hostStep to the test after this one.
    for (std::size_t r = 0; r < table.size(); ++r)
    {
        SCOPED_TRACE (table[r].id);
        EXPECT_EQ (vornith::state::parameterIds[r], table[r].id);
        EXPECT_EQ (vornith::state::parameterDefaults[r], table[r].defaultValue);
        EXPECT_EQ (vornith::state::parameterMinimums[r], table[r].minimum());
        EXPECT_EQ (vornith::state::parameterMaximums[r], table[r].maximum());
        EXPECT_EQ (vornith::state::parameterSteps[r], table[r].step);
    }
}

TEST (ParameterTableConsumers, HostParametersAreTheTablesHostColumns)
{
    quarmelo::test::ParameterHost host;

    for (std::size_t r = 0; r < table.size(); ++r)
    {
        const auto& p = table[r];
        // The table's position serves as the host index, so an entry in the wrong order shows up
        // as an id mismatch before the range checks.
        const auto& built = host.parameter (static_cast<int> (r));
        const auto& range = built.getNormalisableRange();
        SCOPED_TRACE (p.id);

        EXPECT_EQ (built.getParameterID().toStdString(), p.id);
        // shownName() is compared and not a raw name column, so the table's own rule for what to
        // show is part of the check.
        EXPECT_EQ (built.getName (1024).toStdString(), p.shownName());
        EXPECT_EQ (built.getVersionHint(), p.versionHint);
        EXPECT_EQ (built.getLabel().toStdString(), p.unit);
        EXPECT_FLOAT_EQ (range.start, p.minimum());
        EXPECT_FLOAT_EQ (range.end, p.maximum());
        // Read back through the curve, which rounds a little.
        expectClose (built.convertFrom0to1 (built.getDefaultValue()), p.hostDefault, 1.0e-5);

        // hostStep is compared for floating parameters alone, since the framework gives its
        // choice, integer and switch parameters whole-number steps of their own.
        if (p.kind == vornith::parameters::Kind::floating)
        {
            EXPECT_FLOAT_EQ (range.interval, p.hostStep);
        }
    }
}

//==============================================================================
// What the reader hands on, read back per parameter. `scale` turns the
// parameter's plain units into the record's (percentages into fractions).
struct Records
{
    // read() fills this struct by position in one braced list, so the member order here has to
    // match the order of the reader calls there. The members are held by value, which lets a test
    // keep one reading while it changes the inputs for the next.
    vornith::dsp::ZedudeZ1Parameters voice;
    vornith::dsp::fx::RackParameters rack;
    vornith::engine::RuntimeParameterReader::KeyRanges keys;
    float masterGain;
    // Carries master.age as a fraction, so its case below uses a scale of 0.01.
    double wear;
    bool poly;
};

struct ReaderCase
{
    // Owns its text, because the oscillator and envelope ids are put together at run time and the
    // pieces are gone when the list is used.
    std::string id;
    double scale;
    // Picks one number out of a finished set of records. Everything is widened to double, so
    // bools, enums, ints and floats can share one comparison.
    std::function<double (const Records&)> field;
    bool clamped = true; // held to the parameter's range as well as given its default
};

// Builds the list that ties each parameter id to the record field it should arrive in: first the
// single parameters, then three oscillators, then six envelopes. Both reader tests and setEvery()
// walk this list, so a parameter that the reader starts to hand on is held to the table once it
// has a case here.
std::vector<ReaderCase> readerCases()
{
    using R = const Records&;
    // A scale of 0.01 marks a percentage that the record holds as a fraction, so 25 must arrive as
    // 0.25. Units are not uniform between similar parameters: filter3.resonance is scaled while
    // filter.resonance and filter2.resonance are not. Switches and modes that arrive as a bool or
    // enum carry false, as the range test has no minimum or maximum to look for in them.
    std::vector<ReaderCase> cases {
        { "engine.drift", 1.0, [] (R r) { return r.voice.drift; } },
        { "engine.drift.rate", 0.01, [] (R r) { return r.voice.driftRate; } },
        { "voice.glide.mode", 1.0, [] (R r) { return (double) r.voice.glideMode; }, false },
        { "filter.frequency", 1.0, [] (R r) { return r.voice.filterFrequency; } },
        { "filter.resonance", 1.0, [] (R r) { return r.voice.filterResonance; } },
        { "filter.drive", 1.0, [] (R r) { return r.voice.filterDrive; } },
        { "filter.env.amount", 1.0, [] (R r) { return r.voice.filterEnvAmount; } },
        { "filter2.frequency", 1.0, [] (R r) { return r.voice.filter2Frequency; } },
        { "filter2.resonance", 1.0, [] (R r) { return r.voice.filter2Resonance; } },
        { "filter2.drive", 1.0, [] (R r) { return r.voice.filter2Drive; } },
        { "filter2.env.amount", 1.0, [] (R r) { return r.voice.filter2EnvAmount; } },
        { "filter3.mode", 1.0, [] (R r) { return r.voice.filter3Mode; } },
        { "filter3.frequency", 1.0, [] (R r) { return r.voice.filter3Frequency; } },
        { "filter3.resonance", 0.01, [] (R r) { return r.voice.filter3Resonance; } },
        { "filter3.drive", 1.0, [] (R r) { return r.voice.filter3Drive; } },
        { "filter3.env.amount", 1.0, [] (R r) { return r.voice.filter3EnvAmount; } },
        { "filter.env.source", 1.0, [] (R r) { return r.voice.filterEnvSource; } },
        { "filter3.env.source", 1.0, [] (R r) { return r.voice.filter3EnvSource; } },

        { "delay.time", 1.0, [] (R r) { return r.rack.delay.timeMs; } },
        { "delay.feedback", 1.0, [] (R r) { return r.rack.delay.feedbackPercent; } },
        { "delay.mix", 1.0, [] (R r) { return r.rack.delay.mixPercent; } },
        { "delay.division", 1.0, [] (R r) { return r.rack.delay.division; } },
        { "delay.sync", 1.0, [] (R r) { return (double) r.rack.delay.sync; }, false },
        { "stability.drift", 1.0, [] (R r) { return r.rack.delay.driftPercent; } },
        { "stability.rate", 1.0, [] (R r) { return r.rack.delay.driftRatePercent; } },
        { "stability.color", 1.0, [] (R r) { return r.rack.delay.driftColourPercent; } },
        { "reverb.mode", 1.0, [] (R r) { return r.rack.reverb.mode; } },
        { "reverb.mix", 1.0, [] (R r) { return r.rack.reverb.mix; } },
        { "reverb.decay", 1.0, [] (R r) { return r.rack.reverb.decaySeconds; } },
        { "reverb.predelay", 1.0, [] (R r) { return r.rack.reverb.preDelayMs; } },
        { "reverb.size", 1.0, [] (R r) { return r.rack.reverb.size; } },
        { "reverb.tone", 1.0, [] (R r) { return r.rack.reverb.toneHz; } },
        { "reverb.drift", 1.0, [] (R r) { return r.rack.reverb.drift; } },
        { "reverb.damp", 1.0, [] (R r) { return r.rack.reverb.dampingHz; } },
        { "sat.type", 1.0, [] (R r) { return r.rack.saturation.type; } },
        { "sat.drive", 1.0, [] (R r) { return r.rack.saturation.drive; } },
        { "sat.tone", 1.0, [] (R r) { return r.rack.saturation.tone; } },
        { "sat.mix", 1.0, [] (R r) { return r.rack.saturation.mix; } },
        { "sat.output", 1.0, [] (R r) { return r.rack.saturation.outputDb; } },
        { "lofi.drift", 1.0, [] (R r) { return r.rack.loFi.drift; } },
        { "lofi.rate", 1.0, [] (R r) { return r.rack.loFi.rate; } },
        { "lofi.mix", 1.0, [] (R r) { return r.rack.loFi.mix; } },
        { "lofi.spread", 1.0, [] (R r) { return r.rack.loFi.spread; } },
        { "lofi.color", 1.0, [] (R r) { return r.rack.loFi.colour; } },
        { "mod.type", 1.0, [] (R r) { return r.rack.modulation.type; } },
        { "mod.rate", 1.0, [] (R r) { return r.rack.modulation.rateHz; } },
        { "mod.depth", 1.0, [] (R r) { return r.rack.modulation.depth; } },
        { "mod.feedback", 1.0, [] (R r) { return r.rack.modulation.feedback; } },
        { "mod.mix", 1.0, [] (R r) { return r.rack.modulation.mix; } },
        { "mod.flux.range", 1.0, [] (R r) { return r.rack.modulation.fluxRange; } },
        { "mod.flux.time", 1.0, [] (R r) { return r.rack.modulation.fluxTime; } },
        { "mod.flux.shape", 1.0, [] (R r) { return r.rack.modulation.fluxShape; } },
        { "mod.flux.drive", 1.0, [] (R r) { return r.rack.modulation.fluxDrive; } },
        { "mod.flux.stereo", 1.0, [] (R r) { return r.rack.modulation.fluxStereo; } },
        { "mod.flux.sync", 1.0, [] (R r) { return r.rack.modulation.fluxSync; } },
        { "mod.flux.division", 1.0, [] (R r) { return r.rack.modulation.fluxDivision; } },
        { "delay.active", 1.0, [] (R r) { return (double) r.rack.active[0]; }, false },
        { "reverb.active", 1.0, [] (R r) { return (double) r.rack.active[1]; }, false },
        { "sat.active", 1.0, [] (R r) { return (double) r.rack.active[2]; }, false },
        { "lofi.active", 1.0, [] (R r) { return (double) r.rack.active[3]; }, false },
        { "mod.active", 1.0, [] (R r) { return (double) r.rack.active[4]; }, false },

        { "master.output", 1.0, [] (R r) { return r.masterGain; } },
        { "master.age", 0.01, [] (R r) { return r.wear; } },
        { "voice.mode", 1.0, [] (R r) { return (double) r.poly; }, false },
    };

    for (std::size_t n = 0; n < 3; ++n)
    {
        // Ids count oscillators from 1 and the arrays from 0, so n = 0 joins "osc1." with rows[0].
        const auto osc = "osc" + std::to_string (n + 1) + ".";
        // Captures n by value because the lambdas are stored and run after the loop has ended. The
        // written return type keeps this a reference into the records; a deduced one would copy
        // the whole row at each call.
        const auto rowOf = [n] (R r) -> const vornith::dsp::OscillatorRow& { return r.voice.rows[n]; };
        // Pan, unison and wavetable position are percentages in the table and fractions in the
        // row. The filter switch and the key limits come from arrays outside the row, so those
        // lambdas capture n itself and not rowOf.
        const std::vector<ReaderCase> rowCases {
            { osc + "type", 1.0, [rowOf] (R r) { return rowOf (r).type; } },
            { osc + "octave", 1.0, [rowOf] (R r) { return rowOf (r).octave; } },
            { osc + "semitone", 1.0, [rowOf] (R r) { return rowOf (r).semitone; } },
            { osc + "fine", 1.0, [rowOf] (R r) { return rowOf (r).fineCents; } },
            { osc + "pan", 0.01, [rowOf] (R r) { return rowOf (r).pan; } },
            { osc + "voices", 1.0, [rowOf] (R r) { return rowOf (r).copies; } },
            { osc + "unison", 0.01, [rowOf] (R r) { return rowOf (r).unison; } },
            { osc + "spread", 1.0, [rowOf] (R r) { return rowOf (r).spread; } },
            { osc + "level", 1.0, [rowOf] (R r) { return rowOf (r).level; } },
            { osc + "mode", 1.0, [rowOf] (R r) { return rowOf (r).rowMode; } },
            { osc + "wavetable.table", 1.0, [rowOf] (R r) { return rowOf (r).wavetable; } },
            { osc + "wavetable.position", 0.01, [rowOf] (R r) { return rowOf (r).wavetablePosition; } },
            { osc + "filterC", 1.0, [n] (R r) { return (double) r.voice.oscillatorFilterC[n]; }, false },
            { osc + "key.low", 1.0, [n] (R r) { return r.keys.low[n]; }, false },
            { osc + "key.high", 1.0, [n] (R r) { return r.keys.high[n]; }, false },
        };
        cases.insert (cases.end(), rowCases.begin(), rowCases.end());
    }

    using Envelope = vornith::dsp::EnvelopeParameters;
    // Each entry gives the prefix of the stage ids, the prefix of the curve ids, a pointer to the
    // envelope inside the voice record, and whether the reader holds the stages to their ranges.
    // Filter 2's envelope has false there, so it is tested for its defaults and left out of the
    // range test.
    const std::vector<std::tuple<std::string, std::string, Envelope vornith::dsp::ZedudeZ1Parameters::*, bool>> envelopes {
        { "amp", "amp.curve", &vornith::dsp::ZedudeZ1Parameters::ampEnvelope, true },
        { "filter.env", "filter.env.curve", &vornith::dsp::ZedudeZ1Parameters::filterEnvelope, true },
        { "filter2.env", "filter2.env.curve", &vornith::dsp::ZedudeZ1Parameters::filter2Envelope, false }, // taken as read
        { "filter3.env", "filter3.env.curve", &vornith::dsp::ZedudeZ1Parameters::filter3Envelope, true },
        { "aux.env", "aux.env.curve", &vornith::dsp::ZedudeZ1Parameters::auxEnvelope, true },
        { "aux2.env", "aux2.env.curve", &vornith::dsp::ZedudeZ1Parameters::aux2Envelope, true },
    };

    for (const auto& [prefix, curvePrefix, member, clamped] : envelopes)
    {
        // Builds a reader for one stage in two steps: member selects the envelope in the voice
        // record, stage the float inside that envelope. For "amp" and &Envelope::attack it reads
        // voice.ampEnvelope.attack. The member = member form makes a real copy, since the name
        // comes from a structured binding, which C++17 does not let a lambda capture directly.
        const auto read = [member = member] (float Envelope::* stage) { return [member, stage] (R r) { return (double) (r.voice.*member.*stage); }; };
        cases.push_back ({ prefix + ".attack", 1.0, read (&Envelope::attack), clamped });
        cases.push_back ({ prefix + ".decay", 1.0, read (&Envelope::decay), clamped });
        cases.push_back ({ prefix + ".sustain", 1.0, read (&Envelope::sustain), clamped });
        cases.push_back ({ prefix + ".release", 1.0, read (&Envelope::release), clamped });
        // Curve shapes are tested for their defaults but not for limits, whatever the envelope's
        // own flag says.
        cases.push_back ({ curvePrefix + ".attack", 1.0, read (&Envelope::attackCurve), false });
        cases.push_back ({ curvePrefix + ".decay", 1.0, read (&Envelope::decayCurve), false });
        cases.push_back ({ curvePrefix + ".release", 1.0, read (&Envelope::releaseCurve), false });
    }

    return cases;
}

// Stands in for the live parameter values with a plain map. While the map is empty every lookup
// fails and the reader has to fall back on defaults; after setEvery() the clamped parameters have
// a value and the reader has to limit it.
class ReaderFollowsTheTable : public ::testing::Test
{
protected:
    Records read() const
    {
        // A new reader is built for each call, so it looks its ids up in the map as it is now.
        // Nothing looked up before an earlier setEvery() can be carried over.
        const vornith::engine::RuntimeParameterReader reader ([this] (std::string_view id) -> const std::atomic<float>*
        {
            // The map is keyed by std::string and its default ordering takes no string_view, so
            // the id is turned into a string for the search.
            const auto found = cells.find (std::string (id));
            // A null pointer is how the lookup says that a value is missing. For a found id the
            // reader gets the address of the map's own atomic, which stays valid as the map grows
            // because std::map does not move its entries.
            return found == cells.end() ? nullptr : &found->second;
        });

        // The calls follow the member order of Records. All six come from the same reader, so they
        // see the same set of values.
        return { reader.readVoiceParameters (0), reader.readRackParameters(), reader.readKeyRanges(),
                 reader.masterGain(), reader.wearAmount(), reader.polyRequested() };
    }

    void setEvery (float value)
    {
        // Cases marked as not clamped are passed over and get no cell at all, so in the range test
        // they stay missing and read as defaults.
        for (const auto& c : readerCases())
            if (c.clamped)
                cells[c.id].store (value);
    }

    // Atomics can be neither copied nor moved. The map still works because operator[] builds each
    // one in place on first use and later calls just store into it.
    std::map<std::string, std::atomic<float>> cells;
};

TEST_F (ReaderFollowsTheTable, MissingValuesReadAsTheHostDefaults)
{
    // No cell has been set in this test, so every id the reader asks for comes back as a null
    // pointer.
    const auto records = read();

    for (const auto& c : readerCases())
    {
        SCOPED_TRACE (c.id);
        // The fallback must be hostDefault, what a new instance shows in the host, and not the
        // stored defaultValue, which differs for a few parameters. The scale is applied to the
        // table's side to bring it into the record's units.
        expectClose (c.field (records), row (c.id).hostDefault * c.scale);
    }
}

TEST_F (ReaderFollowsTheTable, ValuesAreHeldToTheParameterRanges)
{
    // Row levels stop at +2 dB in the record's double precision, a hair under
    // the float parameter's maximum; expectClose allows that much.
    setEvery (1.0e9f);
    // This reading has to be taken before the next setEvery(), which overwrites the same cells
    // with the low value. The records keep their own copies, so high is unaffected by it.
    const auto high = read();
    setEvery (-1.0e9f);
    const auto low = read();

    for (const auto& c : readerCases())
    {
        // These parameters were given no value above, so their fields hold defaults and there is
        // no limit to compare.
        if (! c.clamped)
            continue;

        SCOPED_TRACE (c.id);
        // One huge value of either sign is enough to reach every limit. A parameter of 0..100
        // scaled by 0.01 has to read 1.0 here and 0.0 on the next line.
        expectClose (c.field (high), row (c.id).maximum() * c.scale);
        expectClose (c.field (low), row (c.id).minimum() * c.scale);
    }
}

//==============================================================================
bool namesParameter (std::string_view pattern, std::string_view id)
{
    // A star stands for exactly one digit, so a match always has the pattern's length. For example
    // "osc*.pan" can name osc1.pan but not osc12.pan.
    if (pattern.size() != id.size())
        return false;

    // Characters must be equal unless the pattern has a star where the id has a digit; a star does
    // not match a letter or a dot. The cast to unsigned char is needed because std::isdigit is
    // undefined for negative char values.
    for (std::size_t i = 0; i < id.size(); ++i)
        if (pattern[i] != id[i] && ! (pattern[i] == '*' && std::isdigit (static_cast<unsigned char> (id[i]))))
            return false;

    return true;
}

TEST (ParameterTableConsumers, ModulationDestinationsStayInTheirParametersRanges)
{
    // These targets are in the engine's units, not their parameters': pan and
    // unison as fractions, drift rate and wavetable position as 0..1, glides in
    // seconds, filter 3's resonance as a fraction.
    const std::map<std::string, std::pair<float, float>> engineUnits {
        { "PAN", { -1.0f, 1.0f } }, { "OSC1 PAN", { -1.0f, 1.0f } }, { "OSC2 PAN", { -1.0f, 1.0f } }, { "OSC3 PAN", { -1.0f, 1.0f } },
        { "OSC1 UNISON", { 0.0f, 1.0f } }, { "OSC2 UNISON", { 0.0f, 1.0f } }, { "OSC3 UNISON", { 0.0f, 1.0f } },
        { "DRIFT RATE", { 0.0f, 1.0f } }, { "GLIDE", { 0.0f, 2.0f } },
        { "OSC1 GLIDE", { 0.0f, 2.0f } }, { "OSC2 GLIDE", { 0.0f, 2.0f } }, { "OSC3 GLIDE", { 0.0f, 2.0f } },
        { "OSC1 WT POS", { 0.0f, 1.0f } }, { "OSC2 WT POS", { 0.0f, 1.0f } }, { "OSC3 WT POS", { 0.0f, 1.0f } },
        { "F3 RES", { 0.0f, 1.0f } },
    };

    // Goes from destinations to parameters, and one destination may name several parameters
    // through its stars. Its single pair of limits is then compared with every one of them, so
    // parameters that share a destination must share a range as well.
    for (const auto& d : vornith::dsp::mod::destinations)
    {
        SCOPED_TRACE (std::string (d.label));
        // Counts matches, because a destination whose id matches nothing would otherwise pass
        // without a single comparison.
        int named = 0;

        for (const auto& p : table)
        {
            if (! namesParameter (d.parameterId, p.id))
                continue;

            ++named;
            // The exception is looked up by the destination's label and not by its parameter id,
            // so renaming a label in the map's list drops the exception and the parameter's own
            // range applies.
            const auto units = engineUnits.find (std::string (d.label));
            // With an entry in the map, its limits replace the parameter's range. "OSC1 PAN" is
            // thus held to -1..1 whatever units the table uses for pan.
            const auto expected = units != engineUnits.end() ? units->second : std::pair { p.minimum(), p.maximum() };
            // Compared exactly, since these limits should be the same floats as the table's and
            // not rounded conversions.
            EXPECT_EQ (d.minimum, expected.first) << p.id;
            EXPECT_EQ (d.maximum, expected.second) << p.id;
        }

        // At least one and not exactly one, because a pattern with a star may rightly name several
        // parameters.
        EXPECT_GE (named, 1) << d.parameterId;
    }
}

//==============================================================================
struct DefaultCase
{
    // The ids are all literals here, so a plain pointer is enough, unlike the built strings in
    // ReaderCase.
    const char* id;
    double scale;
    // Takes no argument, unlike the field in ReaderCase, because the records are local to the test
    // and captured there.
    std::function<double()> field;
};

TEST (ParameterTableConsumers, SoundEngineRecordsStartFromTheStoredDefaults)
{
    // These records are default-constructed and no reader touches them, so the test sees the
    // initial values written in the structs themselves. Sound code that starts from such a record
    // before any parameter is read begins with these numbers.
    const vornith::dsp::ZedudeZ1Parameters voice;
    const vornith::dsp::fx::RackParameters rack;
    const vornith::dsp::StereoDelayParameters delay;
    // A bare envelope is compared with the filter.env parameters, while the amplitude and second
    // auxiliary envelopes are checked inside the voice record against ids of their own.
    const vornith::dsp::EnvelopeParameters envelope;

    // The lambdas refer to the four records above by reference, which holds because they run in
    // this same function. Delay time and stability rate are listed twice, once through the rack
    // and once through the separate delay record, so both have to start from the same table entry.
    const DefaultCase cases[] {
        { "osc1.type", 1.0, [&] { return voice.rows[0].type; } },
        { "osc2.type", 1.0, [&] { return voice.rows[1].type; } },
        { "osc3.type", 1.0, [&] { return voice.rows[2].type; } },
        { "osc1.fine", 1.0, [&] { return voice.rows[0].fineCents; } },
        { "osc3.fine", 1.0, [&] { return voice.rows[2].fineCents; } },
        { "osc1.level", 1.0, [&] { return voice.rows[0].level; } },
        { "osc2.level", 1.0, [&] { return voice.rows[1].level; } },
        { "engine.drift", 1.0, [&] { return voice.drift; } },
        { "engine.drift.rate", 0.01, [&] { return voice.driftRate; } },
        { "filter.frequency", 1.0, [&] { return voice.filterFrequency; } },
        { "filter2.frequency", 1.0, [&] { return voice.filter2Frequency; } },
        { "filter3.frequency", 1.0, [&] { return voice.filter3Frequency; } },
        { "filter.env.source", 1.0, [&] { return voice.filterEnvSource; } },
        { "filter3.env.source", 1.0, [&] { return voice.filter3EnvSource; } },
        { "amp.attack", 1.0, [&] { return voice.ampEnvelope.attack; } },
        { "amp.decay", 1.0, [&] { return voice.ampEnvelope.decay; } },
        { "amp.sustain", 1.0, [&] { return voice.ampEnvelope.sustain; } },
        { "amp.release", 1.0, [&] { return voice.ampEnvelope.release; } },
        { "aux2.env.decay", 1.0, [&] { return voice.aux2Envelope.decay; } },
        { "filter.env.attack", 1.0, [&] { return envelope.attack; } },
        { "filter.env.decay", 1.0, [&] { return envelope.decay; } },
        { "filter.env.release", 1.0, [&] { return envelope.release; } },
        { "delay.time", 1.0, [&] { return rack.delay.timeMs; } },
        { "delay.feedback", 1.0, [&] { return rack.delay.feedbackPercent; } },
        { "delay.division", 1.0, [&] { return rack.delay.division; } },
        { "stability.rate", 1.0, [&] { return rack.delay.driftRatePercent; } },
        { "reverb.decay", 1.0, [&] { return rack.reverb.decaySeconds; } },
        { "reverb.tone", 1.0, [&] { return rack.reverb.toneHz; } },
        { "reverb.damp", 1.0, [&] { return rack.reverb.dampingHz; } },
        { "sat.drive", 1.0, [&] { return rack.saturation.drive; } },
        { "lofi.rate", 1.0, [&] { return rack.loFi.rate; } },
        { "mod.rate", 1.0, [&] { return rack.modulation.rateHz; } },
        { "mod.flux.range", 1.0, [&] { return rack.modulation.fluxRange; } },
        { "mod.flux.division", 1.0, [&] { return rack.modulation.fluxDivision; } },
        { "delay.active", 1.0, [&] { return (double) rack.active[0]; } },
        { "reverb.active", 1.0, [&] { return (double) rack.active[1]; } },
        { "delay.time", 1.0, [&] { return delay.timeMs; } },
        { "delay.mix", 1.0, [&] { return delay.mixPercent; } },
        { "stability.rate", 1.0, [&] { return delay.driftRatePercent; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The stored defaultValue is the measure here, where MissingValuesReadAsTheHostDefaults
        // uses hostDefault. Where the two differ, a record's initial value and the reader's
        // fallback differ as well, and neither should be changed to match the other.
        expectClose (c.field(), row (c.id).defaultValue * c.scale);
    }
}
} // namespace
