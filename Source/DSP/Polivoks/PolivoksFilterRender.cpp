#include "DSP/Polivoks/PolivoksCoreLanes.h"
#include "DSP/Common/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>


namespace vornith::dsp::polivoks
{
//==============================================================================
// Resampling around the core.

// The resamplers' convolutions keep eight running sums whose order is fixed by
// the code, not by the vector width, so a four-wide build of them gives the
// same bits as the two-wide baseline; the processor picks the build it can run.
QUARMELO_VECTOR_CLONES
void Filter::interpolateHostSample (double x, double* out) noexcept
{
    double outer[2];
    interpolatorOuter.process (x, outer);
    if (stageCount == 1)
    {
        out[0] = outer[0];
        out[1] = outer[1];
        return;
    }
    if (stageCount == 2)
    {
        interpolatorInner[0].process (outer[0], out);
        interpolatorInner[0].process (outer[1], out + 2);
        return;
    }
    double middle[4];
    interpolatorInner[0].process (outer[0], middle);
    interpolatorInner[0].process (outer[1], middle + 2);
    for (int i = 0; i < 4; ++i)
        interpolatorInner[1].process (middle[i], out + 2 * i);
}

template <int factor>
[[gnu::always_inline]] inline Outputs Filter::decimateAtFactor (const double* lowPass, const double* bandPass,
                                                                std::size_t stride, bool bandPassHeard) noexcept
{
    constexpr int stages = factor == 2 ? 1 : (factor == 4 ? 2 : 3);
    double low[factor];
    double band[factor];
    // Read one by one where the batch's core wrote them, a row of lanes per
    // internal step: values copied lane by lane just before would have to
    // reach the cache before a wider load could read them together.
    for (int i = 0; i < factor; ++i)
    {
        low[i] = lowPass[(std::size_t) i * stride];
        band[i] = bandPass[(std::size_t) i * stride];
    }

    // Innermost stage first: each halves the number of samples in place.
    int length = factor;
    for (int stage = stages - 1; stage >= 1; --stage)
    {
        auto& channels = decimatorInner[stage - 1];
        for (int i = 0; i < length / 2; ++i)
        {
            low[i] = channels[0].process (low[2 * i], low[2 * i + 1]);
            band[i] = channels[1].process (band[2 * i], band[2 * i + 1]);
        }
        length /= 2;
    }
    // The band-pass history is always kept; its host sample is formed only
    // when it is heard (or asked for later, from the same history).
    bandPassPending = ! bandPassHeard;
    if (bandPassHeard)
        return { decimatorOuter[0].process (low[0], low[1]), decimatorOuter[1].process (band[0], band[1]) };
    decimatorOuter[1].push (band[0], band[1]);
    return { decimatorOuter[0].process (low[0], low[1]), 0.0 };
}

// Each rate has its own fully unrolled build of the cascade.
QUARMELO_VECTOR_CLONES
Outputs Filter::decimateResponses (const double* lowPass, const double* bandPass, std::size_t stride,
                                   bool bandPassHeard) noexcept
{
    switch (rateFactor)
    {
        case 2: return decimateAtFactor<2> (lowPass, bandPass, stride, bandPassHeard);
        case 4: return decimateAtFactor<4> (lowPass, bandPass, stride, bandPassHeard);
        default: return decimateAtFactor<8> (lowPass, bandPass, stride, bandPassHeard);
    }
}

Outputs Filter::decimateHostSample (const double* lowPass, const double* bandPass) noexcept
{
    return decimateResponses (lowPass, bandPass, 1, true);
}

Outputs Filter::lastRenderedOutputs() const noexcept
{
    Outputs last = lastOutputs;
    if (bandPassPending)
        last.bandPass = decimatorOuter[1].output();
    return last;
}

bool Filter::bandPassHeard() const noexcept
{
    // A pure low-pass mix takes nothing from the band-pass output. Its host
    // sample need not be formed for the fault check either: the band-pass
    // samples never exceed the op-amp levels, and the 2x and 4x cascades'
    // absolute tap sums keep their output below four times those levels,
    // inside the bound checked. The 8x cascade's sum does not, so there it is
    // always formed and checked.
    return modeMix != 0.0 || rateFactor > 4;
}

//==============================================================================
// The circuit at the internal rate.

double Filter::nextNoise() noexcept
{
    std::uint64_t x = noiseState;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    noiseState = x;
    const std::uint64_t bits = (x * 0x2545F4914F6CDD1Dull) >> 11;
    return (2.0 * (double) bits * 0x1.0p-53 - 1.0) * 1.7320508075688772;
}

double Filter::crossoverStep (double x, double amount, double& state, double threshold, double coefficient) noexcept
{
    const double sign = x < -threshold ? -1.0 : (x > threshold ? 1.0 : 0.0);
    state = flushSubnormal (std::clamp (state + (sign - state) * coefficient, -1.0, 1.0));
    return x + amount * state;
}

double Filter::applyCrossoverResidual (double x, double amount, double& state) noexcept
{
    return crossoverStep (x, amount, state, calibration.crossoverThreshold, crossoverCoefficient);
}

double Filter::shapeInternalInput (double u) noexcept
{
    u *= calibration.inputGain;
    if (calibration.noiseLevel > 0.0)
        u += nextNoise() * calibration.noiseLevel;
    return inputScale * tanhApprox (u * driveGain / inputScale);
}

bool Filter::finishHostSample (const double* lowPass, const double* bandPass, std::size_t stride,
                               double& output) noexcept
{
    const bool heard = bandPassHeard();
    const Outputs result = decimateResponses (lowPass, bandPass, stride, heard);
    const auto inside = [] (double v, double bound) { return std::isfinite (v) && std::abs (v) <= bound; };
    if (inside (result.lowPass, outputBound) && (! heard || inside (result.bandPass, outputBound))
        && inside (integrator1, calibration.railLevel) && inside (integrator2, calibration.railLevel))
    {
        lastOutputs = result;
        // Unheard, the band-pass share is an exact zero and the low-pass
        // output (never a negative zero after the resamplers' flush) passes as is.
        output = heard ? result.lowPass + modeMix * (result.bandPass - result.lowPass) : result.lowPass;
        return true;
    }
    clearCore();
    faulted = true;
    output = 0.0;
    return false;
}

//==============================================================================
// Lanes.

bool Filter::renderSameRate (Filter* const* filters, const double* inputs, double* outputs, std::size_t count) noexcept
{
    CutoffGlide previousStart {};
    for (std::size_t i = 0; i < count; ++i)
    {
        Filter& lane = *filters[i];
        outputs[i] = 0.0;
        const CutoffGlide start = lane.cutoffGlide();
        if (! lane.advanceSmoothers (i > 0 ? filters[i - 1] : nullptr, previousStart))
        {
            lane.latchFault();
            return false;
        }
        if (! lane.coefficientsCurrent() && ! (i > 0 && lane.copyCoefficientsFrom (*filters[i - 1])))
            lane.refreshSubstepCoefficients();
        previousStart = start;
    }

    // Internal samples one row of lanes per internal step, as the core reads
    // them a vector of lanes at a time; lanes past the count up to a whole vector are zero.
    const int factor = filters[0]->rateFactor;
    alignas (32) double internal[maximumRateFactor][maximumLanes];
    alignas (32) double lowPass[maximumRateFactor][maximumLanes];
    alignas (32) double bandPass[maximumRateFactor][maximumLanes];
    for (std::size_t i = 0; i < count; ++i)
    {
        Filter& lane = *filters[i];
        const double x = std::clamp (inputs[i], lane.inputLowestAtDrive, lane.inputHighestAtDrive);
        double samples[maximumRateFactor];
        lane.interpolateHostSample (flushSubnormal (x), samples);
        for (int j = 0; j < factor; ++j)
            internal[j][i] = samples[j];
    }
    for (std::size_t i = count; i < CoreLanes::paddedCount (count); ++i)
        for (int j = 0; j < factor; ++j)
            internal[j][i] = 0.0;
    shapeInternalInputs (filters, count, factor, internal);

    CoreLanes core;
    loadCores (filters, count, core);
    runCoreSteps (core, factor, internal, lowPass, bandPass);
    storeCores (filters, count, core);

    bool allHealthy = true;
    for (std::size_t i = 0; i < count; ++i)
        allHealthy = filters[i]->finishHostSample (&lowPass[0][i], &bandPass[0][i], maximumLanes, outputs[i]) && allHealthy;
    return allHealthy;
}

bool Filter::renderEngines (Filter* const* filters, const double* inputs, double* outputs, std::size_t count) noexcept
{
    if (filters == nullptr || inputs == nullptr || outputs == nullptr || count < 1 || count > maximumLanes)
        return false;

    for (std::size_t i = 0; i < count; ++i)
    {
        // Only armed filters may run; an unprepared one has no rates to run at.
        if (filters[i] == nullptr || ! filters[i]->healthy())
        {
            std::fill (outputs, outputs + count, 0.0);
            return false;
        }
    }
    return renderHealthy (filters, inputs, outputs, count);
}

bool Filter::renderHealthy (Filter* const* filters, const double* inputs, double* outputs, std::size_t count) noexcept
{
    bool sameRate = true;
    for (std::size_t i = 1; i < count; ++i)
        sameRate = sameRate && filters[i]->rateFactor == filters[0]->rateFactor;
    if (sameRate)
        return renderSameRate (filters, inputs, outputs, count);

    bool all = true;
    for (std::size_t i = 0; i < count; ++i)
        all = renderSameRate (filters + i, inputs + i, outputs + i, 1) && all;
    return all;
}

bool Filter::processStereoBatch (Filter* const* left, Filter* const* right, const double* leftIn, const double* rightIn,
                                 double* leftOut, double* rightOut, std::size_t count) noexcept
{
    if (left == nullptr || right == nullptr || leftIn == nullptr || rightIn == nullptr || leftOut == nullptr
        || rightOut == nullptr || count < 1 || count > maximumStereoPairs)
        return false;

    Filter* lanes[maximumLanes];
    double inputs[maximumLanes];
    double outputs[maximumLanes];
    for (std::size_t i = 0; i < count; ++i)
    {
        leftOut[i] = rightOut[i] = 0.0;
        for (Filter* f : { left[i], right[i] })
            if (f == nullptr || ! f->healthy())
                return false;

        const bool leftFinite = std::isfinite (leftIn[i]);
        const bool rightFinite = std::isfinite (rightIn[i]);
        if (! leftFinite)
        {
            left[i]->latchFault();
            if (! rightFinite)
                right[i]->latchFault();
            return false;
        }
        if (! rightFinite)
        {
            right[i]->latchFault();
            return false;
        }
        lanes[2 * i] = left[i];
        lanes[2 * i + 1] = right[i];
        inputs[2 * i] = leftIn[i];
        inputs[2 * i + 1] = rightIn[i];
    }

    // Every lane was found healthy above.
    if (! renderHealthy (lanes, inputs, outputs, 2 * count))
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        leftOut[i] = outputs[2 * i];
        rightOut[i] = outputs[2 * i + 1];
    }
    return true;
}

