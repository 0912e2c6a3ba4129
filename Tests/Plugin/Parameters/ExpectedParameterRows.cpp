/*
 * Builds the hand-written list of parameter rows that other tests can compare the plugin's
 * parameters with. expectedRows calls buildRows once; that passes one Builder through the declare
 * functions, each of which appends its rows, and applyTableExceptions then adjusts the few rows
 * whose stored-state values differ from the host's. A row's index is simply its place in the
 * sequence of calls, from 0 to 505, so moving, adding or dropping a call shifts every row after
 * it. The Builder's version is shared state too: it marks all rows added until it is next changed.
 */
#include "ExpectedParameterRows.h"

#include <sstream>
#include <stdexcept>

namespace quarmelo::test
{

// Splits on '|' and keeps the order, since a label's position is the value it stands for:
// "Free|Sync" gives Free = 0 and Sync = 1. An empty string gives an empty list, which
// Builder::choice cannot take.
std::vector<std::string> labelList (const std::string& joined)
{
    std::vector<std::string> labels;
    std::stringstream stream { joined };

    // Two bars in a row yield an empty label, so the labels after it keep their index; a bar at
    // the very end adds nothing.
    for (std::string label; std::getline (stream, label, '|');)
        labels.push_back (label);

    return labels;
}

namespace
{
    // Label lists, index order.
    const auto waveform = labelList ("Triangle|Saw|Square 50%|Wide ~29%|Narrow ~15%|White Noise|Pink Noise|Sine");
    const auto lfoShape = labelList ("SINE|TRI|SAW|RAMP|SQUARE|S&H");
    // Matches lfoShape for indexes 0 to 5 and adds SMOOTH as 6, so the two lists are not
    // interchangeable: the maximum would be off by one.
    const auto fluxShape = labelList ("SINE|TRI|SAW|RAMP|SQUARE|S&H|SMOOTH");
    const auto tempoDivision = labelList ("1/32|1/16|1/8|1/4|1/2|1/1|2/1|4/1");
    // Not sorted by length: 1/32 comes at index 4, after 1/2, and the triplet and dotted forms
    // start at 8. Sorting the list would change what each value means; the default of 2 has to
    // stay 1/4.
    const auto delayDivision = labelList ("1/16|1/8|1/4|1/2|1/32|1/1|2/1|4/1|1/32T|1/32D|1/16T|1/16D|1/8T|1/8D|1/4T|1/4D|1/2T|1/2D|1/1T|1/1D");
    // Holds 22 names, so the row's maximum is 21 and its default of 11 is SILK PLATE.
    const auto reverbMode = labelList ("GRAND HALL|GLASS HALL|STEEL PLATE|STUDIO ROOM|WOOD CHAMBER|DRIFT SPACE|ENSEMBLE|AIR|REFUGE|"
                                       "DUST HALL|RUST PLATE|SILK PLATE|VELVET ROOM|SOFT DRIFT|GATED|STORM HALL|SWIRL CHAMBER|"
                                       "ORBIT|VAULT|ATRIUM|RETRO CHAMBER|RETRO HALL");
    // Index 0 is no source; the values run to 14. ENV2, LFO 3 and FILTER ENV 3 are absent here and
    // appear in sourceLayer instead.
    const auto modSource = labelList ("NONE|LFO 1|LFO 2|ENV 1|ENV 2|ENV 3|VELOCITY|KEYTRACK|MOD WHEEL|AFTERTOUCH|RANDOM|"
                                      "MACRO 1|MACRO 2|MACRO 3|MACRO 4");
    // Holds 61 targets, 0 to 60. The LFO and matrix destination rows share it, so a change here
    // moves the maximum of all of them.
    const auto modDestination = labelList (
        "CUTOFF|RESONANCE|DRIVE|PITCH|PAN|AMP|OSC DRIFT|OSC1 LEVEL|OSC2 LEVEL|OSC3 LEVEL|OSC1 FINE|OSC2 FINE|OSC3 FINE|"
        "ENV AMT|DELAY TIME|DELAY FEEDBACK|DELAY MIX|DELAY DRIFT|REVERB MIX|REVERB DECAY|REVERB DRIFT|SAT DRIVE|SAT TONE|"
        "LOFI DRIFT|LOFI MIX|MOD RATE|MOD DEPTH|MOD MIX|MOD TIME|MOD FEEDBACK|REVERB SIZE|REVERB TONE|REVERB DAMP|"
        "REVERB PREDELAY|SAT MIX|SAT OUTPUT|LOFI RATE|LOFI SPREAD|LOFI COLOR|DELAY RATE|DELAY COLOR|FLUX DRIVE|MASTER|"
        "OSC1 PAN|OSC2 PAN|OSC3 PAN|OSC1 UNISON|OSC2 UNISON|OSC3 UNISON|OSC1 SPREAD|OSC2 SPREAD|OSC3 SPREAD|DRIFT RATE|"
        "GLIDE|OSC1 GLIDE|OSC2 GLIDE|OSC3 GLIDE|F2 CUTOFF|F2 RES|F2 DRIVE|F2 ENV AMT");
    const auto wavetable = labelList ("Sine / Triangle|Triangle / Saw|Saw / Square|Square / Hollow|Warm Sub|Rounded Saw|"
                                      "Pulse Width|Dual Saw|Acid Sweep|Soft Square");
    const auto utilityMode = labelList ("LP 6|LP 12|LP 24|HP 6|HP 12|HP 24|BP 2-pole|BP 4-pole|Notch 2-pole|Notch 4-pole");
    const auto envSource = labelList ("OFF|FILTER ENV 1|FILTER ENV 2|FILTER ENV 3|ENV1|ENV2");
    // The extra first entry shifts the rest by one against envSource: 3 means FILTER ENV 2 here
    // but FILTER ENV 3 there.
    const auto filter2EnvSource = labelList ("LINK FILTER 1 (legacy)|OFF|FILTER ENV 1|FILTER ENV 2|FILTER ENV 3|ENV1|ENV2");
    const auto pitchSnap = labelList ("Off|Semitone|Octave");
    const auto oscMode = labelList ("Analog|Wavetable");
    // Entry 0 of this and the other layer lists below is the legacy choice, and the rows that use
    // them default to it.
    const auto wtLayer = labelList ("Legacy route|OSC1 WT POS|OSC2 WT POS|OSC3 WT POS");
    const auto f3Layer = labelList ("Legacy route|F3 CUTOFF|F3 RES|F3 DRIVE|F3 ENV AMT");
    const auto semitoneLayer = labelList ("Legacy route|OSC1 SEMITONE|OSC2 SEMITONE|OSC3 SEMITONE");
    // Holds 38 targets after the legacy entry. Counting on from the 61 plain destinations through
    // the 3 wavetable, 4 filter 3 and 3 semitone targets, LFO 1 RATE falls on 71 and LFO 2 RATE on
    // 73, the number the modulation tests use.
    const auto modulatorLayer = labelList (
        "Legacy route|LFO 1 RATE|LFO 1 DEPTH|LFO 2 RATE|LFO 2 DEPTH|LFO 3 RATE|LFO 3 DEPTH|AMP ENV ATTACK|AMP ENV DECAY|"
        "AMP ENV SUSTAIN|AMP ENV RELEASE|FILTER ENV 1 ATTACK|FILTER ENV 1 DECAY|FILTER ENV 1 SUSTAIN|FILTER ENV 1 RELEASE|"
        "FILTER ENV 2 ATTACK|FILTER ENV 2 DECAY|FILTER ENV 2 SUSTAIN|FILTER ENV 2 RELEASE|FILTER ENV 3 ATTACK|"
        "FILTER ENV 3 DECAY|FILTER ENV 3 SUSTAIN|FILTER ENV 3 RELEASE|ENV1 ATTACK|ENV1 DECAY|ENV1 SUSTAIN|ENV1 RELEASE|"
        "ENV2 ATTACK|ENV2 DECAY|ENV2 SUSTAIN|ENV2 RELEASE|ARP FREE RATE|OSC1 OCTAVE|OSC2 OCTAVE|OSC3 OCTAVE|"
        "MACRO 1|MACRO 2|MACRO 3|MACRO 4");
    const auto sourceLayer = labelList ("Legacy source|ENV2|LFO 3|FILTER ENV 3");
    // Must keep three entries, because Builder::filterModel writes its maximum of 2 by hand.
    const auto filterModels = labelList ("LADDER|SOVIET LP|SOVIET BP");

