// Frames of many copies at once: every row of every copy is one lane, and the
// lanes advance side by side, sample after sample. Used by the batch renderer
// for stretches in which nothing changes a copy's pitch or sources: phase-only
// frames of silent copies, and the analog rows of sounding ones.

#include "DSP/TembraV2/Oscillator.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/Common/LaneVectors.h"

#include "DSP/TembraV2/VectorExp2.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <type_traits>

#if QUARMELO_WIDER_VECTORS
 #include <immintrin.h>
#endif

// The lane helpers below are internal and always inlined, so the note about
// passing 32- and 64-byte vectors without AVX concerns no real call.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vornith::dsp::tembra_v2
{
namespace
{
// Four or eight lanes as one value; GCC's vector types keep every operation
// element by element IEEE arithmetic, at whatever width the processor runs
// them, so a lane gives the same bits in a vector of either width.
using lanes::Doubles4;
using lanes::Doubles8;
using lanes::MaskOf;
using lanes::widthOf;
typedef float Floats4 __attribute__ ((vector_size (16)));
typedef float Floats8 __attribute__ ((vector_size (32)));

template <typename Lanes>
using FloatsOf = std::conditional_t<widthOf<Lanes> == 4, Floats4, Floats8>;

constexpr std::size_t copyLanes = 8;
// Silent copies stepped in one call: every copy of eight voices, so one call
// keeps its vectors of lanes queued for the same few in flight.
constexpr std::size_t silentCopiesAtOnce = 64;
constexpr std::size_t laneCapacity = Oscillator::rowCount * silentCopiesAtOnce;
// Drifted increments formed at once: a part of a stretch, [sample][row][copy].
constexpr std::size_t driftedStepsAtOnce = 128;

/** Every row of up to silentCopiesAtOnce copies, lane l for row l % 3 of copy l / 3. */
struct SilentLanes
{
    alignas (64) double phase[laneCapacity];
    alignas (64) double triangle[laneCapacity];
    alignas (64) double increment[laneCapacity];
};

/** The rows of up to eight copies: [row][copy]. */
struct AnalogLanes
{
    alignas (64) double phase[Oscillator::rowCount][copyLanes];
    alignas (64) double triangle[Oscillator::rowCount][copyLanes];
    alignas (64) double increment[Oscillator::rowCount][copyLanes];
    alignas (64) double gain[Oscillator::rowCount][copyLanes];
    std::int32_t waveform[Oscillator::rowCount];
};

/** A row whose level is 0 in every copy: its samples are zeros (a finite
    value times 0), so only its timing moves. */
constexpr int mutedRow = -1;

// The lane steps, built once per vector width: the eight-wide copy is built
// for AVX-512 as a whole, so its lane masks stay in mask registers.
namespace fourWideLanes
{
// A lane of a mask is all ones or all zeros. The halves are folded in a
// vector register first: two lanes to move out to a general register
// instead of four, on the path to the branches that test them.
using Mask2 = std::int64_t __attribute__ ((vector_size (16)));

[[gnu::always_inline]] inline bool anyLane (MaskOf<Doubles4> m) noexcept
{
    const Mask2 either = __builtin_shufflevector (m, m, 0, 1) | __builtin_shufflevector (m, m, 2, 3);
    return (either[0] | either[1]) != 0;
}

[[gnu::always_inline]] inline bool everyLane (MaskOf<Doubles4> m) noexcept
{
    const Mask2 both = __builtin_shufflevector (m, m, 0, 1) & __builtin_shufflevector (m, m, 2, 3);
    return (both[0] & both[1]) != 0;
}

/** The least of four finite lanes. */
[[gnu::always_inline]] inline double smallestLane (Doubles4 v) noexcept
{
    return std::min (std::min (v[0], v[1]), std::min (v[2], v[3]));
}

// Which lanes take a silent round's plain slot, and the sums they add it to.
using SlotMark = MaskOf<Doubles4>;

[[gnu::always_inline]] inline SlotMark slotMark (Doubles4 slot, Doubles4 last) noexcept
{
    return slot <= last;
}

[[gnu::always_inline]] inline Doubles4 addWhere (SlotMark mark, Doubles4 sum, Doubles4 step) noexcept
{
    return mark ? sum + step : sum;
}

#include "DSP/TembraV2/OscillatorLaneSteps.h"
} // namespace fourWideLanes

#if QUARMELO_WIDER_VECTORS
 #pragma GCC push_options
 #pragma GCC target ("avx512f,avx512dq")
namespace eightWideLanes
{
/** Bit k set when lane k of the mask is set: one mask-register test. */
[[gnu::always_inline]] inline unsigned setLanes (MaskOf<Doubles8> m) noexcept
{
    const __m512i v = (__m512i) m;
    return _mm512_test_epi64_mask (v, v);
}

[[gnu::always_inline]] inline bool anyLane (MaskOf<Doubles8> m) noexcept
{
    return setLanes (m) != 0;
}

[[gnu::always_inline]] inline bool everyLane (MaskOf<Doubles8> m) noexcept
{
    return setLanes (m) == 0xFFu;
}

// Which lanes take a silent round's plain slot, and the sums they add it to:
// a compare into a mask register and masked adds from it, which the vector
// form left to the compiler's choice of moves between register kinds.
using SlotMark = __mmask8;

[[gnu::always_inline]] inline SlotMark slotMark (Doubles8 slot, Doubles8 last) noexcept
{
    return _mm512_cmp_pd_mask ((__m512d) slot, (__m512d) last, _CMP_LE_OQ);
}

[[gnu::always_inline]] inline Doubles8 addWhere (SlotMark mark, Doubles8 sum, Doubles8 step) noexcept
{
    return (Doubles8) _mm512_mask_add_pd ((__m512d) sum, mark, (__m512d) sum, (__m512d) step);
}

/** The least of eight finite lanes: halves folded in registers (any order
    of comparing finite values finds the same least one). */
[[gnu::always_inline]] inline double smallestLane (Doubles8 v) noexcept
{
    const Doubles4 low = __builtin_shufflevector (v, v, 0, 1, 2, 3);
    const Doubles4 high = __builtin_shufflevector (v, v, 4, 5, 6, 7);
    const Doubles4 least = high < low ? high : low;
    return std::min (std::min (least[0], least[1]), std::min (least[2], least[3]));
}

 #include "DSP/TembraV2/OscillatorLaneSteps.h"
} // namespace eightWideLanes
 #pragma GCC pop_options
#endif

// Sounding rows of more than four copies run eight lanes in one register on
// processors with AVX-512 (each row of up to eight copies in one vector);
// fewer copies, and other processors, get the
// four-wide loop, built for AVX2 and for the baseline (the loader picks one).
// Each lane's arithmetic is the same at any width: same bits everywhere.
// Sanitizer builds keep the baseline only, as the shared vector clones do.
QUARMELO_VECTOR_CLONES
bool runAnalogLanesFourWide (AnalogLanes& lanes, std::size_t copies, std::size_t steps, float* out,
                             std::size_t rowStride, const double* drifted) noexcept
{
    return fourWideLanes::runAnalogVectors<Doubles4> (lanes, copies, steps, out, rowStride, drifted);
}

#if QUARMELO_WIDER_VECTORS
const bool eightLanesPerVector = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0;
}();

[[gnu::target ("avx512f,avx512dq")]] bool runAnalogLanesEightWide (AnalogLanes& lanes, std::size_t copies,
                                                                    std::size_t steps, float* out,
                                                                    std::size_t rowStride,
                                                                    const double* drifted) noexcept
{
    return eightWideLanes::runAnalogVectors<Doubles8> (lanes, copies, steps, out, rowStride, drifted);
}
#else
constexpr bool eightLanesPerVector = false;

// Never chosen here (eightLanesPerVector is false).
bool runAnalogLanesEightWide (AnalogLanes& lanes, std::size_t copies, std::size_t steps, float* out,
                              std::size_t rowStride, const double* drifted) noexcept
{
    return runAnalogLanesFourWide (lanes, copies, steps, out, rowStride, drifted);
}
#endif

//==============================================================================
// Silent lanes step in rounds with no branch between them, each lane stopping
// for its own edges only, so wider vectors cost no extra stops: eight lanes to
// a vector where AVX-512 runs them, four elsewhere (AVX2 or baseline clones).
QUARMELO_VECTOR_CLONES
void runSilentLanesFourWide (SilentLanes& lanes, std::size_t laneCount, std::size_t steps) noexcept
{
    fourWideLanes::runSilentVectorsQueued<Doubles4> (lanes, laneCount, steps);
}

#if QUARMELO_WIDER_VECTORS
[[gnu::target ("avx512f,avx512dq")]] void runSilentLanesEightWide (SilentLanes& lanes, std::size_t laneCount,
                                                                    std::size_t steps) noexcept
{
    eightWideLanes::runSilentVectorsQueued<Doubles8> (lanes, laneCount, steps);
}
#else
// Never chosen here (eightLanesPerVector is false).
void runSilentLanesEightWide (SilentLanes& lanes, std::size_t laneCount, std::size_t steps) noexcept
{
    runSilentLanesFourWide (lanes, laneCount, steps);
}
#endif

/** Lanes to a vector of silent lanes: runSilentLanes takes whole vectors. */
std::size_t silentLaneWidth() noexcept
{
    return eightLanesPerVector ? 8 : 4;
}

void runSilentLanes (SilentLanes& lanes, std::size_t laneCount, std::size_t steps) noexcept
{
    if (eightLanesPerVector)
        runSilentLanesEightWide (lanes, laneCount, steps);
    else
        runSilentLanesFourWide (lanes, laneCount, steps);
}

/** `steps` frames of the rows of `copies` copies; false when a sample would
    not fit in a float. */
bool runAnalogLanes (AnalogLanes& lanes, std::size_t copies, std::size_t steps, float* out, std::size_t rowStride,
                     const double* drifted) noexcept
{
    // Four copies or fewer fill one four-wide vector a row: eight lanes would
    // only add spare ones.
    if (eightLanesPerVector && copies > 4)
        return runAnalogLanesEightWide (lanes, copies, steps, out, rowStride, drifted);
    return runAnalogLanesFourWide (lanes, copies, steps, out, rowStride, drifted);
}

// The lone copies of several voices, a voice per lane: eight lanes in one
// register where AVX-512 runs them, else two vectors of four a row.
QUARMELO_VECTOR_CLONES
bool runLoneCopyLanesFourWide (AnalogLanes& lanes, const unsigned* mutedLanes, std::size_t copies, std::size_t steps,
                               float* const* outs, std::size_t rowStride, std::uint8_t* rowsHoldingZeros) noexcept
{
    return fourWideLanes::runLoneCopyVectors<Doubles4> (lanes, mutedLanes, copies, steps, outs, rowStride,
                                                        rowsHoldingZeros);
}

#if QUARMELO_WIDER_VECTORS
[[gnu::target ("avx512f,avx512dq")]] bool runLoneCopyLanesEightWide (AnalogLanes& lanes, const unsigned* mutedLanes,
                                                                      std::size_t copies, std::size_t steps,
                                                                      float* const* outs, std::size_t rowStride,
                                                                      std::uint8_t* rowsHoldingZeros) noexcept
{
    return eightWideLanes::runLoneCopyVectors<Doubles8> (lanes, mutedLanes, copies, steps, outs, rowStride,
                                                         rowsHoldingZeros);
}
#else
// Never chosen here (eightLanesPerVector is false).
bool runLoneCopyLanesEightWide (AnalogLanes& lanes, const unsigned* mutedLanes, std::size_t copies, std::size_t steps,
                                float* const* outs, std::size_t rowStride, std::uint8_t* rowsHoldingZeros) noexcept
{
    return runLoneCopyLanesFourWide (lanes, mutedLanes, copies, steps, outs, rowStride, rowsHoldingZeros);
}
#endif

bool runLoneCopyLanes (AnalogLanes& lanes, const unsigned* mutedLanes, std::size_t copies, std::size_t steps,
                       float* const* outs, std::size_t rowStride, std::uint8_t* rowsHoldingZeros) noexcept
{
    if (eightLanesPerVector && copies > 4)
        return runLoneCopyLanesEightWide (lanes, mutedLanes, copies, steps, outs, rowStride, rowsHoldingZeros);
    return runLoneCopyLanesFourWide (lanes, mutedLanes, copies, steps, outs, rowStride, rowsHoldingZeros);
}
} // namespace

