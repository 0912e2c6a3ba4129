#pragma once

#include "DSP/Effects/EffectParameters.h"
#include "DSP/VoiceParameters.h"
#include "Parameters/ParameterTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vornith::engine
{
/** Turns the host parameters into the plain records the sound engine reads:
    the per-voice record, the effects rack record, the master gain and the
    wear amount. Every value is read through an atomic cell resolved once at
    construction; a missing cell or a value that is not finite takes the
    instrument's fallback, so the records always hold finite values in range.
    Audio thread (reads only atomics; no lock, no allocation). */
class RuntimeParameterReader
{
public:
    using Cell = const std::atomic<float>*;
    using CellLookup = std::function<Cell (std::string_view id)>;

    explicit RuntimeParameterReader (const CellLookup& lookup);

    /** The voice record; filter models come from the packed filter-mode word
        (filter 1 in bits 0-1, filter 2 in bits 2-3). */
    dsp::ZedudeZ1Parameters readVoiceParameters (std::uint32_t filterModeWord) const noexcept;

    /** The rack record before routing masks are applied. */
    dsp::fx::RackParameters readRackParameters() const noexcept;

    /** The record a rack of an effect group receives: every active flag ANDed
        with its bit of the group's mask; the delay's `enabled` follows its flag. */
    static dsp::fx::RackParameters maskedForGroup (dsp::fx::RackParameters record, std::uint8_t groupMask) noexcept;

    float masterGain() const noexcept;   ///< "master.output", 0..1
    double wearAmount() const noexcept;  ///< "master.age" / 100, 0..1
    /** POLY unless "voice.mode" reads as MONO (below 0.5). */
    bool polyRequested() const noexcept;
    /** Five-bit effect masks of the three rows; a missing switch counts as on. */
    std::array<std::uint8_t, 3> effectRouteMasks() const noexcept;

    /** The inclusive MIDI note range each oscillator row plays ("osc1.key.low"
        .. "osc3.key.high"); a row whose low note is above its high note plays
        no note. `active` when some row is narrower than the whole keyboard. */
    struct KeyRanges
    {
        // The whole keyboard.
        std::array<float, 3> low { parameters::midiNotes.minimum, parameters::midiNotes.minimum, parameters::midiNotes.minimum };
        std::array<float, 3> high { parameters::midiNotes.maximum, parameters::midiNotes.maximum, parameters::midiNotes.maximum };
        bool active = false;
    };
    KeyRanges readKeyRanges() const noexcept;

    //==============================================================================
    static float value (Cell cell, float fallback) noexcept;
    static bool isOn (Cell cell, bool fallback) noexcept;
    static int index (Cell cell, int fallback, int low, int high) noexcept;
    static double glideTime (Cell cell) noexcept;

private:
    struct RowCells
    {
        Cell type, octave, semitone, fine, pan, voices, unison, spread, level;
        Cell oneShot, mode, table, position, glide, filterB, filterC;
        std::array<Cell, 5> routes;
        Cell keyLow, keyHigh;
    };

    struct EnvelopeCells
    {
        Cell attack, decay, sustain, release, attackCurve, decayCurve, releaseCurve;
    };

    static dsp::EnvelopeParameters readEnvelope (const EnvelopeCells& cells, const dsp::EnvelopeParameters& fallback,
                                                 bool clampTimes) noexcept;
    static EnvelopeCells envelopeCells (const CellLookup& lookup, const char* prefix, const char* curvePrefix);

    void readRows (dsp::ZedudeZ1Parameters& p) const noexcept;
    void readFilters (dsp::ZedudeZ1Parameters& p, std::uint32_t filterModeWord) const noexcept;
    void readEnvelopes (dsp::ZedudeZ1Parameters& p) const noexcept;

    std::array<RowCells, 3> rows {};
    Cell drift, driftRate, glide, glideMode;
    Cell f1Frequency, f1Resonance, f1Drive, f1Amount, f1Vintage, f1Source;
    Cell f2Frequency, f2Resonance, f2Drive, f2Amount, f2Vintage, f2Source, f2Link;
    Cell f3Mode, f3Frequency, f3Resonance, f3Drive, f3Amount, f3Source;
    EnvelopeCells amp, filterEnv1, filterEnv2, filterEnv3, aux, aux2;

    Cell delayTime, delayFeedback, delayMix, delayActive, delaySync, delayDivision;
    Cell stabilityDrift, stabilityRate, stabilityColour;
    Cell reverbActive, reverbMode, reverbMix, reverbDecay, reverbPredelay, reverbSize, reverbTone, reverbDrift, reverbDamp;
    Cell satActive, satType, satDrive, satTone, satMix, satOutput;
    Cell lofiActive, lofiDrift, lofiRate, lofiMix, lofiSpread, lofiColour;
    Cell modActive, modType, modRate, modDepth, modFeedback, modMix;
    Cell fluxRange, fluxTime, fluxShape, fluxDrive, fluxStereo, fluxSync, fluxDivision;
    Cell masterOutput, masterAge, voiceMode;
};
} // namespace vornith::engine
