// The effects work through a block in stretches (the delay and the reverb read every
// line for a whole stretch before writing, the tape transport runs in chunks), and each
// stretch ends early when something happens part way through. The output must not
// depend on how the host cuts the audio into blocks: one sample per call, odd sizes and
// full blocks give the same bits, including across a fault, the delay falling silent, a
// delay-time change and the tape's overtaking read switching on.
#include "DSP/Effects/EffectsRack.h"
#include "DSP/RecoveredStability/src/StabilityDSP.h"
#include "EffectsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;

namespace
{
constexpr std::size_t maxBlock = 512;
constexpr std::size_t length = 48000;

/** Settings changes happen at multiples of the largest block, so every block size sees
    them at the same sample. */
using Schedule = std::function<void (std::size_t sample)>;

template <typename Core>
Stereo runInBlocks (Core& core, const Stereo& input, std::size_t block, const Schedule& atBoundary)
{
    Stereo buffer = input;
    std::size_t nextBoundary = 0;
    for (std::size_t offset = 0; offset < buffer.size();)
    {
        if (offset == nextBoundary)
        {
            atBoundary (offset);
            nextBoundary += maxBlock;
        }
        const std::size_t n = std::min ({ block, buffer.size() - offset, nextBoundary - offset });
        core.process (buffer.left.data() + offset, buffer.right.data() + offset, n);
        offset += n;
    }
    return buffer;
}

Stereo signalWithFault (std::size_t faultAt)
{
    Stereo s = Stereo::noise (length, 11, 0.5f);
    for (std::size_t i = length / 2; i < length; ++i)
        s.left[i] = s.right[i] = 0.0f; // let the repeats ring out into silence
    if (faultAt < length)
        s.left[faultAt] = std::numeric_limits<float>::quiet_NaN();
    return s;
}

void expectSameBits (const Stereo& a, const Stereo& b, const char* what, std::size_t block)
{
    ASSERT_EQ (a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << what << ", block " << block << ", sample " << i;
        ASSERT_EQ (a.right[i], b.right[i]) << what << ", block " << block << ", sample " << i;
    }
}

/** Renders a fresh core in one-sample blocks, in blocks of `oddBlock` samples and
    of the largest size, and expects the same bits from all three. `render (block)`
    makes, prepares and runs the core. */
template <typename Render>
void expectSameBitsForEveryBlockSize (std::size_t oddBlock, const char* what, const Render& render)
{
    const Stereo reference = render (std::size_t (1));
    for (std::size_t block : { oddBlock, maxBlock })
        expectSameBits (reference, render (block), what, block);
}

/** Where the block holding `sample` ends, with blocks cut as `runInBlocks` cuts them. */
std::size_t endOfBlockHolding (std::size_t sample, std::size_t block)
{
    std::size_t offset = 0, boundary = 0;
    while (true)
    {
        if (offset == boundary)
            boundary += maxBlock;
        const std::size_t n = std::min ({ block, length - offset, boundary - offset });
        if (sample < offset + n)
            return offset + n;
        offset += n;
    }
}

/** A non-finite input sample bypasses the delay from that sample to the end of its
    block, and the delay starts again from an empty line with the next block, so only
    the samples before the fault can match one-sample-per-call processing; from the
    fault to the end of its block the output is the input, the bad sample as 0. */
void expectFaultHandledInPlace (const Stereo& reference, const Stereo& out, const Stereo& input, std::size_t faultAt,
                                std::size_t block)
{
    for (std::size_t i = 0; i < faultAt; ++i)
    {
        ASSERT_EQ (reference.left[i], out.left[i]) << "before the fault, block " << block << ", sample " << i;
        ASSERT_EQ (reference.right[i], out.right[i]) << "before the fault, block " << block << ", sample " << i;
    }
    const std::size_t end = endOfBlockHolding (faultAt, block);
    EXPECT_GT (end, faultAt + 1) << "the fault should sit inside a block";
    for (std::size_t i = faultAt; i < end; ++i)
    {
        ASSERT_EQ (out.left[i], std::isfinite (input.left[i]) ? input.left[i] : 0.0f) << "block " << block << ", sample " << i;
        ASSERT_EQ (out.right[i], input.right[i]) << "block " << block << ", sample " << i;
    }
}

struct DelayCase
{
    const char* what;
    std::size_t faultAt;
    std::function<void (DelayParameters&, std::size_t)> change;
};
} // namespace

