// The note side of the voice: note on and off, per-note copy seeds, glide,
// pitch bend, the velocity ramp, click-free steals and the MONO transfers.

#include "DSP/ZedudeZ1Voice.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp
{
namespace
{
// Starts, moves, releases and replaces the voice's notes. A glide is held as the ratio of the
// current pitch to the target, multiplied by a constant on each step until its count runs out, and
// pushGlidedFrequency passes the outcome with the pitch bend to the oscillator copies. noteOn
// begins afresh with new seeds, moveToNote changes pitch and velocity under running envelopes, and
// stealRestart stores a request until the old note has faded. The glide origin has to be read
// before the note frequency changes or the voice is reset.
constexpr std::uint64_t noteMultiplier = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t voiceIndexMultiplier = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t copyMultiplier = 0xD1B54A32D192ED03ull;

bool positiveFinite (double x) noexcept
{
    return std::isfinite (x) && x > 0.0;
}

/** Ratio, multiplier and length of a glide that moves from origin to target in
    a straight line in cents; false when there is nothing to glide. */
bool glideSteps (double originHz, double targetHz, double seconds, double sampleRate, double& ratio,
                 double& multiplier, std::uint32_t& samples) noexcept
{
    // The negated comparison also turns away a NaN length.
    if (! (seconds > 0.0) || ! positiveFinite (originHz) || ! positiveFinite (targetHz))
        return false;
    ratio = originHz / targetHz;
    // The division can still underflow to 0 or overflow, and a ratio of 1 means that the pitch is
    // already there.
    if (ratio == 0.0 || ! std::isfinite (ratio) || ratio == 1.0)
        return false;
    samples = (std::uint32_t) samplesForSeconds (seconds, sampleRate);
    // The ratio reaches 1 after the given number of steps. From 220 to 440 Hz in 4 samples it
    // starts at 0.5 and is multiplied by about 1.189 each time, since 0.5 times 1.189 to the
    // fourth power is 1.
    multiplier = std::exp2 (-std::log2 (ratio) / (double) samples);
    return std::isfinite (multiplier) && multiplier > 0.0;
}
} // namespace

bool ZedudeZ1Voice::isNoteOnVelocity (float v) noexcept
{
    return std::isfinite (v) && v > 0.0f;
}

bool ZedudeZ1Voice::isSounding() const noexcept
{
    // A released note counts as sounding until its amplitude envelope is idle, although noteActive
    // alone may stay set beyond that.
    return noteActive && envelopes[0].getStage() != AmpEnvelope::Stage::Idle;
}

ZedudeZ1Voice::Frequencies ZedudeZ1Voice::soundingFrequenciesHz() const noexcept
{
    // The pitch bend is left out, so a glide that starts here does not take the bend into its
    // ratio and have it applied twice.
    if (perRowGlide)
        return { noteFrequencyHz * rowGlideRatio[0], noteFrequencyHz * rowGlideRatio[1],
                 noteFrequencyHz * rowGlideRatio[2] };
    const double f = noteFrequencyHz * glideRatio;
    return { f, f, f };
}

ZedudeZ1Voice::Frequencies ZedudeZ1Voice::currentOriginOrNone() const noexcept
{
    // Before the first note the origin is all zeros, which glideSteps rejects, so that note starts
    // directly at its own pitch.
    return hasPlayedNote ? soundingFrequenciesHz() : Frequencies {};
}

//==============================================================================
void ZedudeZ1Voice::beginGlideFrom (const Frequencies& origin) noexcept
{
    // Both kinds of glide are put at rest first, so a row or mode with nothing to glide sits at
    // the target pitch.
    glideRatio = glideMultiplier = 1.0;
    glideSamplesLeft = 0;
    rowGlideRatio = { 1.0, 1.0, 1.0 };
    rowGlideMultiplier = { 1.0, 1.0, 1.0 };
    rowGlideSamplesLeft = {};
    // The mode is fixed for the length of this glide; a later change of the parameter takes effect
    // when the next glide begins.
    perRowGlide = parameters.glideMode;
    if (! prepared)
        return;

    double ratio = 1.0;
    double multiplier = 1.0;
    std::uint32_t samples = 0;
    if (perRowGlide)
    {
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            if (glideSteps (origin[r], noteFrequencyHz, parameters.oscillatorGlide[r], sampleRate, ratio,
                            multiplier, samples))
            {
                rowGlideRatio[r] = ratio;
                rowGlideMultiplier[r] = multiplier;
                rowGlideSamplesLeft[r] = samples;
            }
        }
    }
    else if (glideSteps (origin[0], noteFrequencyHz, parameters.glideSeconds, sampleRate, ratio, multiplier, samples))
    {
        // The linked glide starts from row 0's pitch alone, so after a per-row glide that was cut
        // short the other rows join row 0.
        glideRatio = ratio;
        glideMultiplier = multiplier;
        glideSamplesLeft = samples;
    }
}

