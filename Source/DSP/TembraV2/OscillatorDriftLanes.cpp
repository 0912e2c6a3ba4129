// The drift of several copies at once: each copy is one lane, and its five
// random walks advance side by side. A walk that reaches the end of its
// segment draws a new target from its own generator; that happens once in
// many seconds, so a stretch in which some walk would do so runs the copy on
// its own instead.

#include "DSP/TembraV2/OscillatorDrift.h"

#include "DSP/Common/VectorClones.h"

#include <algorithm>

#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornith::dsp::tembra_v2
{
namespace
{
typedef double Lanes4 __attribute__ ((vector_size (32)));

constexpr std::size_t walkCount = 5; // four streams, then the copy's own

struct DriftLanes
{
    Lanes4 previous[walkCount][2];
    Lanes4 span[walkCount][2];     // target - previous
    Lanes4 phase[walkCount][2];
    Lanes4 copyPhaseStep[2];       // 0 where the copy stream stands still
    Lanes4 phaseStep[2];
    Lanes4 peak[2];
    Lanes4 copyScale[2];           // copy amount x peak cents
    Lanes4 copyOn[2];              // 1 where the copy stream counts, else 0
};

[[gnu::always_inline]] inline Lanes4 splat (double v) noexcept
{
    return Lanes4 { v, v, v, v };
}

/** OscillatorDrift::smootherstep on four lanes. */
[[gnu::always_inline]] inline Lanes4 smootherstep (Lanes4 x) noexcept
{
    x = x < 0.0 ? splat (0.0) : (1.0 < x ? splat (1.0) : x);
    return x * x * x * (x * (6.0 * x - 15.0) + 10.0);
}

/** OscillatorDrift::centsFromStreams and the walks' steps of advance(), lane
    by lane; each vector of four copies runs its stretch in registers. */
QUARMELO_VECTOR_CLONES
void runDriftLanes (DriftLanes& lanes, std::size_t vectors, std::size_t steps, double* out) noexcept
{
    const Lanes4 limit = splat (OscillatorDrift::maximumCents);
    for (std::size_t v = 0; v < vectors; ++v)
    {
        Lanes4 phase[walkCount];
        for (std::size_t w = 0; w < walkCount; ++w)
            phase[w] = lanes.phase[w][v];
        const Lanes4 step = lanes.phaseStep[v];
        const Lanes4 copyStep = lanes.copyPhaseStep[v];
        for (std::size_t i = 0; i < steps; ++i)
        {
            Lanes4 value[walkCount];
            for (std::size_t w = 0; w < walkCount; ++w)
                value[w] = lanes.previous[w][v] + lanes.span[w][v] * smootherstep (phase[w]);
            const Lanes4 shared = 0.35 * value[0];
            const Lanes4 copy = lanes.copyOn[v] != 0.0 ? lanes.copyScale[v] * value[4] : splat (0.0);
            for (std::size_t r = 0; r < 3; ++r)
            {
                const Lanes4 c = lanes.peak[v] * (shared + 0.65 * value[r + 1]) + copy;
                const Lanes4 held = c < -limit ? -limit : (limit < c ? limit : c);
                for (std::size_t k = 0; k < 4; ++k)
                    out[((4 * v + k) * steps + i) * 3 + r] = held[k];
            }
            for (std::size_t w = 0; w + 1 < walkCount; ++w)
                phase[w] += step;
            phase[4] += copyStep;
        }
        for (std::size_t w = 0; w < walkCount; ++w)
            lanes.phase[w][v] = phase[w];
    }
}

OscillatorDriftStream& walkOf (OscillatorDriftStream* streams, OscillatorDriftStream& copyStream, std::size_t w) noexcept
{
    return w < 4 ? streams[w] : copyStream;
}
} // namespace

bool OscillatorDrift::canAdvanceInLanes (std::size_t steps) const noexcept
{
    // A walk ends its segment when its phase reaches 1; the sum of `steps`
    // increments is bounded well clear of that (their rounding is far below
    // the margin).
    const double reach = (double) steps * phaseIncrement;
    const auto staysInside = [reach] (const OscillatorDriftStream& s) { return s.phase + reach < 1.0 - 1.0e-9; };
    if (depth == 0.0 || depthRampRemaining != 0 || ! streams[0].initialised)
        return false;
    for (const auto& s : streams)
        if (! staysInside (s))
            return false;
    return ! (copyDriftAmount > 0.0) || staysInside (copyStream);
}

void OscillatorDrift::advanceTogether (OscillatorDrift* const* drifts, std::size_t count, std::size_t steps,
                                       double* cents) noexcept
{
    if (drifts == nullptr || cents == nullptr || steps == 0)
        return;
    count = std::min (count, maximumTogether);

    DriftLanes lanes {};
    std::size_t laneOf[maximumTogether];
    OscillatorDrift* inLanes[maximumTogether];
    std::size_t used = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& d = *drifts[k];
        if (d.depth != 0.0)
            d.initializeIfNeeded(); // as the first advance() would
        if (! d.canAdvanceInLanes (steps))
        {
            for (std::size_t i = 0; i < steps; ++i)
            {
                const auto c = d.advance();
                for (std::size_t r = 0; r < 3; ++r)
                    cents[(k * steps + i) * 3 + r] = c[r];
            }
            continue;
        }
        const std::size_t j = used++;
        laneOf[j] = k;
        inLanes[j] = &d;
        const bool copyOn = d.copyDriftAmount > 0.0;
        for (std::size_t w = 0; w < walkCount; ++w)
        {
            const auto& s = walkOf (d.streams, d.copyStream, w);
            lanes.previous[w][j / 4][j % 4] = s.previous;
            lanes.span[w][j / 4][j % 4] = s.target - s.previous;
            lanes.phase[w][j / 4][j % 4] = s.phase;
        }
        lanes.phaseStep[j / 4][j % 4] = d.phaseIncrement;
        lanes.copyPhaseStep[j / 4][j % 4] = copyOn ? d.phaseIncrement : 0.0;
        lanes.peak[j / 4][j % 4] = d.peakCents;
        lanes.copyScale[j / 4][j % 4] = copyOn ? d.copyDriftAmount * d.peakCents : 0.0;
        lanes.copyOn[j / 4][j % 4] = copyOn ? 1.0 : 0.0;
    }
    if (used == 0)
        return;

    // Lanes run in whole vectors of four, into a scratch area of their own.
    double laneCents[maximumTogether * 64 * 3];
    const std::size_t stepsPerRun = 64;
    for (std::size_t done = 0; done < steps; done += stepsPerRun)
    {
        const std::size_t n = std::min (stepsPerRun, steps - done);
        runDriftLanes (lanes, (used + 3) / 4, n, laneCents);
        for (std::size_t j = 0; j < used; ++j)
            std::copy (laneCents + j * n * 3, laneCents + (j + 1) * n * 3, cents + (laneOf[j] * steps + done) * 3);
    }

    for (std::size_t j = 0; j < used; ++j)
    {
        auto& d = *inLanes[j];
        for (std::size_t w = 0; w < walkCount; ++w)
        {
            if (w == 4 && ! (d.copyDriftAmount > 0.0))
                continue;
            walkOf (d.streams, d.copyStream, w).phase = lanes.phase[w][j / 4][j % 4];
        }
        const double* last = cents + (laneOf[j] * steps + steps - 1) * 3;
        for (std::size_t r = 0; r < 3; ++r)
            d.lastCents[r] = last[r];
        d.movementCount += steps;
    }
}
} // namespace vornith::dsp::tembra_v2
