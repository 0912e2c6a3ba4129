#pragma once

#include "engine/CatalogueTables.h"

#include <cstdint>
#include <span>

namespace vornith::onenote
{
/** Where each of the 3476 catalogue indices comes from: generated records, the first set of
    authored phrases, more generated records and the authored cinematic phrases. */
class Catalogue
{
public:
    static constexpr int size = 3476;
    static constexpr int firstOriginal = 2080;
    static constexpr int firstLateGenerated = 2348;
    static constexpr int firstCinematic = 3436;
    static constexpr int cinematicMood = 6;

    /** How many entries a saved session of this catalogue version may refer to; 0 for a
        version that never existed. */
    static int sizeForVersion (int catalogueVersion) noexcept;

    static int clampIndex (int index) noexcept;
    static bool isOriginal (int index) noexcept;
    static bool isCinematic (int index) noexcept;
    static bool isAuthored (int index) noexcept { return isOriginal (index) || isCinematic (index); }

    /** The generated record behind an index, or null for an authored index. */
    static const CatalogueEntry* record (int index) noexcept;
    /** The authored phrase behind an index, or null for a generated index. */
    static const AuthoredPhrase* authoredPhrase (int index) noexcept;
    static std::span<const AuthoredNote> notesOf (const AuthoredPhrase& phrase, bool cinematic) noexcept;
    static std::span<const AuthoredController> controllersOf (const AuthoredPhrase& phrase, bool cinematic) noexcept;

    /** The entry description of an index (clamped): the record itself, or for an authored
        phrase {its seed, version 0, whole bars covering its length, its mood, genre -1}. */
    static CatalogueEntry addressAt (int index) noexcept;

    /** The mood an index counts as when bags are built. Two first-set phrases were filed as
        Wavy but play as Dark; sessions of catalogue version 17 and later see them as Dark. */
    static int moodForChoice (int index, int catalogueVersion) noexcept;

    /** The generated record that lends an authored phrase its sounds and harmony. */
    static int backingIndex (const AuthoredPhrase& phrase) noexcept;
};
} // namespace vornith::onenote
