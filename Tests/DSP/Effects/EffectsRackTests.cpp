/*
 * Checks a five-slot effects rack at 48 kHz by running known signals through it and comparing the
 * output, and private state read through the inspector, with expected values. Constant 1.0 input
 * with every slot off turns the output into the order fade's own gain curve, while noise fills the
 * cores whose tails are then drained. A slot's life under test runs from its flag in the parameter
 * record to a gate ramp, then a silent drain, and finally idle. Call order matters: flags given
 * before prepare place the gates directly, whereas later changes ramp inside process.
 */
#include "DSP/Effects/EffectsRack.h"
#include "EffectsRackInspector.h"
#include "EffectsTestSupport.h"
#include "ReverbCoreInspector.h"

#include <gtest/gtest.h>

#include <cmath>

#if defined(__x86_64__)
    #include <xmmintrin.h>
#endif

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;
using Order = EffectsRack::Order;
using vornith::dsp::fx::EffectsRackInspector;
using vornith::dsp::fx::ReverbCoreInspector;

namespace
{
// The sample indices in the tests depend on this rate: 0.0025 s gives 120 samples for one
// direction of an order fade, and 0.005 s gives 240 for a slot gate.
constexpr double rate = 48000.0;

/** Every slot off and the delay off: the chain is an exact pass-through, so what the
    rack does to a constant signal is its own fading alone. */
RackParameters allOff()
{
    RackParameters p;
    p.delay.enabled = false;
    p.active = { false, false, false, false, false };
    return p;
}

/** The processor hands every rack its record before preparing it, so a delay that is
    switched off starts silent instead of ringing out its default state. */
void prepareRack (EffectsRack& rack, const RackParameters& p, std::size_t block = 512)
{
    rack.setParameters (p);
    // A failed ASSERT returns from this helper only, which is why it must be void; the test that
    // called it carries on.
    ASSERT_TRUE (rack.prepare (rate, block));
    rack.setParameters (p);
}
} // namespace

// The packed word holds one slot number per four bits, first entry lowest, so 2,3,4,0,1 becomes
// 0x10432 and the hex digits read in reverse of the text.
TEST (RackOrder, PackUnpackAndText)
{
    EXPECT_EQ (EffectsRack::packOrder (EffectsRack::defaultOrder()), 0x10432u);
    EXPECT_EQ (EffectsRack::orderToText (EffectsRack::defaultOrder()), "2,3,4,0,1");

    struct Case
    {
        Order order;
        std::uint32_t word;
        const char* text;
    };
    const Case cases[] = { { { 0, 1, 2, 3, 4 }, 0x43210u, "0,1,2,3,4" },
                           { { 4, 3, 2, 1, 0 }, 0x01234u, "4,3,2,1,0" },
                           { { 1, 0, 4, 2, 3 }, 0x32401u, "1,0,4,2,3" } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (EffectsRack::isValidOrder (c.order));
        EXPECT_EQ (EffectsRack::packOrder (c.order), c.word);
        EXPECT_EQ (EffectsRack::unpackOrder (c.word), c.order);
        EXPECT_EQ (EffectsRack::orderToText (c.order), c.text);
        ASSERT_TRUE (EffectsRack::orderFromText (c.text).has_value());
        EXPECT_EQ (*EffectsRack::orderFromText (c.text), c.order);
    }
    // Packing keeps the low four bits of each entry; unpacking validates nothing.
    EXPECT_EQ (EffectsRack::packOrder ({ 0x12, 3, 4, 0, 1 }), 0x10432u);
    // The top twelve bits lie above the fifth entry and are dropped, so 0xfff10432 unpacks just
    // like 0x10432.
    EXPECT_EQ (EffectsRack::unpackOrder (0xfff10432u), EffectsRack::defaultOrder());
    // The repeated 2 and the three zeros come through as they are, so an unpacked word still needs
    // isValidOrder before it counts as a usable order.
    EXPECT_EQ (EffectsRack::unpackOrder (0x00022u), (Order { 2, 2, 0, 0, 0 }));

    // The text form is strict: five single digits from 0 to 4, no repeats, commas between them and
    // nothing before or after. "23,4,0,1," has the right length of nine but misplaced commas, and
    // "2,3,4,0,11" would pass if reading stopped at the ninth character.
    for (const char* bad : { "", "2,3,4,0", "2,3,4,0,1,", "2;3;4;0;1", "2,3,4,0,5", "2,2,4,0,1", "23,4,0,1,", " 2,3,4,0,1",
                             "a,3,4,0,1", "2,3,4,0,11" })
        EXPECT_FALSE (EffectsRack::orderFromText (bad).has_value()) << bad;
    // A valid order is a permutation of 0 to 4, so a repeated entry fails as surely as one out of
    // range.
    for (const Order& bad : { Order { 0, 0, 1, 2, 3 }, Order { 0, 1, 2, 3, 5 }, Order { 9, 1, 2, 3, 4 } })
        EXPECT_FALSE (EffectsRack::isValidOrder (bad));
}

