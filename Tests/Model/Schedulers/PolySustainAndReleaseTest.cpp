/*
 * Checks how the sustain pedal delays releases, how long a released slot stays occupied and how
 * the release lengths follow from the sample rate. A key that goes up under the pedal waits in its
 * slot until the pedal of its channel goes up; then a tail runs, and the slot is freed when it
 * ends. The tail length is the channel's own if one is set, otherwise the runtime length, and it
 * is raised to the minimum if shorter. Changing a length restarts the tails it applies to at the
 * current clock, and preparing the scheduler discards the channel lengths.
 */
#include "SchedulerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace quarmelo::test;
using vornith::model::SlotState;
using vornith::model::TraceKind;

constexpr auto startFree = TraceKind::StartFree;
constexpr auto keyUpSustained = TraceKind::KeyUpSustained;
constexpr auto release = TraceKind::Release;
constexpr auto finished = TraceKind::ReleaseFinished;
constexpr auto sustainDown = TraceKind::SustainDown;
constexpr auto sustainUp = TraceKind::SustainUp;
constexpr auto unknown = TraceKind::UnknownNoteOff;

struct PedalCase
{
    const char* name;
    std::vector<TimedMessage> script;
    // Pedal events belong to a channel, so they are listed with slot 255 and note 0.
    std::vector<PolyEvent> expected;
};

class PolySustainSequences : public ::testing::TestWithParam<PedalCase> {};

// One call of 1000 samples at 48 kHz: every release tail is 48 samples.
TEST_P (PolySustainSequences, TraceFollowsThePedal)
{
    auto poly = makePreparedPoly();
    runPoly (*poly, 1000, GetParam().script);
    EXPECT_EQ (polyEvents (*poly), GetParam().expected);
}

