/*
 * Computes the parameter record of each voice and the modulated effect settings.
 * beginBlockModulation refreshes the inputs, seeds baseTargets and evaluates at sample 0;
 * beginModulatedChunk then repeats applyVoiceModulation along the block where needed. An
 * evaluation goes from source banks through routes to targets, then into voiceParameters, and from
 * there to the voice by pushVoiceParameters, or later by ensureVoiceParameters if the voice was
 * idle. applyGlobalModulation does the same for the effects, with one bank that follows a single
 * voice. noteSerialCounter ties the parts together: it marks the newest note and tells a chunk
 * that its last evaluation is stale.
 */
#include "Engine/SoundEngine.h"

#include "DSP/Common/SplitMix64.h"
#include "DSP/Modulation/EffectTargets.h"

#include <cmath>

// Per-voice modulation: each voice plays the base record moved by the LFOs and
// the matrix rows, evaluated with its own sources (envelopes, velocity, key,
// pressure, its random value). Evaluation happens at the block start and again
// at render chunks while something moves.

namespace vornith::engine
{
using vornith::dsp::mod::ModSourceBank;
using vornith::dsp::mod::ModulationTargets;

namespace
{
float unitOrKeep (float value, float previous) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : previous;
}

// Moves by at most step and does not overshoot: from 0 towards 2 with step 0.5 gives 0.5. A step
// of 0 holds the value; step must not be negative.
float slewTowards (float current, float target, float step) noexcept
{
    return current + juce::jlimit (-step, step, target - current);
}
} // namespace

void SoundEngine::prepareModulation() noexcept
{
    for (auto& bank : sourceBanks)
        bank.prepare (sampleRate);
    globalBank.prepare (sampleRate);
}

void SoundEngine::resetModulation() noexcept
{
    // Evaluations outside a block (preparation) find no modulation MIDI left:
    // the buffer's start stays valid when the runtime reset empties it.
    modulationMidiCursor = combinedMidi.cbegin();
    for (auto& bank : sourceBanks)
        bank.clear();
    globalBank.clear();
    // Keytrack depends on note and centre, so it is worked out again after the clear.
    for (auto& bank : sourceBanks)
        bank.values[ModSourceBank::keytrack] = ModSourceBank::keytrackFor (bank.note, bank.keytrackCentre);
    globalBank.values[ModSourceBank::keytrack] = ModSourceBank::keytrackFor (globalBank.note, globalBank.keytrackCentre);

    followedVoice = -1;
    voiceNote.fill (60);
    voiceRandomState.fill (0);
    noteSerialCounter = 0;
    // No sample position equals -1, so the first moving chunk after a reset cannot mistake its
    // evaluation for one already done.
    modulationClock = -1;
    modulationSerial = 0;
    sourceTicksConsumed = 0;
    pitchBendCurrent = 0.0f;
    partBendCurrent.fill (0.0f);
    partBendActive = false;
    macroValuesCurrent.store (false, std::memory_order_relaxed);
    for (auto& interpolator : slowTargets)
        interpolator.invalidate();
    // Voices get the plain patch until the first evaluation.
    voiceParameters.fill (baseParameters);
    voiceParametersPending.fill (true);
}

// Must run before the block's chunks are rendered. The envelope flags go into baseParameters
// first, because the seeding and the copies made for the voices both start from that record.
void SoundEngine::beginBlockModulation() noexcept
{
    // Envelopes only matrix rows read run only while some row reads them.
    baseParameters.filter3EnvelopeInUse = matrix.usesFilterEnv3();
    baseParameters.auxEnvelopeInUse = matrix.usesEnv1();
    baseParameters.aux2EnvelopeInUse = matrix.usesEnv2();

    updateModulationSourceInputs();
    vornith::dsp::mod::seedVoiceModulationTargets (baseTargets, baseParameters);

    // Chooses the path for the whole block: when false, evaluateVoiceParameters copies the base
    // record without building routes, and later chunks do not evaluate it again.
    voiceModulationActive = lfoEngine.hasActiveVoiceModulation() || ! matrix.voiceRows().empty();
    // The two flags tell applyModulatedVoiceTargets whether routes reach these destination ranges;
    // they are found once here rather than per voice.
    envelopeTimesModulated = routesTouch (77, 100, true);
    octavesModulated = routesTouch (102, 104, true);

    applyVoiceModulation (0);
}

