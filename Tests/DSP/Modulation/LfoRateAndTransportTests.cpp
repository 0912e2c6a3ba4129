/*
 * Checks how an LFO engine turns its parameters, sample rate, seed and host transport into rates,
 * phases and activity flags. Rates and flags can be read as soon as setParameters or setTransport
 * has run, while notes and jumps of the song position are taken up by the next advance. Several
 * tests therefore call advance (0), which applies them without moving the phase. Rates are checked
 * as phase increment times sample rate, which gives Hz.
 */
#include "LfoTestSupport.h"

#include "DSP/Modulation/LfoWaveforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace quarmelo::test::lfo;
namespace shape = vornith::dsp::mod::lfoShape;

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();

TEST (LfoEngine, PrepareAcceptsOnlyUsableSampleRates)
{
    const struct { double rate; bool accepted; } cases[] {
        { 7999.0, false }, { 8000.0, true }, { 44100.0, true }, { 768000.0, true }, { 768001.0, false },
        { std::nan (""), false }, { std::numeric_limits<double>::infinity(), false }, { -48000.0, false },
    };
    for (const auto& c : cases)
    {
        LfoEngine engine;
        EXPECT_EQ (engine.prepare (c.rate), c.accepted) << c.rate;
        EXPECT_EQ (engine.isPrepared(), c.accepted) << c.rate;
    }

    // An unprepared engine is inert: no segments, no movement.
    LfoEngine engine;
    engine.setParameters ({ lfoWith (5.0f, shape::sawUp) });
    EXPECT_EQ (engine.advance (64), 0u);
    EXPECT_EQ (engine.renderedPhase (0), 0.0);
    EXPECT_TRUE (engine.prepare (48000.0));
    // A refused prepare also cancels the earlier success, so the engine is inert again until it
    // gets a usable rate.
    EXPECT_FALSE (engine.prepare (1000.0));
    EXPECT_FALSE (engine.isPrepared());
}

