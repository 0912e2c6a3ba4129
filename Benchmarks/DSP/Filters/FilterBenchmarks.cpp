// Cost per sample of each filter model. A voice runs up to three filter paths
// in stereo, eight voices at once, the Polivoks oversampled, so these numbers
// multiply by up to 48 lanes per host sample.
#include "DSP/Polivoks/PolivoksFilter.h"
#include "DSP/TembraV2/LadderVintage.h"
#include "DSP/TembraV2/NoiseLaneStep.h"
#include "DSP/UtilityFilter/UtilityFilter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
// One pass over the test signal is one benchmark iteration. The length must stay a multiple of the
// ladder's maximum stretch length, which ladderStretch checks at compile time.
constexpr int blockSize = 512;

// Builds the input once, on the first call, and hands out the same vector afterwards. The
// benchmarks call it before their timed loops, so its cost is not measured. The sine advances
// 0.037 radians a sample, so 512 samples cover 18.94 radians, just over three cycles, and the loop
// point makes only a small step. The sum stays within about 0.75 either way.
const std::vector<double>& testSignal()
{
    static const std::vector<double> signal = []
    {
        std::vector<double> s (blockSize);
        // A xorshift generator stays at zero for good once it holds zero, so the seed must not be
        // zero. Being fixed, it gives every run the same noise.
        std::uint64_t x = 0x2545F4914F6CDD1Dull;
        for (int n = 0; n < blockSize; ++n)
        {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // The top 53 bits fit a double exactly. Scaled by 2^-53 they lie in 0 to just under 1,
            // and the subtraction centres them on zero.
            const double noise = (double) (x >> 11) * 0x1.0p-53 - 0.5;
            s[(std::size_t) n] = 0.6 * std::sin (0.037 * n) + 0.3 * noise;
        }
        return s;
    }();
    return signal;
}

/** An envelope-like cutoff sweep, as the voice feeds its filters every sample. */
double sweptCutoff (int n)
{
    // The exponent runs from 0 to 4, so the cutoff spans four octaves, 300 to 4800 Hz: 1200 Hz at
    // n = 0, the top near n = 157 and the bottom near n = 471. Callers pass the index within the
    // block, so the sweep jumps from about 334 Hz back to 1200 Hz at each new block.
    return 300.0 * std::pow (2.0, 4.0 * (0.5 + 0.5 * std::sin (0.01 * n)));
}

