// The voice as an object: construction, preparation, seeding, reset, the
// light-CPU switch and the small static laws (pan, drift time scale).

#include "DSP/ZedudeZ1Voice.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
namespace
{
constexpr std::uint64_t voiceSeedMultiplier = 0x94D049BB133111EBull;
} // namespace

ZedudeZ1Voice::ZedudeZ1Voice() noexcept
{
    // ENV1 and ENV2 start from the modulation envelopes' own defaults; the
    // other four keep the amp envelope's until the first parameters arrive.
    const auto aux = toAmpEnvelopeParameters (EnvelopeParameters {});
    envelopes[4].setParameters (aux);
    envelopes[5].setParameters (aux);
}

// The prepared flag is cleared first and set only once each part has succeeded, so a failed call
// leaves the voice marked unprepared even if an earlier one had worked.
bool ZedudeZ1Voice::prepare (double newSampleRate, std::size_t newMaxBlockSize, std::size_t newVoiceIndex,
                             std::uint64_t newSeed) noexcept
{
    prepared = false;
    lightCpuMode = false;
    noteActive = false;
    requestedLightCpuMode = false;
    lightCpuFadeGain = 1.0;

    if (newMaxBlockSize == 0 || ! std::isfinite (newSampleRate) || newSampleRate > 384000.0 || newSampleRate < 8000.0)
        return false;

    sampleRate = newSampleRate;
    maxBlockSize = newMaxBlockSize;
    voiceIndex = newVoiceIndex;
    seed = newSeed;
    // One-pole coefficient for a 10 ms time constant: at 48 kHz, 1 - exp(-1 / 480) = 0.00208 per
    // sample.
    copySmoothing = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
    crossfadeSamples = (std::uint32_t) samplesForSeconds (0.005, sampleRate);
    stealFadeLength = (std::uint32_t) samplesForSeconds (0.0015, sampleRate);
    if (! (std::isfinite (copySmoothing) && copySmoothing > 0.0 && copySmoothing <= 1.0))
        return false;
    modeStep = routeStep = 1.0 / (double) crossfadeSamples;
    cutoffCeilingHz = tembra_v2::Ladder::cutoffCeiling (sampleRate);

    bool ok = true;
    // The call stands to the left of && so that the remaining copies are still prepared after one
    // has failed. The filter section below is handled in the same order.
    for (auto& copy : oscillators)
        ok = copy.prepare (sampleRate, maxBlockSize) && ok;

    const WavetableBank* bank = nullptr;
    // The first use of the bank allocates and builds it, and an exception leaving this noexcept
    // method would end the program.
    try
    {
        bank = &WavetableBank::shared();
    }
    catch (...)
    {
        return false;
    }

    for (std::size_t k = 0; k < copyCount; ++k)
    {
        // Each row is handed both sources whatever its mode; the flag marks the one in use, mode 1
        // for the wavetable and mode 2 for the one-shot player.
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            auto& table = wavetableOscillators[k][r];
            table.prepare (*bank, sampleRate);
            oscillators[k].setRowWavetable (r, &table, parameters.rows[r].rowMode == 1);
            auto& player = oneShotPlayers[k][r];
            player.prepare (sampleRate);
            oscillators[k].setRowOneShot (r, &player, parameters.rows[r].rowMode == 2);
        }
    }

    ok = prepareFilterSection() && ok;

    for (auto& envelope : envelopes)
        envelope.prepare (sampleRate);

    if (! ok)
        return false;

    prepared = true;
    // reset comes before the parameters so that they are applied on top of cleared glide, steal
    // and velocity state.
    reset (seed);
    applyValidatedParameters (sanitizeParameters (parameters), true);
    return true;
}

void ZedudeZ1Voice::reseedCopies() noexcept
{
    // The + 1 keeps voice 0 from multiplying to zero, which would leave its seed unmixed. The
    // multiplier is odd, so different indices give different products even after 64-bit
    // wrap-around. All copies share the result and are told apart by k.
    oscillatorSeed = SplitMix64::step (seed ^ (((std::uint64_t) voiceIndex + 1) * voiceSeedMultiplier));
    for (std::size_t k = 0; k < copyCount; ++k)
        oscillators[k].reset (oscillatorSeed, k);
}