    // Skews of the centred and fixed-skew ranges, as published with the curves.
    constexpr float delayTimeSkew = 0.40328932f;
    // A centred skew is ln 0.5 / ln ((centre - low) / (high - low)). For 0.2..20 with 3 at mid
    // travel that is ln 0.5 / ln (2.8 / 19.8) = 0.35436.
    constexpr float reverbDecaySkew = 0.3543584f;
    // Puts 1 at mid travel of 0.05..50, from 0.95 / 49.95. The row's default is 0.5, so centre and
    // default differ here.
    constexpr float modRateSkew = 0.17493486f;
    // Puts 2 at mid travel of 0.02..20, from 1.98 / 19.98; all three LFO rates use it, though LFO
    // 2 defaults to 0.5.
    constexpr float lfoRateSkew = 0.29985148f;
    constexpr float arpRateSkew = 0.42799714f;

    // Pads a slot to two digits, 3 to "03" and 24 to "24", as the matrix ids need. Only
    // non-negative numbers below 100 come out two wide.
    std::string two (int slot)
    {
        return (slot < 10 ? "0" : "") + std::to_string (slot);
    }

    // Collects rows in call order. The public methods are shorthands that fill in the range, kind
    // and curve, and all of them end in add.
    class Builder
    {
    public:
        std::vector<ExpectedRow> rows;
        // Stamped on each row as it is added, so it has to be set before the first row of a group.
        // It stays in force across function calls, which is why each declare step sets it itself.
        int version = 1;

