#pragma once

#include "BundleFixture.h"
#include "HeardNotes.h"
#include "PatchSettings.h"

#include <cstdint>
#include <vector>

namespace quarmelo::test
{
/** The arpeggiator's five settings as the host state stores them. */
struct ArpSetup
{
    bool enabled = true;
    bool latch = false;
    int mode = 0;       // "UP", "DOWN", "UP / DOWN", "RANDOM", "AS PLAYED"
    int rate = 2;       // "1/4" .. "1/32", then "1/4T" .. "1/32T"
    int octaves = 1;
};

/** The settings text, written out by hand in the stored member order. */
juce::String arpText (const ArpSetup& setup);

/** One sine row, no effects, instant attack and a release of a few samples:
    every note rings alone and falls back to true silence, so the rendered
    audio shows each note's first sample and pitch. */
host::PatchSettings isolatedSinePatch();

/** Replaces the instance's arpeggiator settings the way a host does: through
    its saved state, with the "arpeggiator" text changed. True when the state
    read back afterwards carries the new text. */
bool setArpeggiator (host::HostSession& session, const ArpSetup& setup);

/** Renders `total` samples in `block`-sized blocks from `events` and returns
    the notes heard in the left channel. */
std::vector<HeardNote> renderNotes (host::HostSession& session, const juce::MidiBuffer& events, int total, int block);

/** Steps in quarter-note beats of the eight synced rates, as a fraction. */
struct Beats
{
    std::int64_t numerator;
    std::int64_t denominator;
};
Beats rateBeats (int rate);

/** The smallest integer at or above numerator / denominator (both positive). */
std::int64_t ceilDiv (std::int64_t numerator, std::int64_t denominator);

/** The SplitMix64 finaliser of c plus the golden gamma (the published
    constants), written out independently of the instrument's helper. */
std::uint64_t splitMix64 (std::uint64_t c);

/** The pitch step c plays for a pattern (already ordered) in a mode. */
int expectedPitch (const std::vector<int>& pattern, int mode, std::uint64_t c);

/** The pattern for keys pressed in `pressOrder` over `octaves` octaves:
    ascending pitches, or by octave and then order of pressing for "AS PLAYED";
    every pitch once, none above 127. */
std::vector<int> expectedPattern (const std::vector<int>& pressOrder, int octaves, int mode);
} // namespace quarmelo::test