// Works on a copy of baseTargets, so the modulation of one block does not pile up on the next. The
// rack is written back just when some route reaches it; master is read back in either case and
// clamped to 0..1.
void SoundEngine::applyGlobalModulation (vornith::dsp::fx::RackParameters& rack, float& master) noexcept
{
    vornith::dsp::mod::writeEffectTargets (baseTargets, rack, master);
    updateReducedSources();

    auto global = baseTargets;
    LfoRoutes lfoRoutes {};
    // A negative destination becomes 0 before the cast; -1 would otherwise turn into 4294967295.
    for (size_t n = 0; n < 3; ++n)
        lfoRoutes[n] = { lfoEngine.blockValue (n), lfoEngine.depth (n),
                         (std::uint32_t) std::max (0, lfoEngine.destination (n)), false, 0 };
    const auto count = vornith::dsp::mod::buildRoutes (globalBank.values, matrix.slots().data(), matrix.activeRows().data(),
                                                       matrix.activeRows().size(), lfoRoutes, lfoPitchSnap, routeScratch.data());
    vornith::dsp::mod::applyModulation (global, routeScratch.data(), count);

    // Overwrites the rate and depth entries with what the LFO engine is using, before the snapshot
    // is published. A phase step of 0.0001 per sample at 48000 Hz gives a rate of 4.8, and a depth
    // of 0.25 gives 25.
    for (size_t n = 0; n < 3; ++n)
    {
        global[ModulationTargets::lfoRate + 2 * n] = (float) (lfoEngine.phaseIncrement (n) * sampleRate);
        global[ModulationTargets::lfoRate + 2 * n + 1] = lfoEngine.depth (n) * 100.0f;
    }
    publishMatrixSnapshot (global);

    if (lfoEngine.hasActiveEffectModulation() || matrix.hasGlobalRoute())
        vornith::dsp::mod::readEffectTargets (rack, global);
    master = juce::jlimit (0.0f, 1.0f, global[ModulationTargets::masterGain]);
}

void SoundEngine::updateModulationSourceInputs() noexcept
{
    // The cells hold percent: 50 gives 0.5 and 130 gives 1.0. An absent cell is treated as NaN,
    // which ends up as 0.
    if (! macroValuesCurrent.load (std::memory_order_relaxed))
        for (size_t m = 0; m < 4; ++m)
        {
            const float v = macroValueCells[m] != nullptr ? macroValueCells[m]->load (std::memory_order_relaxed) : NAN;
            macroSourceValue[m] = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v / 100.0f) : 0.0f;
        }

    // Rounded to a whole note, so 59.6 gives 60; an absent or non-finite cell also gives 60. The
    // banks are touched just when the centre has changed.
    const float raw = keytrackCentreCell != nullptr ? keytrackCentreCell->load (std::memory_order_relaxed) : NAN;
    const int centre = juce::jlimit (0, 127, std::isfinite (raw) ? (int) std::lround (raw) : 60);
    if (centre == keytrackCentreApplied)
        return;
    keytrackCentreApplied = centre;
    const auto recentre = [centre] (ModSourceBank& bank) noexcept
    {
        bank.keytrackCentre = centre;
        bank.values[ModSourceBank::keytrack] = ModSourceBank::keytrackFor (bank.note, centre);
    };
    for (auto& bank : sourceBanks)
        recentre (bank);
    recentre (globalBank);
}

// Returns the smoothing ticks passed since the last call and marks them as used, so asking twice
// for one position yields 0 the second time. With ticks of 16 samples and 10 consumed, sample 200
// is tick 12 and returns 2. Call it once per evaluation and share the result between the voices,
// or the later ones would get no smoothing.
std::size_t SoundEngine::pendingSourceTicks (std::size_t offset) noexcept
{
    const std::uint64_t t = (blockStartSample + offset) / ModSourceBank::tickSamples;
    if (t <= sourceTicksConsumed)
        return 0;
    // After a long jump at most 4096 ticks are returned; the rest are dropped, since the counter
    // still moves to t.
    const auto ticks = std::min<std::uint64_t> (t - sourceTicksConsumed, 4096);
    sourceTicksConsumed = t;
    return (std::size_t) ticks;
}