// Unlike beginGlideFrom this leaves a running glide alone when there is nothing to start, and it
// does not touch perRowGlide. The linked ratio is heard only while that flag is off.
void ZedudeZ1Voice::beginLinkedGlideFrom (double originHz) noexcept
{
    double ratio = 1.0;
    double multiplier = 1.0;
    std::uint32_t samples = 0;
    if (prepared && glideSteps (originHz, noteFrequencyHz, parameters.glideSeconds, sampleRate, ratio, multiplier, samples))
    {
        glideRatio = ratio;
        glideMultiplier = multiplier;
        glideSamplesLeft = samples;
    }
}

void ZedudeZ1Voice::pushGlidedFrequency() noexcept
{
    if (perRowGlide)
    {
        const double f = noteFrequencyHz * pitchBendRatio;
        for (auto& copy : oscillators)
        {
            copy.setFrequencyHz (f);
            for (std::size_t r = 0; r < rowCount; ++r)
                copy.setRowFrequencyRatio (r, rowGlideRatio[r]);
        }
        return;
    }
    const double f = noteFrequencyHz * glideRatio * pitchBendRatio;
    for (auto& copy : oscillators)
    {
        // An earlier per-row glide may have left other ratios in the copies, so they are put back
        // to 1.
        for (std::size_t r = 0; r < rowCount; ++r)
            copy.setRowFrequencyRatio (r, 1.0);
        copy.setFrequencyHz (f);
    }
}

bool ZedudeZ1Voice::glideRunning() const noexcept
{
    if (glideSamplesLeft != 0)
        return true;
    return perRowGlide && (rowGlideSamplesLeft[0] != 0 || rowGlideSamplesLeft[1] != 0 || rowGlideSamplesLeft[2] != 0);
}

// Moves the glide state on by one step only; the new pitch reaches the oscillators with the next
// pushGlidedFrequency.
void ZedudeZ1Voice::advanceGlide() noexcept
{
    const auto step = [] (double& ratio, double& multiplier, std::uint32_t& left)
    {
        if (left == 0)
            return;
        ratio *= multiplier;
        --left;
        // The last step sets the ratio to exactly 1, which removes the rounding error gathered
        // along the way. A ratio that is no longer usable ends the glide in the same manner.
        if (left == 0 || ! std::isfinite (ratio) || ! (ratio > 0.0))
        {
            ratio = multiplier = 1.0;
            left = 0;
        }
    };
    step (glideRatio, glideMultiplier, glideSamplesLeft);
    if (perRowGlide)
        for (std::size_t r = 0; r < rowCount; ++r)
            step (rowGlideRatio[r], rowGlideMultiplier[r], rowGlideSamplesLeft[r]);
}