// Call this after the timed loop, when the iteration count is final. `lanesPerSample` is how many
// outputs the caller credits to each host sample: 1000 iterations of 512 samples at 16 lanes count
// as 8,192,000.
void reportPerSample (benchmark::State& state, std::int64_t lanesPerSample)
{
    const auto samples = (std::int64_t) state.iterations() * blockSize * lanesPerSample;
    state.SetItemsProcessed (samples);
    // The rate flag divides the count by the elapsed time and the invert flag turns that over,
    // leaving time per lane sample, where lower is faster.
    state.counters["ns_per_lane_sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

//==============================================================================
void ladder (benchmark::State& state)
{
    const bool modulated = state.range (0) != 0;
    vornith::dsp::tembra_v2::Ladder filter;
    filter.prepare (rate);
    filter.setParameters ({ 1200.0, 0.6, 6.0 });
    const auto& in = testSignal();
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
        {
            // The sweep's sine and power are computed inside the timed loop, so the modulated
            // figure holds their cost as well as that of the parameter change.
            if (modulated)
                filter.setParameters ({ sweptCutoff (n), 0.6, 6.0 });
            benchmark::DoNotOptimize (filter.processSample (in[(std::size_t) n]));
        }
    reportPerSample (state, 1);
}
BENCHMARK (ladder)->Arg (0)->Arg (1)->ArgName ("modulated");

/** Eight voices' stereo pairs in one batch: split (16 lanes) or mirrored (8). */
void ladderBatch (benchmark::State& state)
{
    const bool mirrored = state.range (0) != 0;
    using vornith::dsp::tembra_v2::Ladder;
    std::array<Ladder, 8> lefts, rights;
    std::array<Ladder*, 8> l {}, r {};
    for (std::size_t i = 0; i < 8; ++i)
    {
        lefts[i].prepare (rate);
        // Cutoffs from 500 to 2600 Hz, so no two pairs run at the same setting.
        lefts[i].setParameters ({ 500.0 + 300.0 * (double) i, 0.5, 3.0 });
        // Copied after the setup, so both sides of a pair start from the same settings and state.
        // The mirrored case relies on this: its sides then differ in nothing, not even their
        // input.
        rights[i] = lefts[i];
        l[i] = &lefts[i];
        r[i] = &rights[i];
    }
    const auto& in = testSignal();
    std::array<double, 8> inL {}, inR {}, outL {}, outR {};
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
        {
            for (std::size_t i = 0; i < 8; ++i)
            {
                inL[i] = in[(std::size_t) n];
                inR[i] = mirrored ? inL[i] : -inL[i];
            }
            benchmark::DoNotOptimize (Ladder::processStereoBatch (l.data(), r.data(), inL.data(), inR.data(), outL.data(), outR.data(), 8));
        }
    // Sixteen in both cases, so the mirrored figure is the cost per delivered channel and can be
    // set directly against the split one.
    reportPerSample (state, 16);
}
BENCHMARK (ladderBatch)->Arg (0)->Arg (1)->ArgName ("mirrored");

/** Noise streams of held-back copies for a stretch to carry: `count` lanes,
    each seeded apart, with pink low-pass coefficients of a 48 kHz copy. */
std::unique_ptr<vornith::dsp::tembra_v2::noiseLanes::CarriedNoiseLanes> carriedNoise (std::size_t count)
{
    auto lanes = std::make_unique<vornith::dsp::tembra_v2::noiseLanes::CarriedNoiseLanes>();
    lanes->count = count;
    constexpr double coefficients[4] { 0.0049, 0.027, 0.13, 0.52 };
    for (std::size_t j = 0; j < count; ++j)
    {
        // An odd constant times j + 1 gives each lane a different seed, and none of them is zero.
        lanes->state[j] = 0x9E3779B97F4A7C15ull * (j + 1);
        lanes->white[j] = 0.0;
        for (std::size_t k = 0; k < 4; ++k)
        {
            lanes->lowpass[k][j] = 0.0;
            lanes->coefficient[k][j] = coefficients[k];
        }
    }
    return lanes;
}

/** Eight voices' stereo pairs through steady stretches of the longest length
    (the glides at rest): split (16 lanes) or mirrored (8), carrying no noise
    or the noise streams of up to 64 held-back copies (as eight voices of
    eight unison copies give them). */
void ladderStretch (benchmark::State& state)
{
    const bool mirrored = state.range (0) != 0;
    const auto carried = carriedNoise ((std::size_t) state.range (1));
    using vornith::dsp::tembra_v2::Ladder;
    constexpr int length = Ladder::maximumStretchLength;
    // The timed loop advances by whole stretches. With a remainder, the last stretch would read
    // past the end of the input arrays.
    static_assert (blockSize % length == 0);
    std::array<Ladder, 8> lefts, rights;
    std::array<Ladder*, 8> l {}, r {};
    for (std::size_t i = 0; i < 8; ++i)
    {
        lefts[i].prepare (rate);
        lefts[i].setParameters ({ 500.0 + 300.0 * (double) i, 0.5, 3.0 });
        lefts[i].reset();
        lefts[i].processSample (0.0); // the glides find themselves at rest
        // Copied only after the reset and the silent sample, so the right side's glides are at
        // rest too.
        rights[i] = lefts[i];
        l[i] = &lefts[i];
        r[i] = &rights[i];
    }
    const auto& in = testSignal();
    // Each pair's whole block lies in one run of memory, filled before timing, so the timed loop
    // only moves pointers where ladderBatch copies its inputs every sample.
    std::array<std::array<double, blockSize>, 8> inL {}, inR {};
    std::array<std::array<double, length>, 8> outL {}, outR {};
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t n = 0; n < (std::size_t) blockSize; ++n)
        {
            inL[i][n] = in[n];
            inR[i][n] = mirrored ? in[n] : -in[n];
        }
    std::array<const double*, 8> inLp {}, inRp {};
    std::array<double*, 8> outLp {}, outRp {};
    for (std::size_t i = 0; i < 8; ++i)
    {
        // These pointers stay put, so each stretch overwrites the output of the one before.
        outLp[i] = outL[i].data();
        outRp[i] = outR[i].data();
    }
    for (auto _ : state)
        for (int start = 0; start < blockSize; start += length)
        {
            for (std::size_t i = 0; i < 8; ++i)
            {
                inLp[i] = inL[i].data() + start;
                inRp[i] = inR[i].data() + start;
            }
            // A false return means the stretch was not rendered. The run is then marked as an
            // error, so a refusal cannot pass for a very fast result. With a count of zero a null
            // pointer is handed over instead of an empty set of lanes.
            if (! Ladder::processStereoStretch (l.data(), r.data(), inLp.data(), inRp.data(), outLp.data(),
                                                outRp.data(), 8, length, carried->count > 0 ? carried.get() : nullptr))
                state.SkipWithError ("stretch refused");
            benchmark::DoNotOptimize (outL[0][0]);
        }
    // The carried noise lanes are not counted, so their cost shows up spread over the sixteen
    // filter lanes.
    reportPerSample (state, 16);
}
BENCHMARK (ladderStretch)->ArgsProduct ({ { 0, 1 }, { 0, 56, 64 } })->ArgNames ({ "mirrored", "carried" });

/** The vintage model settled on the four-pole engine (drive in front of it). */
void vintage (benchmark::State& state)
{
    vornith::dsp::LadderVintage filter;
    filter.prepare (rate);
    filter.setParameters ({ 1200.0, 0.6, 6.0 });
    // Selected once before timing, so the loop contains no switch of engines.
    filter.selectVintage (true, true);
    const auto& in = testSignal();
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
            benchmark::DoNotOptimize (filter.processSample (in[(std::size_t) n]));
    reportPerSample (state, 1);
}
BENCHMARK (vintage);

/** Both engines of the vintage model during its 5 ms cross-fade. */
void vintageCrossFade (benchmark::State& state)
{
    vornith::dsp::LadderVintage filter;
    filter.prepare (rate);
    filter.setParameters ({ 1200.0, 0.6, 6.0 });
    const auto& in = testSignal();
    bool selection = false;
    for (auto _ : state)
    {
        // Flipped before every block, since selecting the same engine again would leave nothing to
        // fade after the first one.
        selection = ! selection;
        filter.selectVintage (selection, false);
        for (int n = 0; n < blockSize; ++n)
            benchmark::DoNotOptimize (filter.processSample (in[(std::size_t) n]));
    }
    // At 48 kHz the 5 ms fade covers 240 of the 512 samples, so this is an average over fading and
    // settled samples, not the price of the fade alone.
    reportPerSample (state, 1);
}
BENCHMARK (vintageCrossFade);

// Measured like the ladder, with fixed settings or a new cutoff before every sample, but its third
// parameter is 0.0 where the ladder gets 6.0.
void fourPole (benchmark::State& state)
{
    const bool modulated = state.range (0) != 0;
    zarni::tembra_filters::ProphetSsm2040FourPole filter;
    filter.prepare (rate);
    filter.setParameters ({ 1200.0, 0.6, 0.0 });
    const auto& in = testSignal();
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
        {
            if (modulated)
                filter.setParameters ({ sweptCutoff (n), 0.6, 0.0 });
            benchmark::DoNotOptimize (filter.processSample (in[(std::size_t) n]));
        }
    reportPerSample (state, 1);
}
BENCHMARK (fourPole)->Arg (0)->Arg (1)->ArgName ("modulated");

//==============================================================================
/** One stereo frame per sample; mode 0 one-pole, 1 one section, 2 two sections,
    mode 7 the two-section band-pass. */
void utility (benchmark::State& state)
{
    const auto mode = (std::int32_t) state.range (0);
    const bool driven = state.range (1) != 0;
    zarni::dsp::utility_filter::Filter filter;
    filter.setParameters ({ 1200.0, 0.6, driven ? 6.0 : 0.0, mode });
    filter.prepare (rate);
    const auto& in = testSignal();
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
        {
            // The frame is processed in place, so both values are loaded afresh for every sample.
            // The negated right side keeps the two channels different.
            double l = in[(std::size_t) n], r = -l;
            filter.processFrame (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    // A stereo frame counts as one, so 10 ns here stands for 5 ns per channel.
    reportPerSample (state, 1);
}
BENCHMARK (utility)->ArgsProduct ({ { 0, 1, 2, 7 }, { 0, 1 } })->ArgNames ({ "mode", "drive" });

/** A mode change every block: both banks run for 5 ms of each 512 samples. */
void utilityModeTransition (benchmark::State& state)
{
    zarni::dsp::utility_filter::Filter filter;
    filter.prepare (rate);
    const auto& in = testSignal();
    std::int32_t mode = 2;
    for (auto _ : state)
    {
        // Switched before first use, so the opening block already runs mode 7 and no block repeats
        // the mode of the one before.
        mode = mode == 2 ? 7 : 2;
        filter.setParameters ({ 1200.0, 0.6, 0.0, mode });
        for (int n = 0; n < blockSize; ++n)
        {
            double l = in[(std::size_t) n], r = l;
            filter.processFrame (l, r);
            benchmark::DoNotOptimize (l);
        }
    }
    reportPerSample (state, 1);
}
BENCHMARK (utilityModeTransition);

//==============================================================================
using vornith::dsp::polivoks::InternalRateFactor;

void polivoks (benchmark::State& state)
{
    // The argument is cast without a check, so the registered list may hold only values the
    // enumeration defines.
    const auto factor = (InternalRateFactor) state.range (0);
    const bool modulated = state.range (1) != 0;
    vornith::dsp::polivoks::Filter filter;
    filter.prepare (rate, factor);
    filter.setParameters ({ 1200.0, 0.6, 3.0, 0 });
    const auto& in = testSignal();
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
        {
            if (modulated)
                filter.setParameters ({ sweptCutoff (n), 0.6, 3.0, 0 });
            benchmark::DoNotOptimize (filter.processSample (in[(std::size_t) n]));
        }
    // Host samples are counted, not internal ones, so the extra work of a higher factor shows in
    // full.
    reportPerSample (state, 1);
}
BENCHMARK (polivoks)->ArgsProduct ({ { 2, 4, 8 }, { 0, 1 } })->ArgNames ({ "factor", "modulated" });

/** Eight voices' stereo pairs as one 16-lane lock-step batch. */
void polivoksBatch (benchmark::State& state)
{
    const auto factor = (InternalRateFactor) state.range (0);
    using vornith::dsp::polivoks::Filter;
    std::array<Filter, 8> lefts, rights;
    std::array<Filter*, 8> l {}, r {};
    for (std::size_t i = 0; i < 8; ++i)
    {
        lefts[i].prepare (rate, factor);
        lefts[i].setParameters ({ 500.0 + 300.0 * (double) i, 0.6, 3.0, 0 });
        // The right side is a copy of the prepared left, so only the negated input sets the two
        // apart.
        rights[i] = lefts[i];
        l[i] = &lefts[i];
        r[i] = &rights[i];
    }
    const auto& in = testSignal();
    std::array<double, 8> inL {}, inR {}, outL {}, outR {};
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
        {
            for (std::size_t i = 0; i < 8; ++i)
            {
                inL[i] = in[(std::size_t) n];
                inR[i] = -inL[i];
            }
            benchmark::DoNotOptimize (Filter::processStereoBatch (l.data(), r.data(), inL.data(), inR.data(), outL.data(), outR.data(), 8));
        }
    reportPerSample (state, 16);
}
BENCHMARK (polivoksBatch)->Arg (2)->Arg (4)->Arg (8)->ArgName ("factor");
} // namespace
