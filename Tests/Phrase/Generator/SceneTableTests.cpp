/*
 * Rebuilds scenes from stored requests and compares them with recorded results, so that a change
 * in what a seed produces shows up. Each table row gives a version, a seed and a category, then
 * the choices and note counts the scene must have and a 64-bit digest of its content. The test
 * checks the readable fields before the digest, so a failure of the digest alone points to content
 * the row does not list. Digests depend on the order in which digestOf feeds the fields; changing
 * that order makes the recorded values stale.
 */
#include "Fnv1a.h"
#include "TestScenes.h"

#include "engine/Validation.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tralvek;
using tralvek::testing::makeScene;

namespace
{
/** FNV-1a over every field of a scene (floats by their bits), so a stored seed must rebuild
    the same phrase on every build. */
struct Digest
{
    quarmelo::test::Fnv1a64 fnv;

    void add (std::uint64_t value) { fnv.addWord (value); }
    // The step through uint32_t zero-extends: -1 is hashed as 0x00000000FFFFFFFF. A direct cast to
    // 64 bits would sign-extend it and alter the digest of rows whose category or colorCell is -1.
    void add (std::int32_t value) { add ((std::uint64_t) (std::uint32_t) value); }
    void add (bool value) { add ((std::uint64_t) value); }
    // Hashing the bits is stricter than ==: 0.0f and -0.0f compare equal but give different
    // digests, and so does a difference in the last bit.
    void add (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        add ((std::uint64_t) bits);
    }
};

std::uint64_t digestOf (const Scene& s)
{
    Digest d;
    for (float f : { s.fx.time, s.fx.feedback, s.fx.tone, s.fx.mix, s.fx.decay, s.fx.spread, s.fx.scale })
        d.add (f);
    d.add (s.fx.mode);
    d.add (s.seed);
    for (std::int32_t v : { s.format, s.version, s.bars, s.harmony, s.pocket, s.profile, s.cellCount, s.colorCell,
                            s.sourceBars, s.patternBars, s.pattern, s.patternStyle, s.patternRate, s.motif, s.color,
                            s.category })
        d.add (v);
    d.add (s.marked);
    d.add (s.swing);
    // This runs over the whole container and does not stop at cellCount, so values left in unused
    // cells count towards the digest.
    for (const auto& c : s.cells)
    {
        for (std::int32_t v : { c.start, c.length, c.degree, (std::int32_t) c.mask, c.root })
            d.add (v);
    }
    for (const auto& p : s.parts)
    {
        for (std::int32_t v : { (std::int32_t) p.role, p.lo, p.hi, p.count, p.layers })
            d.add (v);
        d.add (p.locked);
        d.add (p.rangeLocked);
        const auto& r = p.sound;
        d.add (r.wave);
        for (float f : { r.attack, r.decay, r.sustain, r.release, r.cutoff, r.resonance, r.envAmount, r.envDecay,
                         r.noise, r.pitchAmount, r.pitchDecay, r.level, r.pan, r.modRate, r.modDepth, r.modMix,
                         r.detune, r.fxDepth, r.gain })
            d.add (f);
        d.add (r.fxStyle);
        d.add (r.mono);
        d.add (r.routeCount);
        for (const auto& route : r.routes)
        {
            d.add (route.source);
            d.add (route.destination);
            d.add (route.amount);
            d.add (route.enabled);
        }
        // Notes stop at count, unlike the cells and routes above, so leftovers past the last note
        // do not matter.
        for (int i = 0; i < p.count; ++i)
        {
            const auto& n = p.notes[i];
            for (std::int32_t v : { n.ordinal, n.start, n.length, n.pitch })
                d.add (v);
            d.add (n.velocity);
            d.add (n.openGate);
        }
    }
    return d.fnv.hash;
}

// Rows fill this struct by position. Its members are all integers, so two swapped columns would
// still compile and compare the wrong values.
struct SceneFacts
{
    int version;
    std::uint64_t seed;
    int category;
    int harmony, pocket, cellCount, color, colorCell, pattern, motif, patternStyle, patternRate;
    // Note counts of parts 0, 1 and 2: the first row expects 16, 1 and 32.
    int chords, bass, patternNotes;
    std::uint64_t digest;
};

// Requests the catalogue and the tests rely on, with the scene each one must build.
const SceneFacts table[] = {
    { 9, 700330ull, -1, 4, 1, 8, 0, -1, 9, 27, 4, 480, 16, 1, 32, 0xF7DEC6D7BAA1DA0Cull },
    { 9, 700331ull, -1, 7, 3, 2, 1, -1, 5, 20, 1, 240, 9, 2, 32, 0x955C9B9FC59DCE99ull },
    { 9, 42ull, 0, 6, 0, 2, 1, -1, 5, 20, 0, 640, 8, 2, 24, 0x00E777BE8900D791ull },
    { 10, 1ull, -1, 36, 0, 8, 14, 1, 5, 8, 2, 160, 27, 1, 96, 0x5AC3ABC3DCB9896Bull },
    { 10, 2024ull, -1, 5, 3, 6, 0, -1, 1, 2, 0, 320, 21, 4, 12, 0x8B579209E13F2688ull },
    { 10, 77ull, -1, 30, 1, 8, 11, 4, 5, 7, 0, 160, 26, 1, 96, 0x804AC71496E7C766ull },
    { 11, 5ull, 0, 3, 6, 8, 1, -1, 23, 3, 0, 320, 86, 8, 80, 0x230C0F87F10A6FD3ull },
    { 11, 99ull, -1, 0, 3, 8, 1, -1, 27, 7, 1, 480, 80, 6, 32, 0x79D8543ECC7D8327ull },
    { 12, 3ull, 2, 2, 6, 4, 0, -1, 12, 12, 1, 960, 64, 4, 32, 0xB092435A09B2C184ull },
    { 12, 3ull, 5, 123, 3, 4, 0, -1, 120, 120, 0, 960, 70, 4, 54, 0xA8860EAB5FDB886Bull },
    { 13, 8ull, 0, 238, 0, 4, 1, -1, 256, 256, 1, 960, 14, 3, 108, 0x47A83FE97F9A0088ull },
    { 13, 8ull, 4, 88, 1, 8, 1, -1, 119, 119, 1, 960, 76, 8, 39, 0xECDCB80C8109A85Bull },
    { 15, 11ull, 1, 25, 6, 8, 0, -1, 26, 26, 3, 960, 56, 8, 109, 0x360F6FFCD9525C77ull },
    { 15, 11ull, 3, 51, 1, 8, 0, -1, 247, 247, 3, 960, 98, 8, 111, 0x647F437E49A3965Full },
    { 15, 12345ull, 5, 151, 3, 8, 1, -1, 160, 160, 3, 960, 104, 6, 32, 0x167777FD42538FB9ull },
};
} // namespace

