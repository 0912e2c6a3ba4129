#pragma once

#include "Parameters/ParameterTable.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp
{
/** The voice recognises an unchanged record by comparing its bytes, so every
    byte of a record must be a field with a value: a constructor writes no
    padding and a copy need not copy it, which leaves padding bytes holding
    whatever the memory held before. Records therefore fill what would be
    padding with UnusedBytes members.

    True for a record type whose default-constructed bytes are all fields with
    a value. A compiler refuses to read a padding byte or a field without a
    value in a constant expression, so `static_assert (everyByteIsAField<R>())`
    does not compile for any other record: whoever adds a field that opens a
    gap fills the gap. */
template <typename Record>
constexpr bool everyByteIsAField() noexcept
{
    Record record;
    // Reading each byte is the whole check: what it holds does not matter.
    for (const auto byte : std::bit_cast<std::array<unsigned char, sizeof (Record)>> (record))
        static_cast<void> (byte);
    return true;
}

/** Bytes that fill what would be padding in a record: always zero and no part
    of what the record means, so any two are equal (and comparing records
    spends nothing on them). */
template <std::size_t count>
struct UnusedBytes
{
    std::array<std::uint8_t, count> zero {};

    constexpr bool operator== (const UnusedBytes&) const noexcept { return true; }
};

/** One envelope's settings as the processor hands them to a voice: times in
    seconds, sustain 0..1, curvature -1..1 per segment. Unless told otherwise, an
    envelope starts as the filter envelopes and ENV1/ENV2 do. */
struct EnvelopeParameters
{
    float attack = parameters::defaultOf ("filter.env.attack");
    float decay = parameters::defaultOf ("filter.env.decay");
    float sustain = parameters::defaultOf ("filter.env.sustain");
    float release = parameters::defaultOf ("filter.env.release");
    float attackCurve = parameters::defaultOf ("filter.env.curve.attack");
    float decayCurve = parameters::defaultOf ("filter.env.curve.decay");
    float releaseCurve = parameters::defaultOf ("filter.env.curve.release");

    bool operator== (const EnvelopeParameters&) const = default;
};
static_assert (everyByteIsAField<EnvelopeParameters>());

/** The defaults of the envelope whose parameters are `prefix`.attack ...
    `prefix`.release and `curvePrefix`.attack ... `curvePrefix`.release. */
consteval EnvelopeParameters envelopeDefaults (std::string_view prefix, std::string_view curvePrefix)
{
    using parameters::parameter;
    return { parameter (prefix, "attack").defaultValue, parameter (prefix, "decay").defaultValue,
             parameter (prefix, "sustain").defaultValue, parameter (prefix, "release").defaultValue,
             parameter (curvePrefix, "attack").defaultValue, parameter (curvePrefix, "decay").defaultValue,
             parameter (curvePrefix, "release").defaultValue };
}

/** The settings of one oscillator row, the same for its eight unison copies. */
struct OscillatorRow
{
    std::int32_t type = 0;            // 0..7, analog waveform
    std::int32_t octave = 0;          // -2..2
    double semitone = 0.0;            // -12..12
    double fineCents = 0.0;           // -50..50
    double pan = 0.0;                 // -1..1
    std::int32_t copies = 1;          // 1..8 unison copies
    UnusedBytes<4> unusedAfterCopies {};
    double unison = 0.0;              // 0..1, level and detune scale of the extra copies
    double spread = 0.0;         // 0..50
    double level = 0.0;               // 0..1.25892541179 (+2 dB), linear
    std::int32_t rowMode = 0;         // 0 analog, 1 wavetable, 2 one-shot
    std::int32_t wavetable = 0;       // 0..9, built-in table
    float wavetablePosition = 0.0f;   // 0..1 morph position
    UnusedBytes<4> unusedAtEnd {};

    bool operator== (const OscillatorRow&) const = default;
};
static_assert (everyByteIsAField<OscillatorRow>());

/** Every per-voice sound setting, built by the processor once per block (and by
    the phrase engine for its parts) and handed to ZedudeZ1Voice. The field
    order is shared with those writers. The defaults are the instrument's
    initial sound. */
struct ZedudeZ1Parameters
{
    // The levels are the parameters' defaults to double precision, which their
    // float columns round.
    std::array<OscillatorRow, 3> rows { {
        { .type = parameters::defaultIndexOf ("osc1.type"), .fineCents = parameters::defaultOf ("osc1.fine"), .level = 0.7132019366 },
        { .type = parameters::defaultIndexOf ("osc2.type"), .fineCents = parameters::defaultOf ("osc2.fine"), .level = 0.5547126173 },
        { .type = parameters::defaultIndexOf ("osc3.type"), .fineCents = parameters::defaultOf ("osc3.fine"), .level = 0.5547126173 },
    } };

    double drift = parameters::defaultOf ("engine.drift");                // 0..1 analog drift depth
    double driftRate = parameters::defaultFractionOf ("engine.drift.rate"); // 0..1, 0.5 nominal speed
    double glideSeconds = 0.0;
    bool glideMode = false;   // true: each row glides with its own time
    UnusedBytes<7> unusedAfterGlideMode {};
    std::array<double, 3> oscillatorGlide {};

    double filterFrequency = parameters::defaultOf ("filter.frequency");
    double filterResonance = 0.0;
    double filterDrive = 0.0;
    double filterEnvAmount = 0.0; // -100..100 percent
    std::int32_t filterModel = 0;      // 0 ladder, 1 Polivoks low-pass, 2 Polivoks band-pass
    std::int32_t filter2Model = 0;
    bool filterVintage = false;
    bool filter2Vintage = false;
    UnusedBytes<6> unusedAfterVintage {};
    double filter2Frequency = parameters::defaultOf ("filter2.frequency");
    double filter2Resonance = 0.0;
    double filter2Drive = 0.0;
    double filter2EnvAmount = 0.0;

    std::array<std::int32_t, 3> oscillatorFilterB {};
    std::array<bool, 3> oscillatorFilterC {};
    UnusedBytes<1> unusedAfterFilterC {};

    std::int32_t filter3Mode = 0;       // 0..9 utility filter modes
    UnusedBytes<4> unusedAfterFilter3Mode {};
    double filter3Frequency = parameters::defaultOf ("filter3.frequency");
    double filter3Resonance = 0.0;
    double filter3Drive = 0.0;        // 0..12
    double filter3EnvAmount = 0.0;

    EnvelopeParameters ampEnvelope = envelopeDefaults ("amp", "amp.curve");
    EnvelopeParameters filterEnvelope;
    EnvelopeParameters filter2Envelope;
    EnvelopeParameters filter3Envelope;

    /** Envelope driving filters 1, 2, 3: 0 "OFF", 1 "FILTER ENV 1", 2 "FILTER ENV 2",
        3 "FILTER ENV 3", 4 "ENV1", 5 "ENV2". */
    std::int32_t filterEnvSource = parameters::defaultIndexOf ("filter.env.source");
    std::int32_t filter2EnvSource = 1; // its parameter's index 0 is the link to filter 1, which reads as 1
    std::int32_t filter3EnvSource = parameters::defaultIndexOf ("filter3.env.source");
    bool filter3EnvelopeInUse = false;
    UnusedBytes<3> unusedAfterFilter3EnvelopeInUse {};

    EnvelopeParameters auxEnvelope;
    bool auxEnvelopeInUse = false;
    UnusedBytes<3> unusedAfterAuxEnvelopeInUse {};
    EnvelopeParameters aux2Envelope;
    bool aux2EnvelopeInUse = false;
    UnusedBytes<3> unusedAtEnd {};

    /** The envelope source of filter path 0..2, for code that walks the paths. */
    std::int32_t& envSource (std::size_t filter) noexcept
    {
        return filter == 0 ? filterEnvSource : (filter == 1 ? filter2EnvSource : filter3EnvSource);
    }

    std::int32_t envSource (std::size_t filter) const noexcept
    {
        return filter == 0 ? filterEnvSource : (filter == 1 ? filter2EnvSource : filter3EnvSource);
    }

    void setEnvSources (const std::array<std::int32_t, 3>& sources) noexcept
    {
        filterEnvSource = sources[0];
        filter2EnvSource = sources[1];
        filter3EnvSource = sources[2];
    }

    /** Field by field; a record holding a NaN equals no record, itself included. */
    bool operator== (const ZedudeZ1Parameters&) const = default;
};
static_assert (everyByteIsAField<ZedudeZ1Parameters>());
} // namespace vornith::dsp
