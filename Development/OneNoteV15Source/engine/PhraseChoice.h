#pragma once

#include "OneNote/OneNoteRecords.h"

#include <cstdint>

namespace vornith::onenote
{
/** Which phrase plays next: a shuffled bag of the catalogue entries of the session's mood
    (and genre), dealt one by one, reshuffled when empty. Everything is driven by the
    session's own SplitMix64 state, so a restored session continues the same order. */
class PhraseChoice
{
public:
    /** SplitMix64: advances state and returns the mixed value. */
    static std::uint64_t next (std::uint64_t& state) noexcept;

    /** Refills the bag with every available entry of the session's mood (and genre, which
        leaves out authored phrases) in a fresh order that does not start with the phrase
        now playing; upgrades the session to catalogue version 17. */
    static void shuffle (Session& session) noexcept;

    /** Deals the next phrase, refreshes the unlocked parts' sound sources and resolves a
        random key. */
    static void chooseNext (Session& session) noexcept;

    /** Moves a natural-minor pitch to the major key: the minor third, sixth and seventh go up
        one semitone; with major false the pitch is returned unchanged. */
    static int modePitch (int pitch, bool major) noexcept;
};
} // namespace vornith::onenote