void ZedudeZ1Voice::setPitchBendSemitones (float semitones) noexcept
{
    if (! std::isfinite (semitones))
        semitones = 0.0f;
    semitones = std::clamp (semitones, -26.0f, 26.0f);
    if (semitones == pitchBendSemitones)
        return;
    pitchBendSemitones = semitones;
    // Twelve semitones up give a ratio of 2, and two semitones up give about 1.122.
    pitchBendRatio = std::exp2 ((double) semitones / 12.0);
    if (prepared)
        pushGlidedFrequency();
}

void ZedudeZ1Voice::setNextNoteGlideOrigin (const Frequencies& frequenciesHz) noexcept
{
    // One entry that is zero, subnormal, negative or not finite discards the whole origin, and the
    // next note then uses the voice's own last pitch.
    const bool usable = std::all_of (frequenciesHz.begin(), frequenciesHz.end(),
                                     [] (double f) { return std::isnormal (f) && f > 0.0; });
    nextNoteGlideOrigin = usable ? frequenciesHz : Frequencies {};
    hasNextNoteGlideOrigin = usable;
}

//==============================================================================
void ZedudeZ1Voice::beginVelocityRamp (float target) noexcept
{
    if (! std::isfinite (target))
        target = 0.0f;
    target = std::clamp (target, 0.0f, 1.0f);
    velocityTarget = target;
    velocityRampLeft = crossfadeSamples;
    // The ramp starts from the present velocity, even in the middle of an earlier ramp, so the
    // level does not jump. From 0.2 to 0.8 over 100 samples each step would be 0.006.
    velocityStep = ((double) target - (double) velocity) / (double) crossfadeSamples;
}

void ZedudeZ1Voice::advanceVelocityRamp() noexcept
{
    if (velocityRampLeft == 0)
        return;
    velocity = (float) ((double) velocity + velocityStep);
    if (--velocityRampLeft == 0)
    {
        // Setting the target directly removes the rounding of the repeated float additions.
        velocity = velocityTarget;
        velocityStep = 0.0;
    }
}

//==============================================================================
void ZedudeZ1Voice::startEnvelopes() noexcept
{
    for (auto& envelope : envelopes)
        envelope.noteOn();
}

void ZedudeZ1Voice::releaseEnvelopes() noexcept
{
    for (auto& envelope : envelopes)
        envelope.noteOff();
}

// Mixes the note's identity into one value and then mixes in each copy's number, so the copies get
// different seeds. Adding 1 keeps note 0, voice 0 and copy 0 from dropping out of the products as
// zeros.
void ZedudeZ1Voice::beginNoteWithSeeds (int note, std::uint64_t serial) noexcept
{
    // Same voice seed, voice index, note and serial: the same copy phases and noise.
    const std::uint64_t z = SplitMix64::step (serial ^ (((std::uint64_t) (std::int64_t) note + 1) * noteMultiplier)
                                              ^ seed ^ (((std::uint64_t) voiceIndex + 1) * voiceIndexMultiplier));
    for (std::size_t k = 0; k < copyCount; ++k)
        oscillators[k].beginNote (SplitMix64::step (z ^ (((std::uint64_t) k + 1) * copyMultiplier)));
}

void ZedudeZ1Voice::noteOn (int note, float newVelocity, std::uint64_t serial) noexcept
{
    if (! prepared)
        return;
    // A velocity that is zero, negative or not finite is treated as a note-off.
    if (! isNoteOnVelocity (newVelocity))
    {
        if (noteActive)
            noteOff();
        return;
    }

    // The origin is read before noteFrequencyHz is overwritten below. An origin set from outside
    // wins over the voice's own pitch and serves for one note only.
    const Frequencies origin = hasNextNoteGlideOrigin ? nextNoteGlideOrigin : currentOriginOrNone();
    hasNextNoteGlideOrigin = false;

    noteFrequencyHz = midiNoteToFrequency (note);
    beginGlideFrom (origin);
    velocity = velocityTarget = std::min (newVelocity, 1.0f);
    velocityStep = 0.0;
    velocityRampLeft = 0;
    pushGlidedFrequency();

    beginNoteWithSeeds (note, serial);

    updateCopyTargets (true);
    hasPlayedNote = true;
    startEnvelopes();
    noteActive = true;
}