TEST (RackOrder, InvalidRequestsAreIgnored)
{
    EffectsRack rack;
    // The rack is not prepared yet, and a valid request is stored all the same. The next two, one
    // with a repeat and one with a 7, must leave it in place.
    rack.requestOrder ({ 0, 1, 2, 3, 4 });
    rack.requestOrder ({ 0, 0, 2, 3, 4 });
    rack.requestOrder ({ 0, 1, 2, 3, 7 });
    EXPECT_EQ (rack.getRequestedOrder(), (Order { 0, 1, 2, 3, 4 }));
}

TEST (RackOrder, ChangeFadesOutAndInOverExactlyTheRampLength)
{
    EffectsRack rack;
    prepareRack (rack, allOff());
    ASSERT_EQ (EffectsRackInspector::orderRampSamples (rack), 120u);
    ASSERT_EQ (EffectsRackInspector::gateRampSamples (rack), 240u);

    // A request equal to the current order starts no fade.
    rack.requestOrder (EffectsRack::defaultOrder());
    // With an input of 1.0 each output sample equals the gain applied to it, so any unwanted fade
    // would show as a value below 1.
    Stereo same (512, 1.0f);
    rack.process (same.left.data(), same.right.data(), same.size());
    EXPECT_EQ (same.peak(), 1.0f);
    for (float v : same.left)
        ASSERT_EQ (v, 1.0f);

    rack.requestOrder ({ 0, 1, 2, 3, 4 });
    Stereo buffer (512, 1.0f);
    rack.process (buffer.left.data(), buffer.right.data(), buffer.size());
    const double pi = 3.141592653589793;
    // The fade has already moved on its first sample: sample k of the fade-out has gain 1 -
    // sin²((k + 1) · pi / 240). That gives about 0.99983 at k = 0 and exactly 0 at k = 119.
    EXPECT_FLOAT_EQ (buffer.left[0], (float) (1.0 - std::pow (std::sin (pi / 240.0), 2.0)));
    EXPECT_EQ (buffer.left[119], 0.0f); // the switch happens on a silent sample
    // The fade-in mirrors this with sin² of the same angles, so sample 120 is barely above zero
    // and sample 239 is back at full gain.
    EXPECT_FLOAT_EQ (buffer.left[120], (float) std::pow (std::sin (pi / 240.0), 2.0));
    EXPECT_EQ (buffer.left[239], 1.0f);
    // Strict comparisons catch a stalled or repeated ramp step that the end points alone would
    // miss.
    for (std::size_t i = 1; i < 119; ++i)
        ASSERT_LT (buffer.left[i], buffer.left[i - 1]);
    for (std::size_t i = 121; i < 240; ++i)
        ASSERT_GT (buffer.left[i], buffer.left[i - 1]);
    for (std::size_t i = 240; i < buffer.size(); ++i)
        ASSERT_EQ (buffer.left[i], 1.0f);
    EXPECT_EQ (EffectsRackInspector::currentOrder (rack), (Order { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (buffer.left, buffer.right);
}

TEST (RackOrder, ARequestDuringAFadeWaitsForTheNextIdleBlock)
{
    EffectsRack rack;
    prepareRack (rack, allOff());
    rack.requestOrder ({ 0, 1, 2, 3, 4 });
    Stereo a (100, 1.0f);
    rack.process (a.left.data(), a.right.data(), a.size());
    // Only 100 of the 120 fade-out samples have run, so phase 1 means the old order is still
    // fading out when the second request arrives.
    EXPECT_EQ (EffectsRackInspector::orderPhase (rack), 1);
    rack.requestOrder ({ 4, 3, 2, 1, 0 });
    Stereo b (200, 1.0f);
    // The 200 samples cover the last 20 of the fade-out and all 120 of the fade-in, leaving 60 at
    // full gain. The waiting request is not picked up in those 60; it needs a new process call.
    rack.process (b.left.data(), b.right.data(), b.size()); // finishes the first change only
    EXPECT_EQ (EffectsRackInspector::currentOrder (rack), (Order { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (EffectsRackInspector::orderPhase (rack), 0);
    EXPECT_EQ (b.left[199], 1.0f);
    Stereo c (240, 1.0f);
    rack.process (c.left.data(), c.right.data(), c.size());
    EXPECT_EQ (EffectsRackInspector::currentOrder (rack), (Order { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (c.left[119], 0.0f);
}

TEST (RackOrder, HardResetAdoptsTheRequestAtOnce)
{
    EffectsRack rack;
    prepareRack (rack, allOff());
    rack.requestOrder ({ 1, 2, 3, 4, 0 });
    // A hard reset has no audio to protect from a click, so it takes the requested order without
    // fading; the constant output below shows that no fade was left pending.
    rack.hardReset();
    EXPECT_EQ (EffectsRackInspector::currentOrder (rack), (Order { 1, 2, 3, 4, 0 }));
    EXPECT_EQ (EffectsRackInspector::orderPhase (rack), 0);
    rack.setParameters (allOff());
    Stereo buffer (256, 1.0f);
    rack.process (buffer.left.data(), buffer.right.data(), buffer.size());
    for (float v : buffer.left)
        ASSERT_EQ (v, 1.0f);
}

TEST (RackGates, SlotsRampInAndOutOverFiveMilliseconds)
{
    EffectsRack rack;
    auto p = allOff();
    prepareRack (rack, p);
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 2), 0.0f);

    p.active[2] = true;
    rack.setParameters (p);
    Stereo one (1, 0.1f);
    rack.process (one.left.data(), one.right.data(), 1);
    const double pi = 3.141592653589793;
    // One sample moves the gate to position 1 of 240, and its gain is sin²(pi / 2 · 1 / 240). The
    // next 239 samples bring it to exactly 1.
    EXPECT_FLOAT_EQ (EffectsRackInspector::slotGain (rack, 2), (float) std::pow (std::sin (pi / 480.0), 2.0));
    Stereo rest (239, 0.1f);
    rack.process (rest.left.data(), rest.right.data(), rest.size());
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 2), 1.0f);

    // Switched off half way through a new opening ramp, it ramps down from where it stands.
    p.active[2] = false;
    rack.setParameters (p);
    Stereo down (100, 0.1f);
    rack.process (down.left.data(), down.right.data(), down.size());
    p.active[2] = true;
    rack.setParameters (p);
    Stereo up (40, 0.1f);
    rack.process (up.left.data(), up.right.data(), up.size());
    // The gate walks one position per sample and turns round without a jump: 240 - 100 + 40 = 180.
    // Closing from there therefore takes 180 samples, not a full 240.
    EXPECT_EQ (EffectsRackInspector::gate (rack, 2).position, 180u);
    p.active[2] = false;
    rack.setParameters (p);
    Stereo close (180, 0.1f);
    rack.process (close.left.data(), close.right.data(), close.size());
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 2), 0.0f);
    EXPECT_EQ (EffectsRackInspector::gate (rack, 2).position, 0u);
}

TEST (RackGates, PreparationAndHardResetSnapGatesToTheirFlags)
{
    EffectsRack rack;
    auto p = allOff();
    p.active[1] = true;
    p.active[4] = true;
    prepareRack (rack, p);
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 1), 1.0f);
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 4), 1.0f);
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 2), 0.0f);
    // There is no slot 7; the inspector answers 0 instead of reading past the gates.
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 7), 0.0f);

    p.active[1] = false;
    // The reset comes before the new flags. The record that follows it places the gate directly,
    // so slot 1 reads 0 although no process call has run a ramp.
    rack.hardReset();
    rack.setParameters (p);
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 1), 0.0f);
}

