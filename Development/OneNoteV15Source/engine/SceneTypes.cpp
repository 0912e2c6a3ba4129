/*
 * Defines value equality for a generated scene and everything nested in it. Comparing two scenes
 * descends from scalars and effects into cells and parts, and each part descends into its sound,
 * routes and notes. The result is true only if every listed field matches, so a field added to one
 * of these structs must also be added here or differences in it go unnoticed.
 */
#include "engine/SceneTypes.h"

namespace tralvek
{
// Field-wise equality (not memcmp): padding bytes carry no meaning.
bool operator== (const Note& a, const Note& b)
{
    return a.ordinal == b.ordinal && a.start == b.start && a.length == b.length && a.pitch == b.pitch
        && a.velocity == b.velocity && a.openGate == b.openGate;
}

bool operator== (const HarmonicCell& a, const HarmonicCell& b)
{
    return a.start == b.start && a.length == b.length && a.degree == b.degree && a.mask == b.mask && a.root == b.root;
}

bool operator== (const ModRoute& a, const ModRoute& b)
{
    // Amounts are compared exactly, with no tolerance, as are the other floats here; a NaN makes a
    // value unequal even to itself.
    return a.source == b.source && a.destination == b.destination && a.amount == b.amount && a.enabled == b.enabled;
}

bool operator== (const SoundRecipe& a, const SoundRecipe& b)
{
    // All eight route slots count, including those past routeCount, so stale data in an unused
    // slot makes two recipes differ.
    for (int i = 0; i < maxRoutes; ++i)
        if (! (a.routes[i] == b.routes[i]))
            return false;
    return a.wave == b.wave && a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain
        && a.release == b.release && a.cutoff == b.cutoff && a.resonance == b.resonance
        && a.envAmount == b.envAmount && a.envDecay == b.envDecay && a.noise == b.noise
        && a.pitchAmount == b.pitchAmount && a.pitchDecay == b.pitchDecay && a.level == b.level
        && a.pan == b.pan && a.modRate == b.modRate && a.modDepth == b.modDepth && a.modMix == b.modMix
        && a.detune == b.detune && a.fxStyle == b.fxStyle && a.fxDepth == b.fxDepth && a.gain == b.gain
        && a.mono == b.mono && a.routeCount == b.routeCount;
}

bool operator== (const EffectsRecipe& a, const EffectsRecipe& b)
{
    return a.time == b.time && a.feedback == b.feedback && a.tone == b.tone && a.mix == b.mix
        && a.decay == b.decay && a.spread == b.spread && a.scale == b.scale && a.mode == b.mode;
}

bool operator== (const Part& a, const Part& b)
{
    // The scalars and the sound are compared first, so parts that differ there skip the walk over
    // 512 notes.
    if (! (a.role == b.role && a.lo == b.lo && a.hi == b.hi && a.count == b.count && a.layers == b.layers
           && a.locked == b.locked && a.rangeLocked == b.rangeLocked && a.sound == b.sound))
        return false;
    // Slots past count are compared too. Code that shortens a part must reset the freed slots if
    // the result should equal a freshly built part.
    for (int i = 0; i < maxNotes; ++i)
        if (! (a.notes[i] == b.notes[i]))
            return false;
    return true;
}

bool operator== (const Scene& a, const Scene& b)
{
    if (! (a.fx == b.fx && a.seed == b.seed && a.format == b.format && a.version == b.version && a.bars == b.bars
           && a.harmony == b.harmony && a.pocket == b.pocket && a.profile == b.profile
           && a.cellCount == b.cellCount && a.colorCell == b.colorCell && a.sourceBars == b.sourceBars
           && a.patternBars == b.patternBars && a.pattern == b.pattern && a.patternStyle == b.patternStyle
           && a.patternRate == b.patternRate && a.motif == b.motif && a.color == b.color
           && a.category == b.category && a.marked == b.marked && a.swing == b.swing))
        return false;
    // As with notes, cells past cellCount take part in the comparison.
    for (int i = 0; i < maxCells; ++i)
        if (! (a.cells[i] == b.cells[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        if (! (a.parts[i] == b.parts[i]))
            return false;
    return true;
}
} // namespace tralvek
