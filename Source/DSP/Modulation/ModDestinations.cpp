/*
 * Builds the fixed tables that tell the modulation code what each destination number drives and
 * what each source number is called. Every destination row is made in the compiler by one of two
 * helpers: one copies the clamp range from the parameter table, the other is handed a range and
 * only checks that the parameter exists. At run time a route's destination number indexes the rows
 * directly, and the row's scale kind, span, limits and target indices steer the result. A row's
 * position is therefore its identity: inserting or moving one redirects the routes that use the
 * numbers after it.
 */
#include "DSP/Modulation/ModDestinations.h"

#include "Parameters/ParameterTable.h"

namespace vornith::dsp::mod
{

namespace
{
    using Targets = std::array<std::int64_t, 3>;

    // True when `id` fits `pattern`, in which '*' stands for exactly one decimal digit and any
    // other character must be equal, case included. "osc*.pan" fits "osc1.pan" but neither
    // "osc1.level" nor "osc12.pan". The wildcard is honoured in the pattern alone: an id that
    // itself held a '*' would fit nothing, because '*' is not a digit. Being consteval, this runs
    // only in the compiler, so looking up the ids of 110 rows costs nothing when the program
    // starts or plays.
    consteval bool matches (std::string_view id, std::string_view pattern)
    {
        // A '*' replaces one character, not none and not several, so texts of different length
        // cannot fit. The test also protects the loop below, which counts along `id` alone: a
        // shorter pattern would be read past its end, and a longer one would be accepted on its
        // opening characters. "engine.drift" (12 characters) would then pass for
        // "engine.drift.rate" (17), and the DRIFT RATE row would count as naming a parameter on
        // the strength of another one.
        if (id.size() != pattern.size())
            return false;

        // The conditional is true on a mismatch, so the first bad character ends the search. For
        // "osc*.pan" against "osc2.pan", positions 0 to 2 are equal, position 3 holds '*' and '2'
        // lies within '0'..'9', and the remaining four characters are equal, so nothing returns
        // false. The digit test compares characters directly because std::isdigit cannot be called
        // in a constant expression; C++ guarantees that '0' to '9' are consecutive, which makes
        // the two comparisons enough.
        for (std::size_t i = 0; i < id.size(); ++i)
            if (pattern[i] == '*' ? (id[i] < '0' || id[i] > '9') : id[i] != pattern[i])
                return false;

        // No position disagreed. A pattern without '*' gets here for a single text, its own, so
        // "filter.drive" cannot pick up "filter2.drive". A pattern with '*' may get here for
        // several ids, and rangeOf settles that by keeping the first. Two empty strings would also
        // arrive here, since the loop has nothing to compare, so an empty id in a row would be
        // refused only as long as the parameter table holds no empty id.
        return true;
    }

    /** The range of the parameter `pattern` names; the parameters a pattern
        names share one range, so the first is asked. */
    consteval parameters::Bounds rangeOf (std::string_view pattern)
    {
        // The search follows the table's own order and stops at the first fit, so "osc*.level"
        // takes the limits of whichever oscillator level is listed first. The AMP row then clamps
        // all three of its targets to that one range. When the limits of one oscillator's
        // parameter change, those of its siblings have to change with it, or the shared row holds
        // them to the wrong range. Since the compiler runs this loop, the table with its ids and
        // bounds must stay usable in constant expressions.
        for (const auto& p : parameters::table)
            if (matches (p.id, pattern))
                return p.bounds;

        // Nothing is ever thrown at run time. A consteval call has to produce a constant, and
        // evaluating a throw prevents that, so a row whose id fits no parameter stops the build at
        // that row. Renaming or removing a parameter that a destination still names is therefore
        // caught by the compiler, instead of leaving a row with a meaningless range. Returning
        // default bounds here would lose that check for both helpers.
        throw "no parameter has this id";
    }

    /** A destination whose target is in its parameter's own units, held to the
        parameter's range. */
    consteval ModulationDestination driving (std::string_view label, std::string_view parameterId, bool perVoice,
                                             std::int32_t kind, float span, Targets targets)
    {
        // Both ends of the parameter's range go into the row, where applyAmount later clamps the
        // modulated target to them, so widening a parameter's range widens its modulation too. The
        // span is not derived from the range; each row chooses it, and its meaning follows `kind`.
        // For CUTOFF, an exponential row with span 4, a source of 1 at full depth gives 4 octaves,
        // a factor of 2^4 = 16, while the same route on DRIVE, a plain row with span 12, adds 12.
        const auto range = rangeOf (parameterId);
        return { label, parameterId, perVoice, kind, span, range.minimum, range.maximum, targets };
    }