TEST (RackDrain, ClosedReverbIsFedSilenceUnheardUntilQuiet)
{
    EffectsRack rack;
    auto p = allOff();
    p.active[1] = true;
    p.reverb.mix = 100.0f;
    p.reverb.decaySeconds = 0.5f;
    prepareRack (rack, p);
    // The limit is the tail plus 0.25 s, with the tail held to 0..60 s: 10.25 × 48000 = 492000,
    // 500 s is cut to 60.25 s, and -1 s counts as 0, leaving 12000 samples.
    EXPECT_EQ (EffectsRackInspector::drainLimitSamples (rack, 10.0), 492000u);
    EXPECT_EQ (EffectsRackInspector::drainLimitSamples (rack, 500.0), (std::size_t) (60.25 * rate));
    EXPECT_EQ (EffectsRackInspector::drainLimitSamples (rack, -1.0), 12000u);

    auto loud = Stereo::noise (4800, 2, 0.5f);
    quarmelo::effects_test::processInBlocks (rack, loud, 512);
    p.active[1] = false;
    rack.setParameters (p);
    // Exactly one gate ramp long, so the gate is shut when the block ends. The slot is not idle
    // yet, because the reverb still holds its tail.
    Stereo ramp (240);
    rack.process (ramp.left.data(), ramp.right.data(), ramp.size());
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 1), 0.0f);
    EXPECT_FALSE (EffectsRackInspector::gate (rack, 1).idle);

    // While draining the rack passes its input untouched: the tail is never heard.
    auto input = Stereo::noise (48000, 3, 0.2f);
    // Process works in place, so a copy is needed to prove that the output matches the input
    // sample for sample.
    const auto reference = input;
    quarmelo::effects_test::processInBlocks (rack, input, 512);
    EXPECT_EQ (input.left, reference.left);
    EXPECT_EQ (input.right, reference.right);
    EXPECT_GT (EffectsRackInspector::gate (rack, 1).drainedSamples, 0u);

    // A 0.5 s reverb reports silence well within its drain limit and goes idle.
    int blocks = 0;
    // The block count only keeps a slot that never goes idle from hanging the test.
    while (! EffectsRackInspector::gate (rack, 1).idle && blocks < 2000)
    {
        Stereo silence (512);
        rack.process (silence.left.data(), silence.right.data(), silence.size());
        ++blocks;
    }
    EXPECT_TRUE (EffectsRackInspector::gate (rack, 1).idle);
    EXPECT_TRUE (EffectsRackInspector::reverb (rack).isSilent());
}