float SoundEngine::pressureForVoice (std::size_t voice) const noexcept
{
    // Channel 0 marks a voice without a note, as clearVoiceModulationNote leaves it, and gives no
    // pressure.
    const int channel = voiceChannel[voice];
    if (channel < 1 || channel > 16)
        return 0.0f;
    const auto c = (size_t) (channel - 1);
    return (float) performanceInput.pressureValue (c, voiceNote[voice]) / 127.0f;
}

// Fills one voice's bank. LFOs and envelopes are written straight into values, while wheel, macros
// and pressure are set as targets that bank.smooth approaches over the given ticks. With 0 ticks,
// as at a note start, no smoothing time passes.
void SoundEngine::refreshVoiceSources (std::size_t v, const std::array<float, 3>& lfo, std::size_t ticks) noexcept
{
    auto& bank = sourceBanks[v];
    auto& values = bank.values;
    values[ModSourceBank::lfo1] = vornith::dsp::mod::lfoSourceValue (lfo[0]);
    values[ModSourceBank::lfo2] = vornith::dsp::mod::lfoSourceValue (lfo[1]);
    values[ModSourceBank::lfo3] = vornith::dsp::mod::lfoSourceValue (lfo[2]);

    bank.wheelTarget = unitOrKeep (performanceInput.getModWheel(), bank.wheelTarget);
    for (size_t m = 0; m < 4; ++m)
        bank.macroTargets[m] = unitOrKeep (macroSourceValue[m], bank.macroTargets[m]);
    bank.pressureTarget = unitOrKeep (pressureForVoice (v) * aftertouchScale, bank.pressureTarget);

    const auto& voice = voices[v];
    const auto level = [&voice] (std::size_t envelope) noexcept { return (float) voice.envelopeLevel (envelope); };
    values[ModSourceBank::amp] = unitOrKeep (level (0), values[ModSourceBank::amp]);
    values[ModSourceBank::filterEnv1] = unitOrKeep (level (1), values[ModSourceBank::filterEnv1]);
    values[ModSourceBank::filterEnv3] = unitOrKeep (level (3), values[ModSourceBank::filterEnv3]);
    values[ModSourceBank::env1] = unitOrKeep (level (4), values[ModSourceBank::env1]);
    values[ModSourceBank::env2] = unitOrKeep (level (5), values[ModSourceBank::env2]);

    // "FILTER ENV 2" is whichever envelope drives filter 2.
    static constexpr std::array<int, 6> filter2Envelope { 2, 1, 2, 3, 4, 5 };
    // Translates the voice's setting into an envelope index: setting 0 reads envelope 2 and
    // setting 1 reads envelope 1. A setting outside 0..5 reads as level 0.
    const int source = voice.filter2EnvelopeSource();
    const float driving = (source >= 0 && source < 6) ? level ((std::size_t) filter2Envelope[(size_t) source]) : 0.0f;
    values[ModSourceBank::filterEnv2] = unitOrKeep (driving, values[ModSourceBank::filterEnv2]);

    const float velocity = voice.getVelocity();
    // A zero or invalid velocity leaves the last one in place instead of pulling its routes to 0.
    if (velocity > 0.0f && std::isfinite (velocity))
        values[ModSourceBank::velocity] = std::min (1.0f, velocity);

    bank.smooth (ticks);
}