        // The returned reference points into the rows vector and holds only until the next row is
        // added, since growth may move the storage. Change the row at once and do not keep the
        // reference.
        ExpectedRow& floating (const std::string& id, const std::string& name, float lo, float hi, float step, float def)
        {
            auto& row = add (id, name, Kind::floating, lo, hi, step, def);
            return row;
        }

        // The skew comes before the default here. Swapping the two still compiles, as both are
        // floats.
        ExpectedRow& skewed (const std::string& id, const std::string& name, float lo, float hi, float step, float skew, float def)
        {
            auto& row = floating (id, name, lo, hi, step, def);
            row.skew = skew;
            return row;
        }

        // Range and curve are the same for all envelope times; only the default varies.
        ExpectedRow& envelopeTime (const std::string& id, const std::string& name, float def)
        {
            auto& row = floating (id, name, 0.0f, 10.0f, 0.0f, def);
            row.curve = Curve::envelopeTime;
            return row;
        }

        // Leaves label and text as ExpectedRow sets them. The first filter's amount adds its
        // percent sign at the call, and the amounts of filters 2 and 3 do not.
        ExpectedRow& envelopeAmount (const std::string& id, const std::string& name)
        {
            auto& row = floating (id, name, -100.0f, 100.0f, 0.1f, 0.0f);
            row.curve = Curve::envelopeAmount;
            return row;
        }

        // Sets no unit label despite its name; reverb.damp adds "Hz" itself, while the filter 2
        // and filter 3 frequencies stay without one.
        ExpectedRow& logHz (const std::string& id, const std::string& name, float lo, float hi, float def)
        {
            auto& row = floating (id, name, lo, hi, 0.0f, def);
            row.curve = Curve::logHz;
            return row;
        }

        ExpectedRow& degrees (const std::string& id, const std::string& name)
        {
            auto& row = floating (id, name, 0.0f, 360.0f, 0.0f, 0.0f);
            row.label = "degrees";
            row.text = Text::degrees;
            return row;
        }

        // The maximum follows from the list: 8 waveforms give 0..7. The list must not be empty,
        // because size() - 1 is unsigned and would wrap round to a huge maximum. The default is an
        // index and is not checked against the list.
        ExpectedRow& choice (const std::string& id, const std::string& name, const std::vector<std::string>& labels, int def)
        {
            auto& row = add (id, name, Kind::choice, 0.0f, static_cast<float> (labels.size() - 1), 1.0f, static_cast<float> (def));
            row.labels = labels;
            return row;
        }

        ExpectedRow& toggle (const std::string& id, const std::string& name, bool on)
        {
            return add (id, name, Kind::toggle, 0.0f, 1.0f, 1.0f, on ? 1.0f : 0.0f);
        }

        ExpectedRow& integer (const std::string& id, const std::string& name, int lo, int hi, int def)
        {
            return add (id, name, Kind::integer, static_cast<float> (lo), static_cast<float> (hi), 1.0f, static_cast<float> (def));
        }

        // Takes the same shape as a three-way choice but has a kind of its own, so it cannot be
        // replaced by a call to choice.
        ExpectedRow& filterModel (const std::string& id, const std::string& name)
        {
            auto& row = add (id, name, Kind::filterModel, 0.0f, 2.0f, 1.0f, 0.0f);
            row.labels = filterModels;
            return row;
        }

    private:
        // The one place where rows are appended. The host and table values start out equal, both
        // for the default and for the step; applyTableExceptions later separates them where they
        // differ.
        ExpectedRow& add (const std::string& id, const std::string& name, Kind kind, float lo, float hi, float step, float def)
        {
            ExpectedRow row;
            row.id = id;
            row.name = name;
            row.kind = kind;
            row.minimum = lo;
            row.maximum = hi;
            row.interval = step;
            row.hostDefault = def;
            row.version = version;
            row.tableDefault = def;
            row.tableStep = step;
            rows.push_back (row);
            // Returns the copy inside the vector. Callers set curve, skew or labels through it,
            // and the local row would no longer exist.
            return rows.back();
        }
    };