    /** A destination whose target is in the engine's units (fractions, seconds),
        not its parameter's, and has a range of its own. */
    consteval ModulationDestination inUnits (std::string_view label, std::string_view parameterId, bool perVoice,
                                             std::int32_t kind, float span, parameters::Bounds range, Targets targets)
    {
        // Only the lookup's side effect on the build is wanted here: an id that names no parameter
        // fails to compile, just as in `driving`. The range it finds is dropped on purpose, which
        // the cast to void states, because it is in the parameter's units and would clamp a target
        // held in other units to the wrong limits. Without this line a misspelt id in a PAN,
        // UNISON or GLIDE row would go unnoticed, since nothing else in this helper looks at it.
        static_cast<void> (rangeOf (parameterId)); // the parameter exists
        // The row's own range takes the place of the parameter's, and span has to be in the same
        // units as that range. OSC1 GLIDE spans 2 within 0..2, so a full source at full depth
        // sweeps the whole range from 0, whereas GLIDE with span 1 covers half of it. The values
        // are matched to the struct's fields by position: minimum and maximum are both floats, so
        // swapping them would still compile, yet std::clamp needs the lower limit first.
        return { label, parameterId, perVoice, kind, span, range.minimum, range.maximum, targets };
    }
} // namespace

// Rows 7..9 drive the same targets as the AMP row (5), rows 43..45 those of
// PAN (4) and rows 68..70 those of PITCH (3): a single-oscillator destination
// is one lane of the all-oscillator one.
const std::array<ModulationDestination, destinationCount> destinations {{
    //                 label                  parameter id               voice   kind                     span     range (engine units)  targets
    /*   0 */ driving ("CUTOFF",              "filter.frequency",        true,  scaleKind::exponential,  4.0f,    {   0,  -1,  -1 }),
    /*   1 */ driving ("RESONANCE",           "filter.resonance",        true,  scaleKind::resonance,    0.5f,    {   1,  -1,  -1 }),
    /*   2 */ driving ("DRIVE",               "filter.drive",            true,  scaleKind::plain,        12.0f,   {   2,  -1,  -1 }),
    /*   3 */ driving ("PITCH",               "osc*.semitone",           true,  scaleKind::pitch,        12.0f,   {   3,   4,   5 }),
    /*   4 */ inUnits ("PAN",                 "osc*.pan",                true,  scaleKind::plain,        1.0f,    { -1.0f, 1.0f },     {   6,   7,   8 }),
    /*   5 */ driving ("AMP",                 "osc*.level",              true,  scaleKind::gain,         1.0f,    {   9,  10,  11 }),
    /*   6 */ driving ("OSC DRIFT",           "engine.drift",            true,  scaleKind::plain,        0.5f,    {  15,  -1,  -1 }),
    /*   7 */ driving ("OSC1 LEVEL",          "osc1.level",              true,  scaleKind::plain,        0.5f,    {   9,  -1,  -1 }),
    /*   8 */ driving ("OSC2 LEVEL",          "osc2.level",              true,  scaleKind::plain,        0.5f,    {  10,  -1,  -1 }),
    /*   9 */ driving ("OSC3 LEVEL",          "osc3.level",              true,  scaleKind::plain,        0.5f,    {  11,  -1,  -1 }),
    /*  10 */ driving ("OSC1 FINE",           "osc1.fine",               true,  scaleKind::plain,        25.0f,   {  12,  -1,  -1 }),
    /*  11 */ driving ("OSC2 FINE",           "osc2.fine",               true,  scaleKind::plain,        25.0f,   {  13,  -1,  -1 }),
    /*  12 */ driving ("OSC3 FINE",           "osc3.fine",               true,  scaleKind::plain,        25.0f,   {  14,  -1,  -1 }),
    /*  13 */ driving ("ENV AMT",             "filter.env.amount",       true,  scaleKind::plain,        50.0f,   {  16,  -1,  -1 }),
    /*  14 */ driving ("DELAY TIME",          "delay.time",              false, scaleKind::exponential,  1.0f,    {  17,  -1,  -1 }),
    /*  15 */ driving ("DELAY FEEDBACK",      "delay.feedback",          false, scaleKind::plain,        30.0f,   {  18,  -1,  -1 }),
    /*  16 */ driving ("DELAY MIX",           "delay.mix",               false, scaleKind::plain,        50.0f,   {  19,  -1,  -1 }),
    /*  17 */ driving ("DELAY DRIFT",         "stability.drift",         false, scaleKind::plain,        50.0f,   {  20,  -1,  -1 }),
    /*  18 */ driving ("REVERB MIX",          "reverb.mix",              false, scaleKind::plain,        50.0f,   {  21,  -1,  -1 }),
    /*  19 */ driving ("REVERB DECAY",        "reverb.decay",            false, scaleKind::exponential,  1.0f,    {  22,  -1,  -1 }),
    /*  20 */ driving ("REVERB DRIFT",        "reverb.drift",            false, scaleKind::plain,        50.0f,   {  23,  -1,  -1 }),
    /*  21 */ driving ("SAT DRIVE",           "sat.drive",               false, scaleKind::plain,        50.0f,   {  24,  -1,  -1 }),
    /*  22 */ driving ("SAT TONE",            "sat.tone",                false, scaleKind::plain,        50.0f,   {  25,  -1,  -1 }),
    /*  23 */ driving ("LOFI DRIFT",          "lofi.drift",              false, scaleKind::plain,        50.0f,   {  26,  -1,  -1 }),
    /*  24 */ driving ("LOFI MIX",            "lofi.mix",                false, scaleKind::plain,        50.0f,   {  27,  -1,  -1 }),
    /*  25 */ driving ("MOD RATE",            "mod.rate",                false, scaleKind::exponential,  1.0f,    {  28,  -1,  -1 }),
    /*  26 */ driving ("MOD DEPTH",           "mod.depth",               false, scaleKind::plain,        50.0f,   {  29,  -1,  -1 }),
    /*  27 */ driving ("MOD MIX",             "mod.mix",                 false, scaleKind::plain,        50.0f,   {  30,  -1,  -1 }),
    /*  28 */ driving ("MOD TIME",            "mod.flux.time",           false, scaleKind::plain,        25.0f,   {  31,  -1,  -1 }),
    /*  29 */ driving ("MOD FEEDBACK",        "mod.feedback",            false, scaleKind::plain,        30.0f,   {  32,  -1,  -1 }),
    /*  30 */ driving ("REVERB SIZE",         "reverb.size",             false, scaleKind::plain,        25.0f,   {  33,  -1,  -1 }),
    /*  31 */ driving ("REVERB TONE",         "reverb.tone",             false, scaleKind::exponential,  1.0f,    {  34,  -1,  -1 }),
    /*  32 */ driving ("REVERB DAMP",         "reverb.damp",             false, scaleKind::exponential,  1.0f,    {  35,  -1,  -1 }),
    /*  33 */ driving ("REVERB PREDELAY",     "reverb.predelay",         false, scaleKind::plain,        50.0f,   {  36,  -1,  -1 }),
    /*  34 */ driving ("SAT MIX",             "sat.mix",                 false, scaleKind::plain,        50.0f,   {  37,  -1,  -1 }),
    /*  35 */ driving ("SAT OUTPUT",          "sat.output",              false, scaleKind::plain,        6.0f,    {  38,  -1,  -1 }),
    /*  36 */ driving ("LOFI RATE",           "lofi.rate",               false, scaleKind::plain,        25.0f,   {  39,  -1,  -1 }),
    /*  37 */ driving ("LOFI SPREAD",         "lofi.spread",             false, scaleKind::plain,        50.0f,   {  40,  -1,  -1 }),
    /*  38 */ driving ("LOFI COLOR",          "lofi.color",              false, scaleKind::plain,        50.0f,   {  41,  -1,  -1 }),
    /*  39 */ driving ("DELAY RATE",          "stability.rate",          false, scaleKind::plain,        25.0f,   {  42,  -1,  -1 }),
    /*  40 */ driving ("DELAY COLOR",         "stability.color",         false, scaleKind::plain,        50.0f,   {  43,  -1,  -1 }),
    /*  41 */ driving ("FLUX DRIVE",          "mod.flux.drive",          false, scaleKind::plain,        50.0f,   {  44,  -1,  -1 }),
    /*  42 */ driving ("MASTER",              "master.output",           false, scaleKind::gain,         1.0f,    {  45,  -1,  -1 }),
    /*  43 */ inUnits ("OSC1 PAN",            "osc1.pan",                true,  scaleKind::plain,        1.0f,    { -1.0f, 1.0f },     {   6,  -1,  -1 }),
    /*  44 */ inUnits ("OSC2 PAN",            "osc2.pan",                true,  scaleKind::plain,        1.0f,    { -1.0f, 1.0f },     {   7,  -1,  -1 }),
    /*  45 */ inUnits ("OSC3 PAN",            "osc3.pan",                true,  scaleKind::plain,        1.0f,    { -1.0f, 1.0f },     {   8,  -1,  -1 }),
    /*  46 */ inUnits ("OSC1 UNISON",         "osc1.unison",             true,  scaleKind::plain,        0.5f,    { 0.0f, 1.0f },      {  46,  -1,  -1 }),
    /*  47 */ inUnits ("OSC2 UNISON",         "osc2.unison",             true,  scaleKind::plain,        0.5f,    { 0.0f, 1.0f },      {  47,  -1,  -1 }),
    /*  48 */ inUnits ("OSC3 UNISON",         "osc3.unison",             true,  scaleKind::plain,        0.5f,    { 0.0f, 1.0f },      {  48,  -1,  -1 }),
    /*  49 */ driving ("OSC1 SPREAD",         "osc1.spread",             true,  scaleKind::plain,        25.0f,   {  49,  -1,  -1 }),
    /*  50 */ driving ("OSC2 SPREAD",         "osc2.spread",             true,  scaleKind::plain,        25.0f,   {  50,  -1,  -1 }),
    /*  51 */ driving ("OSC3 SPREAD",         "osc3.spread",             true,  scaleKind::plain,        25.0f,   {  51,  -1,  -1 }),
    /*  52 */ inUnits ("DRIFT RATE",          "engine.drift.rate",       true,  scaleKind::plain,        0.5f,    { 0.0f, 1.0f },      {  52,  -1,  -1 }),
    /*  53 */ inUnits ("GLIDE",               "voice.glide",             true,  scaleKind::plain,        1.0f,    { 0.0f, 2.0f },      {  53,  -1,  -1 }),
    /*  54 */ inUnits ("OSC1 GLIDE",          "osc1.glide",              true,  scaleKind::plain,        2.0f,    { 0.0f, 2.0f },      {  54,  -1,  -1 }),
    /*  55 */ inUnits ("OSC2 GLIDE",          "osc2.glide",              true,  scaleKind::plain,        2.0f,    { 0.0f, 2.0f },      {  55,  -1,  -1 }),
    /*  56 */ inUnits ("OSC3 GLIDE",          "osc3.glide",              true,  scaleKind::plain,        2.0f,    { 0.0f, 2.0f },      {  56,  -1,  -1 }),
    /*  57 */ driving ("F2 CUTOFF",           "filter2.frequency",       true,  scaleKind::exponential,  4.0f,    {  57,  -1,  -1 }),
    /*  58 */ driving ("F2 RES",              "filter2.resonance",       true,  scaleKind::resonance,    0.5f,    {  58,  -1,  -1 }),
    /*  59 */ driving ("F2 DRIVE",            "filter2.drive",           true,  scaleKind::plain,        12.0f,   {  59,  -1,  -1 }),
    /*  60 */ driving ("F2 ENV AMT",          "filter2.env.amount",      true,  scaleKind::plain,        50.0f,   {  60,  -1,  -1 }),
    /*  61 */ inUnits ("OSC1 WT POS",         "osc1.wavetable.position", true,  scaleKind::plain,        1.0f,    { 0.0f, 1.0f },      {  61,  -1,  -1 }),
    /*  62 */ inUnits ("OSC2 WT POS",         "osc2.wavetable.position", true,  scaleKind::plain,        1.0f,    { 0.0f, 1.0f },      {  62,  -1,  -1 }),
    /*  63 */ inUnits ("OSC3 WT POS",         "osc3.wavetable.position", true,  scaleKind::plain,        1.0f,    { 0.0f, 1.0f },      {  63,  -1,  -1 }),
    /*  64 */ driving ("F3 CUTOFF",           "filter3.frequency",       true,  scaleKind::exponential,  4.0f,    {  64,  -1,  -1 }),
    /*  65 */ inUnits ("F3 RES",              "filter3.resonance",       true,  scaleKind::resonance,    0.5f,    { 0.0f, 1.0f },      {  65,  -1,  -1 }),
    /*  66 */ driving ("F3 DRIVE",            "filter3.drive",           true,  scaleKind::plain,        12.0f,   {  66,  -1,  -1 }),
    /*  67 */ driving ("F3 ENV AMT",          "filter3.env.amount",      true,  scaleKind::plain,        50.0f,   {  67,  -1,  -1 }),
    /*  68 */ driving ("OSC1 SEMITONE",       "osc1.semitone",           true,  scaleKind::pitch,        12.0f,   {   3,  -1,  -1 }),
    /*  69 */ driving ("OSC2 SEMITONE",       "osc2.semitone",           true,  scaleKind::pitch,        12.0f,   {   4,  -1,  -1 }),
    /*  70 */ driving ("OSC3 SEMITONE",       "osc3.semitone",           true,  scaleKind::pitch,        12.0f,   {   5,  -1,  -1 }),
    /*  71 */ driving ("LFO 1 RATE",          "lfo1.rate",               false, scaleKind::exponential,  4.0f,    {  68,  -1,  -1 }),
    /*  72 */ driving ("LFO 1 DEPTH",         "lfo1.depth",              false, scaleKind::plain,        100.0f,  {  69,  -1,  -1 }),
    /*  73 */ driving ("LFO 2 RATE",          "lfo2.rate",               false, scaleKind::exponential,  4.0f,    {  70,  -1,  -1 }),
    /*  74 */ driving ("LFO 2 DEPTH",         "lfo2.depth",              false, scaleKind::plain,        100.0f,  {  71,  -1,  -1 }),
    /*  75 */ driving ("LFO 3 RATE",          "lfo3.rate",               false, scaleKind::exponential,  4.0f,    {  72,  -1,  -1 }),
    /*  76 */ driving ("LFO 3 DEPTH",         "lfo3.depth",              false, scaleKind::plain,        100.0f,  {  73,  -1,  -1 }),
    /*  77 */ driving ("AMP ENV ATTACK",      "amp.attack",              true,  scaleKind::plain,        5.0f,    {  74,  -1,  -1 }),
    /*  78 */ driving ("AMP ENV DECAY",       "amp.decay",               true,  scaleKind::plain,        5.0f,    {  75,  -1,  -1 }),
    /*  79 */ driving ("AMP ENV SUSTAIN",     "amp.sustain",             true,  scaleKind::plain,        1.0f,    {  76,  -1,  -1 }),
    /*  80 */ driving ("AMP ENV RELEASE",     "amp.release",             true,  scaleKind::plain,        5.0f,    {  77,  -1,  -1 }),
    /*  81 */ driving ("FILTER ENV 1 ATTACK", "filter.env.attack",       true,  scaleKind::plain,        5.0f,    {  78,  -1,  -1 }),
    /*  82 */ driving ("FILTER ENV 1 DECAY",  "filter.env.decay",        true,  scaleKind::plain,        5.0f,    {  79,  -1,  -1 }),
    /*  83 */ driving ("FILTER ENV 1 SUSTAIN", "filter.env.sustain",      true,  scaleKind::plain,        1.0f,    {  80,  -1,  -1 }),
    /*  84 */ driving ("FILTER ENV 1 RELEASE", "filter.env.release",      true,  scaleKind::plain,        5.0f,    {  81,  -1,  -1 }),
    /*  85 */ driving ("FILTER ENV 2 ATTACK", "filter2.env.attack",      true,  scaleKind::plain,        5.0f,    {  82,  -1,  -1 }),
    /*  86 */ driving ("FILTER ENV 2 DECAY",  "filter2.env.decay",       true,  scaleKind::plain,        5.0f,    {  83,  -1,  -1 }),
    /*  87 */ driving ("FILTER ENV 2 SUSTAIN", "filter2.env.sustain",     true,  scaleKind::plain,        1.0f,    {  84,  -1,  -1 }),
    /*  88 */ driving ("FILTER ENV 2 RELEASE", "filter2.env.release",     true,  scaleKind::plain,        5.0f,    {  85,  -1,  -1 }),
    /*  89 */ driving ("FILTER ENV 3 ATTACK", "filter3.env.attack",      true,  scaleKind::plain,        5.0f,    {  86,  -1,  -1 }),
    /*  90 */ driving ("FILTER ENV 3 DECAY",  "filter3.env.decay",       true,  scaleKind::plain,        5.0f,    {  87,  -1,  -1 }),
    /*  91 */ driving ("FILTER ENV 3 SUSTAIN", "filter3.env.sustain",     true,  scaleKind::plain,        1.0f,    {  88,  -1,  -1 }),
    /*  92 */ driving ("FILTER ENV 3 RELEASE", "filter3.env.release",     true,  scaleKind::plain,        5.0f,    {  89,  -1,  -1 }),
    /*  93 */ driving ("ENV1 ATTACK",         "aux.env.attack",          true,  scaleKind::plain,        5.0f,    {  90,  -1,  -1 }),
    /*  94 */ driving ("ENV1 DECAY",          "aux.env.decay",           true,  scaleKind::plain,        5.0f,    {  91,  -1,  -1 }),
    /*  95 */ driving ("ENV1 SUSTAIN",        "aux.env.sustain",         true,  scaleKind::plain,        1.0f,    {  92,  -1,  -1 }),
    /*  96 */ driving ("ENV1 RELEASE",        "aux.env.release",         true,  scaleKind::plain,        5.0f,    {  93,  -1,  -1 }),
    /*  97 */ driving ("ENV2 ATTACK",         "aux2.env.attack",         true,  scaleKind::plain,        5.0f,    {  94,  -1,  -1 }),
    /*  98 */ driving ("ENV2 DECAY",          "aux2.env.decay",          true,  scaleKind::plain,        5.0f,    {  95,  -1,  -1 }),
    /*  99 */ driving ("ENV2 SUSTAIN",        "aux2.env.sustain",        true,  scaleKind::plain,        1.0f,    {  96,  -1,  -1 }),
    /* 100 */ driving ("ENV2 RELEASE",        "aux2.env.release",        true,  scaleKind::plain,        5.0f,    {  97,  -1,  -1 }),
    /* 101 */ driving ("ARP FREE RATE",       "arp.rateHz",              false, scaleKind::exponential,  6.0f,    {  98,  -1,  -1 }),
    /* 102 */ driving ("OSC1 OCTAVE",         "osc1.octave",             true,  scaleKind::plain,        4.0f,    {  99,  -1,  -1 }),
    /* 103 */ driving ("OSC2 OCTAVE",         "osc2.octave",             true,  scaleKind::plain,        4.0f,    { 100,  -1,  -1 }),
    /* 104 */ driving ("OSC3 OCTAVE",         "osc3.octave",             true,  scaleKind::plain,        4.0f,    { 101,  -1,  -1 }),
    /* 105 */ driving ("MACRO 1",             "macro1.value",            false, scaleKind::plain,        100.0f,  { 102,  -1,  -1 }),
    /* 106 */ driving ("MACRO 2",             "macro2.value",            false, scaleKind::plain,        100.0f,  { 103,  -1,  -1 }),
    /* 107 */ driving ("MACRO 3",             "macro3.value",            false, scaleKind::plain,        100.0f,  { 104,  -1,  -1 }),
    /* 108 */ driving ("MACRO 4",             "macro4.value",            false, scaleKind::plain,        100.0f,  { 105,  -1,  -1 }),
    /* 109 */ driving ("AFTERTOUCH AMOUNT",   "aftertouch.amount",       false, scaleKind::plain,        100.0f,  { 106,  -1,  -1 }),
}};

// The position is the source number that matrix slots store, and it has to agree with the Source
// enum of ModSourceBank. The order is not grouped by kind: LFO 3 is 17, far from LFO 1 and 2, and
// buildRoutes tests for 1, 2 and 17 by number. The four macros must stay together at 11..14,
// because the bank reaches them as macro1 + m. A new source belongs at the end, with
// modSourceCount raised: one name too many fails to compile, while one too few leaves an empty
// name.
const std::array<std::string_view, modSourceCount> modSourceNames {
    "NONE",          //  0
    "LFO 1",         //  1
    "LFO 2",         //  2
    "AMP",           //  3
    "FILTER ENV 1",  //  4
    "ENV1",          //  5
    "VELOCITY",      //  6
    "KEYTRACK",      //  7
    "MOD WHEEL",     //  8
    "AFTERTOUCH",    //  9
    "RANDOM",        // 10
    "MACRO 1",       // 11
    "MACRO 2",       // 12
    "MACRO 3",       // 13
    "MACRO 4",       // 14
    "FILTER ENV 2",  // 15
    "ENV2",          // 16
    "LFO 3",         // 17
    "FILTER ENV 3",  // 18
};

} // namespace vornith::dsp::mod
