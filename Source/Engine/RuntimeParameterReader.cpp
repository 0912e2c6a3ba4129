#include "Engine/RuntimeParameterReader.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vornith::engine
{
namespace
{
constexpr double maximumRowLevel = 1.2589254;
constexpr std::array<int, 3> rowTypeFallback { 1, 2, 0 };
constexpr std::array<double, 3> rowFineFallback { -7.0, 0.0, 7.0 };
constexpr std::array<double, 3> rowLevelFallback { 0.71320194, 0.5547126, 0.5547126 };
constexpr std::array<const char*, 5> routeSuffixes { "delay", "reverb", "sat", "lofi", "mod" };

double clampD (float v, double low, double high) noexcept { return std::clamp ((double) v, low, high); }
} // namespace

//==============================================================================
float RuntimeParameterReader::value (Cell cell, float fallback) noexcept
{
    if (cell == nullptr)
        return fallback;
    const float v = cell->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : fallback;
}

bool RuntimeParameterReader::isOn (Cell cell, bool fallback) noexcept
{
    if (cell == nullptr)
        return fallback;
    const float v = cell->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v >= 0.5f : fallback;
}

int RuntimeParameterReader::index (Cell cell, int fallback, int low, int high) noexcept
{
    if (cell == nullptr)
        return fallback;
    const float v = cell->load (std::memory_order_relaxed);
    if (! std::isfinite (v))
        return fallback;
    return (int) std::clamp (std::round ((double) v), (double) low, (double) high); // halves away from zero
}

double RuntimeParameterReader::glideTime (Cell cell) noexcept
{
    const float v = value (cell, 0.0f);
    const double g = v < 0.0f ? 0.0 : std::min ((double) v, 100.0) / 100.0;
    return 2.0 * g * g;
}

//==============================================================================
RuntimeParameterReader::EnvelopeCells RuntimeParameterReader::envelopeCells (const CellLookup& lookup, const char* prefix,
                                                                             const char* curvePrefix)
{
    const std::string p (prefix), c (curvePrefix);
    return { lookup (p + ".attack"), lookup (p + ".decay"), lookup (p + ".sustain"), lookup (p + ".release"),
             lookup (c + ".attack"), lookup (c + ".decay"), lookup (c + ".release") };
}

RuntimeParameterReader::RuntimeParameterReader (const CellLookup& lookup)
{
    for (std::size_t r = 0; r < 3; ++r)
    {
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
    dsp::ZedudeZ1Parameters p;
    readRows (p);

    p.drift = clampD (value (drift, 0.0f), 0.0, 1.0);
    const float rate = value (driftRate, 50.0f);
    p.driftRate = rate < 0.0f ? 0.0 : std::min ((double) rate, 100.0) / 100.0;
    p.glideSeconds = glideTime (glide);
    p.glideMode = isOn (glideMode, false);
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
    for (std::size_t r = 0; r < 3; ++r)
    {
        const auto& cells = rows[r];
        auto& row = p.rows[r];
        row.type = index (cells.type, rowTypeFallback[r], 0, 7);
        row.octave = index (cells.octave, 0, -2, 2);
        row.semitone = clampD (value (cells.semitone, 0.0f), -12.0, 12.0);
        row.fineCents = std::clamp ((double) value (cells.fine, (float) rowFineFallback[r]), -50.0, 50.0);
        row.pan = clampD (value (cells.pan, 0.0f) / 100.0f, -1.0, 1.0);
        row.copies = index (cells.voices, 1, 1, 8);
        row.unison = clampD (value (cells.unison, 0.0f) / 100.0f, 0.0, 1.0);
        row.spread = clampD (value (cells.spread, 0.0f), 0.0, 50.0);
        row.level = std::clamp (cells.level != nullptr && std::isfinite (cells.level->load (std::memory_order_relaxed))
                                    ? (double) cells.level->load (std::memory_order_relaxed)
                                    : rowLevelFallback[r],
                                0.0, maximumRowLevel);
        row.rowMode = isOn (cells.oneShot, false) ? 2 : index (cells.mode, 0, 0, 1);
        row.wavetable = index (cells.table, 0, 0, 9);
        row.wavetablePosition = std::clamp (value (cells.position, 0.0f) / 100.0f, 0.0f, 1.0f);
    }
}

void RuntimeParameterReader::readFilters (dsp::ZedudeZ1Parameters& p, std::uint32_t word) const noexcept
{
    p.filterFrequency = clampD (value (f1Frequency, 1300.0f), 20.0, 20000.0);
    p.filterResonance = clampD (value (f1Resonance, 0.0f), 0.0, 1.0);
    p.filterDrive = clampD (value (f1Drive, 0.0f), -12.0, 36.0);
    p.filterEnvAmount = clampD (value (f1Amount, 0.0f), -100.0, 100.0);
    p.filterModel = (std::int32_t) (word & 3u);
    p.filter2Model = (std::int32_t) ((word >> 2) & 3u);
    // The vintage switches are on strictly above one half.
    p.filterVintage = f1Vintage != nullptr && f1Vintage->load (std::memory_order_relaxed) > 0.5f;
    p.filter2Vintage = f2Vintage != nullptr && f2Vintage->load (std::memory_order_relaxed) > 0.5f;
    p.filter2Frequency = clampD (value (f2Frequency, 1000.0f), 20.0, 20000.0);
    p.filter2Resonance = clampD (value (f2Resonance, 0.0f), 0.0, 1.0);
    p.filter2Drive = clampD (value (f2Drive, 0.0f), -12.0, 36.0);
    p.filter2EnvAmount = clampD (value (f2Amount, 0.0f), -100.0, 100.0);

    for (std::size_t r = 0; r < 3; ++r)
    {
        p.oscillatorFilterB[r] = index (rows[r].filterB, 0, -1000000, 1000000) > 0 ? 1 : 0;
        p.oscillatorFilterC[r] = isOn (rows[r].filterC, false);
    }

    p.filter3Mode = index (f3Mode, 0, 0, 9);
    p.filter3Frequency = clampD (value (f3Frequency, 1000.0f), 20.0, 20000.0);
    p.filter3Resonance = clampD (value (f3Resonance, 0.0f) / 100.0f, 0.0, 1.0);
    p.filter3Drive = clampD (value (f3Drive, 0.0f), 0.0, 12.0);
    p.filter3EnvAmount = clampD (value (f3Amount, 0.0f), -100.0, 100.0);

    p.envSource (0) = index (f1Source, 1, 0, 5);
    const int source2 = index (f2Source, 0, 0, 6);
    p.envSource (1) = source2 == 0 ? (isOn (f2Link, true) ? 1 : 2) : source2 - 1;
    p.envSource (2) = index (f3Source, 3, 0, 5);
}

dsp::EnvelopeParameters RuntimeParameterReader::readEnvelope (const EnvelopeCells& cells,
                                                              const dsp::EnvelopeParameters& fallback,
                                                              bool clampTimes) noexcept
{
    dsp::EnvelopeParameters e;
    e.attack = value (cells.attack, fallback.attack);
    e.decay = value (cells.decay, fallback.decay);
    e.sustain = value (cells.sustain, fallback.sustain);
    e.release = value (cells.release, fallback.release);
    e.attackCurve = value (cells.attackCurve, fallback.attackCurve);
    e.decayCurve = value (cells.decayCurve, fallback.decayCurve);
    e.releaseCurve = value (cells.releaseCurve, fallback.releaseCurve);
    if (clampTimes)
    {
        e.attack = std::clamp (e.attack, 0.0f, 10.0f);
        e.decay = std::clamp (e.decay, 0.0f, 10.0f);
        e.sustain = std::clamp (e.sustain, 0.0f, 1.0f);
        e.release = std::clamp (e.release, 0.0f, 10.0f);
    }
    return e;
}

void RuntimeParameterReader::readEnvelopes (dsp::ZedudeZ1Parameters& p) const noexcept
{
    const dsp::EnvelopeParameters ampFallback { 0.01f, 0.02f, 0.7f, 0.03f, 0.0f, 0.0f, 0.0f };
    const dsp::EnvelopeParameters otherFallback { 0.01f, 0.2f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f };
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
    d.timeMs = std::clamp (value (delayTime, 375.0f), 20.0f, 2000.0f);
    d.feedbackPercent = std::clamp (value (delayFeedback, 35.0f), 0.0f, 90.0f);
    d.mixPercent = std::clamp (value (delayMix, 20.0f), 0.0f, 100.0f);
    d.sync = isOn (delaySync, false);
    d.division = index (delayDivision, 2, 0, 19);
    d.driftPercent = std::clamp (value (stabilityDrift, 0.0f), 0.0f, 100.0f);
    d.driftRatePercent = std::clamp (value (stabilityRate, 60.0f), 15.0f, 100.0f);
    d.driftColourPercent = std::clamp (value (stabilityColour, 0.0f), 0.0f, 100.0f);

    auto& v = r.reverb;
    v.mode = index (reverbMode, 11, 0, 21);
    v.mix = std::clamp (value (reverbMix, 30.0f), 0.0f, 100.0f);
    v.decaySeconds = std::clamp (value (reverbDecay, 3.0f), 0.2f, 20.0f);
    v.preDelayMs = std::clamp (value (reverbPredelay, 20.0f), 0.0f, 250.0f);
    v.size = std::clamp (value (reverbSize, 75.0f), 0.0f, 100.0f);
    v.toneHz = std::clamp (value (reverbTone, 8000.0f), 1000.0f, 20000.0f);
    v.drift = std::clamp (value (reverbDrift, 0.0f), 0.0f, 100.0f);
    v.dampingHz = std::clamp (value (reverbDamp, 6000.0f), 1000.0f, 12000.0f);

    auto& s = r.saturation;
    s.type = index (satType, 0, -1000, 1000) > 0 ? 1 : 0;
    s.drive = std::clamp (value (satDrive, 30.0f), 0.0f, 100.0f);
    s.tone = std::clamp (value (satTone, 0.0f), -100.0f, 100.0f);
    s.mix = std::clamp (value (satMix, 100.0f), 0.0f, 100.0f);
    s.outputDb = std::clamp (value (satOutput, 0.0f), -24.0f, 12.0f);

    auto& l = r.loFi;
    l.drift = std::clamp (value (lofiDrift, 0.0f), 0.0f, 100.0f);
    l.rate = std::clamp (value (lofiRate, 80.0f), 15.0f, 100.0f);
    l.mix = std::clamp (value (lofiMix, 100.0f), 0.0f, 100.0f);
    l.spread = std::clamp (value (lofiSpread, 0.0f), 0.0f, 100.0f);
    l.colour = std::clamp (value (lofiColour, 0.0f), 0.0f, 100.0f);

    auto& m = r.modulation;
    m.type = index (modType, 0, -1000, 1000) > 0 ? 1 : 0;
    m.rateHz = std::clamp (value (modRate, 0.5f), 0.05f, 50.0f);
    m.depth = std::clamp (value (modDepth, 50.0f), 0.0f, 100.0f);
    m.feedback = std::clamp (value (modFeedback, 0.0f), -90.0f, 90.0f);
    m.mix = std::clamp (value (modMix, 50.0f), 0.0f, 100.0f);
    m.fluxRange = index (fluxRange, 1, -1000, 1000) > 0 ? 1 : 0;
    m.fluxTime = std::clamp (value (fluxTime, 50.0f), 0.0f, 100.0f);
    m.fluxShape = index (fluxShape, 0, 0, 6);
    m.fluxDrive = std::clamp (value (fluxDrive, 0.0f), 0.0f, 100.0f);
    m.fluxStereo = index (fluxStereo, 1, -1000, 1000) > 0 ? 1 : 0;
    m.fluxSync = index (fluxSync, 0, -1000, 1000) > 0 ? 1 : 0;
    m.fluxDivision = index (fluxDivision, 3, 0, 7);

    r.active = { isOn (delayActive, true), isOn (reverbActive, false), isOn (satActive, false),
                 isOn (lofiActive, false), isOn (modActive, false) };
    d.enabled = r.active[0];
    return r;
}

dsp::fx::RackParameters RuntimeParameterReader::maskedForGroup (dsp::fx::RackParameters record,
                                                                std::uint8_t groupMask) noexcept
{
    for (std::size_t e = 0; e < dsp::fx::numEffects; ++e)
        record.active[e] = record.active[e] && ((groupMask >> e) & 1u) != 0;
    record.delay.enabled = record.active[dsp::fx::delayEffect];
    return record;
}

float RuntimeParameterReader::masterGain() const noexcept
{
    return std::clamp (value (masterOutput, 1.0f), 0.0f, 1.0f);
}

double RuntimeParameterReader::wearAmount() const noexcept
{
    const float age = value (masterAge, 0.0f) / 100.0f;
    return std::isfinite (age) ? std::clamp ((double) age, 0.0, 1.0) : 0.0;
}

RuntimeParameterReader::KeyRanges RuntimeParameterReader::readKeyRanges() const noexcept
{
    KeyRanges ranges;
    for (std::size_t r = 0; r < 3; ++r)
    {
        ranges.low[r] = value (rows[r].keyLow, 0.0f);
        ranges.high[r] = value (rows[r].keyHigh, 127.0f);
        ranges.active = ranges.active || ranges.low[r] > 0.0f || ranges.high[r] < 127.0f;
    }
    return ranges;
}

bool RuntimeParameterReader::polyRequested() const noexcept
{
    return isOn (voiceMode, true);
}

std::array<std::uint8_t, 3> RuntimeParameterReader::effectRouteMasks() const noexcept
{
    std::array<std::uint8_t, 3> masks {};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t e = 0; e < 5; ++e)
            if (isOn (rows[r].routes[e], true))
                masks[r] = (std::uint8_t) (masks[r] | (1u << e));
    return masks;
}
} // namespace vornith::engine
