#pragma once

#include "engine/SceneTypes.h"

#include <cstdint>

namespace vornith::onenote
{
/** The user's One Note choices and the shuffle state; message thread only, behind the
    controller's mutex, and what the saved state stores. */
struct Session
{
    bool enabled = false;
    bool touched = false;                 // set by every user change and every successful restore
    std::int32_t index = 0;               // catalogue index of the current phrase, 0..3475
    std::int32_t cursor = 0;              // next position to take from bag
    std::int32_t bagCount = 0;            // entries of bag in use, 0..1024
    std::int32_t root = 60;               // saved root note
    std::int32_t mood = 0;                // 0 Dark .. 6
    std::int32_t genre = -1;              // -1 Any
    std::int32_t soundBankVersion = 2;    // 0 catalogue sounds, 1 artist presets, 2 MIDI only
    std::int32_t soundPresets[3] { -1, -1, -1 };
    std::int32_t catalogueVersion = 17;
    std::int32_t key = 2;                 // 0 Random, 1..24 a fixed key
    std::int32_t resolvedKey = 2;         // tonic (k - 1) / 2, odd k major, even k minor
    std::int32_t complexity = 1;
    std::int32_t performanceVersion = 1;
    std::uint64_t random = 0;             // SplitMix64 state for shuffling and random keys
    std::int32_t bag[1024] {};
    std::int32_t sounds[3] {};
    bool mute[3] {};
    bool locks[3] {};

    Session() = default;
    explicit Session (std::uint64_t seed) : random (seed) {}
};

/** One playback event of a compiled phrase. kind: -1 note, 64 sustain pedal, 128 pitch bend,
    anything else that controller number. */
struct Event
{
    std::int32_t tick = 0;
    std::int32_t pitch = 0;
    std::int32_t value = 0;
    std::int32_t part = 0;
    std::int32_t kind = -1;
};

/** A phrase note as MIDI export writes it. */
struct PreparedNote
{
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;
    std::int32_t part = 0;
};

/** How often a key is held and when it was last pressed. */
struct Held
{
    std::uint16_t count = 0;   // note-ons minus note-offs, saturating at 65535
    std::uint64_t stamp = 0;
};

/** A phrase part's pitch bend, handed to the processor rather than sent as MIDI. */
struct AuthoredBend
{
    std::int32_t sample = 0;
    std::int32_t channel = 1;
    std::int32_t value = 8192;
};

constexpr int maxPreparedEvents = 4160;
constexpr int maxPreparedNotes = 2048;

/** The self-contained compilation of a session that the audio thread plays without locking or
    allocating. The voice record type comes from the voice engine; the controller names
    `Prepared` as `BasicPrepared<vornith::dsp::ZedudeZ1Parameters>`. */
template <typename VoiceParameters>
struct BasicPrepared
{
    bool enabled = false;
    bool midiOnly = true;
    bool performance = true;
    std::int32_t index = 0;
    std::int32_t resolvedKey = 2;
    std::int32_t loopTicks = 0;
    std::int32_t eventCount = 0;
    std::int32_t noteCount = 0;
    std::int32_t lowPitch = 127;     // 127 / -127 when there is no note
    std::int32_t highPitch = -127;
    std::int32_t dropped = 0;
    bool mute[3] {};
    tralvek::SoundRecipe recipes[3] {};
    std::int32_t presetNumbers[3] { -1, -1, -1 };
    VoiceParameters presetSounds[3] {};
    bool presetApplied[3] {};
    float levelDb[3] {};
    Event events[maxPreparedEvents] {};
    PreparedNote notes[maxPreparedNotes] {};
};
} // namespace vornith::onenote
