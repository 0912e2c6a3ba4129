// Renders a fixed workload through the Polivoks filter, the utility filter or the
// ladder and
// stops: a steady run for instruction counters such as callgrind, and, with an
// output file, every rendered value as raw 64-bit doubles, so that two builds
// can be compared bit for bit below the voice's float output.
// Usage: filter_block_runner polivoks|utility|ladder [samples [output.f64]]
//
// The Polivoks run drives eight stereo pairs (sixteen lanes) the way the voice
// does, with envelope-moved cutoffs, then moves resonance, drive and mode, and
// also renders lanes with the crossover residual, input noise, a hot input that
// reaches the library tanh, and the 2x and 8x rates. The utility run steps
// through all ten modes with moving cutoff, resonance and drive. The ladder run
// drives eight pairs sample by sample with envelope-moved cutoffs (some pairs
// mirrored, some not), then in steady stretches at settings from clean to
// self-oscillating and overdriven, then one ladder on its own.

#include "DSP/Polivoks/PolivoksFilter.h"
#include "DSP/TembraV2/Ladder.h"
#include "DSP/UtilityFilter/UtilityFilter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace vornith::dsp::polivoks;

constexpr double rate = 48000.0;
constexpr std::size_t pairs = 8;

struct Writer
{
    std::FILE* file = nullptr;
    double sum = 0.0;

    void put (double v)
    {
        sum += std::abs (v);
        if (file != nullptr)
            std::fwrite (&v, sizeof v, 1, file);
    }
};

double source (long n, std::size_t lane)
{
    // Saw-like tones with a touch of detune per lane.
    const double phase = std::fmod ((double) n * (110.0 + 7.0 * (double) lane) / rate, 1.0);
    return 0.7 * (2.0 * phase - 1.0) + 0.2 * std::sin (0.003 * (double) n * (double) (lane + 1));
}

Parameters polivoksTargets (long n, std::size_t pair)
{
    Parameters p;
    const double envelope = std::exp (-(double) (n % 9000) / 3000.0);
    p.cutoffHz = std::min (200.0 + 6000.0 * envelope * (1.0 + 0.1 * (double) pair), 20000.0);
    p.resonance = n < 12000 ? 0.6 : (n < 18000 ? 0.97 : 0.3 + 0.05 * (double) pair);
    p.driveDb = n < 6000 ? 2.0 : -3.0 + (double) pair;
    p.mode = (n >= 15000 && n < 21000 && pair % 2 == 0) ? 1 : 0;
    return p;
}

/** Voice-like batches: eight pairs, one target per pair each sample. */
void renderPolivoksPairs (long samples, InternalRateFactor factor, const Calibration& calibration, double inputGain,
                          Writer& out)
{
    auto left = std::make_unique<std::array<Filter, pairs>>();
    auto right = std::make_unique<std::array<Filter, pairs>>();
    Filter* leftLanes[pairs];
    Filter* rightLanes[pairs];
    for (std::size_t i = 0; i < pairs; ++i)
    {
        for (Filter* f : { &(*left)[i], &(*right)[i] })
        {
            f->setCalibration (calibration);
            f->setNoiseSeed (0x1234 + i);
            f->prepare (rate, factor);
        }
        leftLanes[i] = &(*left)[i];
        rightLanes[i] = &(*right)[i];
    }
    for (long n = 0; n < samples; ++n)
    {
        double inLeft[pairs], inRight[pairs], outLeft[pairs], outRight[pairs];
        for (std::size_t i = 0; i < pairs; ++i)
        {
            const Parameters target = polivoksTargets (n, i);
            (*left)[i].setParameters (target);
            (*right)[i].setParameters (target);
            inLeft[i] = inputGain * source (n, 2 * i);
            inRight[i] = inputGain * source (n, 2 * i + 1);
        }
        // A pair that lost its lanes is brought back as the voice would.
        for (std::size_t i = 0; i < pairs; ++i)
            for (Filter* f : { leftLanes[i], rightLanes[i] })
                if (! f->healthy())
                    f->reset();
        Filter::processStereoBatch (leftLanes, rightLanes, inLeft, inRight, outLeft, outRight, pairs);
        for (std::size_t i = 0; i < pairs; ++i)
        {
            out.put (outLeft[i]);
            out.put (outRight[i]);
        }
        if (n % 97 == 0)
        {
            const Outputs last = (*left)[n % pairs].lastRenderedOutputs();
            out.put (last.lowPass);
            out.put (last.bandPass);
        }
    }
}