TEST (RackDrain, SwitchingOnWhileDrainingRampsInFromZero)
{
    EffectsRack rack;
    auto p = allOff();
    p.active[4] = true;
    prepareRack (rack, p);
    auto loud = Stereo::noise (2048, 2, 0.5f);
    quarmelo::effects_test::processInBlocks (rack, loud, 512);
    p.active[4] = false;
    rack.setParameters (p);
    Stereo silence (1024);
    quarmelo::effects_test::processInBlocks (rack, silence, 512);
    // The first 512 samples contain the 240-sample closing ramp; by the end of the second block
    // the drain has begun to count.
    EXPECT_GT (EffectsRackInspector::gate (rack, 4).drainedSamples, 0u);
    p.active[4] = true;
    rack.setParameters (p);
    // The parameter call itself wakes the slot, before any audio runs: the drain count is cleared,
    // and position 0 makes the next ramp start from silence.
    EXPECT_EQ (EffectsRackInspector::gate (rack, 4).drainedSamples, 0u);
    EXPECT_FALSE (EffectsRackInspector::gate (rack, 4).idle);
    EXPECT_EQ (EffectsRackInspector::gate (rack, 4).position, 0u);
}

TEST (RackTail, DelayCountsOnlyWhileItCanBeHeard)
{
    EffectsRack rack;
    auto p = allOff();
    prepareRack (rack, p);
    Stereo silence (512);
    rack.process (silence.left.data(), silence.right.data(), silence.size());
    EXPECT_EQ (rack.tailSeconds(), 0.0); // nothing on: the host gets no tail

    p.active[1] = true;
    p.reverb.decaySeconds = 4.0f;
    p.reverb.preDelayMs = 100.0f;
    rack.setParameters (p);
    // The reverb's share is 1.5 times its calibrated decay plus the pre-delay, here 100 ms or 0.1
    // s. It follows the parameters at once, without a process call.
    EXPECT_NEAR (rack.tailSeconds(), 1.5 * ReverbCoreInspector::calibratedDecay (EffectsRackInspector::reverb (rack)) + 0.1, 1e-6);

    p.delay.enabled = true;
    p.active[0] = true;
    p.delay.timeMs = 2000.0f;
    p.delay.feedbackPercent = 90.0f;
    rack.setParameters (p);
    // That is 111 delay times of 2 s plus 0.02 s. The reverb adds nothing, since the longer tail
    // counts rather than the sum.
    EXPECT_NEAR (rack.tailSeconds(), 222.02, 1e-9);

    p.delay.feedbackPercent = 20.0f;
    p.delay.timeMs = 250.0f;
    rack.setParameters (p);
    // At 20 % feedback the delay counts only 9 repeats, 9 × 0.25 + 0.02 = 2.27 s, so the larger of
    // the two terms is expected.
    EXPECT_NEAR (rack.tailSeconds(), std::max (1.5 * ReverbCoreInspector::calibratedDecay (EffectsRackInspector::reverb (rack)) + 0.1, 9 * 0.25 + 0.02), 1e-6);
}

