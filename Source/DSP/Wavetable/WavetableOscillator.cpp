/*
 * Produces one sample at a time by interpolating between table entries, then between morph frames,
 * then between two band-limited levels. The setters update cached read state (level, blend, morph
 * indices, fade counters); the per-sample call uses it, moves a running fade on and then advances
 * the phase. prepare must come first, since it supplies the bank, without which the output is
 * silence. User tables are held as raw pointers, so their owner must keep them alive while they
 * are in use.
 */
#include "DSP/Wavetable/WavetableOscillator.h"

#include "DSP/Common/DspMath.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
namespace
{
constexpr std::size_t lastLevel = WavetableBank::levelCount - 1;

struct ReadPoint
{
    std::size_t index;
    float fraction;
};

// Phase must lie in [0, 1): 0.3 gives 614.4, so index 614 and fraction 0.4. The cap at 2047 keeps
// index + 1 on the guard sample at most.
ReadPoint readPointFor (double phase) noexcept
{
    const double x = phase * (double) WavetableBank::tableSize;
    const auto i = std::min (WavetableBank::tableSize - 1, (std::size_t) x);
    return { i, (float) (x - (double) i) };
}

float interpolateCustom (const float* d, ReadPoint p) noexcept
{
    return d[p.index] + p.fraction * (d[p.index + 1] - d[p.index]);
}
} // namespace

void WavetableOscillator::prepare (const WavetableBank& newBank, double newSampleRate) noexcept
{
    bank = &newBank;
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0 && newSampleRate <= 768000.0) ? newSampleRate : 48000.0;
    fadeLength = (std::uint64_t) std::max (1, samplesForSeconds (0.005, sampleRate));
    frequencyHz = std::min (frequencyHz, 0.45 * sampleRate);
    phase = 0.0;
    clearCrossfades();
    updateBandlimit();
}

void WavetableOscillator::reset (double newPhase) noexcept
{
    if (! std::isfinite (newPhase))
        newPhase = 0.0;
    phase = newPhase - std::floor (newPhase);
    // A tiny negative input minus its floor can round to exactly 1.0, outside the range the reader
    // expects.
    if (phase >= 1.0)
        phase = 0.0;
    clearCrossfades();
    updateBandlimit();
}

void WavetableOscillator::clearCrossfades() noexcept
{
    for (std::size_t k = 0; k < WavetableBank::tableCount; ++k)
    {
        tableWeight[k] = k == table ? 1.0 : 0.0;
        tableWeightStep[k] = 0.0;
    }
    tableFadeRemaining = 0;
    previousCustomTable = nullptr;
    customFadeRemaining = 0;
}

void WavetableOscillator::setFrequencyHz (double hz) noexcept
{
    if (! std::isfinite (hz) || hz < 0.0)
        hz = 0.0;
    const double f = std::min (hz, 0.45 * sampleRate);
    if (f != frequencyHz)
    {
        frequencyHz = f;
        updateBandlimit();
    }
}

void WavetableOscillator::updateBandlimit() noexcept
{
    phaseIncrement = frequencyHz / sampleRate;
    mipLevel = lastLevel;
    mipBlend = 1.0f;
    if (! (frequencyHz > 0.0))
        return;

    // The ratio is how many harmonics fit below 0.45 of the sample rate. At 48 kHz and 440 Hz it
    // is 49.1, so level 4 (32 harmonics) is the first that fits, with blend 49.1 / 32 - 1 = 0.53.
    // When the ratio reaches 64, level 3 takes over at blend 0, which still reads as pure level 4,
    // so the change of level makes no jump.
    const double ratio = 0.45 * sampleRate / frequencyHz;
    for (std::size_t level = 0; level < lastLevel; ++level)
    {
        const double harmonics = (double) WavetableBank::harmonicsAtLevel (level);
        if (ratio >= harmonics)
        {
            mipLevel = level;
            mipBlend = (float) std::clamp (ratio / harmonics - 1.0, 0.0, 1.0);
            return;
        }
    }
    // Fewer than two harmonics fit: the top level (a sine) alone. There is no
    // level above it to blend towards.
}

void WavetableOscillator::setTable (Table t) noexcept
{
    if (t >= WavetableBank::tableCount)
        t = 0;
    if (t == table)
        return;
    table = t;
    tableFadeRemaining = fadeLength;
    // Steps start from the current weights, so a change in mid-fade carries on without a jump:
    // weights of 0.5 and 0.5 each fall by 0.5 / 240 per sample while a third table climbs by 1 /
    // 240.
    for (std::size_t k = 0; k < WavetableBank::tableCount; ++k)
        tableWeightStep[k] = ((k == t ? 1.0 : 0.0) - tableWeight[k]) / (double) fadeLength;
}