bool Oscillator::analogFramesCanRunAhead() const noexcept
{
    if (! isReady() || ! noteActive || copySilent || wavetableRowMask != 0 || oneShotRowMask != 0 || ! noiseHeldBack)
        return false;
    for (const auto& row : rows)
        if (row.waveform < triangle || row.waveform > sine || row.waveform == whiteNoise || row.waveform == pinkNoise)
            return false;
    return true;
}

void Oscillator::fillDriftedIncrements (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                        double* drifted) noexcept
{
    // Full drift: every copy keeps its lane, so the ratios of a row and
    // sample arrive as whole vectors, right where the increments go; copies
    // that do not drift (or drift reduced) and spare lanes read exactly 1,
    // so base x ratio leaves their base increment as it is.
    OscillatorDrift* laneDrifts[copyLanes] {};
    double base[rowCount][copyLanes];
    bool anyFull = false;
    for (std::size_t k = 0; k < copyLanes; ++k)
    {
        auto* copy = k < count ? copies[k] : nullptr;
        // Spare lanes run the first copy's rows at its base pitch: no edges
        // of their own to cut the runs short.
        for (std::size_t r = 0; r < rowCount; ++r)
            base[r][k] = (copy != nullptr ? copy : copies[0])->baseIncrement[r];
        if (copy != nullptr && ! copy->reducedDriftProcessing && copy->drift.getDepth() != 0.0)
        {
            laneDrifts[k] = &copy->drift;
            anyFull = true;
        }
    }
    if (anyFull)
    {
        OscillatorDrift::advanceRatiosTogether (laneDrifts, copyLanes, steps, drifted);
        for (std::size_t i = 0; i < steps; ++i)
            for (std::size_t r = 0; r < rowCount; ++r)
                for (std::size_t k = 0; k < copyLanes; ++k)
                    drifted[(rowCount * i + r) * copyLanes + k] *= base[r][k];
    }
    else
    {
        for (std::size_t i = 0; i < steps; ++i)
            std::memcpy (drifted + rowCount * copyLanes * i, base, sizeof (base));
    }

    // Reduced drift: each copy's interpolated ratios, sample by sample.
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& copy = *copies[k];
        if (! copy.reducedDriftProcessing || copy.drift.getDepth() == 0.0)
            continue;
        for (std::size_t i = 0; i < steps; ++i)
        {
            const auto increments = copy.driftedIncrements (copy.advanceReducedDriftRatios());
            for (std::size_t r = 0; r < rowCount; ++r)
                drifted[(rowCount * i + r) * copyLanes + k] = increments[r];
        }
    }
}