TEST (RackProcess, NothingHappensWithoutWorkOrPreparation)
{
    EffectsRack unprepared;
    auto buffer = Stereo::noise (128, 1);
    const auto reference = buffer;
    // Without preparation process leaves the buffer alone, and the gate table is still empty,
    // which the inspector reports as gain 0.
    unprepared.process (buffer.left.data(), buffer.right.data(), buffer.size());
    EXPECT_EQ (buffer.left, reference.left);
    EXPECT_EQ (EffectsRackInspector::slotGain (unprepared, 1), 0.0f);

    EffectsRack rack;
    auto p = RackParameters {};
    p.active = { true, true, true, true, true };
    prepareRack (rack, p);
    // All slots are on, so an untouched buffer shows that the null pointer and the zero length
    // each stop the call.
    rack.process (nullptr, buffer.right.data(), 128);
    rack.process (buffer.left.data(), buffer.right.data(), 0);
    EXPECT_EQ (buffer.left, reference.left);
    EXPECT_EQ (buffer.right, reference.right);

    EXPECT_FALSE (EffectsRack().prepare (7999.0, 512));
    EXPECT_FALSE (EffectsRack().prepare (rate, 0));
    // Releasing puts the rack back in its unprepared state: process passes audio through although
    // every slot is still switched on.
    rack.releaseResources();
    rack.process (buffer.left.data(), buffer.right.data(), 128);
    EXPECT_EQ (buffer.left, reference.left);
}

