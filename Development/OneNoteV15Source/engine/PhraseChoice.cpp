/*
 * Deals catalogue indexes from a shuffled bag kept in the session, and sets the sounds and key
 * that go with each. chooseNext calls shuffle when the bag is used up or predates version 17.
 * Shuffling and key choice draw from the same random state, so an added or removed draw changes
 * all later choices.
 */
#include "engine/PhraseChoice.h"

#include "engine/Catalogue.h"
#include "engine/Review20261114.h"

#include <utility>

namespace vornith::onenote
{
std::uint64_t PhraseChoice::next (std::uint64_t& state) noexcept
{
    state += 0x9E3779B97F4A7C15ull;
    auto z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void PhraseChoice::shuffle (Session& session) noexcept
{
    constexpr int capacity = (int) (sizeof (session.bag) / sizeof (session.bag[0]));
    session.bagCount = 0;
    // Set before the loop, because the mood lookup depends on the version.
    session.catalogueVersion = 17;

    for (int index = 0; index < Catalogue::size && session.bagCount < capacity; ++index)
    {
        if (! review20261114::available (index))
            continue;
        if (Catalogue::moodForChoice (index, session.catalogueVersion) != session.mood)
            continue;
        if (session.genre >= 0 && Catalogue::addressAt (index).genre != session.genre)
            continue;
        session.bag[session.bagCount++] = index;
    }

    if (session.bagCount >= 2)
    {
        // Fisher-Yates from the end: each pass fixes slot n - 1 with an entry from the first n.
        for (int n = session.bagCount; n >= 2; --n)
        {
            const auto j = (int) (next (session.random) % (std::uint64_t) n);
            std::swap (session.bag[n - 1], session.bag[j]);
        }
        // Needs two entries; a bag of one may repeat the current phrase.
        if (session.bag[0] == session.index)
            std::swap (session.bag[0], session.bag[1]);
    }
    session.cursor = 0;
}

void PhraseChoice::chooseNext (Session& session) noexcept
{
    if (session.catalogueVersion < 17 || session.cursor >= session.bagCount)
        shuffle (session);
    if (session.bagCount < 1)
        return;   // no entry to deal: keep the phrase that plays

    session.index = session.bag[session.cursor];
    session.cursor += 1;

    if (session.soundBankVersion == 0 || session.soundBankVersion == 1)
    {
        for (int part = 0; part < 3; ++part)
        {
            if (session.locks[part])
                continue;
            session.sounds[part] = session.index;
            if (session.soundBankVersion == 1)
                session.soundPresets[part] = session.index % (part == 2 ? 11 : 10);
        }
    }

    // Key 0 asks for a draw, which gives 1 to 24.
    session.resolvedKey = session.key != 0 ? session.key
                                           : (int) (next (session.random) % 24u) + 1;
}

int PhraseChoice::modePitch (int pitch, bool major) noexcept
{
    if (! major)
        return pitch;
    // The double modulo handles negative pitches: -2 gives class 10.
    const int pitchClass = ((pitch % 12) + 12) % 12;
    return (pitchClass == 3 || pitchClass == 8 || pitchClass == 10) ? pitch + 1 : pitch;
}
} // namespace vornith::onenote
