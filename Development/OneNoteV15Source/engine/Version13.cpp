/*
 * Builds a version 13 scene from phrases that match the category and have reviewed set to 1. In
 * category 5 the pattern must also share the chord phrase's variety, so the chord phrase has to be
 * chosen before the pattern and before the final sound changes. Those changes continue the tone
 * stream that the category 5 pattern tone may already have drawn from, which makes their order
 * part of the result. The pattern repeats over the timeline, and two of its four variants can move
 * the later notes by an octave.
 */
#include "engine/Versions.h"

#include "engine/LockRules.h"
#include "engine/MoodSounds.h"
#include "engine/PartTools.h"
#include "engine/SourcePhrases.h"
#include "engine/Sounds.h"
#include "engine/data/Corpus13.h"
#include "engine/data/MoodPockets.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tralvek
{
namespace
{
namespace masks13
{
constexpr PartSoundMasks sounds { 0x7aa53f59275c7992ull, 0x1a9feb617d923623ull, 0x3aafe7487af10070ull };
constexpr std::uint64_t effects = 0x98dd4a80edda09d5ull;
constexpr std::uint64_t tone = 0xe995cafff1a9e05bull;
constexpr std::uint64_t chordSource = 0x2d093a4145c72f00ull;
constexpr std::uint64_t patternSource = 0x843dc9a754f2dbe9ull;
} // namespace masks13

/** The part sounds' mood colour: Chords first, then Pattern, each drawing where it names a unit. */
void moodAdjustments (Scene& scene, int variety, Rng& tone)
{
    SoundRecipe& chords = scene.parts[0].sound;
    SoundRecipe& pattern = scene.parts[2].sound;
    // Noise is cleared for both parts whatever the category. Categories 0 and 4 match no case
    // below, so for them this is the only change and no draw is made.
    chords.noise = 0.0f;
    pattern.noise = 0.0f;
    int index = 0;
    // Chords must stay first in this list: index tells the parts apart, and both take their draws
    // from the same stream, so swapping them would exchange their cutoffs.
    for (SoundRecipe* s : { &chords, &pattern })
    {
        const bool isChords = index++ == 0;
        auto pick = [isChords] (float forChords, float forPattern) { return isChords ? forChords : forPattern; };
        switch (scene.category)
        {
            case 1:
                // A draw of 0.5 gives 0.5 * 2200 + 1900 = 3000.
                s->cutoff = tone.unit() * 2200.0f + 1900.0f;
                s->attack = pick (0.025f, 0.006f);
                s->release = pick (0.65f, 0.22f);
                s->gain = 1.08f;
                break;
            case 2:
                s->cutoff = tone.unit() * 1700.0f + 1200.0f;
                s->attack = pick (0.04f, 0.01f);
                s->release = pick (0.85f, 0.27f);
                s->gain = 1.04f;
                break;
            case 3:
                s->cutoff = tone.unit() * 2200.0f + 1600.0f;
                s->attack = 0.008f;
                s->release = pick (0.32f, 0.12f);
                break;
            case 5:
                if (variety == 3)
                {
                    s->wave = isChords ? 2 : 1;
                    s->gain = 1.1f;
                    s->attack = 0.01f;
                    s->release = pick (0.55f, 0.25f);
                    s->cutoff = tone.unit() * 2000.0f + 1600.0f;
                    s->detune = pick (4.0f, 1.5f);
                }
                else if (variety == 2)
                {
                    s->wave = isChords ? 2 : 0;
                    s->gain = 1.04f;
                    s->attack = pick (0.12f, 0.015f);
                    s->release = pick (1.1f, 0.6f);
                    s->cutoff = tone.unit() * 1700.0f + 900.0f;
                    // The sum is capped at 0.3, so 0.1 becomes 0.17 but 0.25 becomes 0.3. A mix
                    // already above the cap is brought down to it.
                    s->modMix = std::min (s->modMix + 0.07f, 0.3f);
                }
                else if (variety == 1)
                {
                    s->wave = isChords ? 3 : 1;
                    // This case draws twice for each part, gain before cutoff. A draw of 0.5 gives
                    // a gain of 1.475.
                    s->gain = tone.unit() * 0.25f + 1.35f;
                    s->attack = 0.004f;
                    s->release = 0.08f;
                    s->cutoff = tone.unit() * 1500.0f + 1100.0f;
                    s->modDepth *= 0.35f;
                    s->modMix *= 0.4f;
                }
                break;
            default:
                break;
        }
    }
}

void pattern13 (Scene& scene, const corpus13::Phrase& chords, Rng& rng)
{
    const int category = scene.category;
    Part& part = scene.parts[2];
    part.lo = -12;
    part.hi = category == 2 ? 36 : 48;
    part.count = 0;
    // A variety of -1 accepts every variety. Category 5 passes the chord phrase's own, so if no
    // pattern has that variety the list of ids reaches pickSource empty.
    const int id = category == 5 ? source13 (5, false, rng, chords.variety) : source13 (category, false, rng, -1);
    const auto& record = corpus13::phrases[id];
    scene.pattern = scene.motif = id;
    const int variant = (int) (rng.next() & 3u);
    scene.patternStyle = variant;
    scene.patternRate = 960;
    scene.patternBars = record.bars;
    // Variants 2 and 3 are passed as 0 and 1, so they take the same starting register as those two
    // and differ from them only by the lift.
    const int shift = registerShift (record.notes, record.noteCount, part.lo, part.hi, category == 2 ? 12 : 24,
                                     variant < 2 ? variant : variant - 2,
                                     "Source register cannot fit without altering intervals");
    // Variants 2 and 3 move the second half an octave when every note still fits.
    int lift = variant == 2 ? 12 : (variant == 3 ? -12 : 0);
    // Every note is tested, including ones that will sound only before the lift begins, and a
    // single failure cancels it for the whole phrase. With a ceiling of 48, a shifted pitch of 40
    // lifted by 12 reaches 52, so lift becomes 0. patternStyle still records the variant drawn.
    for (int i = 0; i < record.noteCount && lift != 0; ++i)
    {
        const int pitch = record.notes[i].pitch + shift + lift;
        if (pitch < part.lo || pitch > part.hi)
            lift = 0;
    }
    std::vector<HeldGesture> gestures;
    const int pass = record.bars * ticksPerBar;
    for (int offset = 0; pass > 0 && offset < maxPhraseTicks; offset += pass)
        for (int i = 0; i < record.noteCount; ++i)
        {
            const auto& n = record.notes[i];
            const int start = n.start + offset;
            // The test uses the position in the timeline, not in the phrase, so a short phrase can
            // play at its normal pitch first and lifted in later repeats. A note that starts
            // before 15360 and sounds across it is not lifted.
            const int pitch = n.pitch + shift + (start >= 15360 ? lift : 0);
            gestures.push_back ({ start, start + n.length, pitch, n.velocity, -1 });
        }
    placeHeldGestures (scene, part, gestures, { "Source polyphony cannot fit harmonic register", "Pattern event capacity" });
    if (part.count > 0)
        normalize (part);
}
} // namespace

int source13 (int category, bool harmonySource, Rng& rng, int variety)
{
    std::vector<int> ids;
    // The ids are used by callers as indexes into phrases, so id and table position must agree.
    for (const auto& record : corpus13::phrases)
        if (record.category == category && (record.harmonySource != 0) == harmonySource && record.reviewed == 1
            && (variety < 0 || record.variety == variety))
            ids.push_back (record.id);
    return pickSource (ids, rng);
}

Scene build13 (const Request& request)
{
    const auto built = startMoodScene (request, { 13, 0, 5, "V13 requires a reviewed category",
                                                  "Mood performances use eight bars", "Fixed three roles" });
    Scene& scene = *built;
    const int category = scene.category;
    const Scene* existing = request.scene;
    const auto locks = lockSnapshot (request);

    scene.pocket = pocketByCategory[category + 1];
    scene.fx = moodEffects (scene, request.seed, masks13::effects);
    moodSounds (scene, request.seed, masks13::sounds);
    // The stream is kept open across the build: in category 5 the pattern tone draws from it here,
    // and moodAdjustments continues from that point at the end.
    Rng tone (moodStreamState (request.seed, masks13::tone, category));
    if (category == 5)
        experimentalPatternTone (scene.parts[2].sound, tone);

    Rng chordRng (moodStreamState (request.seed, masks13::chordSource, category));
    const int id = chordSourceUnlessLocked (scene, locks, existing, source13 (category, true, chordRng, -1), chordRng);
    const auto& record = corpus13::phrases[id];
    harmonyFromSource (scene, record, id, "Context capacity");

    // Category 2 gets a lower ceiling, 36 instead of 48, and pattern13 applies the same ceiling to
    // the pattern.
    playChordSource (scene.parts[0], record, { -36, category == 2 ? 36 : 48, category == 2 ? 0 : 6 }, scene.color,
                     0.001f, { "Source register cannot fit without altering intervals", "Chord event capacity" });
    bass10 (scene);

    Rng patternRng (moodStreamState (request.seed, masks13::patternSource, category));
    pattern13 (scene, record, patternRng);
    monoUnlessOverlapping (scene.parts[2], 0.82f);
    // Runs after the notes because it needs the chord phrase's variety, and after the earlier
    // sound steps because it overwrites or scales their values.
    moodAdjustments (scene, record.variety, tone);

    finishWithLocks (scene, existing, "Locked range cannot contain complete source phrase");
    return scene;
}
} // namespace tralvek