void ZedudeZ1Voice::noteOff() noexcept
{
    if (! noteActive)
        return;
    // During a steal the note-off is also remembered for the waiting note, which would otherwise
    // start later and be held with no release to come.
    if (stealPending)
        noteOffDuringSteal = true;
    releaseEnvelopes();
}

// Changes the pitch alone, gliding from where it is now; envelopes and velocity carry on.
void ZedudeZ1Voice::setNoteFrequency (int note) noexcept
{
    const Frequencies origin = soundingFrequenciesHz();
    noteFrequencyHz = midiNoteToFrequency (note);
    beginGlideFrom (origin);
    pushGlidedFrequency();
    hasPlayedNote = true;
}

//==============================================================================
void ZedudeZ1Voice::restoreGlideOrigin (const Frequencies& origin) noexcept
{
    // A first entry of zero stands for no origin, in which case the next note starts without a
    // glide from here.
    if (origin[0] > 0.0)
    {
        nextNoteGlideOrigin = origin;
        hasNextNoteGlideOrigin = true;
        hasPlayedNote = true;
    }
}

void ZedudeZ1Voice::stealRestart (std::uint64_t newSeed, int note, float newVelocity, std::uint64_t serial) noexcept
{
    if (! prepared)
        return;
    const bool hadOrigin = hasNextNoteGlideOrigin;
    const Frequencies origin = nextNoteGlideOrigin;
    hasNextNoteGlideOrigin = false;

    // The envelope value is compared as a float, so a remainder too small for one counts as
    // silence, and the negation makes a NaN count as silent too.
    const bool silent = ! noteActive || envelopes[0].getStage() == AmpEnvelope::Stage::Idle
                     || ! ((float) envelopes[0].getValue() > 0.0f);
    if (silent)
    {
        if (! hadOrigin && ! hasPlayedNote)
        {
            reset (newSeed);
            noteOn (note, newVelocity, serial);
            return;
        }
        // The present pitch has to be read before reset and is put back afterwards, so the new
        // note can still glide from the old one.
        const Frequencies from = hadOrigin ? origin : soundingFrequenciesHz();
        reset (newSeed);
        restoreGlideOrigin (from);
        noteOn (note, newVelocity, serial);
        return;
    }

    pendingSeed = newSeed;
    pendingNote = note;
    pendingVelocity = newVelocity;
    pendingSerial = serial;
    // The glide settings are stored with the request, since the parameters may change before the
    // fade ends.
    pendingGlideMode = parameters.glideMode;
    pendingGlideSeconds = parameters.glideSeconds;
    pendingOscillatorGlideSeconds = parameters.oscillatorGlide;
    pendingGlideOrigin = origin;
    pendingHadGlideOrigin = hadOrigin;
    // A note-off that came in for an earlier waiting note must not release the one that now
    // replaces it.
    noteOffDuringSteal = false;
    if (stealPending)
        return; // the newer request replaces the older one; the fade runs on

    stealPending = true;
    stealFadeLeft = stealFadeLength;
    stealFadeGain = 1.0;
}

void ZedudeZ1Voice::advanceStealFade() noexcept
{
    if (! stealPending)
        return;
    // An amplitude envelope that falls idle ends the fade early, as there is nothing left to fade.
    if (stealFadeLeft != 0 && envelopes[0].getStage() != AmpEnvelope::Stage::Idle)
    {
        --stealFadeLeft;
        // The gain follows the samples left: 0.5 at the halfway point and 0 when the count runs
        // out. The call after that starts the new note.
        stealFadeGain = smoothstep ((double) stealFadeLeft / (double) stealFadeLength);
        return;
    }
    completePendingSteal();
}