TEST (BlockSize, DelayGivesTheSameBitsForEveryBlockSize)
{
    const DelayCase cases[] = {
        { "steady repeats with tape drift", length, [] (DelayParameters&, std::size_t) {} },
        { "a NaN in the middle of a stretch", 20000 + 77, [] (DelayParameters&, std::size_t) {} },
        { "switched off, repeats ring out and fall silent", length,
          [] (DelayParameters& p, std::size_t at) { p.enabled = at < 8192; } },
        { "time changes queued behind running transitions", length,
          [] (DelayParameters& p, std::size_t at) { p.timeMs = at < 4096 ? 375.0f : 20.0f + (float) (at / 512 % 8) * 7.0f; } },
        { "feedback and mix gliding", length,
          [] (DelayParameters& p, std::size_t at) { p.feedbackPercent = (float) (at / 512 % 90); p.mixPercent = (float) (at / 1024 % 101); } },
    };
    // At 8 kHz the shortest delay (20 ms) is shorter than a stretch could otherwise be.
    for (double rate : { 48000.0, 8000.0 })
    for (const auto& c : cases)
    {
        const Stereo input = signalWithFault (c.faultAt);
        Stereo reference (0);
        for (std::size_t block : { std::size_t (1), std::size_t (61), maxBlock })
        {
            DelayBlock delay;
            ASSERT_TRUE (delay.prepare (rate, maxBlock));
            DelayParameters p { 375.0f, 70.0f, 40.0f, true, false, 2, 60.0f, 40.0f, 50.0f };
            const Stereo out = runInBlocks (delay, input, block, [&] (std::size_t at)
                                            {
                                                c.change (p, at);
                                                delay.setParameters (p);
                                            });
            if (block == 1)
                reference = out;
            else if (c.faultAt >= length)
                expectSameBits (reference, out, c.what, block);
            else
                expectFaultHandledInPlace (reference, out, input, c.faultAt, block);
        }
    }
}

TEST (BlockSize, ReverbGivesTheSameBitsForEveryBlockSize)
{
    // Modes with the shortest and the longest lines, with and without tape drift; at
    // 8 kHz the shortest early line is only a few dozen samples long.
    for (double rate : { 48000.0, 8000.0 })
    for (int mode : { 7, 19, 14 })
        for (float drift : { 0.0f, 60.0f })
        {
            const Stereo input = signalWithFault (length);
            expectSameBitsForEveryBlockSize (93, ReverbCore::modeNames[(std::size_t) mode], [&] (std::size_t block)
            {
                ReverbCore reverb;
                EXPECT_TRUE (reverb.prepare (rate, maxBlock));
                ReverbParameters p { mode, 50.0f, 4.0f, 0.0f, 0.0f, 9000.0f, drift, 7000.0f };
                reverb.setParameters (p);
                reverb.reset();
                return runInBlocks (reverb, input, block, [] (std::size_t) {});
            });
        }
}

TEST (BlockSize, TapeTransportGivesTheSameBitsForEveryBlockSize)
{
    struct Case
    {
        const char* what;
        oskel::dsp::stability::Parameters settings;
    };
    const Case cases[] = {
        { "steady drift, spread and colour", { 70.0f, 40.0f, 80.0f, 60.0f, 50.0f } },
        { "overtaking read (drift 100 at the slowest rate)", { 100.0f, 15.0f, 100.0f, 30.0f, 0.0f } },
        { "colour only", { 0.0f, 80.0f, 60.0f, 0.0f, 90.0f } },
    };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        const Stereo input = signalWithFault (30000);
        expectSameBitsForEveryBlockSize (45, c.what, [&] (std::size_t block)
        {
            struct Stereo2
            {
                oskel::dsp::stability::StabilityDSP transport;
                void process (float* l, float* r, std::size_t n) noexcept { transport.processStereo (l, r, n); }
            } core;
            EXPECT_TRUE (core.transport.prepare (rate, maxBlock));
            return runInBlocks (core, input, block, [&] (std::size_t at)
                                {
                                    auto p = c.settings;
                                    p.drift = at < 20000 ? p.drift : p.drift * 0.5f; // a glide part way
                                    core.transport.setParameters (p);
                                });
        });
    }
}

