// The noise that held-back copies owe steps inside the ladder's steady-stretch
// loop. Each stream must come out exactly where stepping it alone would have
// put it, the ladders must give the same outputs as without it, and copies
// that later become audible must sound as if their noise had been settled at
// every block's end.

#include "DSP/TembraV2/Ladder.h"
#include "DSP/TembraV2/NoiseLaneStep.h"
#include "DSP/TembraV2/Oscillator.h"
#include "DSP/ZedudeZ1Voice.h"
#include "OscillatorInspector.h"
#include "VoiceTestSupport.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::ZedudeZ1Parameters;
using vornith::dsp::ZedudeZ1Voice;
using vornith::dsp::tembra_v2::Ladder;
using vornith::dsp::tembra_v2::Oscillator;
using vornith::dsp::tembra_v2::noiseLanes::CarriedNoiseLanes;
using vornith::dsp::tembra_v2::OscillatorInspector;
using vornith::dsp::ZedudeZ1VoiceInspector;

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

constexpr std::size_t maxCopies = CarriedNoiseLanes::capacity;

/** Copies whose noise streams differ (each its own seed) and a twin of each
    that steps alone, one advanceNoise at a time. */
struct NoiseCopies
{
    std::array<Oscillator, maxCopies> carried;
    std::array<Oscillator, maxCopies> alone;

    explicit NoiseCopies (std::size_t count)
    {
        for (std::size_t c = 0; c < count; ++c)
        {
            for (auto* copy : { &carried[c], &alone[c] })
            {
                EXPECT_TRUE (copy->prepare (48000.0, 256));
                copy->reset (0xA11CE + 7919 * c, c % 8);
                copy->beginNote (31 + c);
            }
        }
    }
};

Ladder settledLadder (double cutoff, double resonance)
{
    Ladder ladder;
    EXPECT_TRUE (ladder.prepare (48000.0));
    EXPECT_TRUE (ladder.setParameters ({ cutoff, resonance, 3.0 }));
    for (int n = 0; n < 4; ++n)
        ladder.processSample (0.0);
    ladder.reset();
    ladder.processSample (0.0); // the first step finds the glides at rest
    EXPECT_TRUE (ladder.glidesAtRest());
    return ladder;
}

/** A stretch of `pairs` ladder pairs (left and right fed differently), their
    inputs, outputs and a reference copy of every ladder. */
struct LadderStretch
{
    static constexpr int maxLength = Ladder::maximumStretchLength;
    int pairs;
    int length;
    std::array<Ladder, Ladder::maximumBatchPairs> lefts, rights;
    std::array<std::array<double, maxLength>, Ladder::maximumBatchPairs> inL {}, inR {}, outL {}, outR {};
    std::array<Ladder*, Ladder::maximumBatchPairs> l {}, r {};
    std::array<const double*, Ladder::maximumBatchPairs> il {}, ir {};
    std::array<double*, Ladder::maximumBatchPairs> ol {}, orr {};

    LadderStretch (int pairCount, int stretchLength, double inputScale) : pairs (pairCount), length (stretchLength)
    {
        for (std::size_t i = 0; i < (std::size_t) pairs; ++i)
        {
            lefts[i] = settledLadder (300.0 + 900.0 * (double) i, 0.2 + 0.05 * (double) i);
            rights[i] = lefts[i];
            for (std::size_t t = 0; t < (std::size_t) length; ++t)
            {
                inL[i][t] = inputScale * std::sin (0.07 * (double) (t + 3 * i));
                inR[i][t] = inputScale * std::cos (0.05 * (double) (t + i));
            }
            l[i] = &lefts[i];
            r[i] = &rights[i];
            il[i] = inL[i].data();
            ir[i] = inR[i].data();
            ol[i] = outL[i].data();
            orr[i] = outR[i].data();
        }
    }

    bool run (CarriedNoiseLanes* carried) noexcept
    {
        return Ladder::processStereoStretch (l.data(), r.data(), il.data(), ir.data(), ol.data(), orr.data(), pairs,
                                             length, carried);
    }
};

/** Loads the copies into lanes as the voice does: spare lanes up to a whole
    vector of eight repeat the first copy. */
void loadLanes (NoiseCopies& copies, std::size_t count, CarriedNoiseLanes& lanes)
{
    lanes.count = (count + 7) / 8 * 8;
    lanes.steps = 0;
    for (std::size_t j = 0; j < lanes.count; ++j)
        copies.carried[j < count ? j : 0].loadNoiseLane (lanes, j);
}

/** Every copy's stream where its twin, stepped alone, stands (reading it
    runs what it still owes). */
void expectStreamsMatch (const NoiseCopies& copies, std::size_t count)
{
    for (std::size_t c = 0; c < count; ++c)
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (OscillatorInspector::noiseState (copies.carried[c]), OscillatorInspector::noiseState (copies.alone[c]));
        EXPECT_TRUE (sameBits (OscillatorInspector::whiteSample (copies.carried[c]), OscillatorInspector::whiteSample (copies.alone[c])));
        EXPECT_TRUE (sameBits (OscillatorInspector::pinkSample (copies.carried[c]), OscillatorInspector::pinkSample (copies.alone[c])));
        EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (copies.carried[c]), OscillatorInspector::noiseAdvanceCount (copies.alone[c]));
    }
}
} // namespace

