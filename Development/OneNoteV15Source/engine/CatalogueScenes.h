#pragma once

#include "engine/CatalogueTables.h"
#include "engine/SceneTypes.h"

#include <span>

namespace vornith::onenote
{
/** Turns a catalogue index into the scene that plays: a generator run for a generated entry;
    for an authored phrase its backing scene with the authored notes in place of one part;
    and for a cinematic phrase in performance mode a two-phrase arrangement. */
class CatalogueScenes
{
public:
    /** Throws std::runtime_error when the generator rejects the request. With review set the
        listening review's note fixes are applied to authored phrases. */
    static tralvek::Scene generate (int index, bool review);

    /** For a cinematic index (3436..3475): Chords phrase (index - 3436) mod 20 and the Lead
        phrase 20 above it play together over the loop of the longer one; the Bass follows the
        lowest pitch class of the chords two octaves down. Any other index has no arrangement
        and gives its plain scene. */
    static tralvek::Scene generateCinematicArrangement (int index);

    /** The Lead phrase of the arrangement an index plays (whose bends repeat through it). */
    static const AuthoredPhrase& arrangementLead (int index) noexcept;

    /** How often a phrase repeats inside an arrangement: its stored length for a Lead; for a
        Chords phrase the end of its last note rounded up to whole bars. */
    static int repeatLength (const AuthoredPhrase& phrase) noexcept;

    /** Writes the arrangement's Bass (part 1) from its Chords (part 0): at every chord change
        the lowest sounding chord note's pitch class two octaves below the root, at three
        quarters of its velocity, held to the next change; repeated classes merge. */
    static void deriveBass (tralvek::Scene& scene) noexcept;

private:
    static void emptyParts (tralvek::Scene& scene) noexcept;
    static void layPhrase (tralvek::Scene& scene, const AuthoredPhrase& phrase, int loop) noexcept;
};
} // namespace vornith::onenote
