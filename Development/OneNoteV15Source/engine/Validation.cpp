/*
 * Runs the checks common to all versions, then hands the scene to the validator of its own version
 * and returns the collected messages. A bad header or a broken timeline ends the run early,
 * because later steps loop over the cells and select a validator by version. Most other faults
 * only add a message. The order of the calls matters, since throwFirst raises the first message as
 * the error.
 */
#include "engine/Validation.h"

#include "engine/Names.h"
#include "engine/PartTools.h"
#include "engine/data/Corpus10.h"

#include <cmath>
#include <stdexcept>

namespace tralvek
{
namespace
{
// Both bounds are inclusive, and NaN and infinities fail.
bool within (float value, float lo, float hi) { return std::isfinite (value) && value >= lo && value <= hi; }

// Versions 9 and 10 have four bars, while 11 to 13 and 15 have eight. The bounds on cellCount
// protect the loops over the cell array.
bool headerIsSound (const Scene& s)
{
    const bool knownVersion = (s.version >= 9 && s.version <= 13) || s.version == 15;
    return s.format == 1 && s.profile >= 0 && s.profile <= 6 && s.cellCount >= 1 && s.cellCount <= maxCells
        && knownVersion && s.bars == (s.version >= 11 ? 8 : 4) && s.pocket >= 0 && s.pocket <= 6;
}

// Cells must follow each other without gap or overlap, so each start equals the sum of the lengths
// before it. A bad cell returns false and stops validation; a wrong total adds a message but still
// returns true.
bool timelineIsSound (const Scene& s, Messages& messages)
{
    const int total = s.bars * ticksPerBar;
    long long running = 0;
    for (int i = 0; i < s.cellCount; ++i)
    {
        const auto& c = s.cells[i];
        // With lengths 3840 and 1920, the third cell must start at 5760. A start equal to the
        // running sum but at or past the phrase end is refused as well.
        if (c.start != running || c.start < 0 || c.start >= total || c.length < 1 || c.length > total
            || c.degree < 0 || c.degree > 6)
        {
            messages.emplace_back ("Invalid harmonic timeline");
            return false;
        }
        running += c.length;
    }
    if (running != total)
        messages.emplace_back ("Phrase length mismatch");
    return true;
}

bool effectsAreSound (const EffectsRecipe& fx)
{
    return within (fx.time, 0.125f, 2.0f) && within (fx.feedback, 0.0f, 0.7f) && within (fx.tone, 200.0f, 15000.0f)
        && within (fx.mix, 0.0f, 1.0f) && within (fx.decay, 0.0f, 0.85f) && within (fx.spread, 0.1f, 0.95f)
        && within (fx.scale, 0.5f, 1.5f) && fx.mode >= 0 && fx.mode <= 5;
}

bool recipeIsSound (const SoundRecipe& r)
{
    return r.wave >= 0 && r.wave <= 3 && r.routeCount >= 0 && r.routeCount <= maxRoutes
        && within (r.attack, 0.0001f, 10.0f) && within (r.decay, 0.001f, 10.0f) && within (r.sustain, 0.0f, 1.0f)
        && within (r.release, 0.005f, 10.0f) && within (r.cutoff, 20.0f, 20000.0f)
        && within (r.resonance, 0.0f, 0.9f) && within (r.envAmount, -6.0f, 6.0f)
        && within (r.envDecay, 0.001f, 10.0f) && within (r.noise, 0.0f, 1.0f)
        && within (r.pitchAmount, -48.0f, 48.0f) && within (r.pitchDecay, 0.001f, 10.0f)
        && within (r.level, 0.0f, 1.0f) && within (r.pan, -1.0f, 1.0f) && within (r.modRate, 0.01f, 20.0f)
        && within (r.modDepth, 0.0f, 1.0f) && within (r.modMix, 0.0f, 1.0f) && within (r.detune, 0.0f, 30.0f)
        && within (r.fxDepth, 0.0f, 32.0f) && within (r.gain, 1.0f, 4.0f);
}

void checkNotes (const Part& part, int index, int total, Messages& messages)
{
    // The register lo..hi binds only a part that carries just its own layer bit, such as 4 for
    // index 2. A part with other layers is held to -60..60 alone.
    const bool ownLayer = part.layers == (1 << index);
    for (int i = 0; i < part.count; ++i)
    {
        const Note& n = part.notes[i];
        // The sum is widened so that a huge start or length cannot overflow before it is compared.
        const long long end = (long long) n.start + n.length;
        // Ordinals count from 1 in array order, so inserting or removing a note means renumbering
        // those after it.
        const bool bad = n.ordinal != i + 1 || n.start < 0 || n.start >= total || n.length <= 0 || n.length > total
                      || end > total || n.pitch < -60 || n.pitch > 60
                      || (ownLayer && (n.pitch < part.lo || n.pitch > part.hi))
                      || ! within (n.velocity, 0.001f, 1.0f);
        if (bad)
            messages.emplace_back ("Invalid note");
        if (i == 0)
            continue;
        if (n.start < part.notes[i - 1].start)
            messages.emplace_back ("Unsorted notes");
        // All earlier notes are compared, not just the previous one, because a long note can still
        // sound after several others have started. Equal pitches may touch end to start.
        for (int j = 0; j < i; ++j)
        {
            const Note& earlier = part.notes[j];
            if (earlier.pitch == n.pitch && (long long) earlier.start + earlier.length > n.start)
                messages.emplace_back ("Overlapping repeated note");
        }
    }
}

void checkPart (const Part& part, int index, int total, Messages& messages)
{
    if (! allowedV4 (part.role))
    {
        messages.emplace_back ("Role excluded from V4");
        // The cast to unsigned turns a negative role into a large number, so this one test refuses
        // both ends. A role from 0 to 15 that allowedV4 refuses gets its message, and the
        // remaining checks go on.
        if ((std::uint32_t) part.role > 15)
        {
            messages.emplace_back ("Invalid part");
            return;
        }
    }
    // A negative count is refused as well: the note loops rely on 0..512.
    if (part.count < 0 || part.count > maxNotes || part.lo < -60 || part.lo > 60 || part.hi < -60 || part.hi > 60
        || part.hi - part.lo < 11 || part.layers < 1 || part.layers > 7)
    {
        // A register spanning at least 11 semitones holds twelve neighbouring pitches, so each
        // pitch class has a place in it.
        messages.emplace_back ("Invalid part");
        return;
    }
    const auto& r = part.sound;
    // Depth and gain are tested again in recipeIsSound, so a bad value gives two messages, with
    // this one first.
    if (r.fxStyle < 0 || r.fxStyle > 3 || ! within (r.fxDepth, 0.0f, 32.0f) || ! within (r.gain, 1.0f, 4.0f))
        messages.emplace_back ("Invalid V4 sound");
    if (! recipeIsSound (r))
        messages.emplace_back ("Invalid sound recipe");
    // A bad routeCount is reported above but does not stop the checks, so it is clamped here to
    // keep the loop inside the route array.
    const int routes = r.routeCount < 0 ? 0 : (r.routeCount > maxRoutes ? maxRoutes : r.routeCount);
    for (int i = 0; i < routes; ++i)
    {
        const auto& route = r.routes[i];
        if (route.source < 0 || route.source > 4 || route.destination < 0 || route.destination > 3
            || ! std::isfinite (route.amount) || std::fabs (route.amount) > 24.0f)
            messages.emplace_back ("Invalid modulation route");
    }
    checkNotes (part, index, total, messages);
}

void checkHistoricalSeed (const Scene& s, Messages& messages)
{
    // A negative category makes no claim to check, and versions after 11 compare the category in
    // their own validators.
    if (s.category < 0 || s.version > 11)
        return;
    if (s.version == 9 || s.version == 11)
    {
        if (s.category != 0)
            messages.emplace_back ("Historical seed does not belong to this category");
        return;
    }
    // Only version 10 gets this far. Its validator reports a bad harmony id without ending
    // validation, so the range is tested again before the table is read.
    if (s.harmony < 0 || s.harmony >= corpus10::harmonyCount)
        return;
    const int first = corpus10::harmonies[s.harmony].id;
    // The category follows from the id of the harmony row: 16 and 25 belong to 1, 28 to 2 and the
    // others to 0.
    const int expected = (first == 16 || first == 25) ? 1 : (first == 28 ? 2 : 0);
    if (s.category != expected)
        messages.emplace_back ("Historical seed does not belong to this category; use an archive address");
}

void checkVersion (const Scene& s, Messages& messages)
{
    switch (s.version)
    {
        case 9:  validateV9 (s, messages); break;
        case 10: validateV10 (s, messages); break;
        case 11: validateV11 (s, messages); break;
        case 12: validateV12 (s, messages); break;
        case 13: validateV13 (s, messages); break;
        // headerIsSound admits only 9 to 13 and 15, so 15 is what remains here. A new version
        // needs its own case as well as a place in that test.
        default: validateV15 (s, messages); break;
    }
}
} // namespace

Messages validate (const Scene& s)
{
    Messages messages;
    if (s.category < -1 || s.category > 5)
        messages.emplace_back ("Invalid category");
    if (! headerIsSound (s))
    {
        messages.emplace_back ("Invalid scene header");
        return messages;
    }
    if (! timelineIsSound (s, messages))
        return messages;
    const int total = s.bars * ticksPerBar;
    if (! std::isfinite (s.swing) || s.swing < 0.5f || s.swing > 0.61f)
        messages.emplace_back ("Invalid swing");
    if (s.parts[0].role != Block::Chords)
        messages.emplace_back ("V9 requires Chords in Part A");
    if (! effectsAreSound (s.fx))
        messages.emplace_back ("Invalid FX recipe");
    for (int j = 0; j < 3; ++j)
        checkPart (s.parts[j], j, total, messages);
    checkVersion (s, messages);
    checkHistoricalSeed (s, messages);
    // The bounds are a lowest and a highest root; when they cross, no root suits the scene.
    const auto bounds = rootBounds (s);
    if (bounds.first > bounds.second)
        messages.emplace_back ("No valid root");
    return messages;
}

// An empty list passes without effect.
void throwFirst (const Messages& messages)
{
    if (! messages.empty())
        throw std::runtime_error (messages.front());
}
} // namespace tralvek
