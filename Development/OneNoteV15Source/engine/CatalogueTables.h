#pragma once

#include <array>
#include <cstdint>

namespace vornith::onenote
{
/** One generated catalogue phrase: the generator request that rebuilds it, and the mood and
    pocket ("genre") the phrase choice filters by. */
struct CatalogueEntry
{
    std::uint64_t seed = 0;
    std::int32_t version = 0;   // generator version; 0 for an authored phrase
    std::int32_t bars = 0;      // 4 or 8
    std::int32_t mood = 0;      // 0..5 (6 Cinematic for authored cinematic phrases)
    std::int32_t genre = -1;    // the generator's pocket, -1 for an authored phrase
};

/** A phrase stored note by note. It carries one part only; the others and the sounds come
    from a generated backing scene chosen by its seed. */
struct AuthoredPhrase
{
    std::uint64_t seed = 0;
    std::int32_t mood = 0;
    std::int32_t arrangerTag = 0;     // kept with the phrase, never read by playback
    std::int32_t major = 0;           // low byte 1: major material, else natural minor
    std::int32_t part = 0;            // 0 Chords, 2 Lead
    std::int32_t length = 0;          // loop length in ticks
    std::int32_t firstNote = 0;
    std::int32_t noteCount = 0;       // at most 128
    std::int32_t firstController = 0;
    std::int32_t controllerCount = 0;
    std::int32_t reserved = 0;        // always 0
};

struct AuthoredNote
{
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t pitch = 0;      // semitones relative to the root
    std::int32_t velocity = 0;   // 1..127
};

/** kind: 64 sustain pedal, 128 pitch bend (value 0..16383), else a controller number. */
struct AuthoredController
{
    std::int32_t tick = 0;
    std::int32_t kind = 0;
    std::int32_t value = 0;
};

constexpr int bankRecordCount = 3168;
constexpr int originalPhraseCount = 268;
constexpr int originalNoteCount = 8163;
constexpr int originalControllerCount = 17;
constexpr int cinematicPhraseCount = 40;
constexpr int cinematicNoteCount = 807;
constexpr int cinematicControllerCount = 394;

extern const std::array<CatalogueEntry, bankRecordCount> bankCatalogue;
extern const std::array<AuthoredPhrase, originalPhraseCount> originalPhrases;
extern const std::array<AuthoredNote, originalNoteCount> originalNotes;
extern const std::array<AuthoredController, originalControllerCount> originalControllers;
extern const std::array<AuthoredPhrase, cinematicPhraseCount> cinematicPhrases;
extern const std::array<AuthoredNote, cinematicNoteCount> cinematicNotes;
extern const std::array<AuthoredController, cinematicControllerCount> cinematicControllers;

/** The generated records of each mood 0..5 that give authored phrases their backing scene. */
struct BackingRange
{
    std::int32_t first;
    std::int32_t count;
};
inline constexpr std::array<BackingRange, 6> backingRanges { {
    { 0, 640 }, { 640, 160 }, { 800, 256 }, { 1056, 320 }, { 1376, 320 }, { 1696, 384 } } };
} // namespace vornith::onenote