void ZedudeZ1Voice::reset (std::uint64_t newSeed) noexcept
{
    noteActive = false;
    appliedModulatedRecordValid = false;
    seed = newSeed;
    reseedCopies();

    resetFilterSection();

    for (auto& envelope : envelopes)
        envelope.reset();
    lastFilterEnvelopeValue = { -1.0f, -1.0f, -1.0f };

    glideRatio = glideMultiplier = 1.0;
    glideSamplesLeft = 0;
    rowGlideRatio = { 1.0, 1.0, 1.0 };
    rowGlideMultiplier = { 1.0, 1.0, 1.0 };
    rowGlideSamplesLeft = {};
    nextNoteGlideOrigin = {};
    perRowGlide = hasNextNoteGlideOrigin = hasPlayedNote = false;

    velocity = velocityTarget = 0.0f;
    velocityStep = 0.0;
    velocityRampLeft = 0;

    // A note waiting behind a steal fade is dropped here together with its glide settings, so it
    // cannot start after the reset.
    stealPending = noteOffDuringSteal = pendingHadGlideOrigin = false;
    pendingGlideOrigin = {};
    pendingOscillatorGlideSeconds = {};
    pendingGlideSeconds = 0.0;
    pendingGlideMode = false;
    stealFadeLeft = 0;
    stealFadeGain = 1.0;

    updateCopyTargets (true);
}

// A released note still counts as sounding until envelope 0 has run down to Idle, so noteActive
// alone is not enough.
bool ZedudeZ1Voice::isIdle() const noexcept
{
    return ! noteActive && envelopes[0].getStage() == AmpEnvelope::Stage::Idle;
}

//==============================================================================
void ZedudeZ1Voice::applyCpuQuality (bool light) noexcept
{
    for (auto& copy : oscillators)
        copy.setReducedDriftProcessing (light);
    lightCpuMode = light;
    updateCopyTargets (true);
    // Resetting the filter paths is abrupt for a sounding voice, so both callers below check
    // isIdle first.
    for (std::size_t path = 0; path < 3; ++path)
        resetFilterPath (path);
}

// True means the wanted mode is in force; false means the voice is unprepared or still sounding
// and nothing was changed.
bool ZedudeZ1Voice::setLightCpuModeIfIdle (bool light) noexcept
{
    if (light == lightCpuMode)
        return true;
    if (! prepared || ! isIdle())
        return false;
    requestedLightCpuMode = light;
    applyCpuQuality (light);
    lightCpuFadeGain = 1.0;
    return true;
}

void ZedudeZ1Voice::requestLightCpuMode (bool light) noexcept
{
    requestedLightCpuMode = light;
    if (! isIdle())
        return; // the render path fades out, switches and fades back in
    if (light != lightCpuMode)
        applyCpuQuality (light);
    // Restores full gain in case the voice went idle with a mode fade still unfinished.
    lightCpuFadeGain = 1.0;
}

//==============================================================================
AmpEnvelope::Parameters ZedudeZ1Voice::toAmpEnvelopeParameters (const EnvelopeParameters& e) noexcept
{
    return { e.attack, e.decay, e.sustain, e.release, e.attackCurve, e.decayCurve, e.releaseCurve };
}

void ZedudeZ1Voice::panGains (double pan, double& left, double& right) noexcept
{
    pan = std::isfinite (pan) ? std::clamp (pan, -1.0, 1.0) : 0.0;
    // The ends and the centre get fixed gains, since cos at a quarter turn does not come out as
    // exactly 0 in floating point. Between them the squares of the two gains add up to 1: pan 0.5
    // gives 0.383 left and 0.924 right.
    if (pan <= -0.99995)
    {
        left = 1.0;
        right = 0.0;
    }
    else if (pan >= 0.99995)
    {
        left = 0.0;
        right = 1.0;
    }
    else if (std::abs (pan) < 5.0e-5)
    {
        left = right = 0.7071067811865476;
    }
    else
    {
        constexpr double quarterPi = 0.7853981633974483;
        left = std::cos ((pan + 1.0) * quarterPi);
        right = std::sin ((pan + 1.0) * quarterPi);
    }
}

double ZedudeZ1Voice::driftTimeScaleFor (double rate) noexcept
{
    if (! std::isfinite (rate))
        rate = 0.5;
    rate = std::clamp (rate, 0.0, 1.0);
    // Exponential, so rates 0, 0.5 and 1 map to 0.25, 1 and 4, and 0.75 gives 2^(3 - 2) = 2.
    return rate == 0.5 ? 1.0 : std::exp2 (4.0 * rate - 2.0);
}

double ZedudeZ1Voice::crossfadeShape (double x) noexcept
{
    return smoothstep (x);
}

double ZedudeZ1Voice::midiNoteToFrequency (int note) noexcept
{
    // Note 69 is 440 Hz and note 60 gives 440 * 2^(-9 / 12) = 261.6 Hz. Dividing by 12.0 keeps the
    // fraction that an integer division would drop.
    return 440.0 * std::exp2 ((std::clamp (note, 0, 127) - 69) / 12.0);
}
} // namespace vornith::dsp
