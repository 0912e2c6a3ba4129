// Every effect fed noise, silence and full-scale squares with extreme settings for
// minutes of audio must stay finite and bounded, and a non-finite input must never
// leave anything but a short gap.
#include "DSP/Effects/EffectsRack.h"
#include "DelayBlockInspector.h"
#include "EffectsRackInspector.h"
#include "EffectsTestSupport.h"
#include "StereoDelayDSPInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vornith::dsp::fx;
using quarmelo::effects_test::Stereo;
using vornith::dsp::fx::EffectsRackInspector;
using vornith::dsp::fx::DelayBlockInspector;
using vornith::dsp::StereoDelayDSPInspector;

namespace
{
constexpr double rate = 48000.0;
constexpr std::size_t block = 512;

enum class Signal
{
    noise,
    silence,
    square
};

Stereo signalBlock (Signal kind, std::size_t index)
{
    switch (kind)
    {
        case Signal::noise: return Stereo::noise (block, (std::uint32_t) index * 7919u + 1u, 1.0f);
        case Signal::square: return Stereo::square (block, 96, 1.0f);
        case Signal::silence: break;
    }
    return Stereo (block);
}

/** Runs a processor for the given seconds and returns the largest output magnitude,
    failing on the first non-finite sample. */
template <typename Processor>
float runFor (Processor& processor, Signal kind, double seconds)
{
    float peak = 0.0f;
    const auto blocks = (std::size_t) (seconds * rate / (double) block);
    for (std::size_t b = 0; b < blocks; ++b)
    {
        auto buffer = signalBlock (kind, b);
        processor.process (buffer.left.data(), buffer.right.data(), block);
        if (! buffer.allFinite())
        {
            ADD_FAILURE() << "non-finite output in block " << b;
            return std::numeric_limits<float>::infinity();
        }
        peak = std::max (peak, buffer.peak());
    }
    return peak;
}

RackParameters extremeRack (int reverbMode, int modulationType)
{
    RackParameters p;
    p.delay = { 20.0f, 90.0f, 100.0f, true, false, 2, 100.0f, 15.0f, 100.0f };
    p.reverb = { reverbMode, 100.0f, 20.0f, 250.0f, 100.0f, 20000.0f, 100.0f, 12000.0f };
    p.saturation = { 1, 100.0f, 100.0f, 100.0f, 12.0f };
    p.loFi = { 100.0f, 15.0f, 100.0f, 100.0f, 100.0f };
    p.modulation.type = modulationType;
    p.modulation.feedback = modulationType == 0 ? 90.0f : -90.0f;
    p.modulation.fluxDrive = 100.0f;
    p.modulation.depth = 100.0f;
    p.modulation.rateHz = 50.0f;
    p.modulation.mix = 100.0f;
    p.modulation.fluxShape = 5;
    p.active = { true, true, true, true, true };
    return p;
}
} // namespace

TEST (LongRun, FullRackAtExtremeSettingsStaysFiniteAndBounded)
{
    // Two minutes per signal. The reverb's wet output is limited to +-4 and everything
    // before it is bounded, so the chain cannot run away.
    for (Signal kind : { Signal::noise, Signal::square, Signal::silence })
    {
        EffectsRack rack;
        ASSERT_TRUE (rack.prepare (rate, block));
        rack.setParameters (extremeRack (19, 0));
        const float peak = runFor (rack, kind, 120.0);
        EXPECT_LE (peak, 8.0f) << (int) kind;
    }
}

TEST (LongRun, EveryReverbModeAtMaximumDecayAndDrift)
{
    for (int mode = 0; mode < ReverbCore::numModes; ++mode)
    {
        ReverbCore reverb;
        ASSERT_TRUE (reverb.prepare (rate, block));
        reverb.setParameters ({ mode, 100.0f, 20.0f, 0.0f, 100.0f, 20000.0f, 100.0f, 12000.0f });
        reverb.reset();
        const float loud = runFor (reverb, Signal::square, 8.0);
        EXPECT_LE (loud, 4.0f) << ReverbCore::modeNames[mode];
        const float noisy = runFor (reverb, Signal::noise, 8.0);
        EXPECT_LE (noisy, 4.0f) << ReverbCore::modeNames[mode];
        runFor (reverb, Signal::silence, 4.0);
    }
}

TEST (LongRun, DelayAtMaximumFeedbackWithFullTapeInstability)
{
    for (Signal kind : { Signal::noise, Signal::square })
    {
        DelayBlock delay;
        const DelayParameters p { 20.0f, 90.0f, 100.0f, true, false, 2, 100.0f, 15.0f, 100.0f };
        delay.setParameters (p);
        ASSERT_TRUE (delay.prepare (rate, block));
        // The repeats settle at most at input / (1 - 0.9).
        EXPECT_LE (runFor (delay, kind, 120.0), 10.5f);
    }
}

TEST (LongRun, SaturationAndModulationInEveryModeAtTheExtremes)
{
    for (int type : { 0, 1 })
    {
        SaturationCore saturation;
        saturation.setParameters ({ type, 100.0f, type == 0 ? 100.0f : -100.0f, 100.0f, 12.0f });
        ASSERT_TRUE (saturation.prepare (rate, block, SaturationCore::none));
        for (Signal kind : { Signal::noise, Signal::square, Signal::silence })
            EXPECT_LE (runFor (saturation, kind, 60.0), 64.0f) << type;
    }
    for (int type : { 0, 1 })
    {
        for (float feedback : { 90.0f, -90.0f })
        {
            ModulationCore modulation;
            auto p = extremeRack (0, type).modulation;
            p.feedback = feedback;
            modulation.setParameters (p);
            ASSERT_TRUE (modulation.prepare (rate, block));
            // Fully wet: the flux output passes a soft clip (at most 1); the phaser's
            // allpass chain is fed input plus at most 0.9 of a clipped feedback, and
            // its transient overshoot stays well inside a few units.
            const float bound = type == 0 ? 1.0f + 1e-6f : 8.0f;
            for (Signal kind : { Signal::noise, Signal::square, Signal::silence })
                EXPECT_LE (runFor (modulation, kind, 60.0), bound) << type << " " << feedback;
        }
    }
    LoFiCore loFi;
    loFi.setParameters ({ 100.0f, 15.0f, 100.0f, 100.0f, 100.0f });
    ASSERT_TRUE (loFi.prepare (rate, block));
    for (Signal kind : { Signal::noise, Signal::square, Signal::silence })
        EXPECT_LE (runFor (loFi, kind, 60.0), 1.0f + 1e-6f);
}

TEST (LongRun, NonFiniteInputLeavesOnlyAShortGap)
{
    EffectsRack rack;
    ASSERT_TRUE (rack.prepare (rate, block));
    auto p = extremeRack (11, 1);
    p.delay.feedbackPercent = 50.0f;
    p.delay.timeMs = 100.0f;
    rack.setParameters (p);
    runFor (rack, Signal::noise, 1.0);

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        auto buffer = Stereo::noise (block, 77, 0.5f);
        buffer.left[100] = bad;
        buffer.right[300] = bad;
        rack.process (buffer.left.data(), buffer.right.data(), block);
        EXPECT_TRUE (buffer.allFinite());
        // The delay recovers at the next block and all effects keep sounding.
        const float peak = runFor (rack, Signal::noise, 2.0);
        EXPECT_GT (peak, 0.05f);
        EXPECT_FALSE (StereoDelayDSPInspector::isFaultLatched (DelayBlockInspector::delay (EffectsRackInspector::delay (rack))));
    }
}