void SoundEngine::updateReducedSources() noexcept
{
    auto& values = globalBank.values;
    values[ModSourceBank::lfo1] = vornith::dsp::mod::lfoSourceValue (lfoEngine.blockValue (0));
    values[ModSourceBank::lfo2] = vornith::dsp::mod::lfoSourceValue (lfoEngine.blockValue (1));
    values[ModSourceBank::lfo3] = vornith::dsp::mod::lfoSourceValue (lfoEngine.blockValue (2));

    // The global bank follows the most recently started voice that holds a note.
    std::uint64_t newest = 0;
    bool found = false;
    // Serials 7 on voice 0 and 9 on voice 2 select voice 2; on a tie the higher index wins. If no
    // voice holds a note, followedVoice keeps its value, so the effects go on following the last
    // voice through its release.
    for (int v = 0; v < numVoices; ++v)
        if (voiceNoteActive[(size_t) v] && (! found || voiceNoteSerial[(size_t) v] >= newest))
        {
            newest = voiceNoteSerial[(size_t) v];
            followedVoice = v;
            found = true;
        }

    // True from a reset until the first note: wheel and macros are then read directly, as there is
    // no voice bank to copy from.
    if (followedVoice < 0)
    {
        globalBank.wheelTarget = values[ModSourceBank::modWheel] = juce::jlimit (0.0f, 1.0f, performanceInput.getModWheel());
        for (size_t m = 0; m < 4; ++m)
            globalBank.macroTargets[m] = values[ModSourceBank::macro1 + m] = juce::jlimit (0.0f, 1.0f, macroSourceValue[m]);
        values[ModSourceBank::aftertouch] = globalBank.pressureTarget;
        return;
    }

    const auto f = (size_t) followedVoice;
    const auto& followed = sourceBanks[f].values;
    for (const auto source : { ModSourceBank::amp, ModSourceBank::filterEnv1, ModSourceBank::env1, ModSourceBank::env2,
                               ModSourceBank::filterEnv2, ModSourceBank::filterEnv3, ModSourceBank::velocity })
        values[source] = unitOrKeep (followed[source], values[source]);
    // These values were already smoothed in the voice's bank, so target and value are set equal
    // here and are not smoothed a second time.
    globalBank.pressureTarget = values[ModSourceBank::aftertouch] = unitOrKeep (followed[ModSourceBank::aftertouch], values[ModSourceBank::aftertouch]);
    globalBank.wheelTarget = values[ModSourceBank::modWheel] = unitOrKeep (followed[ModSourceBank::modWheel], values[ModSourceBank::modWheel]);
    for (size_t m = 0; m < 4; ++m)
        globalBank.macroTargets[m] = values[ModSourceBank::macro1 + m] = unitOrKeep (followed[ModSourceBank::macro1 + m], values[ModSourceBank::macro1 + m]);
    globalBank.note = juce::jlimit (0, 127, voiceNote[f]);
    globalBank.randomState = voiceRandomState[f];
    values[ModSourceBank::keytrack] = ModSourceBank::keytrackFor (globalBank.note, globalBank.keytrackCentre);
    values[ModSourceBank::random] = ModSourceBank::randomFor (globalBank.randomState);
}

// Evaluates every voice at one sample of the block. Clock and note serial are stored first for the
// check in beginModulatedChunk, and the MIDI up to this sample is consumed before wheel, pressure
// and bend are read.
void SoundEngine::applyVoiceModulation (std::size_t offset) noexcept
{
    modulationClock = (std::int64_t) (blockStartSample + offset);
    modulationSerial = noteSerialCounter;
    consumeModulationMidi ((int) offset);
    const auto ticks = pendingSourceTicks (offset);

    // Bends move at most 4 semitones per 20 ms of elapsed ticks.
    const float step = (float) ((double) ticks * (double) ModSourceBank::tickSamples / (0.02 * sampleRate) * 4.0);
    pitchBendCurrent = slewTowards (pitchBendCurrent, performanceInput.getPitchBendSemitones(), step);
    partBendActive = false;
    for (size_t part = 0; part < 3; ++part)
    {
        partBendCurrent[part] = slewTowards (partBendCurrent[part], partBendSemitones[part], step);
        // Stays true until both the current bend and its goal are 0, which keeps the chunks coming
        // while a part slides back to pitch.
        partBendActive = partBendActive || partBendCurrent[part] != 0.0f || partBendSemitones[part] != 0.0f;
    }
    for (size_t v = 0; v < (size_t) numVoices; ++v)
    {
        const int channel = voiceChannel[v];
        const float part = (channel >= 1 && channel <= 3) ? partBendCurrent[(size_t) (channel - 1)] : 0.0f;
        voices[v].setPitchBendSemitones (pitchBendCurrent + part);
    }

    const auto lfoValues = lfoValuesAtBlockSample (offset);
    for (size_t v = 0; v < (size_t) numVoices; ++v)
        refreshVoiceSources (v, lfoValues, ticks);

    // With active routes the records are rebuilt at each evaluation. Otherwise one copy at the
    // block start is enough, and later calls update just the bends and the sources, which do not
    // pass through the record.
    if (voiceModulationActive)
    {
        const auto routes = directLfoRoutes (lfoValues);
        for (size_t v = 0; v < (size_t) numVoices; ++v)
            evaluateVoiceParameters (v, routes, true);
        pushVoiceParameters();
    }
    else if (offset == 0)
    {
        for (size_t v = 0; v < (size_t) numVoices; ++v)
            evaluateVoiceParameters (v, LfoRoutes {}, false);
        pushVoiceParameters();
    }
}

