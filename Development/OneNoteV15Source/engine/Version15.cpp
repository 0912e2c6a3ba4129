/*
 * Builds a version 15 scene from a chord phrase and a pattern phrase, the second choice leaning
 * towards the first one's pairing. Chord notes keep their full lengths, and one that does not fit
 * raises an error instead of being cut. The pattern is first turned into timed gestures, which are
 * then placed one by one against slices made from the scene. The harmony must therefore be in
 * place before the pattern is built. Mood changes to the sounds come late, so that they override
 * the general shaping.
 */
#include "engine/Versions.h"

#include "engine/ExactPlacement.h"
#include "engine/ExactTimeline.h"
#include "engine/Harmony.h"
#include "engine/LockRules.h"
#include "engine/PartTools.h"
#include "engine/SourcePhrases.h"
#include "engine/Sounds.h"
#include "engine/data/Corpus15.h"
#include "engine/data/MoodPockets.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace tralvek
{
namespace
{
namespace masks15
{
constexpr std::uint64_t effects = 0x05b02a92d663c973ull;
constexpr PartSoundMasks sounds { 0xc62b12f65af759b4ull, 0x6625befeb12d1645ull, 0x06206b070762d2d6ull };
constexpr std::uint64_t chordSource = 0x9df9b75d0995545eull;
constexpr std::uint64_t patternSource = 0x68813f045c2d655full;
constexpr std::uint64_t tone = 0xcf238bc1a19c5c84ull;
} // namespace masks15

const char* const gateMessage = "V15 event capacity or finite gate";

void shapeSound15 (SoundRecipe& sound, Rng& rng)
{
    sound.noise = 0.0f;
    sound.gain = 1.04f;
    sound.resonance = std::min (sound.resonance, 0.16f);
    // A draw of 0.5 gives 2500. For chords and pattern this is provisional: moodAdjustments15
    // replaces it in categories 1, 2, 3 and 5 and scales it in category 4.
    sound.cutoff = rng.unit() * 2600.0f + 1200.0f;
    sound.modDepth *= 0.55f;
    sound.modMix *= 0.65f;
    // Clamping the count keeps the loop within maxRoutes entries, and a negative count simply
    // changes nothing.
    for (int i = 0; i < std::clamp (sound.routeCount, 0, maxRoutes); ++i)
        sound.routes[i].amount *= 0.5f;
}

void sounds15 (Scene& scene, std::uint64_t seed)
{
    fixedRoleSounds (scene, seed, masks15::sounds, shapeSound15);
    patternEnvelope (scene.parts[2].sound, 0.075f, 0.008f, 0.23f, 0.25f, 0.18f);
}

void performChords15 (Part& part, const corpus15::Phrase& record, int shift)
{
    const int pass = record.bars * ticksPerBar;
    for (int offset = 0; pass > 0 && offset < maxPhraseTicks; offset += pass)
        for (int i = 0; i < record.noteCount; ++i)
        {
            const auto& n = record.notes[i];
            const int s = n.start + offset;
            // One test covers empty notes, a full part and notes outside the timeline. The sum is
            // made in long long so that a large length cannot overflow and slip past the limit.
            if (n.length < 1 || part.count >= maxNotes || s < 0 || (long long) s + n.length > maxPhraseTicks)
                throw std::runtime_error (gateMessage);
            appendNote (part, s, n.length, n.pitch + shift,
                        std::clamp ((float) n.velocity / 127.0f * 0.74f, 0.001f, 1.0f));
        }
    normalize (part);
}

} // namespace

std::vector<pattern15::Gesture> pattern15::gestures (const Scene& scene, const corpus15::Phrase& record, int shift,
                                                     int variant)
{
    std::vector<Gesture> gestures;
    const int pass = record.bars * ticksPerBar;
    for (int offset = 0; pass > 0 && offset < maxPhraseTicks; offset += pass)
        for (int i = 0; i < record.noteCount; ++i)
        {
            const auto& n = record.notes[i];
            const int t = n.start + offset;
            int pitch = n.pitch + shift;
            if (record.rootRelative != 0)
            {
                // Root-relative phrases ignore shift and follow the harmony: with root 5, a stored
                // pitch of 7 becomes 5 + 7 + 12 = 24. The last cell starting at or before t wins,
                // which relies on cells being in start order. If there is none, the root stays 0.
                int root = 0;
                for (int c = 0; c < scene.cellCount; ++c)
                    if (scene.cells[c].start <= t)
                        root = scene.cells[c].root;
                pitch = root + n.pitch + 12;
            }
            if (t >= 15360)
                pitch += variant == 1 ? 12 : (variant == 2 ? -12 : 0);
            // Variant 3 changes no octave. It starts everything one bar later, and the modulo
            // brings notes pushed past the end back to the beginning.
            const int start = (variant == 3 ? t + ticksPerBar : t) % maxPhraseTicks;
            // A note crossing the timeline end is split in two. One of length 240 starting 100
            // ticks before the end gives a head of 100 there and a rest of 140 from tick 0, both
            // at the same pitch and velocity.
            const int head = std::min (n.length, maxPhraseTicks - start);
            if (head >= 1)
                gestures.push_back ({ start, start + head, pitch, n.velocity });
            const int rest = n.length - (maxPhraseTicks - start);
            if (rest > 0)
                gestures.push_back ({ 0, rest, pitch, n.velocity });
        }
    // Wrapped pieces are added after later notes although they start at tick 0, so the list has to
    // be sorted. The stable sort keeps phrase order for gestures equal in both start and pitch.
    std::stable_sort (gestures.begin(), gestures.end(), [] (const Gesture& a, const Gesture& b)
                      { return a.start != b.start ? a.start < b.start : a.pitch < b.pitch; });
    return gestures;
}

namespace
{

void moodAdjustments15 (Scene& scene, Rng& tone)
{
    SoundRecipe& chords = scene.parts[0].sound;
    SoundRecipe& pattern = scene.parts[2].sound;
    // Within a case the chords draw before the pattern from one stream, so reordering these lines
    // changes the sound of existing seeds.
    switch (scene.category)
    {
        case 1:
            chords.cutoff = tone.unit() * 2200.0f + 1900.0f;
            chords.attack = 0.025f; chords.release = 0.65f; chords.gain = 1.08f;
            pattern.cutoff = tone.unit() * 2200.0f + 1900.0f;
            pattern.attack = 0.006f; pattern.release = 0.22f; pattern.gain = 1.08f;
            break;
        case 2:
            chords.cutoff = tone.unit() * 1700.0f + 1200.0f;
            chords.attack = 0.04f; chords.release = 0.85f;
            pattern.cutoff = tone.unit() * 1700.0f + 1200.0f;
            pattern.attack = 0.01f; pattern.release = 0.27f;
            break;
        case 3:
            chords.cutoff = tone.unit() * 2200.0f + 1600.0f;
            chords.attack = 0.008f; chords.release = 0.32f;
            pattern.cutoff = tone.unit() * 2200.0f + 1600.0f;
            pattern.attack = 0.008f; pattern.release = 0.12f;
            break;
        case 4:
            // No draws here: the cutoffs left by the earlier shaping are scaled, so 2500 becomes
            // 1875.
            chords.cutoff *= 0.75f; chords.attack = 0.045f; chords.gain = 1.05f;
            pattern.cutoff *= 0.75f; pattern.attack = 0.012f; pattern.gain = 1.05f;
            break;
        case 5:
        {
            chords.wave = 2;
            chords.cutoff = tone.unit() * 2200.0f + 900.0f;
            chords.release = 0.55f; chords.gain = 1.1f;
            // The wave is drawn between the two cutoffs, and the mask limits it to 0 to 3.
            pattern.wave = (int) (tone.next() & 3u);
            pattern.cutoff = tone.unit() * 2200.0f + 900.0f;
            pattern.release = 0.16f; pattern.gain = 1.1f;
            break;
        }
        default:
            break;
    }
}
} // namespace

int source15 (int category, bool harmonySource, Rng& rng, bool additionsOnly, int pairing)
{
    std::vector<int> candidates, preferred;
    for (const auto& record : corpus15::phrases)
    {
        if (record.category != category || (record.harmonySource != 0) != harmonySource
            || (additionsOnly && record.addition != 1))
            continue;
        candidates.push_back (record.id);
        if (pairing != 0 && record.pairing == pairing)
            preferred.push_back (record.id);
    }
    // If the category has no additions, the search is repeated over all its records. No draw has
    // been made yet, and the cleared flag means this happens at most once.
    if (additionsOnly && candidates.empty())
        return source15 (category, harmonySource, rng, false, pairing);
    if (candidates.empty())
        throw std::runtime_error ("No V15 source for category");
    // Preferred records win for three of the four values of the low two bits. Otherwise the pick
    // is from the full list, which still contains them. With no preferred record the extra draw is
    // skipped altogether.
    if (! preferred.empty() && (rng.next() & 3u) != 0)
        return preferred[rng.pick ((std::uint32_t) preferred.size())];
    return candidates[rng.pick ((std::uint32_t) candidates.size())];
}

Scene build15 (const Request& request)
{
    const auto built = startMoodScene (request, { 15, 1, 5, "V15 is additive non-Dark only",
                                                  "V15 uses complete eight-bar phrases", "V15 fixed three roles" });
    Scene& scene = *built;
    const int category = scene.category;
    const Scene* existing = request.scene;
    const auto locks = lockSnapshot (request);

    scene.pocket = pocketByCategory[category + 1];
    scene.fx = moodEffects (scene, request.seed, masks15::effects);
    sounds15 (scene, request.seed);

    Rng chordRng (moodStreamState (request.seed, masks15::chordSource, category));
    const int id = chordSourceUnlessLocked (scene, locks, existing, source15 (category, true, chordRng, false, 0), chordRng);
    const auto& chords = corpus15::phrases[id];
    harmonyFromSource (scene, chords, id, "V15 coarse context capacity");

    Part& a = scene.parts[0];
    a.lo = -36;
    a.hi = category == 2 ? 36 : 48;
    // performChords15 appends and checks capacity against count, so the part must start empty.
    a.count = 0;
    const int chordShift = registerShift (chords.notes, chords.noteCount, -36, a.hi, category == 2 ? 0 : 6, scene.color,
                                          "V15 source register cannot fit without changing intervals");
    performChords15 (a, chords, chordShift);
    bass10 (scene);

    Part& c = scene.parts[2];
    c.lo = -12;
    c.hi = category == 2 ? 36 : 48;
    c.count = 0;
    Rng patternRng (moodStreamState (request.seed, masks15::patternSource, category));
    // From category 2 up, a chord phrase that is not an addition asks for a pattern that is one.
    // source15 drops this demand when the category has none.
    const bool additionsOnly = category >= 2 && chords.addition == 0;
    const int patternId = source15 (category, false, patternRng, additionsOnly, chords.pairing);
    const auto& pattern = corpus15::phrases[patternId];
    scene.pattern = scene.motif = patternId;
    const int variant = (int) (patternRng.next() & 3u);
    scene.patternStyle = variant;
    scene.patternRate = 960;
    scene.patternBars = pattern.bars;
    // Root-relative patterns get their register from the cell roots inside gestures, so only the
    // others need a shift. Variants 2 and 3 share the registers of 0 and 1.
    int patternShift = 0;
    if (pattern.rootRelative == 0)
        patternShift = registerShift (pattern.notes, pattern.noteCount, c.lo, c.hi, category == 2 ? 12 : 24,
                                      variant < 2 ? variant : variant - 2,
                                      "V15 source register cannot fit without changing intervals");
    const auto gestures = pattern15::gestures (scene, pattern, patternShift, variant);
    const auto slices = exact15::timeline (scene, 0);
    exact15::Placement placement (c, slices);
    for (const auto& g : gestures)
        placement.place (g);
    normalize (c);
    // Checked after placement, because overlaps depend on the notes actually written.
    monoUnlessOverlapping (c, 0.82f);

    // This stream is used for the mood step alone, and the step has to follow sounds15, whose
    // cutoffs, gains and releases it replaces or scales.
    Rng tone (moodStreamState (request.seed, masks15::tone, category));
    moodAdjustments15 (scene, tone);

    // Locks are handled last, once notes and sounds are complete.
    finishWithLocks (scene, existing, "V15 locked range cannot contain source performance");
    return scene;
}
} // namespace tralvek