    // Fills rows 0 to 26, nine for each oscillator, so the same field recurs every nine rows: pan
    // is at 4, 13 and 22. The exception table counts on this spacing.
    void declareOscillators (Builder& b)
    {
        b.version = 1;
        // Indexes into waveform: Saw, Square 50% and Triangle for oscillators 1 to 3.
        const int types[] { 1, 2, 0 };
        const float fine[] { -7.0f, 0.0f, 7.0f };
        const float level[] { 0.71320194f, 0.55471259f, 0.55471259f };

        for (int n = 1; n <= 3; ++n)
        {
            const auto id = "osc" + std::to_string (n);
            const auto name = "OSC " + std::to_string (n) + " ";
            b.choice (id + ".type", name + "Type", waveform, types[n - 1]);
            b.integer (id + ".octave", name + "Octave", -2, 2, 0);
            // Semitone is a floating row with step 0, unlike octave and voices, which are
            // integers.
            b.floating (id + ".semitone", name + "Semitone", -12, 12, 0, 0);
            b.floating (id + ".fine", name + "Fine", -50, 50, 0.01f, fine[n - 1]);
            b.floating (id + ".pan", name + "Pan", -100, 100, 0.01f, 0);
            b.integer (id + ".voices", name + "Voices", 1, 8, 1);
            b.floating (id + ".unison", name + "Unison", 0, 100, 0.01f, 0);
            b.floating (id + ".spread", name + "Spread", 0, 50, 0.01f, 0);
            b.floating (id + ".level", name + "Level", 0, 1.2589254f, 0, level[n - 1]);
        }
    }

    void declareRows27To77 (Builder& b)
    {
        b.version = 1;
        b.floating ("engine.drift", "Oscillator Drift", 0, 1, 0, 0);
        // A skew given directly and not through a centre. With JUCE's formula mid travel is 20 +
        // 19980 x 0.5^4 = 1268.75, close to the default of 1300.
        b.skewed ("filter.frequency", "Filter Frequency", 20, 20000, 0, 0.25f, 1300);
        b.floating ("filter.resonance", "Filter Resonance", 0, 1, 0, 0);
        b.floating ("filter.drive", "Filter Drive", -12, 36, 0.01f, 0);
        b.envelopeTime ("amp.attack", "Amp Attack", 0.01f);
        b.envelopeTime ("amp.decay", "Amp Decay", 0.02f);
        b.floating ("amp.sustain", "Amp Sustain", 0, 1, 0, 0.7f);
        b.envelopeTime ("amp.release", "Amp Release", 0.03f);
        b.envelopeTime ("filter.env.attack", "Filter Env Attack", 0.01f);
        b.envelopeTime ("filter.env.decay", "Filter Env Decay", 0.2f);
        b.floating ("filter.env.sustain", "Filter Env Sustain", 0, 1, 0, 0);
        b.envelopeTime ("filter.env.release", "Filter Env Release", 0.2f);
        // The skew is ln 0.5 / ln (355 / 1980), which puts the default of 375 at mid travel.
        b.skewed ("delay.time", "Delay Time", 20, 2000, 0.1f, delayTimeSkew, 375);
        b.floating ("delay.feedback", "Delay Feedback", 0, 90, 0.1f, 35);
        b.choice ("delay.division", "Delay Division", delayDivision, 2);
        b.floating ("delay.mix", "Delay Mix", 0, 100, 0.1f, 20);
        b.toggle ("delay.active", "Delay Active", true);
        b.choice ("delay.sync", "Delay Free / Sync", labelList ("Free|Sync"), 0);
        b.floating ("stability.drift", "Delay Drift", 0, 100, 0.1f, 0);
        b.floating ("stability.rate", "Delay Drift Rate", 15, 100, 0.1f, 60);
        b.floating ("stability.color", "Delay Drift Color", 0, 100, 0.1f, 0);
        b.floating ("master.output", "Master Output", 0, 1, 0, 1);
        // Covers just two rows, 49 and 50, before the version moves on to 3.
        b.version = 2;
        // The reference is finished with before the next call adds a row and may move the vector.
        auto& amount = b.envelopeAmount ("filter.env.amount", "Filter Env Amount");
        amount.label = "%";
        amount.text = Text::signedPercent;
        b.choice ("voice.mode", "Voice Mode", labelList ("MONO|POLY"), 1);
        b.version = 3;
        b.filterModel ("filter.mode", "Filter Mode");
        b.toggle ("reverb.active", "Reverb Active", false);
        b.choice ("reverb.mode", "Reverb Mode", reverbMode, 11);
        b.floating ("reverb.mix", "Reverb Mix", 0, 100, 0.1f, 30);
        b.skewed ("reverb.decay", "Reverb Decay", 0.2f, 20, 0.01f, reverbDecaySkew, 3);
        b.floating ("reverb.predelay", "Reverb Predelay", 0, 250, 0.1f, 20);
        b.floating ("reverb.size", "Reverb Size", 0, 100, 0.1f, 75);
        b.skewed ("reverb.tone", "Reverb Tone", 1000, 20000, 0, 0.3f, 8000);
        b.floating ("reverb.drift", "Reverb Drift", 0, 100, 0.1f, 0);
        b.toggle ("sat.active", "Saturation Active", false);
        b.choice ("sat.type", "Saturation Type", labelList ("TAPE|TUBE"), 0);
        b.floating ("sat.drive", "Saturation Drive", 0, 100, 0.1f, 30);
        b.floating ("sat.tone", "Saturation Tone", -100, 100, 0.1f, 0);
        b.floating ("sat.mix", "Saturation Mix", 0, 100, 0.1f, 100);
        b.floating ("sat.output", "Saturation Output", -24, 12, 0.1f, 0);
        b.toggle ("lofi.active", "Lo-Fi Active", false);
        b.floating ("lofi.drift", "Lo-Fi Drift", 0, 100, 0.1f, 0);
        b.floating ("lofi.rate", "Lo-Fi Rate", 15, 100, 0.1f, 80);
        b.floating ("lofi.mix", "Lo-Fi Mix", 0, 100, 0.1f, 100);
        b.floating ("lofi.spread", "Lo-Fi Spread", 0, 100, 0.1f, 0);
        b.floating ("lofi.color", "Lo-Fi Color", 0, 100, 0.1f, 0);
        b.toggle ("mod.active", "Mod Active", false);
        b.choice ("mod.type", "Mod Type", labelList ("FLUX|PHASER"), 0);
        b.skewed ("mod.rate", "Mod Rate", 0.05f, 50, 0, modRateSkew, 0.5f);
        b.floating ("mod.depth", "Mod Depth", 0, 100, 0.1f, 50);
        b.floating ("mod.feedback", "Mod Feedback", -90, 90, 0.1f, 0);
        b.floating ("mod.mix", "Mod Mix", 0, 100, 0.1f, 50);
    }

