/*
 * Turns live parameter cells into the plain records that the voices and the effect rack take. The
 * constructor resolves every cell by its string id and keeps the pointers, so the read methods
 * never search by name. Each read loads its cells, puts a default in place of a null or non-finite
 * one, and in most cases holds the result to limits taken from the parameter table at compile
 * time. Cells are loaded one by one with relaxed ordering, so a record is not a snapshot: it can
 * mix values from before and after a change to several parameters. The read methods change no
 * member and return their results by value.
 */
#include "Engine/RuntimeParameterReader.h"

#include "Parameters/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vornith::engine
{
namespace
{
/** What a parameter reads as when its cell is missing or not finite, and the
    range its value is held to: the host's default and the parameter's range. */
struct Limits
{
    float fallback;
    float low;
    float high;

    // The casts cut toward zero, so these three suit only parameters whose default and bounds are
    // whole numbers.
    int wholeFallback() const noexcept { return (int) fallback; }
    int wholeLow() const noexcept { return (int) low; }
    int wholeHigh() const noexcept { return (int) high; }
    // Uses the same one-half threshold as isOn, so a default and a loaded value of equal size read
    // as the same switch position.
    bool fallbackIsOn() const noexcept { return fallback >= 0.5f; }
};

// Being consteval, the table lookup runs entirely during compilation and the id must be a
// constant; reading a parameter costs no string comparison.
consteval Limits limitsOf (std::string_view id)
{
    const auto& p = parameters::parameter (id);
    return { p.hostDefault, p.minimum(), p.maximum() };
}

/** The same with the stored-state default, for a parameter whose missing value
    means what a stored state without it meant. */
consteval Limits storedLimitsOf (std::string_view id)
{
    const auto& p = parameters::parameter (id);
    return { p.defaultValue, p.minimum(), p.maximum() };
}

// The record carries row levels in double and never held one above 1.2589254
// (+2 dB): the float parameter's own maximum is a hair higher.
constexpr double maximumRowLevel = 1.2589254;

// Type, fine and level are looked up for each row and must be indexed with that row's number; the
// limits below come from row 1 alone.
constexpr std::array<Limits, 3> rowType { limitsOf ("osc1.type"), limitsOf ("osc2.type"), limitsOf ("osc3.type") };
constexpr std::array<Limits, 3> rowFine { limitsOf ("osc1.fine"), limitsOf ("osc2.fine"), limitsOf ("osc3.fine") };
constexpr std::array<Limits, 3> rowLevel { limitsOf ("osc1.level"), limitsOf ("osc2.level"), limitsOf ("osc3.level") };
// The three rows share these ranges and defaults; row 1 speaks for all.
constexpr Limits rowOctave = limitsOf ("osc1.octave");
constexpr Limits rowSemitone = limitsOf ("osc1.semitone");
constexpr Limits rowPan = limitsOf ("osc1.pan");
constexpr Limits rowVoices = limitsOf ("osc1.voices");
constexpr Limits rowUnison = limitsOf ("osc1.unison");
constexpr Limits rowSpread = limitsOf ("osc1.spread");
constexpr Limits rowMode = limitsOf ("osc1.mode");
constexpr Limits rowTable = limitsOf ("osc1.wavetable.table");
constexpr Limits rowPosition = limitsOf ("osc1.wavetable.position");
constexpr Limits rowOneShot = limitsOf ("osc1.oneshot.enabled");
constexpr Limits rowFilterC = limitsOf ("osc1.filterC");
constexpr Limits rowKeyLow = limitsOf ("osc1.key.low");
constexpr Limits rowKeyHigh = limitsOf ("osc1.key.high");
// Row 1's delay route stands in for all fifteen route switches, three rows by five effects; only
// its default is used.
constexpr Limits rowRoute = limitsOf ("osc1.fx.delay");
// Serves the voice glide and the three row glides alike, because glideTime takes no limits of its
// own.
constexpr Limits glideTimes = limitsOf ("voice.glide");

// The position here is the bit number in effectRouteMasks and has to agree with the order of the
// active flags in readRackParameters. Reordering one without the other would send rows to the
// wrong effects.
constexpr std::array<const char*, 5> routeSuffixes { "delay", "reverb", "sat", "lofi", "mod" };

// Widens before clamping, so the bounds are compared in double. This is what lets a row level stop
// at a double limit just under the float parameter's maximum.
double clampD (float v, double low, double high) noexcept { return std::clamp ((double) v, low, high); }

float clamped (RuntimeParameterReader::Cell cell, const Limits& limits) noexcept
{
    // The fallback has to be applied before the clamp: std::clamp returns a NaN unchanged, since
    // both of its comparisons are false.
    return std::clamp (RuntimeParameterReader::value (cell, limits.fallback), limits.low, limits.high);
}

double clampedD (RuntimeParameterReader::Cell cell, const Limits& limits) noexcept
{
    return clampD (RuntimeParameterReader::value (cell, limits.fallback), limits.low, limits.high);
}

int indexOf (RuntimeParameterReader::Cell cell, const Limits& limits) noexcept
{
    // The clamp inside index covers loaded values only; the fallback comes back as it is, so a
    // default outside the range would pass through.
    return RuntimeParameterReader::index (cell, limits.wholeFallback(), limits.wholeLow(), limits.wholeHigh());
}

/** A two-way choice: any positive index reads as the second choice. */
int twoWayChoice (RuntimeParameterReader::Cell cell, const Limits& limits) noexcept
{
    // Only the default is taken from the limits. The wide bounds merely keep the rounded value
    // convertible to int, so 0.4 gives 0, 0.5 rounds to 1 and gives 1, 7 gives 1 and -3 gives 0.
    return RuntimeParameterReader::index (cell, limits.wholeFallback(), -1000, 1000) > 0 ? 1 : 0;
}

bool switchedOn (RuntimeParameterReader::Cell cell, const Limits& limits) noexcept
{
    return RuntimeParameterReader::isOn (cell, limits.fallbackIsOn());
}

/** A percentage parameter as a fraction of its whole range's top. */
double fractionOf (float percent, const Limits& limits) noexcept
{
    // With a top of 100, 25 gives 0.25, 150 gives 1 and -5 gives 0. The low bound plays no part,
    // and percent must already be finite because a NaN would come out as NaN.
    return percent < 0.0f ? 0.0 : std::min ((double) percent, (double) limits.high) / limits.high;
}
} // namespace

//==============================================================================
float RuntimeParameterReader::value (Cell cell, float fallback) noexcept
{
    // A null cell is a normal case here, not an error: a parameter that was not found simply reads
    // as its default.
    if (cell == nullptr)
        return fallback;
    const float v = cell->load (std::memory_order_relaxed);
    // Guarantees a finite result as long as the fallback is finite, but applies no range; holding
    // the value to its limits is up to the caller.
    return std::isfinite (v) ? v : fallback;
}

bool RuntimeParameterReader::isOn (Cell cell, bool fallback) noexcept
{
    if (cell == nullptr)
        return fallback;
    const float v = cell->load (std::memory_order_relaxed);
    // Exactly 0.5 counts as on. The finite test comes first because a NaN would otherwise compare
    // as off instead of taking the default.
    return std::isfinite (v) ? v >= 0.5f : fallback;
}

int RuntimeParameterReader::index (Cell cell, int fallback, int low, int high) noexcept
{
    if (cell == nullptr)
        return fallback;
    const float v = cell->load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        return fallback;
    // Rounding and clamping are done in double before the cast, since converting a floating value
    // that does not fit an int is undefined. With bounds 0 to 4, 2.5 gives 3 and 9 gives 4.
    return (int) std::clamp (std::round ((double) v), (double) low, (double) high); // halves away from zero
}

double RuntimeParameterReader::glideTime (Cell cell) noexcept
{
    // Squaring the fraction gives finer control over short glides: a tenth of the range gives 0.02
    // s, half gives 0.5 s and the top gives 2 s.
    const double g = fractionOf (value (cell, glideTimes.fallback), glideTimes);
    return 2.0 * g * g;
}

//==============================================================================
RuntimeParameterReader::EnvelopeCells RuntimeParameterReader::envelopeCells (const CellLookup& lookup, const char* prefix,
                                                                             const char* curvePrefix)
{
    // The list below is positional, so it must follow the member order of EnvelopeCells. Sustain
    // is a level and has no curve cell, which leaves four values and three curves.
    const std::string p (prefix), c (curvePrefix);
    return { lookup (p + ".attack"), lookup (p + ".decay"), lookup (p + ".sustain"), lookup (p + ".release"),
             lookup (c + ".attack"), lookup (c + ".decay"), lookup (c + ".release") };
}

RuntimeParameterReader::RuntimeParameterReader (const CellLookup& lookup)
{
    for (std::size_t r = 0; r < 3; ++r)
    {
        // Ids count rows from 1 while the arrays count from 0, so index 0 builds "osc1.". The
        // string building, which may allocate, happens only during construction.
        const std::string osc = "osc" + std::to_string (r + 1) + ".";
        auto& row = rows[r];
        row.type = lookup (osc + "type");
        row.octave = lookup (osc + "octave");
        row.semitone = lookup (osc + "semitone");
        row.fine = lookup (osc + "fine");
        row.pan = lookup (osc + "pan");
        row.voices = lookup (osc + "voices");
        row.unison = lookup (osc + "unison");
        row.spread = lookup (osc + "spread");
        row.level = lookup (osc + "level");
        row.oneShot = lookup (osc + "oneshot.enabled");
        row.mode = lookup (osc + "mode");
        row.table = lookup (osc + "wavetable.table");
        row.position = lookup (osc + "wavetable.position");
        row.glide = lookup (osc + "glide");
        // The id says just "filter", but the cell feeds the filterB choice; filterC has an id of
        // its own on the next line.
        row.filterB = lookup (osc + "filter");
        row.filterC = lookup (osc + "filterC");
        row.keyLow = lookup (osc + "key.low");
        row.keyHigh = lookup (osc + "key.high");
        for (std::size_t e = 0; e < 5; ++e)
            row.routes[e] = lookup (osc + "fx." + routeSuffixes[e]);
    }

    drift = lookup ("engine.drift");
    driftRate = lookup ("engine.drift.rate");
    glide = lookup ("voice.glide");
    glideMode = lookup ("voice.glide.mode");

    f1Frequency = lookup ("filter.frequency");
    f1Resonance = lookup ("filter.resonance");
    f1Drive = lookup ("filter.drive");
    f1Amount = lookup ("filter.env.amount");
    f1Vintage = lookup ("filter.vintage");
    f1Source = lookup ("filter.env.source");
    f2Frequency = lookup ("filter2.frequency");
    f2Resonance = lookup ("filter2.resonance");
    f2Drive = lookup ("filter2.drive");
    f2Amount = lookup ("filter2.env.amount");
    f2Vintage = lookup ("filter2.vintage");
    f2Source = lookup ("filter2.env.source");
    // Consulted only when filter 2's envelope source reads as 0; see readFilters.
    f2Link = lookup ("filter2.env.link");
    f3Mode = lookup ("filter3.mode");
    f3Frequency = lookup ("filter3.frequency");
    f3Resonance = lookup ("filter3.resonance");
    f3Drive = lookup ("filter3.drive");
    f3Amount = lookup ("filter3.env.amount");
    f3Source = lookup ("filter3.env.source");

    amp = envelopeCells (lookup, "amp", "amp.curve");
    filterEnv1 = envelopeCells (lookup, "filter.env", "filter.env.curve");
    filterEnv2 = envelopeCells (lookup, "filter2.env", "filter2.env.curve");
    filterEnv3 = envelopeCells (lookup, "filter3.env", "filter3.env.curve");
    aux = envelopeCells (lookup, "aux.env", "aux.env.curve");
    aux2 = envelopeCells (lookup, "aux2.env", "aux2.env.curve");

    delayTime = lookup ("delay.time");
    delayFeedback = lookup ("delay.feedback");
    delayMix = lookup ("delay.mix");
    delayActive = lookup ("delay.active");
    delaySync = lookup ("delay.sync");
    delayDivision = lookup ("delay.division");
    // The three stability cells end up in the delay's drift fields, not in a separate effect.
    stabilityDrift = lookup ("stability.drift");
    stabilityRate = lookup ("stability.rate");
    stabilityColour = lookup ("stability.color");
    reverbActive = lookup ("reverb.active");
    reverbMode = lookup ("reverb.mode");
    reverbMix = lookup ("reverb.mix");
    reverbDecay = lookup ("reverb.decay");
    reverbPredelay = lookup ("reverb.predelay");
    reverbSize = lookup ("reverb.size");
    reverbTone = lookup ("reverb.tone");
    reverbDrift = lookup ("reverb.drift");
    reverbDamp = lookup ("reverb.damp");
    satActive = lookup ("sat.active");
    satType = lookup ("sat.type");
    satDrive = lookup ("sat.drive");
    satTone = lookup ("sat.tone");
    satMix = lookup ("sat.mix");
    satOutput = lookup ("sat.output");
    lofiActive = lookup ("lofi.active");
    lofiDrift = lookup ("lofi.drift");
    lofiRate = lookup ("lofi.rate");
    lofiMix = lookup ("lofi.mix");
    lofiSpread = lookup ("lofi.spread");
    lofiColour = lookup ("lofi.color");
    modActive = lookup ("mod.active");
    modType = lookup ("mod.type");
    modRate = lookup ("mod.rate");
    modDepth = lookup ("mod.depth");
    modFeedback = lookup ("mod.feedback");
    modMix = lookup ("mod.mix");
    // The flux cells belong to the modulation effect and are read into the same record as the mod
    // cells above.
    fluxRange = lookup ("mod.flux.range");
    fluxTime = lookup ("mod.flux.time");
    fluxShape = lookup ("mod.flux.shape");
    fluxDrive = lookup ("mod.flux.drive");
    fluxStereo = lookup ("mod.flux.stereo");
    fluxSync = lookup ("mod.flux.sync");
    fluxDivision = lookup ("mod.flux.division");
    masterOutput = lookup ("master.output");
    masterAge = lookup ("master.age");
    voiceMode = lookup ("voice.mode");
}

//==============================================================================
dsp::ZedudeZ1Parameters RuntimeParameterReader::readVoiceParameters (std::uint32_t filterModeWord) const noexcept
{
    // The word passed in carries the models of filters 1 and 2, which have no cell here; it is
    // handed on to readFilters unchanged.
    dsp::ZedudeZ1Parameters p;
    readRows (p);

    p.drift = clampedD (drift, limitsOf ("engine.drift"));
    constexpr auto rate = limitsOf ("engine.drift.rate");
    // The rate is stored as a fraction from 0 to 1, unlike the drift amount above, which keeps its
    // parameter's units.
    p.driftRate = fractionOf (value (driftRate, rate.fallback), rate);
    // The voice glide and the row glides below go through the same squared curve, so equal
    // settings give equal times.
    p.glideSeconds = glideTime (glide);
    p.glideMode = switchedOn (glideMode, limitsOf ("voice.glide.mode"));
    for (std::size_t r = 0; r < 3; ++r)
        p.oscillatorGlide[r] = glideTime (rows[r].glide);

    readFilters (p, filterModeWord);
    readEnvelopes (p);

    // Filled by the modulation matrix once it reads envelopes 3, ENV1 and ENV2;
    // no matrix slot does yet.
    p.filter3EnvelopeInUse = false;
    p.auxEnvelopeInUse = false;
    p.aux2EnvelopeInUse = false;
    return p;
}

void RuntimeParameterReader::readRows (dsp::ZedudeZ1Parameters& p) const noexcept
{
    // Row r of the record is filled from the cells of osc r+1, and each value is bounded here
    // because the cells may hold numbers outside their parameter's range.
    for (std::size_t r = 0; r < 3; ++r)
    {
        const auto& cells = rows[r];
        auto& row = p.rows[r];
        row.type = indexOf (cells.type, rowType[r]);
        row.octave = indexOf (cells.octave, rowOctave);
        row.semitone = clampedD (cells.semitone, rowSemitone);
        row.fineCents = clampedD (cells.fine, rowFine[r]);
        // Pan and unison go to the record as fractions of their percent ranges.
        row.pan = clampD (value (cells.pan, rowPan.fallback) / rowPan.high, -1.0, 1.0);
        row.copies = indexOf (cells.voices, rowVoices);
        // Negative unison is cut to 0, whereas pan above keeps its sign and runs from -1 to 1.
        row.unison = clampD (value (cells.unison, rowUnison.fallback) / rowUnison.high, 0.0, 1.0);
        row.spread = clampedD (cells.spread, rowSpread);
        // The upper bound is the double constant, not the parameter's float maximum, so a level at
        // the very top of its range is pulled down to 1.2589254.
        row.level = clampD (value (cells.level, rowLevel[r].fallback), rowLevel[r].low, maximumRowLevel);
        // One-shot wins over the mode cell: while it is on the row mode is 2 whatever the cell
        // holds, and the cell counts again once it is off.
        row.rowMode = switchedOn (cells.oneShot, rowOneShot) ? 2 : indexOf (cells.mode, rowMode);
        row.wavetable = indexOf (cells.table, rowTable);
        row.wavetablePosition = std::clamp (value (cells.position, rowPosition.fallback) / rowPosition.high, 0.0f, 1.0f);
    }
}

void RuntimeParameterReader::readFilters (dsp::ZedudeZ1Parameters& p, std::uint32_t word) const noexcept
{
    p.filterFrequency = clampedD (f1Frequency, limitsOf ("filter.frequency"));
    p.filterResonance = clampedD (f1Resonance, limitsOf ("filter.resonance"));
    p.filterDrive = clampedD (f1Drive, limitsOf ("filter.drive"));
    p.filterEnvAmount = clampedD (f1Amount, limitsOf ("filter.env.amount"));
    // Bits 0-1 hold filter 1's model and bits 2-3 hold filter 2's; higher bits are ignored here. A
    // word of 6 (binary 0110) gives model 2 for filter 1 and model 1 for filter 2.
    p.filterModel = (std::int32_t) (word & 3u);
    p.filter2Model = (std::int32_t) ((word >> 2) & 3u);
    // The vintage switches are on strictly above one half.
    p.filterVintage = f1Vintage != nullptr && f1Vintage->load (std::memory_order_relaxed) > 0.5f;
    // Unlike switchedOn, exactly 0.5 is off here, and a null cell or a NaN is off without any
    // table default being consulted.
    p.filter2Vintage = f2Vintage != nullptr && f2Vintage->load (std::memory_order_relaxed) > 0.5f;
    p.filter2Frequency = clampedD (f2Frequency, limitsOf ("filter2.frequency"));
    p.filter2Resonance = clampedD (f2Resonance, limitsOf ("filter2.resonance"));
    p.filter2Drive = clampedD (f2Drive, limitsOf ("filter2.drive"));
    p.filter2EnvAmount = clampedD (f2Amount, limitsOf ("filter2.env.amount"));

    for (std::size_t r = 0; r < 3; ++r)
    {
        // Any positive index selects 1 and a missing cell selects 0. The million either way only
        // bounds the value for the int conversion.
        p.oscillatorFilterB[r] = index (rows[r].filterB, 0, -1000000, 1000000) > 0 ? 1 : 0;
        p.oscillatorFilterC[r] = switchedOn (rows[r].filterC, rowFilterC);
    }

    constexpr auto f3ResonancePercent = limitsOf ("filter3.resonance");
    p.filter3Mode = indexOf (f3Mode, limitsOf ("filter3.mode"));
    p.filter3Frequency = clampedD (f3Frequency, limitsOf ("filter3.frequency"));
    // The percent value is divided by its range's top before clamping, so the record holds 0 to 1,
    // while the resonances of filters 1 and 2 stay in parameter units.
    p.filter3Resonance = clampD (value (f3Resonance, f3ResonancePercent.fallback) / f3ResonancePercent.high, 0.0, 1.0);
    p.filter3Drive = clampedD (f3Drive, limitsOf ("filter3.drive"));
    p.filter3EnvAmount = clampedD (f3Amount, limitsOf ("filter3.env.amount"));

    p.envSource (0) = indexOf (f1Source, limitsOf ("filter.env.source"));
    // A missing source is the legacy link to filter 1 that states without one meant.
    const int source2 = indexOf (f2Source, storedLimitsOf ("filter2.env.source"));
    // The parameter is offset by one against the record, because its 0 means "follow the link
    // switch". Values 1, 2 and 3 become 0, 1 and 2; a 0 becomes 1 with the link on and 2 with it
    // off.
    p.envSource (1) = source2 == 0 ? (switchedOn (f2Link, limitsOf ("filter2.env.link")) ? 1 : 2) : source2 - 1;
    p.envSource (2) = indexOf (f3Source, limitsOf ("filter3.env.source"));
}

dsp::EnvelopeParameters RuntimeParameterReader::readEnvelope (const EnvelopeCells& cells,
                                                              const dsp::EnvelopeParameters& fallback,
                                                              bool clampTimes) noexcept
{
    constexpr auto times = parameters::envelopeSeconds;
    // The amp envelope's sustain range is applied to every envelope that is clamped.
    constexpr auto sustain = limitsOf ("amp.sustain");
    dsp::EnvelopeParameters e;
    e.attack = value (cells.attack, fallback.attack);
    e.decay = value (cells.decay, fallback.decay);
    e.sustain = value (cells.sustain, fallback.sustain);
    e.release = value (cells.release, fallback.release);
    e.attackCurve = value (cells.attackCurve, fallback.attackCurve);
    e.decayCurve = value (cells.decayCurve, fallback.decayCurve);
    e.releaseCurve = value (cells.releaseCurve, fallback.releaseCurve);
    // The flag governs the sustain level as well as the three times. The curves are never clamped,
    // whichever way it is set; they are only replaced when missing or not finite.
    if (clampTimes)
    {
        e.attack = std::clamp (e.attack, times.minimum, times.maximum);
        e.decay = std::clamp (e.decay, times.minimum, times.maximum);
        e.sustain = std::clamp (e.sustain, sustain.low, sustain.high);
        e.release = std::clamp (e.release, times.minimum, times.maximum);
    }
    return e;
}

void RuntimeParameterReader::readEnvelopes (dsp::ZedudeZ1Parameters& p) const noexcept
{
    // The filter envelopes and ENV1/ENV2 share their defaults.
    constexpr dsp::EnvelopeParameters ampFallback = dsp::envelopeDefaults ("amp", "amp.curve");
    // Gives a default for each field on its own, so one missing cell does not disturb the other
    // values of its envelope.
    constexpr dsp::EnvelopeParameters otherFallback = dsp::envelopeDefaults ("filter.env", "filter.env.curve");
    p.ampEnvelope = readEnvelope (amp, ampFallback, true);
    p.filterEnvelope = readEnvelope (filterEnv1, otherFallback, true);
    // Filter envelope 2 is taken as read: its parameter ranges already hold it.
    p.filter2Envelope = readEnvelope (filterEnv2, otherFallback, false);
    p.filter3Envelope = readEnvelope (filterEnv3, otherFallback, true);
    p.auxEnvelope = readEnvelope (aux, otherFallback, true);
    p.aux2Envelope = readEnvelope (aux2, otherFallback, true);
}

//==============================================================================
dsp::fx::RackParameters RuntimeParameterReader::readRackParameters() const noexcept
{
    dsp::fx::RackParameters r;
    auto& d = r.delay;
    d.timeMs = clamped (delayTime, limitsOf ("delay.time"));
    d.feedbackPercent = clamped (delayFeedback, limitsOf ("delay.feedback"));
    d.mixPercent = clamped (delayMix, limitsOf ("delay.mix"));
    d.sync = switchedOn (delaySync, limitsOf ("delay.sync"));
    d.division = indexOf (delayDivision, limitsOf ("delay.division"));
    // Drift, rate and colour come from the stability cells and stay in percent.
    d.driftPercent = clamped (stabilityDrift, limitsOf ("stability.drift"));
    d.driftRatePercent = clamped (stabilityRate, limitsOf ("stability.rate"));
    d.driftColourPercent = clamped (stabilityColour, limitsOf ("stability.color"));

    auto& v = r.reverb;
    v.mode = indexOf (reverbMode, limitsOf ("reverb.mode"));
    v.mix = clamped (reverbMix, limitsOf ("reverb.mix"));
    v.decaySeconds = clamped (reverbDecay, limitsOf ("reverb.decay"));
    v.preDelayMs = clamped (reverbPredelay, limitsOf ("reverb.predelay"));
    v.size = clamped (reverbSize, limitsOf ("reverb.size"));
    v.toneHz = clamped (reverbTone, limitsOf ("reverb.tone"));
    v.drift = clamped (reverbDrift, limitsOf ("reverb.drift"));
    v.dampingHz = clamped (reverbDamp, limitsOf ("reverb.damp"));

    auto& s = r.saturation;
    // Saturation type and the two-way modulation choices below go through twoWayChoice, so a
    // stored index above 1 still selects the second option.
    s.type = twoWayChoice (satType, limitsOf ("sat.type"));
    s.drive = clamped (satDrive, limitsOf ("sat.drive"));
    s.tone = clamped (satTone, limitsOf ("sat.tone"));
    s.mix = clamped (satMix, limitsOf ("sat.mix"));
    s.outputDb = clamped (satOutput, limitsOf ("sat.output"));

    auto& l = r.loFi;
    l.drift = clamped (lofiDrift, limitsOf ("lofi.drift"));
    l.rate = clamped (lofiRate, limitsOf ("lofi.rate"));
    l.mix = clamped (lofiMix, limitsOf ("lofi.mix"));
    l.spread = clamped (lofiSpread, limitsOf ("lofi.spread"));
    l.colour = clamped (lofiColour, limitsOf ("lofi.color"));

    auto& m = r.modulation;
    m.type = twoWayChoice (modType, limitsOf ("mod.type"));
    m.rateHz = clamped (modRate, limitsOf ("mod.rate"));
    m.depth = clamped (modDepth, limitsOf ("mod.depth"));
    m.feedback = clamped (modFeedback, limitsOf ("mod.feedback"));
    m.mix = clamped (modMix, limitsOf ("mod.mix"));
    m.fluxRange = twoWayChoice (fluxRange, limitsOf ("mod.flux.range"));
    m.fluxTime = clamped (fluxTime, limitsOf ("mod.flux.time"));
    // Shape and division have more than a yes or no to carry, so they keep their full index,
    // unlike the two-way flux choices around them.
    m.fluxShape = indexOf (fluxShape, limitsOf ("mod.flux.shape"));
    m.fluxDrive = clamped (fluxDrive, limitsOf ("mod.flux.drive"));
    m.fluxStereo = twoWayChoice (fluxStereo, limitsOf ("mod.flux.stereo"));
    m.fluxSync = twoWayChoice (fluxSync, limitsOf ("mod.flux.sync"));
    m.fluxDivision = indexOf (fluxDivision, limitsOf ("mod.flux.division"));

    // The order is delay, reverb, saturation, lo-fi, modulation. It must match routeSuffixes,
    // since maskedForGroup pairs flag e with mask bit e.
    r.active = { switchedOn (delayActive, limitsOf ("delay.active")), switchedOn (reverbActive, limitsOf ("reverb.active")),
                 switchedOn (satActive, limitsOf ("sat.active")), switchedOn (lofiActive, limitsOf ("lofi.active")),
                 switchedOn (modActive, limitsOf ("mod.active")) };
    // The delay carries its own copy of its active flag, so this has to follow the line that fills
    // the flags.
    d.enabled = r.active[0];
    return r;
}

dsp::fx::RackParameters RuntimeParameterReader::maskedForGroup (dsp::fx::RackParameters record,
                                                                std::uint8_t groupMask) noexcept
{
    // A mask can only switch effects off, never on. Mask 5 (binary 00101) leaves the delay and the
    // saturation as they were and turns the other three off. The record came in by value, so the
    // caller's copy keeps its flags.
    for (std::size_t e = 0; e < dsp::fx::numEffects; ++e)
        record.active[e] = record.active[e] && ((groupMask >> e) & 1u) != 0;
    // Masking may have just cleared the delay's flag, so its copy is taken again; otherwise the
    // two would disagree for this group.
    record.delay.enabled = record.active[dsp::fx::delayEffect];
    return record;
}

float RuntimeParameterReader::masterGain() const noexcept
{
    // The clamped parameter value is returned as it stands, with no conversion.
    return clamped (masterOutput, limitsOf ("master.output"));
}

double RuntimeParameterReader::wearAmount() const noexcept
{
    constexpr auto agePercent = limitsOf ("master.age");
    const float age = value (masterAge, agePercent.fallback) / agePercent.high;
    // The cell's own NaN or infinity was already replaced by value(), so this test covers the
    // quotient; a NaN there would slip through the clamp.
    return std::isfinite (age) ? std::clamp ((double) age, 0.0, 1.0) : 0.0;
}

RuntimeParameterReader::KeyRanges RuntimeParameterReader::readKeyRanges() const noexcept
{
    KeyRanges ranges;
    for (std::size_t r = 0; r < 3; ++r)
    {
        // Key limits are passed on as floats, neither rounded nor clamped, so whoever compares
        // notes with them sees the raw setting.
        ranges.low[r] = value (rows[r].keyLow, rowKeyLow.fallback);
        ranges.high[r] = value (rows[r].keyHigh, rowKeyHigh.fallback);
        // The flag stays set once one row is narrower than the full keyboard range. With a range
        // of 0 to 127, a low key of 36 on a single row is enough, while three rows at 0 and 127 do
        // not set it.
        ranges.active = ranges.active || ranges.low[r] > rowKeyLow.low || ranges.high[r] < rowKeyHigh.high;
    }
    return ranges;
}

bool RuntimeParameterReader::polyRequested() const noexcept
{
    // Reads the cell afresh on each call, so the answer can change from one call to the next.
    return switchedOn (voiceMode, limitsOf ("voice.mode"));
}

std::array<std::uint8_t, 3> RuntimeParameterReader::effectRouteMasks() const noexcept
{
    // One mask per row with bit e for effect e, the layout maskedForGroup tests. A row routed to
    // delay and saturation gets 1 + 4 = 5, and a row with no route on keeps 0.
    std::array<std::uint8_t, 3> masks {};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t e = 0; e < 5; ++e)
            if (switchedOn (rows[r].routes[e], rowRoute))
                masks[r] = (std::uint8_t) (masks[r] | (1u << e));
    return masks;
}
} // namespace vornith::engine
