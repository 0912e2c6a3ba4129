/*
 * Maps one continuous index range onto separate tables of generated records and authored phrases.
 * After clamping, an index belongs to exactly one of record and authoredPhrase, and addressAt
 * relies on this to describe either kind in the same form. Authored phrases hold offsets into
 * shared note and controller pools, and borrow a generated record through backingIndex.
 */
#include "engine/Catalogue.h"

#include <algorithm>

namespace vornith::onenote
{
int Catalogue::sizeForVersion (int catalogueVersion) noexcept
{
    // Sizes only grow with the version, so an index that was in range for an older version still
    // is in the current catalogue.
    switch (catalogueVersion)
    {
        case 1:  return 640;
        case 13: return 2348;
        case 15: return 3436;
        case 16:
        case 17: return size;
        default: return 0;
    }
}

int Catalogue::clampIndex (int index) noexcept
{
    return std::clamp (index, 0, size - 1);
}

bool Catalogue::isOriginal (int index) noexcept
{
    return index >= firstOriginal && index < firstLateGenerated;
}

bool Catalogue::isCinematic (int index) noexcept
{
    return index >= firstCinematic && index < size;
}

const CatalogueEntry* Catalogue::record (int index) noexcept
{
    if (index >= 0 && index < firstOriginal)
        return &bankCatalogue[(std::size_t) index];
    // The bank has no gap where the first authored phrases sit, so later indices shift down by
    // 268: index 2348 reads record 2080 and 3435 reads 3167, the last one.
    if (index >= firstLateGenerated && index < firstCinematic)
        return &bankCatalogue[(std::size_t) (index - originalPhraseCount)];
    return nullptr;
}

const AuthoredPhrase* Catalogue::authoredPhrase (int index) noexcept
{
    if (isOriginal (index))
        return &originalPhrases[(std::size_t) (index - firstOriginal)];
    if (isCinematic (index))
        return &cinematicPhrases[(std::size_t) (index - firstCinematic)];
    return nullptr;
}

// The flag must match the table the phrase came from, since firstNote is an offset into that
// table's own pool.
std::span<const AuthoredNote> Catalogue::notesOf (const AuthoredPhrase& phrase, bool cinematic) noexcept
{
    if (cinematic)
        return std::span<const AuthoredNote> (cinematicNotes).subspan ((std::size_t) phrase.firstNote,
                                                                        (std::size_t) phrase.noteCount);
    return std::span<const AuthoredNote> (originalNotes).subspan ((std::size_t) phrase.firstNote,
                                                                   (std::size_t) phrase.noteCount);
}

std::span<const AuthoredController> Catalogue::controllersOf (const AuthoredPhrase& phrase, bool cinematic) noexcept
{
    if (cinematic)
        return std::span<const AuthoredController> (cinematicControllers)
            .subspan ((std::size_t) phrase.firstController, (std::size_t) phrase.controllerCount);
    return std::span<const AuthoredController> (originalControllers)
        .subspan ((std::size_t) phrase.firstController, (std::size_t) phrase.controllerCount);
}

CatalogueEntry Catalogue::addressAt (int index) noexcept
{
    index = clampIndex (index);
    if (const auto* entry = record (index))
        return *entry;

    const auto& phrase = *authoredPhrase (index);
    // Adding 3839 rounds up to whole bars: 3840 ticks give 1 bar and 3841 give 2.
    return { phrase.seed, 0, (phrase.length + 3839) / 3840, phrase.mood, -1 };
}

int Catalogue::moodForChoice (int index, int catalogueVersion) noexcept
{
    if ((index == 2339 || index == 2340) && catalogueVersion > 16)
        return 0;
    return addressAt (index).mood;
}

int Catalogue::backingIndex (const AuthoredPhrase& phrase) noexcept
{
    // Mood 6 uses the range of mood 5, so a seed of 1000 gives 1696 + 1000 % 384 = 1928. Every
    // range ends below 2080, so the result is a generated record and never another authored
    // phrase.
    const auto& range = backingRanges[(std::size_t) std::clamp (phrase.mood, 0, 5)];
    return range.first + (int) (phrase.seed % (std::uint64_t) range.count);
}
} // namespace vornith::onenote