    // Rows 78 to 108: six for each of two LFOs, then drift and glide, the modulation effect, the
    // auxiliary envelope, the macros and the key track centre. The version climbs from 3 to 5 on
    // the way.
    void declareRows78To108 (Builder& b)
    {
        b.version = 3;
        for (int n = 1; n <= 2; ++n)
        {
            const auto id = "lfo" + std::to_string (n);
            const auto name = "LFO " + std::to_string (n) + " ";
            b.skewed (id + ".rate", name + "Rate", 0.02f, 20, 0, lfoRateSkew, n == 1 ? 2.0f : 0.5f);
            b.floating (id + ".depth", name + "Depth", 0, 100, 0.1f, 0);
            b.choice (id + ".shape", name + "Shape", lfoShape, n == 1 ? 0 : 1);
            // LFO 1 starts on CUTOFF (0) and LFO 2 on PITCH (3); both depths default to 0.
            b.choice (id + ".dest", name + "Destination", modDestination, n == 1 ? 0 : 3);
            b.choice (id + ".sync", name + "Free / Sync", labelList ("FREE|SYNC"), 0);
            b.choice (id + ".division", name + "Division", tempoDivision, 3);
        }

        b.floating ("engine.drift.rate", "Oscillator Drift Rate", 0, 100, 0.1f, 50);
        b.floating ("voice.glide", "Glide", 0, 100, 0.1f, 0);
        b.version = 4;
        // The label is set on the returned reference within the same statement, while it is still
        // valid.
        b.logHz ("reverb.damp", "Reverb Damp", 1000, 12000, 6000).label = "Hz";
        b.choice ("mod.flux.range", "Mod Range", labelList ("FLANGE|CHORUS"), 1);
        b.floating ("mod.flux.time", "Mod Time", 0, 100, 0.1f, 50);
        b.choice ("mod.flux.shape", "Mod LFO Shape", fluxShape, 0);
        b.floating ("mod.flux.drive", "Mod Drive", 0, 100, 0.1f, 0);
        b.choice ("mod.flux.stereo", "Mod Stereo", labelList ("INVERT|QUAD"), 1);
        b.choice ("mod.flux.sync", "Mod Sync", labelList ("FREE|SYNC"), 0);
        b.choice ("mod.flux.division", "Mod Division", tempoDivision, 3);
        b.version = 5;
        b.envelopeTime ("aux.env.attack", "Aux Env Attack", 0.01f);
        b.envelopeTime ("aux.env.decay", "Aux Env Decay", 0.2f);
        b.floating ("aux.env.sustain", "Aux Env Sustain", 0, 1, 0, 0);
        b.envelopeTime ("aux.env.release", "Aux Env Release", 0.2f);
        for (int m = 1; m <= 4; ++m)
            b.floating ("macro" + std::to_string (m) + ".value", "Macro " + std::to_string (m), 0, 100, 0.1f, 0);
        b.integer ("keytrack.center", "Key Track Center", 0, 127, 60);
    }