TEST (LfoEngine, ParametersAreClampedAndRepaired)
{
    struct Case
    {
        const char* name;
        LfoParameters input;
        float rate, depth;
        std::int32_t shape, destination;
        double incrementHz; // effective rate at 48 kHz
    };
    // Each edit starts from the defaults, so columns that a row does not touch show them: 2 Hz,
    // depth 0, shape 0 and destination 0.
    auto with = [] (auto edit) { LfoParameters p; edit (p); return p; };
    // Values out of range go to the nearest limit and NaN to the lowest. NaN compares false with
    // both limits, so a plain pair of comparisons would let it through.
    const Case cases[] {
        { "rate 40 Hz is stored as 20", with ([] (auto& p) { p.rateHz = 40.0f; }), 20.0f, 0.0f, 0, 0, 20.0 },
        { "rate NaN is stored as 0.02", with ([] (auto& p) { p.rateHz = nanF; }), 0.02f, 0.0f, 0, 0, 0.02 },
        { "rate 0 is stored as 0.02", with ([] (auto& p) { p.rateHz = 0.0f; }), 0.02f, 0.0f, 0, 0, 0.02 },
        { "depth 250 % is 1", with ([] (auto& p) { p.depthPercent = 250.0f; }), 2.0f, 1.0f, 0, 0, 2.0 },
        { "depth -5 % is 0", with ([] (auto& p) { p.depthPercent = -5.0f; }), 2.0f, 0.0f, 0, 0, 2.0 },
        { "depth NaN is 0", with ([] (auto& p) { p.depthPercent = nanF; }), 2.0f, 0.0f, 0, 0, 2.0 },
        { "depth 40 % is 0.4", with ([] (auto& p) { p.depthPercent = 40.0f; }), 2.0f, 0.4f, 0, 0, 2.0 },
        { "shape 9 is the user shape", with ([] (auto& p) { p.shape = 9; }), 2.0f, 0.0f, 6, 0, 2.0 },
        { "shape -1 is a sine", with ([] (auto& p) { p.shape = -1; }), 2.0f, 0.0f, 0, 0, 2.0 },
        { "destination 500 is 109", with ([] (auto& p) { p.destination = 500; }), 2.0f, 0.0f, 0, 109, 2.0 },
        { "destination -3 is 0", with ([] (auto& p) { p.destination = -3; }), 2.0f, 0.0f, 0, 0, 2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = makePreparedEngine ({ c.input });
        EXPECT_FLOAT_EQ (engine->rateHz (0), c.rate);
        EXPECT_FLOAT_EQ (engine->depth (0), c.depth);
        EXPECT_EQ (engine->shape (0), c.shape);
        EXPECT_EQ (engine->destination (0), c.destination);
        // The increment must come from the repaired rate: an input of 40 Hz gives 20 / 48000 a
        // sample. The float 0.02f is about 4.5e-10 off 0.02, which the tolerance absorbs.
        EXPECT_NEAR (engine->phaseIncrement (0) * testRate, c.incrementHz, 1.0e-9);
    }
}

TEST (LfoEngine, StartPhaseDegreesBecomeAFractionOfACycle)
{
    // Whole turns, 360 and 720, give 0. A negative angle also becomes 0 and is not wrapped to 350
    // degrees, and NaN and infinity never reach the phase.
    const struct { float degrees; double phase; } cases[] {
        { 0.0f, 0.0 }, { 90.0f, 0.25 }, { 180.0f, 0.5 }, { 359.0f, 359.0 / 360.0 },
        { 360.0f, 0.0 }, { 720.0f, 0.0 }, { -10.0f, 0.0 }, { nanF, 0.0 }, { infF, 0.0 },
    };
    for (const auto& c : cases)
    {
        LfoParameters p = lfoWith (1.0f, shape::sawUp);
        p.phaseMode = 1;
        p.startPhaseDegrees = c.degrees;
        auto engine = makePreparedEngine ({ p });
        engine->scheduleNoteOn (0);
        // The empty block applies the note at offset 0 but adds no increment, so the phase read
        // next is the start phase itself.
        engine->advance (0);
        EXPECT_NEAR (engine->renderedPhase (0), c.phase, 1.0e-12) << c.degrees;
    }
}

TEST (LfoEngine, SyncedRateFollowsTempoAndIsNotLimitedTo20Hz)
{
    struct Case
    {
        double bpm;
        std::int32_t division;
        double sampleRate;
        double expectedHz;
    };
    // The rate is BPM / 60 divided by the beats in a cycle. Division 0 is an eighth of a beat, so
    // 400 BPM gives 400 / 60 x 8 = 53.33 Hz, and division 7 is 16 beats, so 120 BPM gives 2 / 16 =
    // 0.125 Hz. A million BPM would be about 2.8 cycles a sample, hence the clamp to 0.25 x 48000.
    const Case cases[] {
        { 120.0, 3, 48000.0, 2.0 },          // 1/4 at 120 BPM
        { 120.0, 0, 48000.0, 16.0 },         // 1/32
        { 120.0, 7, 48000.0, 0.125 },        // 4/1
        { 400.0, 0, 48000.0, 400.0 / 7.5 },  // 53.33 Hz, above the free limit
        { 1.0e6, 0, 48000.0, 12000.0 },      // only the increment clamps, at 0.25 cycles a sample
    };
    for (const auto& c : cases)
    {
        LfoParameters p = lfoWith (1.0f, shape::sine);
        p.sync = true;
        p.division = c.division;
        auto engine = makePreparedEngine ({ p }, c.sampleRate);
        EXPECT_NEAR (engine->phaseIncrement (0) * c.sampleRate, 1.0, 1.0e-9) << "free rate until a tempo is known";
        engine->setTransport (c.bpm, 0.0, false);
        EXPECT_NEAR (engine->phaseIncrement (0) * c.sampleRate, c.expectedHz, 1.0e-9) << c.bpm << " BPM, division " << c.division;
    }
    // A tempo that the host stops reporting keeps the last known tempo.
    LfoParameters p = lfoWith (1.0f, shape::sine);
    p.sync = true;
    auto engine = makePreparedEngine ({ p });
    engine->setTransport (120.0, 0.0, false);
    // Used as it stands, a tempo of 0 would give an increment of 0. The result of 2 Hz also shows
    // that the engine does not fall back to its free rate of 1 Hz.
    engine->setTransport (0.0, 0.0, false);
    EXPECT_NEAR (engine->phaseIncrement (0) * testRate, 2.0, 1.0e-9);
}

TEST (LfoEngine, SquareEdgeIsOneMillisecondOfTheCycle)
{
    // The width is 0.001 s times the rate, so the edge lasts equally long at each rate: 0.02 of a
    // cycle at 20 Hz is 48 samples at 48 kHz.
    const struct { float rate; double width; } cases[] {
        { 1.0f, 0.001 }, { 0.02f, 2.0e-5 }, { 20.0f, 0.02 },
    };
    for (const auto& c : cases)
    {
        auto engine = makePreparedEngine ({ lfoWith (c.rate, shape::square) });
        EXPECT_NEAR (engine->squareEdgeWidth (0), c.width, 1.0e-12) << c.rate;
    }
}

TEST (LfoEngine, SeedsGiveReproducibleStartPhases)
{
    auto engine = makePreparedEngine ({});
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (engine->renderedPhase (i), 0.0) << "seed 0, LFO " << i;

    // Unlike seed 0, which starts every LFO at 0, seed 1 gives each its own phase. The numbers are
    // fixed, so a change in how a seed becomes a phase fails here.
    engine->reset (1);
    const double expected[] { 0.3768424447771124, 0.03763176362553666, 0.24863273744383885 };
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ (engine->renderedPhase (i), expected[i]) << "seed 1, LFO " << i;

    auto other = makePreparedEngine ({});
    other->reset (0xDEADBEEFull);
    engine->reset (0xDEADBEEFull);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (engine->renderedPhase (i), other->renderedPhase (i));
}

TEST (LfoEngine, BuiltInShapesAtTheirCharacteristicPhases)
{
    // Rate 0.02 Hz: the 16-sample line barely moves, so the value at a start
    // phase is the shape's value there.
    struct Case
    {
        std::int32_t shape;
        float degrees;
        float expected;
        double tolerance;
    };
    // Saw up is 2p - 1 at phase p, so 270 degrees gives 2 x 0.75 - 1 = 0.5, and saw down is its
    // negative. The square is read in the middle of each half, away from its sloped edges.
    const Case cases[] {
        { shape::sine, 90.0f, 1.0f, 1.0e-5 },  { shape::sine, 270.0f, -1.0f, 1.0e-5 }, { shape::sine, 180.0f, 0.0f, 1.0e-5 },
        { shape::triangle, 0.0f, 0.0f, 1.0e-5 }, { shape::triangle, 90.0f, 1.0f, 1.0e-5 }, { shape::triangle, 270.0f, -1.0f, 1.0e-5 },
        { shape::sawDown, 0.0f, 1.0f, 1.0e-5 }, { shape::sawDown, 180.0f, 0.0f, 1.0e-5 },
        { shape::sawUp, 0.0f, -1.0f, 1.0e-5 }, { shape::sawUp, 270.0f, 0.5f, 1.0e-5 },
        { shape::square, 90.0f, 1.0f, 1.0e-6 }, { shape::square, 270.0f, -1.0f, 1.0e-6 },
    };
    for (const auto& c : cases)
    {
        LfoParameters p = lfoWith (0.02f, c.shape);
        p.phaseMode = 1;
        p.startPhaseDegrees = c.degrees;
        auto engine = makePreparedEngine ({ p });
        engine->scheduleNoteOn (0);
        engine->advance (16);
        EXPECT_NEAR (engine->valueAtBlockSample (0, 0), c.expected, c.tolerance) << "shape " << c.shape << " at " << c.degrees;
    }
    // The fixed sine polynomial follows sin (2 pi p) closely everywhere.
    for (int k = 0; k < 1000; ++k)
        ASSERT_NEAR (vornith::dsp::mod::wave::sine (k / 1000.0), std::sin (2.0 * M_PI * k / 1000.0), 5.0e-4) << k;
}

TEST (LfoEngine, TransportSnapPutsSyncedLfosOnTheSongPosition)
{
    LfoParameters synced = lfoWith (1.0f, shape::randomStep);
    synced.sync = true; // division 3: one cycle a beat
    auto engine = makePreparedEngine ({ synced });
    engine->advance (100); // somewhere off the grid

    // Playing at 10.5 beats: phase 0.5 of cycle 10 at the next block start.
    engine->setTransport (120.0, 10.5, true);
    // The fraction of the song position sets the phase and its whole part the cycle number, which
    // the random step needs to hold the right value. The advance then adds 480 x 2 / 48000 = 0.02.
    engine->advance (480);
    EXPECT_FLOAT_EQ (engine->valueAtBlockSample (0, 0), engine->sampleHoldValue (0, 10));
    EXPECT_EQ (engine->segment (0).tick, 0u) << "a jump re-anchors the grid at the block start";
    EXPECT_NEAR (engine->renderedPhase (0), 0.52, 1.0e-9); // 480 samples at 2 Hz

    // A host position 0.0015 of a cycle away from the LFO is left alone ...
    engine->setTransport (120.0, 10.52 + 0.0015, true);
    engine->advance (0);
    EXPECT_NEAR (engine->renderedPhase (0), 0.52, 1.0e-9);
    // ... while 0.003 away is a jump.
    engine->setTransport (120.0, 10.52 + 0.003, true);
    engine->advance (0);
    EXPECT_NEAR (engine->renderedPhase (0), 0.523, 1.0e-9);

    // Stopping and restarting the transport snaps again, however close.
    engine->setTransport (120.0, 0.0, false);
    engine->advance (0);
    // This is only 0.0001 of a cycle from the LFO's 0.523, far below the threshold, so the snap
    // can only come from the transport starting.
    engine->setTransport (120.0, 10.5231, true);
    engine->advance (0);
    EXPECT_NEAR (engine->renderedPhase (0), 0.5231, 1.0e-9);
}

TEST (LfoEngine, SnapLeavesFreeAndRestartingLfosWhereTheyAre)
{
    LfoParameters free = lfoWith (3.0f, shape::sine);
    LfoParameters user = lfoWith (1.7f, shape::user);
    LfoParameters synced = lfoWith (1.0f, shape::sine);
    synced.sync = true;
    LfoParameters syncedRestarting = synced;
    syncedRestarting.phaseMode = 1;

    for (const auto& other : { free, user })
    {
        auto engine = makePreparedEngine ({ other, synced, syncedRestarting });
        // At tick 4 the snap re-anchors the grid in the middle of an interval, and the phases of
        // the LFOs that do not snap must come through that unchanged.
        engine->advance (100); // tick 4
        engine->setTransport (120.0, 3.25, true);
        // The phases are read before the empty advance that applies the jump, so a difference
        // afterwards can only come from the snap.
        const double before0 = engine->renderedPhase (0);
        const double before2 = engine->renderedPhase (2);
        engine->advance (0);
        EXPECT_NEAR (engine->renderedPhase (1), 0.25, 1.0e-12);
        EXPECT_NEAR (engine->renderedPhase (0), before0, 1.0e-12) << "a non-synced LFO keeps its phase";
        EXPECT_NEAR (engine->renderedPhase (2), before2, 1.0e-12) << "a restarting LFO is not snapped";
    }
}

TEST (LfoEngine, ActivityFlagsFollowDepthAndDestinationKind)
{
    struct Case
    {
        float depth;
        std::int32_t destination;
        bool voice, effect;
    };
    // A flag needs a depth above 0, and the destination decides which one is set. Destination 0
    // sets the voice flag at 50 % and neither flag at 0 %.
    const Case cases[] {
        { 50.0f, 0, true, false },   // "CUTOFF"
        { 50.0f, 14, false, true },  // "DELAY TIME"
        { 0.0f, 0, false, false },
        { 100.0f, 109, false, true }, // "AFTERTOUCH AMOUNT"
    };
    for (const auto& c : cases)
    {
        LfoParameters p = lfoWith (1.0f, shape::sine, c.depth);
        p.destination = c.destination;
        auto engine = makePreparedEngine ({ p });
        EXPECT_EQ (engine->hasActiveVoiceModulation(), c.voice) << c.destination;
        EXPECT_EQ (engine->hasActiveEffectModulation(), c.effect) << c.destination;
    }
}
} // namespace