template <typename Lanes>
void Oscillator::takeRowsIntoLanes (Oscillator* const* copies, std::size_t count, Lanes& lanes) noexcept
{
    for (std::size_t k = 0; k < count; ++k)
    {
        copies[k]->settleOwedSilentFrames();
        copies[k]->updateBaseIncrements();
    }
    // Vectors of four lanes read no lane past the fourth while they hold four
    // copies or fewer. Spare lanes run a copy of the first copy's rows and are
    // dropped: they add no edge of their own to cut the runs short.
    const std::size_t filledLanes = count > 4 ? copyLanes : 4;
    for (std::size_t k = 0; k < filledLanes; ++k)
    {
        const auto& copy = *copies[k < count ? k : 0];
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            lanes.phase[r][k] = copy.rows[r].phase;
            lanes.triangle[r][k] = copy.rows[r].triangleState;
            lanes.increment[r][k] = copy.baseIncrement[r];
            lanes.gain[r][k] = copy.rows[r].level * 0.8;
        }
    }
}

template <typename Lanes>
void Oscillator::returnRowsFromLanes (Oscillator* const* copies, std::size_t count, const Lanes& lanes) noexcept
{
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& copy = *copies[k];
        copy.oneShotFrame = false;
        for (std::size_t r = 0; r < rowCount; ++r)
        {
            copy.rows[r].phase = lanes.phase[r][k];
            copy.rows[r].triangleState = lanes.triangle[r][k];
        }
    }
}