TEST (RackProcess, BlocksLongerThanPreparedAreCutIntoSubBlocks)
{
    auto p = RackParameters {};
    p.active = { true, true, true, true, true };
    EffectsRack small, large;
    prepareRack (small, p, 64);
    prepareRack (large, p, 4096);
    auto a = Stereo::noise (4096, 5, 0.3f), b = a;
    // One call carries 4096 samples into a rack prepared for 64, which must work through them in
    // pieces of at most 64.
    small.process (a.left.data(), a.right.data(), a.size());
    large.process (b.left.data(), b.right.data(), b.size());
    EXPECT_TRUE (a.allFinite());
    // Chunk-rate controls differ with the block size, so only the start is identical.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (a.left[i], b.left[i], 1e-4f);
}

TEST (RackProcess, FlushesSubnormalsAndRestoresTheCallersFloatingPointMode)
{
#if defined(__x86_64__)
    EffectsRack rack;
    auto p = RackParameters {};
    p.active = { true, true, true, true, true };
    prepareRack (rack, p);
    // The whole control register is compared, so any mode bit that process changes for its own use
    // must be put back before it returns.
    const unsigned int before = _mm_getcsr();
    auto buffer = Stereo::noise (512, 1, 0.2f);
    rack.process (buffer.left.data(), buffer.right.data(), buffer.size());
    EXPECT_EQ (_mm_getcsr(), before);

    // Inside the rack subnormal values count as zero, so long silence stays cheap.
    // A saturation slot at mix 0 passes the dry signal through arithmetic: a subnormal
    // input comes out as exactly zero.
    EffectsRack dry;
    auto q = allOff();
    q.active[2] = true;
    q.saturation.mix = 0.0f;
    prepareRack (dry, q);
    // 1.0e-40 is below the smallest normal float, about 1.18e-38, so it exists only as a
    // subnormal.
    Stereo tiny (512, 1.0e-40f);
    dry.process (tiny.left.data(), tiny.right.data(), tiny.size());
    for (std::size_t i = 0; i < tiny.size(); ++i)
        ASSERT_EQ (tiny.left[i], 0.0f) << i;
#endif
}

TEST (RackDrain, ASlotThatNeverFallsSilentIsResetAtItsDrainLimit)
{
    // Flux at 90 % feedback keeps ringing on its own, so the closed slot is fed silence
    // until its tail plus 0.25 s has passed, then reset and left idle.
    EffectsRack rack;
    auto p = allOff();
    p.active[4] = true;
    p.modulation.feedback = 90.0f;
    p.modulation.mix = 100.0f;
    prepareRack (rack, p);
    auto loud = Stereo::noise (4800, 6, 0.5f);
    quarmelo::effects_test::processInBlocks (rack, loud, 480);
    p.active[4] = false;
    rack.setParameters (p);
    Stereo ramp (480);
    rack.process (ramp.left.data(), ramp.right.data(), ramp.size()); // the ramp block; draining starts next
    // This guards the test's premise: had the core fallen silent by now, the slot could go idle
    // early and the limit would not be tested.
    ASSERT_FALSE (EffectsRackInspector::modulation (rack).isSilent());
    EXPECT_EQ (EffectsRackInspector::slotGain (rack, 4), 0.0f);
    EXPECT_EQ (EffectsRackInspector::gate (rack, 4).drainedSamples, 0u);

    std::size_t drained = 0;
    const auto limit = EffectsRackInspector::drainLimitSamples (rack, EffectsRackInspector::modulation (rack).tailSeconds());
    // The bound of ten limits ends the loop if the slot never goes idle, and the checks after it
    // then fail.
    while (! EffectsRackInspector::gate (rack, 4).idle && drained < 10 * limit)
    {
        Stereo silence (480);
        rack.process (silence.left.data(), silence.right.data(), silence.size());
        drained += 480;
        ASSERT_EQ (silence.peak(), 0.0f); // never heard
    }
    EXPECT_TRUE (EffectsRackInspector::gate (rack, 4).idle);
    EXPECT_GE (drained, limit);
    // Draining is counted in whole 480-sample blocks, so the limit may be overshot by less than
    // one block; a limit of 12001, for instance, would end at 12480.
    EXPECT_LT (drained, limit + 480);
    EXPECT_TRUE (EffectsRackInspector::modulation (rack).isSilent()); // the reset core starts silent
}