//==============================================================================
// Single-filter entry points.

double Filter::processSample (double x) noexcept
{
    if (! prepared || ! armed || faulted)
        return 0.0;
    if (! std::isfinite (x))
    {
        latchFault();
        return 0.0;
    }
    Filter* self = this;
    double output = 0.0;
    return renderHealthy (&self, &x, &output, 1) ? output : 0.0;
}

Outputs Filter::processSampleOutputs (double x) noexcept
{
    if (! prepared || ! armed || faulted)
        return {};
    if (! std::isfinite (x))
    {
        latchFault();
        return {};
    }
    Filter* self = this;
    double output = 0.0;
    return renderHealthy (&self, &x, &output, 1) ? lastRenderedOutputs() : Outputs {};
}

bool Filter::processBlock (std::span<const double> in, std::span<double> out) noexcept
{
    const auto silence = [&out] { std::fill (out.begin(), out.end(), 0.0); };
    if (! prepared || ! armed || faulted || in.size() != out.size())
    {
        silence();
        return false;
    }
    if (in.empty())
        return true;

    const std::less<const double*> before;
    const double* inBegin = in.data();
    const double* outBegin = out.data();
    const bool identical = inBegin == outBegin;
    const bool overlapping = before (inBegin, outBegin + out.size()) && before (outBegin, inBegin + in.size());
    if (overlapping && ! identical)
    {
        silence();
        return false;
    }

    for (std::size_t i = 0; i < in.size(); ++i)
    {
        out[i] = processSample (in[i]);
        if (faulted || ! armed)
        {
            std::fill (out.begin() + (std::ptrdiff_t) i, out.end(), 0.0);
            return false;
        }
    }
    return true;
}
} // namespace vornith::dsp::polivoks