TEST (CarriedNoise, StreamsCarriedThroughALadderStretchStepAsAloneAndLeaveTheLaddersAsTheyWere)
{
    struct Case
    {
        std::size_t copies;
        int pairs;
        int length;
    };
    // One vector with spare lanes, whole vectors, more vectors than a sample
    // has stages, every lane; stretches of one sample up to the longest; one
    // ladder group and several.
    const Case cases[] = { { 1, 1, 1 }, { 5, 1, 17 }, { 8, 8, 64 }, { 20, 3, 64 }, { 64, 8, 40 }, { 64, 2, 64 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.copies << " copies, " << c.pairs << " pairs, length " << c.length);
        auto copies = std::make_unique<NoiseCopies> (c.copies);
        // Steps owed from earlier blocks: the carried ones are the oldest.
        const std::size_t owed = 300;
        std::vector<Oscillator*> owing;
        for (std::size_t k = 0; k < c.copies; ++k)
            owing.push_back (&copies->carried[k]);
        Oscillator::advanceNoiseStepsTogether (owing.data(), owing.size(), owed);
        for (std::size_t k = 0; k < c.copies; ++k)
        {
            for (std::size_t i = 0; i < owed; ++i)
                copies->alone[k].advanceNoise();
            ASSERT_EQ (copies->carried[k].owedNoiseSteps(), owed);
        }

        auto lanes = std::make_unique<CarriedNoiseLanes>();
        loadLanes (*copies, c.copies, *lanes);
        LadderStretch carrying (c.pairs, c.length, 0.8);
        LadderStretch plain (c.pairs, c.length, 0.8);
        ASSERT_TRUE (carrying.run (lanes.get()));
        ASSERT_TRUE (plain.run (nullptr));
        ASSERT_EQ (lanes->steps, (std::size_t) c.length);
        for (std::size_t k = 0; k < c.copies; ++k)
        {
            copies->carried[k].takeOwedNoiseLane (*lanes, k);
            EXPECT_EQ (copies->carried[k].owedNoiseSteps(), owed - (std::size_t) c.length);
        }
        expectStreamsMatch (*copies, c.copies);

        for (std::size_t i = 0; i < (std::size_t) c.pairs; ++i)
        {
            EXPECT_TRUE (carrying.lefts[i].runtimeExactlyMatches (plain.lefts[i]));
            EXPECT_TRUE (carrying.rights[i].runtimeExactlyMatches (plain.rights[i]));
            for (std::size_t t = 0; t < (std::size_t) c.length; ++t)
            {
                ASSERT_TRUE (sameBits (carrying.outL[i][t], plain.outL[i][t])) << "pair " << i << ", t " << t;
                ASSERT_TRUE (sameBits (carrying.outR[i][t], plain.outR[i][t])) << "pair " << i << ", t " << t;
            }
        }
    }
}

TEST (CarriedNoise, RefusedStretchesSayHowManyStepsTheCarriedStreamsTook)
{
    constexpr std::size_t count = 12;
    // Refused before the loop (an unusable length): the lanes take no step.
    {
        auto copies = std::make_unique<NoiseCopies> (count);
        auto lanes = std::make_unique<CarriedNoiseLanes>();
        loadLanes (*copies, count, *lanes);
        const auto before = *lanes;
        LadderStretch tooLong (2, Ladder::maximumStretchLength, 0.5);
        tooLong.length = Ladder::maximumStretchLength + 1;
        EXPECT_FALSE (tooLong.run (lanes.get()));
        EXPECT_EQ (lanes->steps, 0u);
        EXPECT_EQ (std::memcmp (lanes->state, before.state, sizeof lanes->state), 0);
        EXPECT_EQ (std::memcmp (lanes->lowpass, before.lowpass, sizeof lanes->lowpass), 0);
    }
    // Refused by the loop (an input beyond the runaway bound): the ladders
    // are left for the sample-by-sample steps, but the streams took every
    // step and stand where stepping alone puts them.
    {
        auto copies = std::make_unique<NoiseCopies> (count);
        std::vector<Oscillator*> owing;
        for (std::size_t k = 0; k < count; ++k)
            owing.push_back (&copies->carried[k]);
        Oscillator::advanceNoiseStepsTogether (owing.data(), owing.size(), 64);
        for (std::size_t k = 0; k < count; ++k)
            for (int i = 0; i < 64; ++i)
                copies->alone[k].advanceNoise();
        auto lanes = std::make_unique<CarriedNoiseLanes>();
        loadLanes (*copies, count, *lanes);
        LadderStretch runaway (2, 64, 40.0);
        const auto leftBefore = runaway.lefts[0];
        EXPECT_FALSE (runaway.run (lanes.get()));
        EXPECT_TRUE (runaway.lefts[0].runtimeExactlyMatches (leftBefore));
        ASSERT_EQ (lanes->steps, 64u);
        for (std::size_t k = 0; k < count; ++k)
            copies->carried[k].takeOwedNoiseLane (*lanes, k);
        expectStreamsMatch (*copies, count);
    }
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t block = 256;
constexpr std::array<int, 8> heldNotes { 36, 43, 48, 55, 60, 64, 67, 72 };

/** One saw row heard through the ladder, one copy a row: the other seven
    copies of every voice are silent and hold their noise back. */
ZedudeZ1Parameters oneSawRow()
{
    ZedudeZ1Parameters p = quarmelo::test::voice::sawThroughLadder (1000.0, 0.4);
    p.rows[1].type = 2;
    p.rows[2].type = 7;
    p.ampEnvelope = { 0.01f, 0.3f, 0.8f, 0.2f, 0.0f, 0.0f, 0.0f };
    return p;
}

using Voices = std::array<ZedudeZ1Voice, heldNotes.size()>;

std::unique_ptr<Voices> heldChord (const ZedudeZ1Parameters& patch)
{
    auto voices = std::make_unique<Voices>();
    for (std::size_t v = 0; v < voices->size(); ++v)
    {
        auto& voice = (*voices)[v];
        EXPECT_TRUE (voice.prepare (sampleRate, block, v, 0xF00Dull + v));
        voice.setParameters (patch);
        voice.noteOn (heldNotes[v], 0.8f, v + 1);
    }
    return voices;
}

/** Reading a copy's noise runs what it owes: done before every block, no copy
    owes enough for a stretch to carry any of it. */
void settleEveryCopysNoise (const Voices& voices)
{
    for (const auto& voice : voices)
        for (std::size_t k = 0; k < ZedudeZ1Voice::copyCount; ++k)
            (void) OscillatorInspector::noiseState (ZedudeZ1VoiceInspector::oscillator (voice, k));
}
} // namespace