    void declareMatrixAndRows205To221 (Builder& b)
    {
        // Slot s starts at row 109 + 4 x (s - 1), so slot 1 is at 109 and slot 24 ends at 204. The
        // four fields of a slot stay together here, unlike the later matrix rows, which run
        // through all the slots one field at a time.
        for (int s = 1; s <= 24; ++s)
        {
            // Slots 17 to 24 carry version 6 although their rows follow directly on slot 16. Row
            // order and version order are therefore separate things to keep.
            b.version = s <= 16 ? 5 : 6;
            const auto id = "matrix" + two (s);
            const auto name = "Matrix " + two (s) + " ";
            b.choice (id + ".source", name + "Source", modSource, 0);
            b.choice (id + ".dest", name + "Destination", modDestination, 0);
            b.floating (id + ".depth", name + "Depth", -100, 100, 0.1f, 0);
            b.choice (id + ".mode", name + "Mode", labelList ("UNI|BI"), 0);
        }

        b.version = 6;
        b.choice ("voice.glide.mode", "Glide Mode", labelList ("LINKED|INDIVIDUAL"), 0);
        for (int n = 1; n <= 3; ++n)
            b.floating ("osc" + std::to_string (n) + ".glide", "Osc " + std::to_string (n) + " Glide", 0, 100, 0.1f, 0);
        b.filterModel ("filter2.mode", "Filter 2 Mode");
        b.logHz ("filter2.frequency", "Filter 2 Frequency", 20, 20000, 1000);
        b.floating ("filter2.resonance", "Filter 2 Resonance", 0, 1, 0, 0);
        // The step is 0 here, while filter.drive uses 0.01 for the host and gets a table step of 0
        // only as an exception.
        b.floating ("filter2.drive", "Filter 2 Drive", -12, 36, 0, 0);
        b.envelopeAmount ("filter2.env.amount", "Filter 2 Envelope Amount");
        for (int n = 1; n <= 3; ++n)
            b.choice ("osc" + std::to_string (n) + ".filter", "Osc " + std::to_string (n) + " Filter", labelList ("F1|F2"), 0);
        b.version = 7;
        for (int n = 1; n <= 2; ++n)
        {
            const auto head = "lfo" + std::to_string (n);
            const auto name = "LFO " + std::to_string (n);
            b.choice (head + ".phase.mode", name + " Phase Mode", labelList ("UNLOCKED|LOCKED"), 0);
            b.degrees (head + ".phase.position", name + " Phase Position");
        }
        b.version = 8;
        b.toggle ("voice.poly.glide", "Poly Glide", true);
    }

    // Generated rows: the name is the id unless one is given.
    void firstGeneratedBand (Builder& b)
    {
        // Rows 222 to 301 all carry this version.
        b.version = 9;
        for (int n = 1; n <= 3; ++n)
        {
            const auto osc = "osc" + std::to_string (n);
            b.choice (osc + ".mode", osc + ".mode", oscMode, 0);
            b.choice (osc + ".wavetable.table", osc + ".wavetable.table", wavetable, 0);
            b.floating (osc + ".wavetable.position", osc + ".wavetable.position", 0, 100, 0, 0);
        }
        b.toggle ("filter2.env.link", "filter2.env.link", true);
        b.envelopeTime ("filter2.env.attack", "filter2.env.attack", 0.01f);
        b.envelopeTime ("filter2.env.decay", "filter2.env.decay", 0.2f);
        b.floating ("filter2.env.sustain", "filter2.env.sustain", 0, 1, 0, 0);
        b.envelopeTime ("filter2.env.release", "filter2.env.release", 0.2f);
        // The envelope is the outer loop: the three amp curves come first, then filter.env, then
        // filter2.env, in rows 236 to 244. Swapping the loops would keep the ids but reorder the
        // rows.
        for (const std::string envelope : { "amp", "filter.env", "filter2.env" })
            for (const std::string segment : { "attack", "decay", "release" })
                b.floating (envelope + ".curve." + segment, envelope + ".curve." + segment, -1, 1, 0, 0);
        for (int n = 1; n <= 2; ++n)
            b.choice ("lfo" + std::to_string (n) + ".pitch.snap", "lfo" + std::to_string (n) + ".pitch.snap", pitchSnap, 0);
        for (int n = 1; n <= 2; ++n)
            b.toggle ("lfo" + std::to_string (n) + ".shape.editable", "lfo" + std::to_string (n) + ".shape.editable", false);
        for (int n = 1; n <= 2; ++n)
            b.choice ("lfo" + std::to_string (n) + ".dest.extended", "lfo" + std::to_string (n) + ".dest.extended", wtLayer, 0);
        // This loop and the next must stay apart. All 24 extended destinations (251 to 274) come
        // before the first filterB switch (275); one merged loop would interleave them.
        for (int s = 1; s <= 24; ++s)
            b.choice ("matrix" + two (s) + ".dest.extended", "matrix" + two (s) + ".dest.extended", wtLayer, 0);
        for (int s = 1; s <= 24; ++s)
            b.toggle ("matrix" + two (s) + ".source.filterB", "matrix" + two (s) + ".source.filterB", false);
        for (const std::string segment : { "attack", "decay", "release" })
            b.floating ("aux.env.curve." + segment, "aux.env.curve." + segment, -1, 1, 0, 0);
    }