/** One filter on its own, both responses every sample. */
void renderPolivoksAlone (long samples, InternalRateFactor factor, Writer& out)
{
    auto filter = std::make_unique<Filter>();
    filter->prepare (rate, factor);
    for (long n = 0; n < samples; ++n)
    {
        filter->setParameters (polivoksTargets (n, 3));
        const Outputs o = filter->processSampleOutputs (source (n, 1));
        out.put (o.lowPass);
        out.put (o.bandPass);
    }
}

void runPolivoks (long samples, Writer& out)
{
    Calibration plain;
    Calibration residual;
    residual.crossoverResidual = 0.02;
    residual.noiseLevel = 0.001;
    renderPolivoksPairs (samples, InternalRateFactor::x4, plain, 1.0, out);
    renderPolivoksPairs (samples / 4, InternalRateFactor::x4, residual, 1.0, out);
    renderPolivoksPairs (samples / 4, InternalRateFactor::x4, plain, 30.0, out);
    renderPolivoksPairs (samples / 4, InternalRateFactor::x8, plain, 1.0, out);
    renderPolivoksPairs (samples / 4, InternalRateFactor::x2, plain, 1.0, out);
    renderPolivoksAlone (samples / 4, InternalRateFactor::x4, out);
}

void runUtility (long samples, Writer& out)
{
    namespace utility = zarni::dsp::utility_filter;
    std::array<utility::Filter, 4> filters;
    for (auto& f : filters)
        f.prepare (rate);
    for (long n = 0; n < samples; ++n)
    {
        for (std::size_t i = 0; i < filters.size(); ++i)
        {
            const double envelope = std::exp (-(double) (n % 7000) / 2000.0);
            utility::Parameters p;
            p.cutoffHz = 100.0 + 8000.0 * envelope * (1.0 + 0.2 * (double) i);
            p.resonance = 0.2 * (double) i + 0.1 * (double) ((n / 5000) % 3);
            p.driveDb = (n / 3000) % 2 == 0 ? 0.0 : 3.0 * (double) i;
            p.mode = (std::int32_t) ((n / 2500 + (long) i * 3) % utility::Filter::modeCount);
            filters[i].setParameters (p);
            double l = source (n, i), r = source (n, i + 5);
            filters[i].processFrame (l, r);
            out.put (l);
            out.put (r);
        }
    }
}
} // namespace

namespace ladder
{
using vornith::dsp::tembra_v2::Ladder;
using vornith::dsp::tembra_v2::LadderParameters;

struct Pairs
{
    std::array<Ladder, pairs> left, right;
    Ladder* lefts[pairs];
    Ladder* rights[pairs];

    explicit Pairs (LadderParameters (*targets) (std::size_t))
    {
        for (std::size_t i = 0; i < pairs; ++i)
        {
            for (Ladder* f : { &left[i], &right[i] })
            {
                f->prepare (rate);
                f->setParameters (targets (i));
                f->reset();
            }
            lefts[i] = &left[i];
            rights[i] = &right[i];
        }
    }