// Builds voiceParameters[v] from the base record, not from its own last result, so modulation does
// not accumulate. routeScratch is shared by the voices and must be used up before the next call.
void SoundEngine::evaluateVoiceParameters (std::size_t v, const LfoRoutes& lfoRoutes, bool withLfoRoutes) noexcept
{
    const int channel = voiceChannel[v];
    if (! voiceModulationActive)
    {
        // Nothing moves the record: the part's sound goes straight into it.
        voiceParameters[v] = baseParameters;
        applyOneNotePresetSound (channel, voiceParameters[v]);
    }
    else
    {
        auto params = baseParameters;
        const bool partPreset = applyOneNotePresetSound (channel, params);
        auto targets = baseTargets;
        // The part's preset has changed the record, so targets seeded from the plain patch would
        // bring the old sound back.
        if (partPreset)
            vornith::dsp::mod::seedVoiceModulationTargets (targets, params);

        const auto count = vornith::dsp::mod::buildRoutes (sourceBanks[v].values, matrix.slots().data(), matrix.voiceRows().data(),
                                                           matrix.voiceRows().size(), lfoRoutes, lfoPitchSnap, routeScratch.data());
        if (withLfoRoutes && lightCpuApplied.load (std::memory_order_relaxed) == 1 && slowVoiceTargetsEligible (lfoRoutes))
            targets = slowTargets[v].evaluate (targets, routeScratch.data(), count, (std::uint64_t) modulationClock);
        else
        {
            // The interpolator has not seen this evaluation, so its points are dropped; a later
            // switch to the slow path must not continue from old ones.
            slowTargets[v].invalidate();
            vornith::dsp::mod::applyModulation (targets, routeScratch.data(), count);
        }
        vornith::dsp::mod::applyModulatedVoiceTargets (voiceParameters[v], targets, params,
                                                       envelopeTimesModulated, octavesModulated);
    }

    applyOneNoteRoleRouting (channel, voiceParameters[v]);
}

// Edits a copy, so voiceParameters keeps the record as evaluated, without the generated sound and
// key ranges.
void SoundEngine::handOverVoiceParameters (std::size_t v) noexcept
{
    auto record = voiceParameters[v];
    // A phrase part with a generated sound replaces the patch after modulation.
    applyOneNoteGeneratedSound (voiceChannel[v], record);
    applyOscillatorKeyRanges (v, record);
    voices[v].setModulatedParameters (record);
    voiceParametersPending[v] = false;
}

void SoundEngine::pushVoiceParameters() noexcept
{
    // Without modulation, phrase parts or key ranges every voice's record is
    // the patch as it stands, which the hand-over would copy only to leave it
    // as it is.
    const bool plainPatch = ! voiceModulationActive && ! oneNote.active && ! keyRangesActive;
    for (size_t v = 0; v < (size_t) numVoices; ++v)
    {
        // A silent voice is not given the record, which saves the copy; ensureVoiceParameters
        // delivers it before the voice is used. A voice in its release is not idle and is still
        // updated.
        if (! voiceNoteActive[v] && voices[v].isIdle())
        {
            voiceParametersPending[v] = true;
        }
        else if (plainPatch)
        {
            voices[v].setModulatedParameters (voiceParameters[v]);
            voiceParametersPending[v] = false;
        }
        else
        {
            handOverVoiceParameters (v);
        }
    }
}

// Cheap to call before any note start: it does nothing for an index out of range or a voice that
// is up to date.
void SoundEngine::ensureVoiceParameters (int voice) noexcept
{
    if (voice >= 0 && voice < numVoices && voiceParametersPending[(size_t) voice])
        handOverVoiceParameters ((size_t) voice);
}