    // Adds four envelope rows and three curve rows, in that order, under one prefix. The prefix
    // must end in a dot, since "aux2.env." + "attack" is joined without one.
    void sevenSegmentEnvelope (Builder& b, const std::string& head)
    {
        b.envelopeTime (head + "attack", head + "attack", 0.01f);
        b.envelopeTime (head + "decay", head + "decay", 0.2f);
        b.floating (head + "sustain", head + "sustain", 0, 1, 0, 0);
        b.envelopeTime (head + "release", head + "release", 0.2f);
        for (const std::string segment : { "attack", "decay", "release" })
            b.floating (head + "curve." + segment, head + "curve." + segment, -1, 1, 0, 0);
    }

    void secondGeneratedBand (Builder& b)
    {
        // Returns the id unchanged. It marks the LFO 3 rows whose name is the id, among neighbours
        // that have a written-out name.
        const auto same = [] (const std::string& id) { return id; };

        b.version = 10;
        sevenSegmentEnvelope (b, "aux2.env.");
        b.skewed ("lfo3.rate", "LFO 3 Rate", 0.02f, 20, 0, lfoRateSkew, 2);
        b.floating ("lfo3.depth", "LFO 3 Depth", 0, 100, 0.1f, 0);
        b.choice ("lfo3.shape", "LFO 3 Shape", lfoShape, 0);
        b.choice ("lfo3.dest", "LFO 3 Destination", modDestination, 0);
        b.choice ("lfo3.sync", "LFO 3 Free / Sync", labelList ("FREE|SYNC"), 0);
        b.choice ("lfo3.division", "LFO 3 Division", tempoDivision, 3);
        b.choice ("lfo3.phase.mode", "LFO 3 Phase Mode", labelList ("UNLOCKED|LOCKED"), 0);
        b.degrees ("lfo3.phase.position", "LFO 3 Phase Position");
        b.choice ("lfo3.pitch.snap", same ("lfo3.pitch.snap"), pitchSnap, 0);
        b.toggle ("lfo3.shape.editable", same ("lfo3.shape.editable"), false);
        b.choice ("lfo3.dest.extended", same ("lfo3.dest.extended"), wtLayer, 0);
        b.choice ("lfo3.dest.filter3", same ("lfo3.dest.filter3"), f3Layer, 0);
        for (int s = 1; s <= 24; ++s)
            b.choice ("matrix" + two (s) + ".source.extended046", "matrix" + two (s) + ".source.extended046", sourceLayer, 0);
        // LFO 1 and 2 get this field at rows 345 and 346, after the matrix source rows, whereas
        // LFO 3 has its own at 320. The three cannot be folded into one loop.
        for (int n = 1; n <= 2; ++n)
            b.choice ("lfo" + std::to_string (n) + ".dest.filter3", "lfo" + std::to_string (n) + ".dest.filter3", f3Layer, 0);
        for (int s = 1; s <= 24; ++s)
            b.choice ("matrix" + two (s) + ".dest.filter3", "matrix" + two (s) + ".dest.filter3", f3Layer, 0);
        for (int n = 1; n <= 3; ++n)
            b.toggle ("osc" + std::to_string (n) + ".filterC", "osc" + std::to_string (n) + ".filterC", false);
        b.choice ("filter3.mode", "Filter C Mode", utilityMode, 0);
        b.logHz ("filter3.frequency", "Filter C Frequency", 20, 20000, 1000);
        b.floating ("filter3.resonance", "Filter C Resonance", 0, 100, 0, 0);
        b.floating ("filter3.drive", "Filter C Drive", 0, 12, 0, 0);
        b.envelopeAmount ("filter3.env.amount", "Filter C Envelope Amount");
        sevenSegmentEnvelope (b, "filter3.env.");
        b.choice ("filter.env.source", "filter.env.source", envSource, 1);
        // Index 3 of the longer list is FILTER ENV 2. The next row's 3 uses envSource and means
        // FILTER ENV 3.
        b.choice ("filter2.env.source", "filter2.env.source", filter2EnvSource, 3);
        b.choice ("filter3.env.source", "filter3.env.source", envSource, 3);

        b.version = 11;
        b.floating ("master.age", "Master Age", 0, 100, 0.1f, 0);

        b.version = 12;
        for (int n = 1; n <= 3; ++n)
            b.choice ("lfo" + std::to_string (n) + ".dest.semitone", "lfo" + std::to_string (n) + ".dest.semitone", semitoneLayer, 0);
        for (int s = 1; s <= 24; ++s)
            b.choice ("matrix" + two (s) + ".dest.semitone", "matrix" + two (s) + ".dest.semitone", semitoneLayer, 0);
        // Five effect switches for oscillator 1, then for 2 and 3: rows 417 to 431, all on by
        // default.
        for (int n = 1; n <= 3; ++n)
            for (const std::string slot : { "delay", "reverb", "sat", "lofi", "mod" })
                b.toggle ("osc" + std::to_string (n) + ".fx." + slot, "osc" + std::to_string (n) + ".fx." + slot, true);

        b.version = 13;
        b.toggle ("filter.vintage", "filter.vintage", false);
        b.toggle ("filter2.vintage", "filter2.vintage", false);

        b.version = 14;
        b.toggle ("arp.sync", "ARP Tempo Sync", true);
        // The default of 8 is also the centre behind the skew: ln 0.5 / ln (7.9 / 39.9) = 0.428.
        b.skewed ("arp.rateHz", "ARP Free Rate", 0.1f, 40, 0, arpRateSkew, 8);

        b.version = 15;
        for (int n = 1; n <= 3; ++n)
        {
            const auto osc = "osc" + std::to_string (n);
            b.integer (osc + ".key.low", osc + ".key.low", 0, 127, 0);
            b.integer (osc + ".key.high", osc + ".key.high", 0, 127, 127);
        }
        for (int n = 1; n <= 3; ++n)
            b.choice ("lfo" + std::to_string (n) + ".dest.modulator", "lfo" + std::to_string (n) + ".dest.modulator", modulatorLayer, 0);
        for (int s = 1; s <= 24; ++s)
            b.choice ("matrix" + two (s) + ".dest.modulator", "matrix" + two (s) + ".dest.modulator", modulatorLayer, 0);
        // The default of -1 lies below the controller numbers 0 to 119, so no controller is
        // chosen. MIDI reserves 120 to 127 for channel mode messages, which is where the range
        // stops.
        for (int m = 1; m <= 4; ++m)
            b.integer ("macro" + std::to_string (m) + ".midi.cc", "macro" + std::to_string (m) + ".midi.cc", -1, 119, -1);

        b.version = 16;
        for (int n = 1; n <= 3; ++n)
            b.toggle ("osc" + std::to_string (n) + ".oneshot.enabled", "osc" + std::to_string (n) + ".oneshot.enabled", false);

        b.version = 17;
        for (int n = 1; n <= 3; ++n)
            b.toggle ("lfo" + std::to_string (n) + ".dest.aftertouch", "lfo" + std::to_string (n) + ".dest.aftertouch", false);
        for (int s = 1; s <= 24; ++s)
            b.toggle ("matrix" + two (s) + ".dest.aftertouch", "matrix" + two (s) + ".dest.aftertouch", false);
        // These last three rows are 503 to 505 and bring the total to 506.
        b.integer ("pitchbend.range.up", "pitchbend.range.up", 0, 24, 2);
        b.integer ("pitchbend.range.down", "pitchbend.range.down", 0, 24, 2);
        b.floating ("aftertouch.amount", "aftertouch.amount", 0, 200, 0.1f, 100);
    }

