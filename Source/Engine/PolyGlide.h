#pragma once

#include "DSP/ZedudeZ1Voice.h"
#include "Engine/RuntimeParameterReader.h"
#include "Model/MidiVoiceScheduler.h"

#include <array>
#include <cstdint>

namespace vornith::engine
{
/** Poly glide: in POLY every note starts on its own voice, so a voice has no
    previous note of its own to glide from. The notes that start together
    form a chord; each is matched by pitch rank to a note of the previous
    chord and glides from it. This class keeps the chords and prepares, for
    each note start, the pitch its voice glides from. Audio thread. */
class PolyGlide
{
public:
    static constexpr int numVoices = 8;

    struct PolyGlideOrigin
    {
        std::array<double, 3> frequency {};
        std::uint32_t serial = 0;
        bool valid = false;
    };

    /** The voices and the notes the schedulers started on them, read when a
        chord change finds a note of the previous chord still gliding. */
    struct SoundingVoices
    {
        const std::array<dsp::ZedudeZ1Voice, numVoices>& voices;
        const std::array<bool, numVoices>& noteActive;
        const std::array<std::uint32_t, numVoices>& traceSerial;
    };

    /** Reads "voice.poly.glide"; `sounding` may be members not yet built. */
    PolyGlide (const RuntimeParameterReader::CellLookup& cells, const SoundingVoices& sounding);

    /** The chord window, 30 ms at this rate. */
    void setPolyGlideWindow (double rate) noexcept;
    /** At a block start: follows the switch, forgetting every chord when it moves. */
    void updatePolyGlideLatch() noexcept;
    bool isLatched() const noexcept { return polyGlide.latched; }
    void clearPolyGlideState() noexcept;
    /** Matches the notes the trace starts at event `index`'s time with the previous chord. */
    void preparePolyGlideEventGroup (const model::TraceEvent* events, std::size_t count, unsigned long index) noexcept;
    void recordPolyGlideDestination (const model::TraceEvent& event) noexcept;
    void seedPolyGlideDestination (unsigned long voice, int note, int channel, std::uint32_t serial,
                                   std::uint64_t time) noexcept;
    /** The prepared origin of a POLY note start on `voice`, or null. */
    const PolyGlideOrigin* polyGlideOriginFor (int voice, std::uint32_t serial) const noexcept;

private:
    struct PolyGlideNote
    {
        std::array<double, 3> frequency {};   // Hz per oscillator row
        std::uint32_t serial = 0;
        std::uint8_t voice = 255;              // 255: empty entry
        std::uint8_t channel = 0;
        std::uint8_t note = 0;
        bool valid = false;
    };

    struct PolyGlideState
    {
        std::array<PolyGlideNote, numVoices> previousChord {};
        std::uint64_t previousCount = 0;
        std::array<PolyGlideNote, numVoices> origins {};
        std::uint64_t originCount = 0;
        std::array<bool, numVoices> originUsed {};
        std::array<PolyGlideNote, numVoices> destinations {};
        std::uint64_t destinationCount = 0;
        std::array<PolyGlideOrigin, numVoices> voiceOrigins {};
        std::uint64_t groupTime = 0;
        bool groupTimeValid = false;
        std::uint64_t lastPreparedTime = ~std::uint64_t {};
        std::uint32_t window = 1440;           // samples in 30 ms
        bool latched = false;
    };

    void beginPolyGlideChord (std::uint64_t time) noexcept;
    void assignPolyGlideOrigins (std::array<PolyGlideNote, numVoices>& fresh, std::size_t count) noexcept;

    RuntimeParameterReader::Cell polyGlideCell = nullptr;
    SoundingVoices sounding;
    PolyGlideState polyGlide;
};
} // namespace vornith::engine