void WavetableOscillator::setPosition (float p) noexcept
{
    if (! std::isfinite (p))
        p = 0.0f;
    p = std::clamp (p, 0.0f, 1.0f);
    if (p == position)
        return;
    position = p;
    const float v = 4.0f * p;
    const auto whole = (std::uint64_t) v;
    morphLow = std::min<std::uint64_t> (4, whole);
    // Position 0.6 gives 2.4, so morphs 2 and 3 mixed at 0.4. At 1.0 both indices are 4 and the
    // fraction is 0.
    morphHigh = std::min<std::uint64_t> (3, whole) + 1;
    morphFraction = v - (float) morphLow;
}

void WavetableOscillator::setCustomTable (const CustomWavetable* c, bool crossfade) noexcept
{
    if (c == customTable)
        return;
    // Null on either side stands for the built-in table, so the same fade covers entering and
    // leaving a user table. A change in mid-fade drops the older outgoing table at once.
    previousCustomTable = crossfade ? customTable : nullptr;
    customTable = c;
    customFadeRemaining = crossfade ? fadeLength : 0;
}

float WavetableOscillator::readLevel (const std::int16_t* d, std::size_t i, float f) const noexcept
{
    const float a = wavetableSampleScale * d[i];
    const float b = wavetableSampleScale * d[i + 1];
    return a + f * (b - a);
}

float WavetableOscillator::sampleFramePair (Table t, std::size_t level) const noexcept
{
    const auto p = readPointFor (phase);
    float a = readLevel (bank->row (t, morphLow, level), p.index, p.fraction);
    if (morphFraction != 0.0f)
        a = a + (readLevel (bank->row (t, morphHigh, level), p.index, p.fraction) - a) * morphFraction;
    return a;
}

float WavetableOscillator::sampleTable (Table t) const noexcept
{
    if (t >= WavetableBank::tableCount)
        t = 0;
    const float a = sampleFramePair (t, mipLevel);
    if (mipBlend == 1.0f || mipLevel >= lastLevel)
        return a;
    const float b = sampleFramePair (t, mipLevel + 1);
    return b + (a - b) * mipBlend;
}

float WavetableOscillator::sampleCustom (const CustomWavetable* c) const noexcept
{
    if (c == nullptr)
        return sampleTable (table);

    const auto p = readPointFor (phase);
    // Needs at least one frame, or the subtraction wraps; create refuses empty input. With 3
    // frames, position 0.75 gives 1.5, an equal mix of frames 1 and 2.
    const auto lastFrame = (std::size_t) (c->frames - 1);
    const float fp = std::clamp (position, 0.0f, 1.0f) * (float) lastFrame;
    const auto f0 = std::min (lastFrame, (std::size_t) fp);
    const float g = fp - (float) f0;
    const auto f1 = std::min (f0 + 1, lastFrame);

    const auto atLevel = [&] (std::size_t level)
    {
        float a = interpolateCustom (c->level (f0, level), p);
        if (g != 0.0f)
            a = a + (interpolateCustom (c->level (f1, level), p) - a) * g;
        return a;
    };

    const float a = atLevel (mipLevel);
    if (mipBlend == 1.0f || mipLevel >= lastLevel)
        return a;
    const float b = atLevel (mipLevel + 1);
    return b + (a - b) * mipBlend;
}

float WavetableOscillator::processSample() noexcept
{
    if (bank == nullptr)
        return 0.0f;

    float a = 0.0f;
    if (customTable != nullptr || customFadeRemaining > 0)
    {
        a = sampleCustom (customTable);
        if (customFadeRemaining > 0)
        {
            const float b = sampleCustom (previousCustomTable);
            // The first faded sample has progress 0, all outgoing table; with a length of 240 the
            // last has 239 / 240, and the sample after it is the new table alone.
            const float progress = (float) (1.0 - (double) customFadeRemaining / (double) fadeLength);
            a = b + (a - b) * progress;
            if (--customFadeRemaining == 0)
                previousCustomTable = nullptr;
        }
    }
    else if (tableFadeRemaining > 0)
    {
        for (std::size_t k = 0; k < WavetableBank::tableCount; ++k)
        {
            tableWeight[k] += tableWeightStep[k];
            if (tableWeight[k] > 0.0)
                a += sampleTable ((Table) k) * (float) tableWeight[k];
        }
        if (--tableFadeRemaining == 0)
            clearCrossfades();
    }
    else if (frequencyHz > 0.0)
    {
        a = sampleTable (table);
    }

    advancePhaseOnly();
    return frequencyHz > 0.0 ? a : 0.0f;
}

void WavetableOscillator::advancePhaseOnly() noexcept
{
    phase += phaseIncrement;
    // One subtraction is enough, because the frequency cap limits the phase step to 0.45.
    if (phase >= 1.0)
        phase -= 1.0;
}

void WavetableOscillator::render (float* out, std::size_t n) noexcept
{
    if (out == nullptr)
        return;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = processSample();
}

// Also true for the table still fading out, so the owner can tell when neither pointer needs it
// any more.
bool WavetableOscillator::references (const CustomWavetable* c) const noexcept
{
    return c != nullptr && (customTable == c || previousCustomTable == c);
}

void WavetableOscillator::retirePreviousCustomTable() noexcept
{
    previousCustomTable = nullptr;
    customFadeRemaining = 0;
}
} // namespace vornith::dsp