TEST (CarriedNoise, HeldBackCopiesThatBecomeAudibleSoundAsIfTheirNoiseWereSettledAtEveryBlock)
{
    struct Case
    {
        const char* name;
        std::size_t changeAt; // past the owed limit (32 blocks), so stretches carry noise before it
        void (*change) (ZedudeZ1Parameters&);
    };
    const Case cases[] = {
        { "a silent row turns to white noise", 40,
          [] (ZedudeZ1Parameters& p)
          {
              p.rows[1].type = 5;
              p.rows[1].level = 0.7;
          } },
        { "copies join with rows of pink noise", 45,
          [] (ZedudeZ1Parameters& p)
          {
              for (auto& row : p.rows)
              {
                  row.copies = 8;
                  row.unison = 0.6;
                  row.spread = 25.0;
              }
              p.rows[2].type = 6;
              p.rows[2].level = 0.5;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZedudeZ1Parameters patch = oneSawRow();
        auto carrying = heldChord (patch);
        auto settling = heldChord (patch);
        std::vector<float> leftA (block), rightA (block), leftB (block), rightB (block);
        double energyAfterChange = 0.0;
        for (std::size_t b = 0; b < c.changeAt + 12; ++b)
        {
            if (b == c.changeAt)
                c.change (patch);
            settleEveryCopysNoise (*settling);
            std::fill (leftA.begin(), leftA.end(), 0.0f);
            std::fill (rightA.begin(), rightA.end(), 0.0f);
            std::fill (leftB.begin(), leftB.end(), 0.0f);
            std::fill (rightB.begin(), rightB.end(), 0.0f);
            for (std::size_t v = 0; v < heldNotes.size(); ++v)
            {
                (*carrying)[v].setModulatedParameters (patch);
                (*settling)[v].setModulatedParameters (patch);
            }
            ZedudeZ1Voice::renderBatch (carrying->data(), carrying->size(), leftA.data(), rightA.data(), block);
            ZedudeZ1Voice::renderBatch (settling->data(), settling->size(), leftB.data(), rightB.data(), block);
            ASSERT_EQ (std::memcmp (leftA.data(), leftB.data(), block * sizeof (float)), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (rightA.data(), rightB.data(), block * sizeof (float)), 0) << "block " << b;
            if (b >= c.changeAt)
                for (std::size_t i = 0; i < block; ++i)
                    energyAfterChange += (double) leftA[i] * leftA[i];
        }
        // The comparison is of sound, reached through steady stretches.
        EXPECT_GT (energyAfterChange, 1.0e-3);
        for (std::size_t v = 0; v < heldNotes.size(); ++v)
        {
            EXPECT_GT (ZedudeZ1VoiceInspector::steadySamples ((*carrying)[v]), 20 * block);
            for (std::size_t k = 0; k < ZedudeZ1Voice::copyCount; ++k)
            {
                const Oscillator& a = ZedudeZ1VoiceInspector::oscillator ((*carrying)[v], k);
                const Oscillator& b = ZedudeZ1VoiceInspector::oscillator ((*settling)[v], k);
                EXPECT_EQ (OscillatorInspector::noiseState (a), OscillatorInspector::noiseState (b)) << "voice " << v << ", copy " << k;
                EXPECT_EQ (OscillatorInspector::noiseAdvanceCount (a), OscillatorInspector::noiseAdvanceCount (b));
            }
        }
    }
}