// Returns how many samples may be rendered before the next call. When something moves, the chunk
// ends at the next grid point: length 300 with 64 samples to the grid gives 64. The result is then
// at least 1, so a loop advancing by it makes progress.
int SoundEngine::beginModulatedChunk (int start, int length) noexcept
{
    const bool moving = voiceModulationActive || matrix.hasGlobalRoute() || performanceInput.wasPitchBendSeen()
                     || pitchBendCurrent != 0.0f || performanceInput.getPitchBendSemitones() != 0.0f || partBendActive;
    if (! moving)
        return length;

    const auto s = (std::size_t) std::max (start, 0);
    const auto grid = (int) lfoEngine.samplesToNextGrid (s);
    // Skips the work if this very sample was already evaluated, as at the block start. A note
    // started since then has raised noteSerialCounter and forces a new evaluation even at the same
    // sample.
    if ((std::int64_t) (blockStartSample + s) != modulationClock || noteSerialCounter != modulationSerial)
        applyVoiceModulation (s);
    return std::max (1, std::min (length, grid));
}

// All or nothing: one voice route that is not a smooth LFO on an eligible destination sends the
// whole evaluation down the direct path.
bool SoundEngine::slowVoiceTargetsEligible (const LfoRoutes& lfoRoutes) const noexcept
{
    using vornith::dsp::mod::SlowTargetInterpolator;
    for (size_t n = 0; n < 3; ++n)
    {
        const auto d = lfoRoutes[n].destination;
        // An LFO with no amount, or one aimed outside the per-voice destinations, does not affect
        // the voice and cannot rule out the slow path.
        if (lfoRoutes[n].amount == 0.0f || d >= vornith::dsp::mod::destinationCount
            || ! vornith::dsp::mod::destinations[d].perVoice)
            continue;
        if (! lfoSmooth[n] || ! SlowTargetInterpolator::eligibleDestination ((int) d))
            return false;
    }
    for (const auto row : matrix.voiceRows())
    {
        const auto& slot = matrix.slots()[row];
        // Matrix sources 1, 2 and 17 are LFO 0, 1 and 2. A row with any other source gives -1 and
        // makes the voice ineligible.
        const int lfo = slot.source == 1 ? 0 : slot.source == 2 ? 1 : slot.source == 17 ? 2 : -1;
        if (lfo < 0 || ! lfoSmooth[(size_t) lfo] || ! SlowTargetInterpolator::eligibleDestination ((int) slot.destination))
            return false;
    }
    return true;
}

// Ties a voice to its new note. Call it once per note: each call takes a new serial, which makes
// this voice the newest for updateReducedSources.
void SoundEngine::beginVoiceModulationNote (int voice, int note, int channel, std::uint64_t noteSeed) noexcept
{
    if (voice < 0 || voice >= numVoices)
        return;
    const auto v = (size_t) voice;
    // The new note must not interpolate from targets computed for the previous one.
    slowTargets[v].invalidate();
    voiceChannel[v] = juce::jlimit (1, 16, channel);
    voiceNote[v] = juce::jlimit (0, 127, note);
    voiceNoteSerial[v] = ++noteSerialCounter;

    using vornith::dsp::SplitMix64;
    constexpr std::uint64_t golden = 0x9E3779B97F4A7C15u, noteMix = 0xBF58476D1CE4E5B9u;
    // Mixes note seed, voice, note and runtime seed, so the random value stays fixed for the note
    // and comes out the same when these repeat. The + 1 keeps voice 0 and note 0 from contributing
    // a plain zero.
    const std::uint64_t k = noteSeed ^ ((std::uint64_t) (voice + 1) * golden)
                          ^ ((std::uint64_t) (voiceNote[v] + 1) * noteMix)
                          ^ SplitMix64::step (runtimeSeed + (std::uint64_t) voice);
    voiceRandomState[v] = SplitMix64::step (k);

    auto& bank = sourceBanks[v];
    bank.note = voiceNote[v];
    bank.randomState = voiceRandomState[v];
    bank.values[ModSourceBank::keytrack] = ModSourceBank::keytrackFor (bank.note, bank.keytrackCentre);
    bank.values[ModSourceBank::random] = ModSourceBank::randomFor (bank.randomState);
}

// Channel 0 ends pressure and part bend for the voice. Note and random state are kept, because the
// global bank may still be following this voice.
void SoundEngine::clearVoiceModulationNote (int voice) noexcept
{
    if (voice < 0 || voice >= numVoices)
        return;
    voiceChannel[(size_t) voice] = 0;
    voiceNoteSerial[(size_t) voice] = 0;
}
} // namespace vornith::engine