bool Oscillator::renderAnalogFramesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                             float* out, std::size_t rowStride) noexcept
{
    if (copies == nullptr || out == nullptr || count == 0 || count > copyLanes || steps > rowStride)
        return false;

    AnalogLanes lanes;
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        lanes.waveform[r] = copies[0]->rows[r].waveform;
        bool muted = true;
        for (std::size_t k = 0; k < count; ++k)
        {
            if (copies[k]->rows[r].waveform != lanes.waveform[r])
                return false;
            muted = muted && copies[k]->rows[r].level == 0.0;
        }
        if (muted)
            lanes.waveform[r] = mutedRow;
    }

    bool anyDrift = false;
    for (std::size_t k = 0; k < count; ++k)
        anyDrift = anyDrift || copies[k]->drift.getDepth() != 0.0;
    // A frame that would not fit in a float leaves the copies untouched; the
    // caller then renders sample by sample, where the fault is latched.
    if (anyDrift)
    {
        // Drifting copies: the increments of every sample, formed as the
        // batch forms them (full drift: its ratio 2^(cents / 1200); reduced
        // drift: its interpolated ratio; then base increment times ratio).
        // Nothing else moves the drift meanwhile. The drift states kept for a
        // fault live only here: a steady stretch spends no time clearing them.
        OscillatorDrift driftBefore[copyLanes];
        ReducedDriftState reducedBefore[copyLanes];
        for (std::size_t k = 0; k < count; ++k)
        {
            driftBefore[k] = copies[k]->drift;
            reducedBefore[k] = copies[k]->reducedDriftState();
            copies[k]->updateBaseIncrements();
        }
        takeRowsIntoLanes (copies, count, lanes);
        // The increments are formed a part of the stretch at a time, so the
        // stack holds at most a part's: the drift and the lanes run on from
        // one part to the next as they would through the whole.
        // [(rowCount * sample + row) * copyLanes + copy]: a row's increments are whole vectors.
        alignas (32) double drifted[driftedStepsAtOnce * rowCount * copyLanes];
        for (std::size_t done = 0; done < steps; done += driftedStepsAtOnce)
        {
            const std::size_t part = std::min (steps - done, driftedStepsAtOnce);
            fillDriftedIncrements (copies, count, part, drifted);
            if (! runAnalogLanes (lanes, count, part, out + done, rowStride, drifted))
            {
                for (std::size_t k = 0; k < count; ++k)
                {
                    copies[k]->drift = driftBefore[k];
                    copies[k]->restoreReducedDriftState (reducedBefore[k]);
                }
                return false;
            }
        }
    }
    else
    {
        takeRowsIntoLanes (copies, count, lanes);
        if (! runAnalogLanes (lanes, count, steps, out, rowStride, nullptr))
            return false;
    }

    returnRowsFromLanes (copies, count, lanes);
    return true;
}