    void healAll()
    {
        for (std::size_t i = 0; i < pairs; ++i)
            for (Ladder* f : { lefts[i], rights[i] })
                if (! f->healthy())
                    f->reset();
    }
};

/** Even pairs hear one source on both sides (they mirror), odd pairs two. */
double pairInput (long n, std::size_t pair, int side)
{
    return source (n, pair % 2 == 0 ? 2 * pair : 2 * pair + (std::size_t) side);
}

LadderParameters steadyTargets (std::size_t pair)
{
    return { 150.0 + 900.0 * (double) pair, 0.12 * (double) pair + 0.1, -6.0 + 5.0 * (double) pair };
}

void renderGliding (long samples, Writer& out)
{
    auto set = std::make_unique<Pairs> (&steadyTargets);
    for (long n = 0; n < samples; ++n)
    {
        double inLeft[pairs], inRight[pairs], outLeft[pairs], outRight[pairs];
        for (std::size_t i = 0; i < pairs; ++i)
        {
            const double envelope = std::exp (-(double) (n % 9000) / 3000.0);
            const LadderParameters target { 100.0 + 7000.0 * envelope * (1.0 + 0.1 * (double) i),
                                            n < 12000 ? 0.5 : 0.95, (double) ((n / 4000) % 3) * 6.0 };
            set->left[i].setParameters (target);
            set->right[i].setParameters (target);
            inLeft[i] = pairInput (n, i, 0);
            inRight[i] = pairInput (n, i, 1);
        }
        set->healAll();
        Ladder::processStereoBatch (set->lefts, set->rights, inLeft, inRight, outLeft, outRight, pairs);
        for (std::size_t i = 0; i < pairs; ++i)
        {
            out.put (outLeft[i]);
            out.put (outRight[i]);
        }
    }
}

void renderSteady (long samples, Writer& out)
{
    constexpr int length = Ladder::maximumStretchLength;
    auto set = std::make_unique<Pairs> (&steadyTargets);
    std::array<std::array<double, length>, pairs> inLeft {}, inRight {}, outLeft {}, outRight {};
    const double* inL[pairs];
    const double* inR[pairs];
    double* outL[pairs];
    double* outR[pairs];
    for (std::size_t i = 0; i < pairs; ++i)
    {
        inL[i] = inLeft[i].data();
        inR[i] = inRight[i].data();
        outL[i] = outLeft[i].data();
        outR[i] = outRight[i].data();
    }
    for (long start = 0; start < samples; start += length)
    {
        for (std::size_t i = 0; i < pairs; ++i)
            for (int t = 0; t < length; ++t)
            {
                inLeft[i][(std::size_t) t] = pairInput (start + t, i, 0);
                inRight[i][(std::size_t) t] = pairInput (start + t, i, 1);
            }
        set->healAll();
        if (! Ladder::processStereoStretch (set->lefts, set->rights, inL, inR, outL, outR, pairs, length))
        {
            for (int t = 0; t < length; ++t)
            {
                double l[pairs], r[pairs], ol[pairs], orr[pairs];
                for (std::size_t i = 0; i < pairs; ++i)
                {
                    l[i] = inLeft[i][(std::size_t) t];
                    r[i] = inRight[i][(std::size_t) t];
                }
                Ladder::processStereoBatch (set->lefts, set->rights, l, r, ol, orr, pairs);
                for (std::size_t i = 0; i < pairs; ++i)
                {
                    outLeft[i][(std::size_t) t] = ol[i];
                    outRight[i][(std::size_t) t] = orr[i];
                }
            }
        }
        for (int t = 0; t < length; ++t)
            for (std::size_t i = 0; i < pairs; ++i)
            {
                out.put (outLeft[i][(std::size_t) t]);
                out.put (outRight[i][(std::size_t) t]);
            }
    }
}

void renderAlone (long samples, Writer& out)
{
    Ladder filter;
    filter.prepare (rate);
    for (long n = 0; n < samples; ++n)
    {
        filter.setParameters ({ 300.0 + 5000.0 * std::exp (-(double) (n % 5000) / 1500.0), 0.8, 12.0 });
        out.put (filter.processSample (source (n, 3)));
    }
}

void run (long samples, Writer& out)
{
    renderGliding (samples, out);
    renderSteady (samples, out);
    renderAlone (samples / 4, out);
}
} // namespace ladder

int main (int argc, char** argv)
{
    const char* name = argc > 1 ? argv[1] : "polivoks";
    const long samples = argc > 2 ? std::atol (argv[2]) : 24000;
    Writer out;
    if (argc > 3 && (out.file = std::fopen (argv[3], "wb")) == nullptr)
        return 1;
    if (std::strcmp (name, "utility") == 0)
        runUtility (samples, out);
    else if (std::strcmp (name, "ladder") == 0)
        ladder::run (samples, out);
    else
        runPolivoks (samples, out);
    if (out.file != nullptr)
        std::fclose (out.file);
    std::printf ("%s: %ld samples, sum %.17g\n", name, samples, out.sum);
    return 0;
}