// The clock starts at 0, so positions are also the recorded times. In the first case the pedal
// goes up at 30, the release starts there and the slot is freed at 30 + 48 = 78. A sustained key
// no longer counts as down, so a second note-off for it is unknown, and pressing it again takes
// slot 1; the pedal-up then releases only slot 0, as slot 1's key is still down. The last case
// sets the limit: controller value 64 is pedal down, 63 is pedal up.
INSTANTIATE_TEST_SUITE_P (
    Cases, PolySustainSequences,
    ::testing::Values (
        PedalCase { "PedalHoldsKeyUntilPedalUp",
                    { pedal (0, 1, true), noteOn (10, 1, 60), noteOff (20, 1, 60), pedal (30, 1, false) },
                    { { sustainDown, 255, 0, 0 }, { startFree, 0, 10, 60 }, { keyUpSustained, 0, 20, 60 },
                      { sustainUp, 255, 30, 0 }, { release, 0, 30, 60 }, { finished, 0, 78, 60 } } },
        PedalCase { "PedalUpWithoutPedalDownLeavesHeldKeysAlone",
                    { noteOn (0, 1, 60), pedal (5, 1, false), noteOff (10, 1, 60) },
                    { { startFree, 0, 0, 60 }, { sustainUp, 255, 5, 0 }, { release, 0, 10, 60 },
                      { finished, 0, 58, 60 } } },
        PedalCase { "RepeatedPedalMessagesAreRecordedEachTime",
                    { pedal (0, 1, true), pedal (1, 1, true), pedal (2, 1, false), pedal (3, 1, false) },
                    { { sustainDown, 255, 0, 0 }, { sustainDown, 255, 1, 0 }, { sustainUp, 255, 2, 0 },
                      { sustainUp, 255, 3, 0 } } },
        PedalCase { "PedalOfAnotherChannelReleasesNothing",
                    { pedal (0, 1, true), pedal (0, 2, true), noteOn (1, 1, 60), noteOff (2, 1, 60),
                      pedal (3, 2, false), pedal (10, 1, false) },
                    { { sustainDown, 255, 0, 0 }, { sustainDown, 255, 0, 0 }, { startFree, 0, 1, 60 },
                      { keyUpSustained, 0, 2, 60 }, { sustainUp, 255, 3, 0 }, { sustainUp, 255, 10, 0 },
                      { release, 0, 10, 60 }, { finished, 0, 58, 60 } } },
        PedalCase { "NoteOffForSustainedKeyFindsNoKey",
                    { pedal (0, 1, true), noteOn (1, 1, 60), noteOff (2, 1, 60), noteOff (3, 1, 60) },
                    { { sustainDown, 255, 0, 0 }, { startFree, 0, 1, 60 }, { keyUpSustained, 0, 2, 60 },
                      { unknown, 255, 3, 60 } } },
        PedalCase { "RepressedSustainedKeyTakesSlotOfItsOwn",
                    { pedal (0, 1, true), noteOn (1, 1, 60), noteOff (2, 1, 60), noteOn (3, 1, 60),
                      pedal (4, 1, false) },
                    { { sustainDown, 255, 0, 0 }, { startFree, 0, 1, 60 }, { keyUpSustained, 0, 2, 60 },
                      { startFree, 1, 3, 60 }, { sustainUp, 255, 4, 0 }, { release, 0, 4, 60 },
                      { finished, 0, 52, 60 } } },
        PedalCase { "PedalDownFrom64UpBelow",
                    { controller (0, 1, 64, 64), noteOn (1, 1, 60), noteOff (2, 1, 60),
                      controller (3, 1, 64, 63) },
                    { { sustainDown, 255, 0, 0 }, { startFree, 0, 1, 60 }, { keyUpSustained, 0, 2, 60 },
                      { sustainUp, 255, 3, 0 }, { release, 0, 3, 60 }, { finished, 0, 51, 60 } } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PolySustain, PedalEventsCarryControllerValueAndChannel)
{
    auto poly = makePreparedPoly();
    // The trace keeps the raw controller value and not just up or down, and 12 is below 64, so the
    // pedal ends up.
    runPoly (*poly, 10, { controller (0, 3, 64, 100), controller (1, 3, 64, 12) });

    const auto trace = polyTrace (*poly);
    ASSERT_EQ (trace.size(), 2u);
    EXPECT_EQ (trace[0].value, 100u);
    EXPECT_EQ (trace[1].value, 12u);
    EXPECT_EQ (trace[0].channel, 3);
    // No voice is involved, so the id is 0 and the slot is 255.
    EXPECT_EQ (trace[0].voiceId, 0u);
    EXPECT_EQ (trace[0].voiceIndex, 255);
    EXPECT_FALSE (poly->isSustainDown (3));
}

//==============================================================================
struct Call
{
    // Calls run back to back on one clock, while message positions start again at 0 in each call.
    int length;
    std::vector<TimedMessage> messages;
};

struct TailCase
{
    const char* name;
    // Pairs of channel, counted from 1, and length in samples. A channel not listed uses the
    // runtime length, 48 here.
    std::vector<std::pair<int, std::uint32_t>> channelLengths;
    std::vector<Call> calls;
    // Times are absolute and run on across the calls.
    std::vector<PolyEvent> expectedFinishes;
};

class PolyReleaseTails : public ::testing::TestWithParam<TailCase> {};

TEST_P (PolyReleaseTails, SlotIsFreedAtTheExactSample)
{
    const auto& c = GetParam();
    auto poly = makePreparedPoly();

    for (const auto& [channel, length] : c.channelLengths)
        poly->setChannelReleaseSamples (channel, length);

    // Finishes are gathered after each call, because the trace read after a call holds only that
    // call's events.
    std::vector<PolyEvent> finishes;

    for (const auto& call : c.calls)
    {
        runPoly (*poly, call.length, call.messages);

        for (const auto& e : polyEvents (*poly))
            if (e.kind == finished)
                finishes.push_back (e);
    }

    EXPECT_EQ (finishes, c.expectedFinishes);
    // Each case must run long enough for its tails to end, including a tail that ends exactly at
    // the end of the last call.
    EXPECT_EQ (poly->getActiveVoiceCount(), 0);
}

// The first release starts at 990 + 10 = 1000 and ends at 1048. A tail may cross calls: 10 + 100 =
// 110 falls in the second call of 64. Finishes are recorded in time order and not slot order, so
// slot 1 at 10 + 50 = 60 precedes slot 0 at 10 + 200 = 210; when both end at the same sample, 20 +
// 80 = 50 + 50 = 100, the lower slot comes first. A length of 5 is raised to 48, so a release at 1
// ends at 49.
INSTANTIATE_TEST_SUITE_P (
    Cases, PolyReleaseTails,
    ::testing::Values (
        TailCase { "TailFrom1000InCallStartingAt990", {},
                   { { 990, { noteOn (0, 1, 60) } }, { 512, { noteOff (10, 1, 60) } } },
                   { { finished, 0, 1048, 60 } } },
        TailCase { "TailSpanningSeveralCalls", { { 1, 100 } },
                   { { 64, { noteOn (0, 1, 60), noteOff (10, 1, 60) } }, { 64, {} }, { 64, {} } },
                   { { finished, 0, 110, 60 } } },
        TailCase { "TailEndingExactlyAtCallEnd", {},
                   { { 64, { noteOn (0, 1, 60), noteOff (16, 1, 60) } }, { 64, {} } },
                   { { finished, 0, 64, 60 } } },
        TailCase { "TailsEndingInOneCallInTimeOrder", { { 1, 200 }, { 2, 50 } },
                   { { 10, { noteOn (0, 1, 60), noteOn (0, 2, 61) } },
                     { 300, { noteOff (0, 1, 60), noteOff (0, 2, 61) } } },
                   { { finished, 1, 60, 61 }, { finished, 0, 210, 60 } } },
        TailCase { "TailsEndingAtTheSameSampleInSlotOrder", { { 1, 80 }, { 2, 50 } },
                   { { 100, { noteOn (0, 1, 60), noteOn (0, 2, 61), noteOff (20, 1, 60), noteOff (50, 2, 61) } } },
                   { { finished, 0, 100, 60 }, { finished, 1, 100, 61 } } },
        TailCase { "LengthBelowMinimumIsRaisedToIt", { { 1, 5 } },
                   { { 100, { noteOn (0, 1, 60), noteOff (1, 1, 60) } } },
                   { { finished, 0, 49, 60 } } }),
    [] (const auto& info) { return std::string (info.param.name); });

// All eight slots are taken, so the note-on at 58 would have to steal if the tail ending at 58
// were handled after it.
TEST (PolyReleaseTailDetails, TailEndingAtNoteOnFreesTheSlotBeforeTheNoteChooses)
{
    auto poly = makePreparedPoly();
    std::vector<TimedMessage> script;

    for (int i = 0; i < 8; ++i)
        script.push_back (noteOn (0, 1, 60 + i));

    script.push_back (noteOff (10, 1, 63)); // slot 3, tail ends at 58
    script.push_back (noteOn (58, 1, 80));
    runPoly (*poly, 100, script);

    const auto events = polyEvents (*poly);
    ASSERT_GE (events.size(), 2u);
    // The order of the last two events is the point: the slot is freed first, and the note then
    // starts on it as a free slot at the same sample.
    EXPECT_EQ (events[events.size() - 2], (PolyEvent { finished, 3, 58, 63 }));
    EXPECT_EQ (events.back(), (PolyEvent { startFree, 3, 58, 80 }));
}

TEST (PolyReleaseTailDetails, NewChannelLengthRestartsThatChannelsTailsOnly)
{
    auto poly = makePreparedPoly();
    // Both tails start at 10 and are long enough to be still running at clock 100, when one length
    // changes.
    poly->setChannelReleaseSamples (1, 1000);
    poly->setChannelReleaseSamples (2, 1000);
    runPoly (*poly, 100, { noteOn (0, 1, 60), noteOn (0, 2, 61), noteOff (10, 1, 60), noteOff (10, 2, 61) });

    poly->setChannelReleaseSamples (1, 300); // at clock 100
    // The tail of channel 1 starts afresh at 100 with the full 300 samples and ends at 400; the 90
    // samples already played do not count.
    EXPECT_EQ (poly->getVoiceSnapshot (0).releaseStartSample, 100u);
    EXPECT_EQ (poly->getVoiceSnapshot (0).releaseRemaining, 300u);
    EXPECT_EQ (poly->getVoiceSnapshot (1).releaseStartSample, 10u);
    // Channel 2 is untouched: 1000 - 90 samples are left, so it still ends at 1010.
    EXPECT_EQ (poly->getVoiceSnapshot (1).releaseRemaining, 910u);

    runPoly (*poly, 2000, {});
    EXPECT_EQ (polyEvents (*poly), (std::vector<PolyEvent> { { finished, 0, 400, 60 }, { finished, 1, 1010, 61 } }));
}

TEST (PolyReleaseTailDetails, RuntimeLengthRestartsEveryTailAndDropsChannelLengths)
{
    auto poly = makePreparedPoly();
    poly->setChannelReleaseSamples (2, 1000);
    runPoly (*poly, 100, { noteOn (0, 1, 60), noteOn (0, 2, 61), noteOff (10, 1, 60), noteOff (10, 2, 61) });
    // Channel 1 used the 48-sample fallback and finished at 58.
    ASSERT_EQ (poly->getActiveVoiceCount(), 1);

    // The clock is at 100, so the tail still running on slot 1 gets a fresh 500 samples and ends
    // at 600.
    poly->setRuntimeReleaseSamples (500);
    EXPECT_EQ (poly->runtimeReleaseSamples, 500u);
    // The array counts from 0, so entry 1 is channel 2. An entry of 0 means that the channel has
    // no length of its own.
    EXPECT_EQ (poly->channelReleaseSamples[1], 0u);
    EXPECT_EQ (poly->getVoiceSnapshot (1).releaseRemaining, 500u);

    // The new note is on channel 2, whose length of 1000 is gone, so its release at 100 takes 500
    // samples. It ends at 600 together with the restarted tail, and slot 0 is recorded before slot
    // 1.
    runPoly (*poly, 1000, { noteOn (0, 2, 70), noteOff (0, 2, 70) });
    EXPECT_EQ (polyEvents (*poly), (std::vector<PolyEvent> { { startFree, 0, 100, 70 }, { release, 0, 100, 70 },
                                                             { finished, 0, 600, 70 }, { finished, 1, 600, 61 } }));
}

TEST (PolyReleaseTailDetails, ChannelLengthOutsideChannelsIsIgnored)
{
    auto poly = makePreparedPoly();
    // Channel numbers start at 1, so 0 and 17 would index just outside the sixteen entries.
    poly->setChannelReleaseSamples (0, 500);
    poly->setChannelReleaseSamples (17, 500);
    for (auto length : poly->channelReleaseSamples)
        EXPECT_EQ (length, 0u);
}

//==============================================================================
struct RateCase
{
    double sampleRate;
    // The two lengths are checked separately because they can round to different values at the
    // same rate.
    std::uint32_t runtime;
    std::uint32_t minimum;
};

class PolyPrepareRates : public ::testing::TestWithParam<RateCase> {};

TEST_P (PolyPrepareRates, ReleaseLengthsFollowTheSampleRate)
{
    // Built by hand, because each case has to prepare the scheduler with its own rate.
    auto poly = std::make_unique<vornith::model::MidiVoiceScheduler>();
    // Set before preparing to show that preparing clears it; channel 4 is entry 3 below.
    poly->setChannelReleaseSamples (4, 999);
    poly->prepare (GetParam().sampleRate, 256);

    EXPECT_EQ (poly->runtimeReleaseSamples, GetParam().runtime);
    EXPECT_EQ (poly->minimumReleaseSamples, GetParam().minimum);
    EXPECT_EQ (poly->channelReleaseSamples[3], 0u);
}

// Lengths are one millisecond in samples, rounded: 44.1 gives 44 and 1.5 gives 2, while 0.1 would
// give 0 and is raised to 1. At 48499.9999 the runtime value stays just under 48.5 and the minimum
// lands just over it. Zero, negative, NaN and infinite rates fall back to 48, whereas 1.0e300 is
// finite and so is converted, stopping at the largest 32-bit value.
INSTANTIATE_TEST_SUITE_P (
    Cases, PolyPrepareRates,
    ::testing::Values (RateCase { 48000.0, 48, 48 },
                       RateCase { 44100.0, 44, 44 },
                       RateCase { 96000.0, 96, 96 },
                       RateCase { 1500.0, 2, 2 },            // halves round away from zero
                       RateCase { 48499.9999, 48, 49 },      // the single-precision millisecond is a hair long
                       RateCase { 100.0, 1, 1 },             // never below one sample
                       RateCase { 0.0, 48, 48 },
                       RateCase { -44100.0, 48, 48 },
                       RateCase { std::numeric_limits<double>::quiet_NaN(), 48, 48 },
                       RateCase { std::numeric_limits<double>::infinity(), 48, 48 },
                       RateCase { 1.0e300, 4294967295u, 4294967295u })); // saturates instead of overflowing

TEST (PolyPrepare, NewSchedulerStartsEmptyWithDefaultLengths)
{
    // Not prepared on purpose: the lengths of 48 must hold before any sample rate is known.
    auto poly = std::make_unique<vornith::model::MidiVoiceScheduler>();
    EXPECT_EQ (poly->runtimeReleaseSamples, 48u);
    EXPECT_EQ (poly->minimumReleaseSamples, 48u);
    EXPECT_EQ (poly->getActiveVoiceCount(), 0);
    EXPECT_EQ (poly->clock, 0u);
    // Unused trace entries start at 255 because 0 would name a real slot. Two entries far apart
    // are checked to show that the fill reaches beyond the first.
    EXPECT_EQ (poly->trace[0].voiceIndex, 255);
    EXPECT_EQ (poly->trace[65535].voiceIndex, 255);
    EXPECT_EQ (poly->trace[0].sampleTime, 0u);
}
} // namespace