bool Oscillator::renderLoneCopiesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps,
                                           float* const* outs, std::size_t rowStride,
                                           std::uint8_t* rowsHoldingZeros) noexcept
{
    if (copies == nullptr || outs == nullptr || rowsHoldingZeros == nullptr || count == 0 || count > copyLanes
        || steps > rowStride || steps > maximumAheadSteps)
        return false;

    // Each row plays one waveform in every copy that sounds it; a copy whose
    // row is muted only keeps time in its lane.
    AnalogLanes lanes;
    unsigned mutedLanes[rowCount] {};
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        lanes.waveform[r] = mutedRow;
        for (std::size_t k = 0; k < count; ++k)
        {
            const auto& row = copies[k]->rows[r];
            if (row.level == 0.0)
                mutedLanes[r] |= 1u << k;
            else if (lanes.waveform[r] == mutedRow)
                lanes.waveform[r] = row.waveform;
            else if (row.waveform != lanes.waveform[r])
                return false;
        }
    }
    for (std::size_t k = 0; k < count; ++k)
        if (copies[k]->drifts())
            return false;

    takeRowsIntoLanes (copies, count, lanes);
    // A frame that would not fit in a float leaves the copies untouched; each
    // voice then renders on its own.
    if (! runLoneCopyLanes (lanes, mutedLanes, count, steps, outs, rowStride, rowsHoldingZeros))
        return false;

    returnRowsFromLanes (copies, count, lanes);
    return true;
}