TEST (BlockSize, SaturationGivesTheSameBitsForEveryBlockSize)
{
    // Resting controls run the model in passes over stretches of the block; a drive or
    // mix change part way runs it sample by sample until the controls settle again.
    struct Case
    {
        const char* what;
        std::function<void (SaturationParameters&, std::size_t)> change;
    };
    const Case cases[] = {
        { "tape at rest", [] (SaturationParameters&, std::size_t) {} },
        { "tube at rest", [] (SaturationParameters& p, std::size_t) { p.type = 1; } },
        { "drive and mix moving", [] (SaturationParameters& p, std::size_t at)
          {
              p.drive = at < 10240 ? 20.0f : 90.0f;
              p.mix = at < 30720 ? 70.0f : 35.0f;
          } },
        { "model switched part way", [] (SaturationParameters& p, std::size_t at) { p.type = at < 15360 ? 0 : 1; } },
    };
    constexpr double rate = 48000.0;
    for (const auto& c : cases)
    {
        const Stereo input = signalWithFault (25000 + 3);
        expectSameBitsForEveryBlockSize (77, c.what, [&] (std::size_t block)
        {
            SaturationCore saturation;
            EXPECT_TRUE (saturation.prepare (rate, maxBlock, SaturationCore::none));
            return runInBlocks (saturation, input, block, [&] (std::size_t at)
                                {
                                    SaturationParameters p { 0, 60.0f, 20.0f, 70.0f, -3.0f };
                                    c.change (p, at);
                                    saturation.setParameters (p);
                                });
        });
    }
}

TEST (BlockSize, FullRackGivesTheSameBitsForEveryBlockSize)
{
    constexpr double rate = 48000.0;
    const Stereo input = signalWithFault (length);
    expectSameBitsForEveryBlockSize (129, "full rack", [&] (std::size_t block)
    {
        EffectsRack rack;
        EXPECT_TRUE (rack.prepare (rate, maxBlock));
        RackParameters p;
        p.delay = { 375.0f, 60.0f, 30.0f, true, false, 2, 40.0f, 50.0f, 30.0f };
        p.reverb = { 19, 35.0f, 6.0f, 20.0f, 100.0f, 9000.0f, 60.0f, 7000.0f };
        p.saturation = { 0, 45.0f, 10.0f, 70.0f, 0.0f };
        p.loFi = { 40.0f, 60.0f, 80.0f, 40.0f, 30.0f };
        p.modulation.feedback = 40.0f;
        p.active = { true, true, true, true, true };
        return runInBlocks (rack, input, block, [&] (std::size_t) { rack.setParameters (p); });
    });
}

TEST (BlockSize, ModulationGivesTheSameBitsForEveryBlockSize)
{
    // The flux path works through its 16-sample control chunks in stages, reading the
    // whole chunk's delay taps before writing any; delays shorter than a chunk (the
    // flanger's shortest at 8 kHz is under five samples) take the stages sample by
    // sample. One-sample calls make one-sample chunks, so they are the reference.
    struct Case
    {
        const char* what;
        double rate;
        ModulationParameters settings;
        std::function<void (ModulationParameters&, std::size_t)> change;
    };
    ModulationParameters flanger;
    flanger.fluxRange = 0;
    flanger.fluxTime = 0.0f;
    flanger.depth = 100.0f;
    flanger.rateHz = 4.0f;
    flanger.feedback = 90.0f; // near unity: the loop's noise runs too
    flanger.fluxStereo = 0;
    ModulationParameters chorus;
    chorus.fluxDrive = 60.0f;
    chorus.feedback = -60.0f;
    chorus.fluxShape = 6;
    const Case cases[] = {
        { "flanger at its shortest, 8 kHz", 8000.0, flanger, [] (ModulationParameters&, std::size_t) {} },
        { "flanger sweeping its time, 48 kHz", 48000.0, flanger,
          [] (ModulationParameters& p, std::size_t at) { p.fluxTime = (float) (at / 512 % 5) * 25.0f; } },
        { "chorus with drive, mix moving", 48000.0, chorus,
          [] (ModulationParameters& p, std::size_t at) { p.mix = (float) (at / 1024 % 3) * 50.0f; } },
        { "flux and phaser cross-fading", 44100.0, chorus,
          [] (ModulationParameters& p, std::size_t at) { p.type = at / 8192 % 2; } },
    };
    for (const auto& c : cases)
    {
        const Stereo input = signalWithFault (length / 3);
        expectSameBitsForEveryBlockSize (37, c.what, [&] (std::size_t block)
        {
            ModulationCore modulation;
            EXPECT_TRUE (modulation.prepare (c.rate, maxBlock));
            return runInBlocks (modulation, input, block, [&] (std::size_t at)
                                {
                                    auto p = c.settings;
                                    c.change (p, at);
                                    modulation.setParameters (p);
                                });
        });
    }
}