TEST (SceneTable, EachRequestBuildsItsScene)
{
    for (const auto& f : table)
    {
        SCOPED_TRACE (::testing::Message() << "version " << f.version << " seed " << f.seed << " category " << f.category);
        // The seed comes before the version here, the reverse of the row order, and a swap would
        // still compile.
        auto s = makeScene (f.seed, f.version, f.category);
        EXPECT_EQ (s->version, f.version);
        EXPECT_EQ (s->seed, f.seed);
        EXPECT_EQ (s->category, f.category);
        EXPECT_EQ (s->harmony, f.harmony);
        EXPECT_EQ (s->pocket, f.pocket);
        EXPECT_EQ (s->cellCount, f.cellCount);
        EXPECT_EQ (s->color, f.color);
        EXPECT_EQ (s->colorCell, f.colorCell);
        EXPECT_EQ (s->pattern, f.pattern);
        EXPECT_EQ (s->motif, f.motif);
        EXPECT_EQ (s->patternStyle, f.patternStyle);
        EXPECT_EQ (s->patternRate, f.patternRate);
        EXPECT_EQ (s->parts[0].count, f.chords);
        EXPECT_EQ (s->parts[1].count, f.bass);
        EXPECT_EQ (s->parts[2].count, f.patternNotes);
        // On failure the actual digest is printed in hex, the form used in the table, because
        // gtest shows integers in decimal.
        EXPECT_EQ (digestOf (*s), f.digest) << std::hex << "0x" << digestOf (*s);
        // The digest proves only that the scene is the recorded one; this checks that it also
        // keeps the engine's rules.
        EXPECT_TRUE (validate (*s).empty());
    }
}