    // Where the stored-state tables deliberately differ from the host parameter.
    void applyTableExceptions (std::vector<ExpectedRow>& rows)
    {
        // Looks a row up by index and insists on its id, so a shifted table throws instead of
        // changing the wrong row. at() throws if the table is too short, which makes the plain
        // index in the return valid.
        const auto expectId = [&rows] (int row, const char* id) -> ExpectedRow&
        {
            if (rows.at (static_cast<std::size_t> (row)).id != id)
                throw std::logic_error (std::string ("expected table out of order at ") + id);
            return rows[static_cast<std::size_t> (row)];
        };

        // The host steps by 0.01 in these ten rows, while the stored-state table has step 0. The
        // oscillator fine rows also use 0.01 but are not exceptions.
        for (const auto& [row, id] : { std::pair { 4, "osc1.pan" }, { 13, "osc2.pan" }, { 22, "osc3.pan" },
                                       { 6, "osc1.unison" }, { 15, "osc2.unison" }, { 24, "osc3.unison" },
                                       { 7, "osc1.spread" }, { 16, "osc2.spread" }, { 25, "osc3.spread" },
                                       { 30, "filter.drive" } })
            expectId (row, id).tableStep = 0.0f;

        // The host default stays at 1300; only the table value changes.
        expectId (28, "filter.frequency").tableDefault = 1000.0f;
        expectId (221, "voice.poly.glide").tableDefault = 0.0f;
        // The host starts on FILTER ENV 2 (3), the table on the legacy link to filter 1 (0).
        expectId (387, "filter2.env.source").tableDefault = 0.0f;
    }

    // The order of these calls is the row order, and the exceptions come last because they address
    // finished rows by index, as far as 387.
    std::vector<ExpectedRow> buildRows()
    {
        Builder b;
        declareOscillators (b);
        declareRows27To77 (b);
        declareRows78To108 (b);
        declareMatrixAndRows205To221 (b);
        firstGeneratedBand (b);
        secondGeneratedBand (b);
        applyTableExceptions (b.rows);
        return b.rows;
    }
} // namespace

const std::vector<ExpectedRow>& expectedRows()
{
    // Built on the first call and kept to the end of the program, so references to it stay valid.
    // Building reads the label lists above, so the first call must come after they are
    // initialised. If an exception check throws, nothing is stored and the next call builds again.
    static const auto rows = buildRows();
    return rows;
}

} // namespace quarmelo::test