void ZedudeZ1Voice::completePendingSteal() noexcept
{
    // Without an origin of its own, the new note glides from the pitch reached at the end of the
    // fade, not from the one at the time of the request.
    const Frequencies origin = pendingHadGlideOrigin ? pendingGlideOrigin : currentOriginOrNone();
    stealPending = pendingHadGlideOrigin = false;
    stealFadeLeft = 0;
    stealFadeGain = 1.0;
    const bool releasedDuringFade = noteOffDuringSteal;

    // reset() clears the pending record's glide snapshot, so keep it first.
    const std::uint64_t serial = pendingSerial;
    const int note = pendingNote;
    const float noteVelocity = pendingVelocity;
    const bool glideMode = pendingGlideMode;
    const double glideSeconds = pendingGlideSeconds;
    const auto rowGlideSeconds = pendingOscillatorGlideSeconds;

    reset (pendingSeed);
    restoreGlideOrigin (origin);

    const bool currentGlideMode = parameters.glideMode;
    const double currentGlideSeconds = parameters.glideSeconds;
    const auto currentRowGlideSeconds = parameters.oscillatorGlide;
    // noteOn reads its glide settings from the parameters, so the stored ones are put in for this
    // single call and the current ones return right after it.
    parameters.glideMode = glideMode;
    parameters.glideSeconds = glideSeconds;
    parameters.oscillatorGlide = rowGlideSeconds;
    noteOn (note, noteVelocity, serial);
    parameters.glideMode = currentGlideMode;
    parameters.glideSeconds = currentGlideSeconds;
    parameters.oscillatorGlide = currentRowGlideSeconds;

    // The key was already let go during the fade, so the new note goes straight into its release.
    // noteActive is tested because noteOn starts nothing for an unusable velocity.
    if (releasedDuringFade && noteActive)
        releaseEnvelopes();
}

//==============================================================================
void ZedudeZ1Voice::moveToNote (int note, float newVelocity) noexcept
{
    const Frequencies origin = soundingFrequenciesHz();
    noteFrequencyHz = midiNoteToFrequency (note);
    beginGlideFrom (origin);
    pushGlidedFrequency();
    hasPlayedNote = true;
    beginVelocityRamp (std::min (newVelocity, 1.0f));
}

// Returns true only if a sounding voice was moved to the new note. False covers both a note-off
// and a fresh start through noteOn, after which the caller has nothing more to do.
bool ZedudeZ1Voice::moveMonoNote (int note, float newVelocity, std::uint64_t serial) noexcept
{
    if (! prepared)
        return false;
    if (! isNoteOnVelocity (newVelocity))
    {
        if (noteActive)
            noteOff();
        return false;
    }
    if (! isSounding())
    {
        noteOn (note, newVelocity, serial);
        return false;
    }
    moveToNote (note, newVelocity);
    return true;
}

void ZedudeZ1Voice::monoLegatoTransfer (int note, float newVelocity, std::uint64_t serial) noexcept
{
    // The result is not needed: a moved note keeps its envelopes running, and a fresh one has been
    // started already.
    moveMonoNote (note, newVelocity, serial);
}

void ZedudeZ1Voice::monoDetachedRetrigger (int note, float newVelocity, std::uint64_t serial) noexcept
{
    // Stopping here keeps the envelopes from starting a second time after noteOn, or from starting
    // again after a note-off.
    if (! moveMonoNote (note, newVelocity, serial))
        return;
    for (std::size_t r = 0; r < rowCount; ++r)
        if (parameters.rows[r].rowMode == 2)
            for (auto& copy : oneShotPlayers)
                copy[r].retrigger();
    // Only the envelopes and the one-shot rows restart; the oscillator copies keep their phases
    // because no new seeds are given.
    startEnvelopes();
    noteActive = true;
}
} // namespace vornith::dsp
