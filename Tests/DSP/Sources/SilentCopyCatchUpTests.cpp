// Silent unison copies owe their timing, and copies whose rows play no noise
// their noise steps, instead of running them every block; they run them only
// when something needs them: a pitch change, a copy or row brought in
// mid-note, a row turning to noise, or the owed stretch growing past its limit. Each case below was
// rendered by the engine that still ran every silent frame at every block; the
// sums pin those exact output bits, so a copy that rejoins one sample out of
// step, or at a wrong pitch, changes them.

#include "DSP/ZedudeZ1Voice.h"
#include "Fnv1a.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::ZedudeZ1Parameters;
using vornith::dsp::ZedudeZ1Voice;

constexpr double sampleRate = 48000.0;
constexpr std::size_t block = 256;
constexpr std::array<int, 4> heldNotes { 48, 55, 64, 72 };

/** One saw row heard; the other two rows at level 0 and one copy per row, so
    seven copies of every voice are silent and owe their timing. */
ZedudeZ1Parameters oneSawRow()
{
    ZedudeZ1Parameters p;
    p.rows[0].type = 1;
    p.rows[0].level = 0.8;
    p.rows[1].type = 2;
    p.rows[1].level = 0.0;
    p.rows[2].type = 7;
    p.rows[2].level = 0.0;
    p.filterFrequency = 1500.0;
    p.filterResonance = 0.3;
    p.ampEnvelope = { 0.01f, 0.3f, 0.8f, 0.2f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.01f, 0.4f, 0.5f, 0.2f, 0.0f, 0.0f, 0.0f };
    return p;
}

void bringInCopies (ZedudeZ1Parameters& p, std::int32_t copies)
{
    for (auto& row : p.rows)
    {
        row.copies = copies;
        row.unison = 0.7;
        row.spread = 30.0;
    }
}

using Voices = std::array<ZedudeZ1Voice, heldNotes.size()>;

/** What happens to the held voices before block b is rendered. */
using Event = void (*) (std::size_t b, Voices& voices, ZedudeZ1Parameters& patch);

std::uint64_t render (std::size_t blocks, Event event)
{
    auto voices = std::make_unique<Voices>();
    ZedudeZ1Parameters patch = oneSawRow();
    for (std::size_t v = 0; v < voices->size(); ++v)
    {
        auto& voice = (*voices)[v];
        EXPECT_TRUE (voice.prepare (sampleRate, block, v, 0xCA7Cull + v));
        voice.setParameters (patch);
        voice.noteOn (heldNotes[v], 0.8f, v + 1);
    }
    std::vector<float> left (block), right (block);
    quarmelo::test::Fnv1a64 sum;
    double lastBlockEnergy = 0.0;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        event (b, *voices, patch);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (auto& voice : *voices)
            voice.setModulatedParameters (patch);
        ZedudeZ1Voice::renderBatch (voices->data(), voices->size(), left.data(), right.data(), block);
        sum.addSamples (left.data(), left.size());
        sum.addSamples (right.data(), right.size());
        lastBlockEnergy = 0.0;
        for (std::size_t i = 0; i < block; ++i)
            lastBlockEnergy += (double) left[i] * left[i] + (double) right[i] * right[i];
    }
    // The sums pin sound, not silence.
    EXPECT_GT (lastBlockEnergy, 1.0e-3);
    return sum.hash;
}

struct CatchUpCase
{
    const char* name;
    std::size_t blocks;
    Event event;
    std::uint64_t checksum;
};
} // namespace

TEST (SilentCopyCatchUp, CopiesAndRowsBroughtInMidNoteSoundAsWhenEveryFrameRan)
{
    const CatchUpCase cases[] = {
        // Owed frames run at the join itself, well inside the owed limit.
        { "copies join after 20 blocks", 40,
          [] (std::size_t b, Voices&, ZedudeZ1Parameters& p) { if (b == 20) bringInCopies (p, 8); },
          12198432481371579665ull },
        // 70 blocks pass the limit once: part was run in bulk, the rest at the join.
        { "copies join after 70 blocks", 90,
          [] (std::size_t b, Voices&, ZedudeZ1Parameters& p) { if (b == 70) bringInCopies (p, 5); },
          14130273040155132853ull },
        // Rows at level 0 keep their timing in the heard copy; the silent
        // copies' rows join together with them.
        { "rows raised from level 0, then copies join", 90,
          [] (std::size_t b, Voices&, ZedudeZ1Parameters& p)
          {
              if (b == 30)
                  p.rows[1].level = 0.6;
              if (b == 55)
                  p.rows[2].level = 0.9;
              if (b == 60)
                  bringInCopies (p, 3);
          },
          16075702311771295693ull },
        // A bend moves every copy's pitch: owed frames run at the old pitch
        // first, and the copies join later at the bent one.
        { "held chord bent, then copies join", 90,
          [] (std::size_t b, Voices& voices, ZedudeZ1Parameters& p)
          {
              if (b == 25)
                  for (auto& voice : voices)
                      voice.setPitchBendSemitones (2.0f);
              if (b == 40)
                  for (auto& voice : voices)
                      voice.setPitchBendSemitones (-1.5f);
              if (b == 75)
                  bringInCopies (p, 8);
          },
          18321379065769394817ull },
        // A note that ends while its copies owe frames never runs them; the
        // next note starts its rows afresh and its copies join from there.
        { "notes end owing, new notes, copies join", 90,
          [] (std::size_t b, Voices& voices, ZedudeZ1Parameters& p)
          {
              if (b == 20)
                  for (auto& voice : voices)
                      voice.noteOff();
              if (b == 40)
                  for (std::size_t v = 0; v < voices.size(); ++v)
                      voices[v].noteOn (heldNotes[v] + 2, 0.7f, 100 + v);
              if (b == 70)
                  bringInCopies (p, 4);
          },
          7855108599689769001ull },
        // A voice whose release ends part-way through a block takes fewer
        // samples than the voices still held: their copies' owed frames run
        // together without it, for the samples they took, and join later.
        { "one note's release ends mid-block, the held notes' copies join", 90,
          [] (std::size_t b, Voices& voices, ZedudeZ1Parameters& p)
          {
              if (b == 20)
                  voices[0].noteOff();
              if (b == 70)
              {
                  EXPECT_FALSE (voices[0].isNoteActive());
                  EXPECT_TRUE (voices[2].isNoteActive());
                  bringInCopies (p, 8);
              }
          },
          12708853615795133989ull },
        // Noise that nobody heard was owed too; rows that turn to noise later
        // must hear each copy's stream where it would have been.
        { "rows turn to pink and white noise, then copies join", 100,
          [] (std::size_t b, Voices&, ZedudeZ1Parameters& p)
          {
              if (b == 30)
              {
                  p.rows[1].type = 6;
                  p.rows[1].level = 0.5;
              }
              if (b == 65)
              {
                  p.rows[2].type = 5;
                  p.rows[2].level = 0.3;
                  bringInCopies (p, 6);
              }
          },
          6820994853710480873ull },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (render (c.blocks, c.event), c.checksum);
    }
}