void Oscillator::runSilentFramesTogether (const Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;

    SilentLanes lanes;
    std::size_t used = 0;
    for (std::size_t c = 0; c < count && used + rowCount <= laneCapacity; ++c)
    {
        const auto& copy = *copies[c];
        for (std::size_t r = 0; r < rowCount; ++r, ++used)
        {
            lanes.phase[used] = copy.rows[r].phase;
            lanes.triangle[used] = copy.rows[r].triangleState;
            lanes.increment[used] = copy.baseIncrement[r];
        }
    }
    // Whole vectors only: spare lanes run a copy of the vector's first lane
    // and are dropped (a copy adds no edge of its own to cut the runs short).
    std::size_t laneCount = used;
    const std::size_t width = silentLaneWidth();
    for (; laneCount % width != 0; ++laneCount)
    {
        const std::size_t model = laneCount - laneCount % width;
        lanes.phase[laneCount] = lanes.phase[model];
        lanes.triangle[laneCount] = lanes.triangle[model];
        lanes.increment[laneCount] = lanes.increment[model];
    }

    runSilentLanes (lanes, laneCount, steps);

    std::size_t lane = 0;
    for (std::size_t c = 0; c < count && lane + rowCount <= used; ++c)
    {
        const auto& copy = *copies[c];
        for (std::size_t r = 0; r < rowCount; ++r, ++lane)
        {
            copy.rows[r].phase = lanes.phase[lane];
            copy.rows[r].triangleState = lanes.triangle[lane];
        }
    }
}

void Oscillator::runOwedSilentFrames() const noexcept
{
    // The base increments still hold the pitch the frames were owed at: every
    // change of pitch settles first.
    const Oscillator* self = this;
    runSilentFramesTogether (&self, 1, owedFrames);
    owedFrames = 0;
}

void Oscillator::settleOwedFramesTogether (const Oscillator* const* copies, std::size_t count, std::size_t keep) noexcept
{
    // Copies owed together owe the same number of frames; each such group
    // runs side by side. The oldest frames run first, so what is kept owed
    // is the latest stretch, still at the same pitch.
    const Oscillator* group[silentCopiesAtOnce];
    bool settled[silentCopiesAtOnce] {};
    count = std::min (count, silentCopiesAtOnce);
    for (std::size_t first = 0; first < count; ++first)
    {
        if (settled[first])
            continue;
        const std::size_t owed = copies[first]->owedFrames;
        std::size_t grouped = 0;
        for (std::size_t c = first; c < count; ++c)
        {
            if (! settled[c] && copies[c]->owedFrames == owed)
            {
                settled[c] = true;
                group[grouped++] = copies[c];
            }
        }
        if (owed <= keep)
            continue;
        runSilentFramesTogether (group, grouped, owed - keep);
        for (std::size_t c = 0; c < grouped; ++c)
            group[c]->owedFrames = keep;
    }
}

void Oscillator::advanceSilentFramesTogether (Oscillator* const* copies, std::size_t count, std::size_t steps) noexcept
{
    if (copies == nullptr || steps == 0)
        return;

    // Past the limit a copy runs only what goes beyond it, block by block: the
    // same work per block as running every frame, never a pile-up in one block.
    const Oscillator* due[silentCopiesAtOnce];
    std::size_t dueCount = 0;
    std::size_t limit = 0;
    for (std::size_t c = 0; c < count; ++c)
    {
        auto& copy = *copies[c];
        copy.oweSilentFrames (steps);
        if (copy.owedFrames <= copy.owedLimit)
            continue;
        if (dueCount == silentCopiesAtOnce || (dueCount > 0 && copy.owedLimit != limit))
        {
            settleOwedFramesTogether (due, dueCount, limit);
            dueCount = 0;
        }
        limit = copy.owedLimit;
        due[dueCount++] = &copy;
    }
    settleOwedFramesTogether (due, dueCount, limit);
}
} // namespace vornith::dsp::tembra_v2
