// The oscillator's lane steps on one vector of lanes (four or eight doubles),
// operation for operation as one copy steps alone. Included once per vector
// width by OscillatorLanes.cpp, each time inside its own namespace that first
// gives anyLane, everyLane and smallestLane for that width (and, for the
// eight-wide copy, under an AVX-512 target), so no include guard.

// The lambdas below take their inlining attribute right after the capture,
// the one place GCC and clang both read it; clang files it under C++23.
#if defined(__clang__)
    #pragma clang diagnostic push
    #pragma clang diagnostic ignored "-Wc++2b-extensions"
#endif

template <typename Lanes>
[[gnu::always_inline]] inline Lanes splat (double v) noexcept
{
    Lanes lanes;
    for (std::size_t k = 0; k < widthOf<Lanes>; ++k)
        lanes[k] = v;
    return lanes;
}

using vornith::dsp::lanes::loadLanes;
using vornith::dsp::lanes::storeLanes;

/** Oscillator::polyBlep on every lane: the same operations on the same values,
    the unused side computed and dropped. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes selectedPolyBlep (Lanes t, Lanes dt) noexcept
{
    const Lanes zero = splat<Lanes> (0.0);
    const auto rising = t < dt;
    const Lanes x = (rising ? t : t - 1.0) / dt;
    const Lanes value = rising ? 2.0 * x - x * x - 1.0 : x * x + 2.0 * x + 1.0;
    const auto inside = rising | (t > 1.0 - dt);
    return ((dt <= 0.0) | ~inside) ? zero : value;
}

template <typename Lanes>
struct SquareStep
{
    Lanes square;
    Lanes blep;
};

/** Oscillator::advanceSquareAndTriangle on every lane. */
template <typename Lanes>
[[gnu::always_inline]] inline SquareStep<Lanes> squareAndTriangle (Lanes p, Lanes dt, Lanes& triangle) noexcept
{
    const Lanes shifted = p - 0.5;
    const Lanes half = shifted < 0.0 ? shifted + 1.0 : shifted;
    const Lanes blep = selectedPolyBlep (p, dt);
    const Lanes s = (p < 0.5 ? splat<Lanes> (1.0) : splat<Lanes> (-1.0)) + blep - selectedPolyBlep (half, dt);
    const Lanes t = triangle + 4.0 * dt * s;
    triangle = t < -1.0 ? splat<Lanes> (-1.0) : (1.0 < t ? splat<Lanes> (1.0) : t);
    return { s, blep };
}

/** squareAndTriangle for lanes that step by at most a quarter turn (and by
    more than nothing): a phase is then never within reach of both edges at
    once, so one PolyBLEP, at the phase or at the half-turned phase, serves
    for both; the other correction is the +0 a lane out of reach gets. The
    same sums of the same values, for one division instead of two. */
template <typename Lanes>
[[gnu::always_inline]] inline SquareStep<Lanes> squareAndTriangleOneEdge (Lanes p, Lanes dt, Lanes& triangle) noexcept
{
    const Lanes shifted = p - 0.5;
    const Lanes half = shifted < 0.0 ? shifted + 1.0 : shifted;
    const auto atFallingEdge = (half < dt) | (half > 1.0 - dt);
    const Lanes correction = selectedPolyBlep (atFallingEdge ? half : p, dt);
    const Lanes zero = splat<Lanes> (0.0);
    const Lanes blep = atFallingEdge ? zero : correction;
    const Lanes s = (p < 0.5 ? splat<Lanes> (1.0) : splat<Lanes> (-1.0)) + blep - (atFallingEdge ? correction : zero);
    const Lanes t = triangle + 4.0 * dt * s;
    triangle = t < -1.0 ? splat<Lanes> (-1.0) : (1.0 < t ? splat<Lanes> (1.0) : t);
    return { s, blep };
}

/** True when every lane steps by more than nothing and at most a quarter
    turn (see squareAndTriangleOneEdge). A row's pitch is bounded well below
    that, but the lanes take nothing on trust. */
template <typename Lanes>
[[gnu::always_inline]] inline bool oneEdgeAtATime (Lanes dt) noexcept
{
    return everyLane ((dt > 0.0) & (dt <= 0.25));
}

/** A step near an edge, with one division when the increments allow it. */
template <typename Lanes>
[[gnu::always_inline]] inline SquareStep<Lanes> squareAndTriangleNearEdges (Lanes p, Lanes dt, Lanes& triangle,
                                                                          bool oneEdge) noexcept
{
    if (oneEdge)
        return squareAndTriangleOneEdge (p, dt, triangle);
    return squareAndTriangle (p, dt, triangle);
}

/** True when some lane sits where a PolyBLEP edge correction can be non-zero:
    within one increment of the rising edge (phase 0) or of the falling one
    (phase 0.5). Elsewhere both corrections are exactly zero. */
template <typename Lanes>
[[gnu::always_inline]] inline bool nearAnEdge (Lanes p, Lanes dt) noexcept
{
    const Lanes shifted = p - 0.5;
    const Lanes half = shifted < 0.0 ? shifted + 1.0 : shifted;
    const Lanes upper = 1.0 - dt;
    return anyLane ((p < dt) | (p > upper) | (half < dt) | (half > upper));
}

/** squareAndTriangle for lanes that are all away from the edges: the same
    sums with both corrections zero, without forming them. */
template <typename Lanes>
[[gnu::always_inline]] inline SquareStep<Lanes> squareAndTriangleAwayFromEdges (Lanes p, Lanes dt, Lanes& triangle) noexcept
{
    // +-1 plus and minus a zero correction is +-1 itself.
    const Lanes s = p < 0.5 ? splat<Lanes> (1.0) : splat<Lanes> (-1.0);
    const Lanes t = triangle + 4.0 * dt * s;
    triangle = t < -1.0 ? splat<Lanes> (-1.0) : (1.0 < t ? splat<Lanes> (1.0) : t);
    return { s, splat<Lanes> (0.0) };
}

/** squareAndTriangle, skipping the edge corrections where none applies. */
template <typename Lanes>
[[gnu::always_inline]] inline SquareStep<Lanes> squareAndTriangleFast (Lanes p, Lanes dt, Lanes& triangle) noexcept
{
    if (nearAnEdge (p, dt))
        return squareAndTriangleNearEdges (p, dt, triangle, oneEdgeAtATime (dt));
    return squareAndTriangleAwayFromEdges (p, dt, triangle);
}

/** Oscillator::advancePhase on every lane. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes nextPhase (Lanes p, Lanes dt) noexcept
{
    const Lanes next = p + dt;
    return next >= 1.0 ? next - 1.0 : next;
}

/** How many steps from now (this one included) every lane's phase, moving by
    its constant increment, stays clear of the edges, for lanes clear now (so
    at least 1). A step is clear while its phase lies below the next edge's
    reach (0.5 - dt or 1 - dt); counting only phases a billionth below it
    leaves room for the rounding of the running sum and of this estimate
    (taken with the increment's reciprocal, perStep = 1 / dt), all far
    smaller. */
template <typename Lanes>
[[gnu::always_inline]] inline std::size_t clearStepsAhead (Lanes p, Lanes dt, Lanes perStep, std::size_t most) noexcept
{
    const Lanes boundary = p < 0.5 ? 0.5 - dt : 1.0 - dt;
    const Lanes steps = (boundary - p - 1.0e-9) * perStep;
    // Tiny, negative or non-finite increments take one step at a time.
    if (! everyLane ((dt > 1.0e-9) & (steps >= 0.0)))
        return 1;
    // Every lane is a finite number here, so any order of comparing finds
    // the same least one. Steps 0 .. least are clear.
    const double least = smallestLane (steps);
    return std::min ((std::size_t) std::min (least, (double) most) + 1, most);
}

/** One triangle step by a constant slope, clamped to +-1. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes clampedTriangleStep (Lanes triangle, Lanes slope) noexcept
{
    const Lanes t = triangle + slope;
    return t < -1.0 ? splat<Lanes> (-1.0) : (1.0 < t ? splat<Lanes> (1.0) : t);
}

/** After a run of plain sums: true when neither end of the run lies past a
    clamp of the triangle or the wrap of the phase, so (the sums moving one
    way only) no step in between met one and the plain sums are exact. */
template <typename Lanes>
[[gnu::always_inline]] inline bool plainSumsHeld (Lanes triangleBefore, Lanes triangleAfter, Lanes phaseAfter) noexcept
{
    return everyLane ((triangleBefore >= -1.0) & (triangleBefore <= 1.0) & (triangleAfter >= -1.0)
                      & (triangleAfter <= 1.0) & (phaseAfter < 1.0));
}

/** A guess only, to spare a run taken twice: whether the triangle stays
    inside +-1 through `run` steps. Either answer gives the same samples. */
template <typename Lanes>
[[gnu::always_inline]] inline bool plainSumsLikelyHold (Lanes triangle, Lanes slope, std::size_t run) noexcept
{
    const Lanes end = triangle + (double) run * slope;
    return everyLane ((end > -1.0) & (end < 1.0));
}

/** `run` phase-only steps of lanes clear of the edges, where the square is a
    constant +-1: the triangle moves by a constant slope and is clamped to
    +-1, the phase moves by the increment and wraps at 1. The triangle's
    rounded sums move one way only, as the phase's do, so when neither end of
    the run lies past a limit no step in between reached one either: then
    the plain sums are exactly the clamped and wrapped ones, for two
    additions a step. Otherwise the run is taken again step by step. */
template <typename Lanes>
[[gnu::always_inline]] inline void stepClearOfEdges (Lanes& phase, Lanes& triangle, Lanes increment,
                                                     std::size_t run) noexcept
{
    const Lanes slope = 4.0 * increment * (phase < 0.5 ? splat<Lanes> (1.0) : splat<Lanes> (-1.0));
    Lanes p = phase;
    Lanes t = triangle;
    for (std::size_t j = 0; j < run; ++j)
    {
        t = t + slope;
        p = p + increment;
    }
    if (plainSumsHeld (triangle, t, p))
    {
        phase = p;
        triangle = t;
        return;
    }
    for (std::size_t j = 0; j < run; ++j)
    {
        triangle = clampedTriangleStep (triangle, slope);
        phase = nextPhase (phase, increment);
    }
}

/** `steps` phase-only frames of one vector of lanes at constant increments.
    Away from the edges a lane's square is a constant +-1, so a run of steps
    that stays clear of them only adds to the phase and the clamped triangle. */
template <typename Lanes>
[[gnu::always_inline]] inline void stepSilentVector (Lanes& phaseInOut, Lanes& triangleInOut, Lanes increment,
                                                     std::size_t steps) noexcept
{
    Lanes phase = phaseInOut;
    Lanes triangle = triangleInOut;
    const Lanes perStep = 1.0 / increment;
    const bool oneEdge = oneEdgeAtATime (increment);
    for (std::size_t i = 0; i < steps;)
    {
        if (nearAnEdge (phase, increment))
        {
            squareAndTriangleNearEdges (phase, increment, triangle, oneEdge);
            phase = nextPhase (phase, increment);
            ++i;
            continue;
        }
        const std::size_t run = clearStepsAhead (phase, increment, perStep, steps - i);
        stepClearOfEdges (phase, triangle, increment, run);
        i += run;
    }
    phaseInOut = phase;
    triangleInOut = triangle;
}

/** The largest whole number at most v, for v in [-1, 2^51): adding and taking
    off 2^52 rounds v to a whole number, then one is taken off if that went
    up. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes wholeStepsIn (Lanes v) noexcept
{
    const Lanes rounded = (v + 0x1.0p52) - 0x1.0p52;
    return rounded > v ? rounded - 1.0 : rounded;
}

/** Plain steps a silent round gives each lane at most: every round spends
    them all, so fewer waste less after an early edge, more take fewer
    rounds; about 48 is where the two balance at the chord's pitches. The
    slot loop is unrolled whole (see takeSilentRounds' pragma). */
constexpr std::size_t silentRoundSlots = 48;

/** Where one vector of phase-only lanes stands in its stretch, and the round
    it is in. Each lane keeps its own count of steps left: a lane's edges
    stop that lane only. */
template <typename Lanes>
struct SilentRounds
{
    Lanes phase;
    Lanes triangle;
    Lanes increment;
    Lanes perStep;
    Lanes left;
    bool oneEdge;

    // This round: the last plain step of each lane (-1 for none), the
    // triangle's slope, and the running sums of the plain steps.
    Lanes last;
    Lanes slope;
    Lanes p;
    Lanes t;

    // The round's two full steps as far as the phase decides them: the
    // square each takes, which lanes take it, and where the phase and the
    // count of steps left stand after both.
    Lanes square[2];
    MaskOf<Lanes> takesFullStep[2];
    Lanes phaseAfter;
    Lanes leftAfter;
};

template <typename Lanes>
[[gnu::always_inline]] inline SilentRounds<Lanes> silentRoundsAt (const SilentLanes& lanes, std::size_t lane,
                                                                  std::size_t steps) noexcept
{
    SilentRounds<Lanes> c;
    c.phase = loadLanes<Lanes> (lanes.phase + lane);
    c.triangle = loadLanes<Lanes> (lanes.triangle + lane);
    c.increment = loadLanes<Lanes> (lanes.increment + lane);
    c.perStep = 1.0 / c.increment;
    c.left = splat<Lanes> ((double) steps);
    c.oneEdge = oneEdgeAtATime (c.increment);
    return c;
}

/** The last plain step (0-based, -1 for none) each lane can take this round:
    lanes near an edge take none, the others as many as stay clear of the next
    edge (as clearStepsAhead counts them, lane by lane), within the round's
    slots and the steps the lane has left. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes lastPlainSlot (const SilentRounds<Lanes>& c) noexcept
{
    const Lanes p = c.phase;
    const Lanes dt = c.increment;
    const Lanes shifted = p - 0.5;
    const Lanes half = shifted < 0.0 ? shifted + 1.0 : shifted;
    const Lanes upper = 1.0 - dt;
    const auto near = (p < dt) | (p > upper) | (half < dt) | (half > upper);
    const Lanes boundary = p < 0.5 ? 0.5 - dt : 1.0 - dt;
    const Lanes steps = (boundary - p - 1.0e-9) * c.perStep;
    // Tiny, negative or non-finite increments take only full steps.
    const auto clear = ~near & (dt > 1.0e-9) & (steps >= 0.0);
    const Lanes most = c.left - 1.0;
    const Lanes roundMost = splat<Lanes> ((double) silentRoundSlots - 1.0);
    const Lanes bound = most < roundMost ? most : roundMost;
    return clear ? (steps < bound ? steps : bound) : splat<Lanes> (-1.0);
}

// A round of a vector of phase-only lanes: a run of plain steps, lane by
// lane as far as it stays clear of the edges, then two full steps (for any
// lane with steps left), which take a lane across an edge; a full step where
// no edge is near gives what a plain one does. Every round does the same
// work whatever the phases, with no branch to guess.

template <typename Lanes>
[[gnu::always_inline]] inline void beginSilentRound (SilentRounds<Lanes>& c) noexcept
{
    c.last = lastPlainSlot (c);
    c.slope = 4.0 * c.increment * (c.phase < 0.5 ? splat<Lanes> (1.0) : splat<Lanes> (-1.0));
    c.p = c.phase;
    c.t = c.triangle;
}

/** Plain step j of the round. A lane that sits it out keeps its sums as they
    are, which is what adding -0 to them gives: one masked add each where
    AVX-512 runs the lanes, instead of a blend and an add. */
template <typename Lanes>
[[gnu::always_inline]] inline void takePlainSlot (SilentRounds<Lanes>& c, SlotMark steps) noexcept
{
    c.t = addWhere (steps, c.t, c.slope);
    c.p = addWhere (steps, c.p, c.increment);
}

/** The steps each lane's plain slots take from its count. */
template <typename Lanes>
[[gnu::always_inline]] inline void spendPlainSlots (SilentRounds<Lanes>& c) noexcept
{
    c.left = c.left - (wholeStepsIn (c.last) + 1.0);
}

/** The square of a full step from the phase: the same operations as
    squareAndTriangleNearEdges takes for it (the triangle it also forms is
    dropped here and formed from the square in takeFullTriangleSteps). */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes squareNearEdges (Lanes p, Lanes dt, bool oneEdge) noexcept
{
    Lanes unusedTriangle = splat<Lanes> (0.0);
    return squareAndTriangleNearEdges (p, dt, unusedTriangle, oneEdge).square;
}

/** The round's two full steps as the phase takes them, from the end of the
    plain slots: both squares (each with its division) wait on the phase
    only, so they are worked out side by side, and the triangle's side of
    the steps is left two additions and clamps. */
template <typename Lanes>
[[gnu::always_inline]] inline void takeFullPhaseSteps (SilentRounds<Lanes>& c) noexcept
{
    Lanes p = c.p;
    Lanes left = c.left;
    for (std::size_t k = 0; k < 2; ++k)
    {
        c.square[k] = squareNearEdges (p, c.increment, c.oneEdge);
        const auto steps = left > 0.0;
        c.takesFullStep[k] = steps;
        p = steps ? nextPhase (p, c.increment) : p;
        left = steps ? left - 1.0 : left;
    }
    c.phaseAfter = p;
    c.leftAfter = left;
}

/** The sums move one way only: unless an end lies past a clamp or the wrap,
    no step met one (see stepClearOfEdges); otherwise the run is taken again
    with both, and the full steps' phase side with it. */
template <typename Lanes>
[[gnu::always_inline]] inline void checkPlainSlots (SilentRounds<Lanes>& c) noexcept
{
    if (! plainSumsHeld (c.triangle, c.t, c.p))
    {
        c.p = c.phase;
        c.t = c.triangle;
        for (std::size_t j = 0; j < silentRoundSlots; ++j)
        {
            const auto steps = splat<Lanes> ((double) j) <= c.last;
            c.t = steps ? clampedTriangleStep (c.t, c.slope) : c.t;
            c.p = steps ? nextPhase (c.p, c.increment) : c.p;
        }
        takeFullPhaseSteps (c);
    }
}

/** The triangle's side of the two full steps: each moves it by the slope its
    square gives (as squareAndTriangleNearEdges does), clamped to +-1. */
template <typename Lanes>
[[gnu::always_inline]] inline void takeFullTriangleSteps (SilentRounds<Lanes>& c) noexcept
{
    for (std::size_t k = 0; k < 2; ++k)
    {
        const Lanes next = clampedTriangleStep (c.t, 4.0 * c.increment * c.square[k]);
        c.t = c.takesFullStep[k] ? next : c.t;
    }
}

template <typename Lanes>
[[gnu::always_inline]] inline void endSilentRound (SilentRounds<Lanes>& c) noexcept
{
    c.phase = c.phaseAfter;
    c.left = c.leftAfter;
    c.triangle = c.t;
}

/** The round's plain slots, slot by slot, then the full steps' phase side
    (see takeFullPhaseSteps). */
template <typename Lanes, typename... Rounds>
[[gnu::always_inline]] inline void takePlainSlots (Rounds&... rounds) noexcept
{
#pragma GCC unroll 64
    for (std::size_t j = 0; j < silentRoundSlots; ++j)
    {
        const Lanes slot = splat<Lanes> ((double) j);
        (takePlainSlot (rounds, slotMark (slot, rounds.last)), ...);
    }
    (spendPlainSlots (rounds), ...);
    (takeFullPhaseSteps (rounds), ...);
}

/** One round of vectors side by side, slot by slot: each vector's steps
    wait on its own previous ones only, and with no branch between them the
    vectors' chains overlap. A vector whose lanes are all done takes no step. */
template <typename Lanes, typename... Rounds>
[[gnu::always_inline]] inline void takeSilentRound (Rounds&... rounds) noexcept
{
    (beginSilentRound (rounds), ...);
    takePlainSlots<Lanes> (rounds...);
    (checkPlainSlots (rounds), ...);
    (takeFullTriangleSteps (rounds), ...);
    (endSilentRound (rounds), ...);
}

/** Vectors stepping round after round together until every lane is done. */
template <typename Lanes, typename... Rounds>
[[gnu::always_inline]] inline void takeSilentRounds (Rounds&... rounds) noexcept
{
    do
        takeSilentRound<Lanes> (rounds...);
    while ((anyLane (rounds.left > 0.0) || ...));
}

template <typename Lanes>
[[gnu::always_inline]] inline bool silentVectorDone (const SilentRounds<Lanes>& rounds) noexcept
{
    return ! anyLane (rounds.left > 0.0);
}

template <typename Lanes>
[[gnu::always_inline]] inline void storeSilentRounds (SilentLanes& lanes, std::size_t lane,
                                                      const SilentRounds<Lanes>& rounds) noexcept
{
    storeLanes (lanes.phase + lane, rounds.phase);
    storeLanes (lanes.triangle + lane, rounds.triangle);
}

/** The vectors from lane `first` on, `Count` (one to three) together. */
template <typename Lanes, std::size_t Count>
[[gnu::always_inline]] inline void runSilentVectorsTogether (SilentLanes& lanes, std::size_t first,
                                                             std::size_t steps) noexcept
{
    constexpr std::size_t width = widthOf<Lanes>;
    auto a = silentRoundsAt<Lanes> (lanes, first, steps);
    if constexpr (Count == 1)
    {
        takeSilentRounds<Lanes> (a);
    }
    else
    {
        auto b = silentRoundsAt<Lanes> (lanes, first + width, steps);
        if constexpr (Count == 2)
        {
            takeSilentRounds<Lanes> (a, b);
        }
        else
        {
            auto c = silentRoundsAt<Lanes> (lanes, first + 2 * width, steps);
            takeSilentRounds<Lanes> (a, b, c);
            storeSilentRounds (lanes, first + 2 * width, c);
        }
        storeSilentRounds (lanes, first + width, b);
    }
    storeSilentRounds (lanes, first, a);
}

/** Vectors run side by side this many at a time. */
constexpr std::size_t silentVectorsTogether = 3;

// Lanes never meet, so the vectors run in registers, in any order.
template <typename Lanes>
[[gnu::always_inline]] inline void runSilentVectors (SilentLanes& lanes, std::size_t laneCount, std::size_t steps) noexcept
{
    constexpr std::size_t width = widthOf<Lanes>;
    if (steps == 0)
        return;
    std::size_t first = 0;
    for (; first + silentVectorsTogether * width <= laneCount; first += silentVectorsTogether * width)
        runSilentVectorsTogether<Lanes, silentVectorsTogether> (lanes, first, steps);
    switch ((laneCount - first) / width)
    {
        case 2:  runSilentVectorsTogether<Lanes, 2> (lanes, first, steps); break;
        case 1:  runSilentVectorsTogether<Lanes, 1> (lanes, first, steps); break;
        default: break;
    }
}

/** runSilentVectors with the vectors queued three in flight: after each
    round a vector whose lanes are all done hands its place to the next one
    waiting, so while vectors wait no round is spent on a vector that is done
    (vectors side by side need as many rounds as their slowest lane). The
    last three finish together. */
template <typename Lanes>
[[gnu::always_inline]] inline void runSilentVectorsQueued (SilentLanes& lanes, std::size_t laneCount,
                                                           std::size_t steps) noexcept
{
    constexpr std::size_t width = widthOf<Lanes>;
    const std::size_t vectors = laneCount / width;
    if (steps == 0 || vectors <= silentVectorsTogether)
    {
        runSilentVectors<Lanes> (lanes, laneCount, steps);
        return;
    }
    std::size_t at[3] { 0, 1, 2 };
    auto a = silentRoundsAt<Lanes> (lanes, 0, steps);
    auto b = silentRoundsAt<Lanes> (lanes, width, steps);
    auto c = silentRoundsAt<Lanes> (lanes, 2 * width, steps);
    std::size_t next = 3;
    const auto handOn = [&] [[gnu::always_inline]] (SilentRounds<Lanes>& rounds, std::size_t& place) noexcept
    {
        if (next == vectors || ! silentVectorDone (rounds))
            return;
        storeSilentRounds (lanes, place * width, rounds);
        place = next++;
        rounds = silentRoundsAt<Lanes> (lanes, place * width, steps);
    };
    while (next < vectors)
    {
        takeSilentRound<Lanes> (a, b, c);
        handOn (a, at[0]);
        handOn (b, at[1]);
        handOn (c, at[2]);
    }
    if (! (silentVectorDone (a) && silentVectorDone (b) && silentVectorDone (c)))
        takeSilentRounds<Lanes> (a, b, c);
    storeSilentRounds (lanes, at[0] * width, a);
    storeSilentRounds (lanes, at[1] * width, b);
    storeSilentRounds (lanes, at[2] * width, c);
}

template <typename Lanes>
[[gnu::always_inline]] inline Lanes unitClamp (Lanes v) noexcept
{
    return v < 0.0 ? splat<Lanes> (0.0) : (1.0 < v ? splat<Lanes> (1.0) : v);
}

/** The frame renderer's polynomial sine, operation for operation. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes laneSine (Lanes phase, Lanes dt) noexcept
{
    const Lanes t = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    const Lanes t2 = t * t;
    const Lanes x = t * (1.5707858048834822 + t2 * (-0.6458464114140582 + t2 * (0.07933540817767006 + t2 * -0.004274801647093959)));
    const Lanes m = x * x;
    const Lanes g5 = 0.001 * unitClamp ((0.45 - 5.0 * dt) * 20.000000000000004);
    const Lanes g3 = -0.003981071706 * unitClamp ((0.45 - 3.0 * dt) * 20.000000000000004);
    return 0.903602004 * (x + 0.001995262315 * (1.0 - 2.0 * m) + g5 * x * (16.0 * m * m - 20.0 * m + 5.0) + g3 * x * (3.0 - 4.0 * m));
}

/** Oscillator::bandlimitedPulse on every lane. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes lanePulse (Lanes phase, Lanes dt, double width, Lanes blepAtZero) noexcept
{
    const Lanes q = phase < width ? splat<Lanes> (1.0) : splat<Lanes> (-1.0);
    const Lanes shifted = phase - width;
    const Lanes pw = shifted < 0.0 ? shifted + 1.0 : shifted;
    return blepAtZero + q - selectedPolyBlep (pw, dt);
}

/** Copies first .. first + width - 1's increments of row r at sample i, from
    the drifted increments laid out as [(rowCount * i + r) * 8 + copy]. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes driftedLanes (const double* drifted, std::size_t i, std::size_t r,
                                                  std::size_t first) noexcept
{
    return loadLanes<Lanes> (drifted + (Oscillator::rowCount * i + r) * copyLanes + first);
}

/** One sample of one row on a vector of copy lanes, as
    renderFrameWithIncrementsImpl computes an analog row: square and
    triangle, the waveform, the level, the phase step. Lanes whose output
    does not fit in a float are marked in bad. Away from the edges the saw's
    correction is +0, and 1 - 2 p is never -0, so adding it changes no bit
    and is left out. */
template <int waveform, bool awayFromEdges = false, typename Lanes>
[[gnu::always_inline]] inline FloatsOf<Lanes> rowValue (Lanes p, Lanes dt, Lanes triangle, SquareStep<Lanes> step,
                                                       Lanes gain, MaskOf<Lanes>& bad) noexcept
{
    Lanes value;
    if constexpr (waveform == Oscillator::triangle)
        value = triangle;
    else if constexpr (waveform == Oscillator::saw && awayFromEdges)
        value = 1.0 - 2.0 * p;
    else if constexpr (waveform == Oscillator::saw)
        value = 1.0 - 2.0 * p + step.blep;
    else if constexpr (waveform == Oscillator::square)
        value = step.square;
    else if constexpr (waveform == Oscillator::wide)
        value = lanePulse (p, dt, 0.29, step.blep);
    else if constexpr (waveform == Oscillator::narrow)
        value = lanePulse (p, dt, 0.15, step.blep);
    else
        value = laneSine (p, dt);

    const Lanes v = value * gain;
    const Lanes magnitude = v < 0.0 ? -v : v;
    bad |= ~(magnitude <= (double) FLT_MAX);
    return __builtin_convertvector (v, FloatsOf<Lanes>);
}

/** True when every sample of a stretch at these constant increments surely
    fits in a float. With the increment inside (0, 1) a phase that starts in
    [0, 1) stays there (a wrap takes off 1 from less than 2) and the clamp
    keeps a triangle that starts inside +-1 there; then every waveform's
    value is at most 3 in size (a +-1 step and two edge corrections each
    within +-1, the sine's polynomial below 2), so a level of at most a
    quarter of the float range keeps every product inside it. */
template <typename Lanes>
[[gnu::always_inline]] inline bool steadyStretchFitsFloats (Lanes phase, Lanes triangle, Lanes increment,
                                                           Lanes gain) noexcept
{
    const Lanes level = gain < 0.0 ? -gain : gain;
    return everyLane ((phase >= 0.0) & (phase < 1.0) & (triangle >= -1.0) & (triangle <= 1.0) & (increment > 0.0)
                      & (increment < 1.0) & (level <= 0.25 * (double) FLT_MAX));
}

/** runAnalogRow for a step known to be near an edge, at a steady increment. */
template <int waveform, typename Lanes>
[[gnu::always_inline]] inline FloatsOf<Lanes> runAnalogRowNearEdges (Lanes& phase, Lanes& triangle, Lanes dt,
                                                                    Lanes gain, bool oneEdge,
                                                                    MaskOf<Lanes>& bad) noexcept
{
    const Lanes p = phase;
    const auto step = squareAndTriangleNearEdges (p, dt, triangle, oneEdge);
    phase = nextPhase (p, dt);
    return rowValue<waveform> (p, dt, triangle, step, gain, bad);
}

template <int waveform, typename Lanes>
[[gnu::always_inline]] inline FloatsOf<Lanes> runAnalogRow (Lanes& phase, Lanes& triangle, Lanes dt, Lanes gain,
                                                           MaskOf<Lanes>& bad) noexcept
{
    const Lanes p = phase;
    const auto step = squareAndTriangleFast (p, dt, triangle);
    phase = nextPhase (p, dt);
    return rowValue<waveform> (p, dt, triangle, step, gain, bad);
}

/** Where the rows of a vector of copies go: copy k of the vector writes row r
    at rowOut + k * copyStride, or zeros when bit k of `zeroed` is set (a
    muted row that kept time in the lane: its zeros go out with the other
    rows' samples instead of in a pass of their own). */
struct CopyRows
{
    float* rowOut;
    std::size_t copyStride;
    std::size_t used;
    unsigned zeroed = 0;
};

[[gnu::always_inline]] inline CopyRows copyRowsOf (float* out, std::size_t r, std::size_t firstCopy, std::size_t used,
                                                  std::size_t rowStride) noexcept
{
    return { out + (Oscillator::rowCount * firstCopy + r) * rowStride, Oscillator::rowCount * rowStride, used };
}

/** Where one row of the lone copies of several voices goes: lane k writes
    it at out[k] (its voice's buffer), or zeros when bit k of `zeroed` is set
    (a row muted in that voice). */
struct LaneRows
{
    float* out[copyLanes];
    std::size_t used;
    unsigned zeroed = 0;
};

[[gnu::always_inline]] inline float* rowOf (const CopyRows& rows, std::size_t k) noexcept
{
    return rows.rowOut + k * rows.copyStride;
}

[[gnu::always_inline]] inline float* rowOf (const LaneRows& rows, std::size_t k) noexcept
{
    return rows.out[k];
}

/** Lane k's samples, or +0 where its row is muted (only the rows of a lone
    copy, or the lone copies of several voices, can hold muted lanes). */
template <bool mayZero, typename Samples, typename Rows>
[[gnu::always_inline]] inline Samples keptOrZero (Samples samples, const Rows& rows, std::size_t k) noexcept
{
    if constexpr (mayZero)
        return ((rows.zeroed >> k) & 1u) != 0 ? Samples {} : samples;
    return samples;
}

/** runAnalogVector for a muted row: the rows' samples are zeros and their
    timing runs as a silent copy's does. */
template <typename Lanes>
[[gnu::always_inline]] inline void runMutedVector (AnalogLanes& lanes, std::size_t r, std::size_t firstCopy,
                                                  CopyRows rows, std::size_t steps, const double* drifted) noexcept
{
    for (std::size_t k = 0; k < rows.used; ++k)
        std::fill_n (rowOf (rows, k), steps, 0.0f);
    Lanes phase = loadLanes<Lanes> (lanes.phase[r] + firstCopy);
    Lanes triangle = loadLanes<Lanes> (lanes.triangle[r] + firstCopy);
    if (drifted == nullptr)
    {
        stepSilentVector (phase, triangle, loadLanes<Lanes> (lanes.increment[r] + firstCopy), steps);
    }
    else
    {
        for (std::size_t i = 0; i < steps; ++i)
        {
            const Lanes dt = driftedLanes<Lanes> (drifted, i, r, firstCopy);
            squareAndTriangleFast (phase, dt, triangle);
            phase = nextPhase (phase, dt);
        }
    }
    storeLanes (lanes.phase[r] + firstCopy, phase);
    storeLanes (lanes.triangle[r] + firstCopy, triangle);
}

/** Four steps of four copies, turned from one vector per step into one per
    copy. */
[[gnu::always_inline]] inline void transpose (Floats4& a, Floats4& b, Floats4& c, Floats4& d) noexcept
{
    const Floats4 ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5);
    const Floats4 ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const Floats4 cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5);
    const Floats4 cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
}

/** Copies `quad` * 4 .. + 3 of steps i .. i + 3, one vector per step. */
template <typename Floats>
[[gnu::always_inline]] inline Floats4 quarterOf (const Floats& v, std::size_t quad) noexcept
{
    Floats4 q;
    std::memcpy (&q, reinterpret_cast<const float*> (&v) + 4 * quad, sizeof q);
    return q;
}

/** The first `used` copies' samples, kept by step, written to each copy's
    row: four steps of four copies at a time as whole vectors, the last few
    steps one by one. */
template <bool mayZero, typename Floats, typename Rows>
[[gnu::always_inline]] inline void writeCopyRows (const Floats* bySteps, std::size_t steps, const Rows& rows) noexcept
{
    std::size_t i = 0;
    for (; i + 4 <= steps; i += 4)
    {
        for (std::size_t quad = 0; 4 * quad < rows.used; ++quad)
        {
            Floats4 byCopy[4] { quarterOf (bySteps[i], quad), quarterOf (bySteps[i + 1], quad),
                                quarterOf (bySteps[i + 2], quad), quarterOf (bySteps[i + 3], quad) };
            transpose (byCopy[0], byCopy[1], byCopy[2], byCopy[3]);
            for (std::size_t k = 4 * quad; k < std::min (rows.used, 4 * quad + 4); ++k)
            {
                const Floats4 samples = keptOrZero<mayZero> (byCopy[k % 4], rows, k);
                std::memcpy (rowOf (rows, k) + i, &samples, sizeof (Floats4));
            }
        }
    }
    for (; i < steps; ++i)
        for (std::size_t k = 0; k < rows.used; ++k)
            rowOf (rows, k)[i] = keptOrZero<mayZero> (bySteps[i][k], rows, k);
}

/** One row of one vector of copy lanes over the whole stretch, in registers:
    lanes never meet, so the order in which rows and vectors run does not
    change a value. `rowsOfOneCopy`: the lanes are the rows of a lone copy
    (see runRowsOfOneCopy), whose edges lie apart and whose muted rows write
    zeros. Rows of the lone copies of several voices (LaneRows) write zeros
    for the voices whose row is muted. */
template <int waveform, typename Lanes, bool rowsOfOneCopy = false, typename Rows = CopyRows>
[[gnu::always_inline]] inline void runAnalogVector (AnalogLanes& lanes, std::size_t r, std::size_t firstCopy,
                                                   const Rows& rows, std::size_t steps, const double* drifted,
                                                   MaskOf<Lanes>& bad) noexcept
{
    using Mask = MaskOf<Lanes>;
    using Floats = FloatsOf<Lanes>;
    Lanes phase = loadLanes<Lanes> (lanes.phase[r] + firstCopy);
    Lanes triangle = loadLanes<Lanes> (lanes.triangle[r] + firstCopy);
    const Lanes increment = loadLanes<Lanes> (lanes.increment[r] + firstCopy);
    const Lanes gain = loadLanes<Lanes> (lanes.gain[r] + firstCopy);
    const Lanes perStep = 1.0 / increment;
    const bool oneEdge = oneEdgeAtATime (increment);
    // Samples are kept by step (all the vector's copies together) and turned
    // into each copy's row once the stretch is done: whole vectors to store,
    // four steps at a time, instead of one value per copy and step.
    Floats bySteps[Oscillator::maximumAheadSteps];
    const auto put = [&bySteps] (std::size_t i, Floats row) noexcept { bySteps[i] = row; };
    // At a steady pitch, a stretch whose samples surely fit in a float runs
    // without marking them: the marks would never be set, so the loop is
    // built once with the marks read and once with them dropped.
    const auto renderSteady = [&] [[gnu::always_inline]] (Mask& marks) noexcept
    {
        // No pulse edge of its own: runs of steps clear of the edges take a
        // constant square (as the silent lanes do).
        if constexpr (waveform != Oscillator::wide && waveform != Oscillator::narrow)
        {
            const auto stepNearAnEdge = [&] [[gnu::always_inline]] (std::size_t i) noexcept
            {
                put (i, runAnalogRowNearEdges<waveform> (phase, triangle, increment, gain, oneEdge, marks));
            };
            // An edge is near for two steps, the one before the phase passes
            // it and the one after. With edges far apart (a lone copy's rows)
            // both are taken without asking again, the second after a run
            // too: a near-edge step gives a lane away from the edges the very
            // sums a plain step does, so one taken early costs only its time,
            // and the edge checks it spares sit on the chain of phases. Many
            // copies' edges crowd together, and there each step asks.
            const auto bothStepsNearAnEdge = [&] [[gnu::always_inline]] (std::size_t i) noexcept
            {
                stepNearAnEdge (i++);
                if (i < steps)
                    stepNearAnEdge (i++);
                return i;
            };
            for (std::size_t i = 0; i < steps;)
            {
                if (nearAnEdge (phase, increment))
                {
                    if constexpr (rowsOfOneCopy)
                        i = bothStepsNearAnEdge (i);
                    else
                        stepNearAnEdge (i++);
                    continue;
                }
                const std::size_t run = clearStepsAhead (phase, increment, perStep, steps - i);
                const Lanes square = phase < 0.5 ? splat<Lanes> (1.0) : splat<Lanes> (-1.0);
                const Lanes slope = 4.0 * increment * square;
                const auto stepClear = [&] [[gnu::always_inline]] (auto plainSums) noexcept
                {
                    const auto plainStep = [&] [[gnu::always_inline]] (std::size_t j) noexcept
                    {
                        const Lanes p = phase;
                        triangle = decltype (plainSums)::value ? triangle + slope : clampedTriangleStep (triangle, slope);
                        phase = decltype (plainSums)::value ? p + increment : nextPhase (p, increment);
                        put (i + j, rowValue<waveform, true> (p, increment, triangle, { square, splat<Lanes> (0.0) },
                                                              gain, marks));
                    };
                    // A lone copy's runs are long (its edges lie apart) and
                    // gain from fewer loop branches; many copies' runs are
                    // short, and a longer loop only adds to their way in.
                    if constexpr (rowsOfOneCopy)
                    {
                        #pragma GCC unroll 4
                        for (std::size_t j = 0; j < run; ++j)
                            plainStep (j);
                    }
                    else
                    {
                        for (std::size_t j = 0; j < run; ++j)
                            plainStep (j);
                    }
                };
                if (run >= 4 && plainSumsLikelyHold (triangle, slope, run))
                {
                    // Plain sums first, kept when no step can have met a clamp
                    // or the wrap; otherwise the run is taken again with both.
                    const Lanes phaseBefore = phase;
                    const Lanes triangleBefore = triangle;
                    const Mask marksBefore = marks;
                    stepClear (std::true_type {});
                    if (! plainSumsHeld (triangleBefore, triangle, phase))
                    {
                        phase = phaseBefore;
                        triangle = triangleBefore;
                        marks = marksBefore;
                        stepClear (std::false_type {});
                    }
                }
                else
                {
                    stepClear (std::false_type {});
                }
                // A run ends where an edge comes within reach (or where the
                // stretch does).
                i += run;
                if constexpr (rowsOfOneCopy)
                {
                    if (i < steps)
                        i = bothStepsNearAnEdge (i);
                }
            }
        }
        else
        {
            for (std::size_t i = 0; i < steps; ++i)
                put (i, runAnalogRow<waveform> (phase, triangle, increment, gain, marks));
        }
    };
    if (drifted != nullptr)
    {
        for (std::size_t i = 0; i < steps; ++i)
            put (i, runAnalogRow<waveform> (phase, triangle, driftedLanes<Lanes> (drifted, i, r, firstCopy), gain, bad));
    }
    else if (steadyStretchFitsFloats (phase, triangle, increment, gain))
    {
        Mask neverRead {};
        renderSteady (neverRead);
    }
    else
    {
        renderSteady (bad);
    }
    writeCopyRows<rowsOfOneCopy || std::is_same_v<Rows, LaneRows>> (bySteps, steps, rows);
    storeLanes (lanes.phase[r] + firstCopy, phase);
    storeLanes (lanes.triangle[r] + firstCopy, triangle);
}

/** runAnalogVector for the waveform of the row's lanes. */
template <typename Lanes, bool rowsOfOneCopy, typename Rows = CopyRows>
[[gnu::always_inline]] inline void runAnalogVectorOf (int waveform, AnalogLanes& lanes, std::size_t r,
                                                     std::size_t firstCopy, const Rows& rows, std::size_t steps,
                                                     const double* drifted, MaskOf<Lanes>& bad) noexcept
{
    switch (waveform)
    {
        case Oscillator::triangle: runAnalogVector<Oscillator::triangle, Lanes, rowsOfOneCopy, Rows> (lanes, r, firstCopy, rows, steps, drifted, bad); break;
        case Oscillator::saw:      runAnalogVector<Oscillator::saw, Lanes, rowsOfOneCopy, Rows> (lanes, r, firstCopy, rows, steps, drifted, bad); break;
        case Oscillator::square:   runAnalogVector<Oscillator::square, Lanes, rowsOfOneCopy, Rows> (lanes, r, firstCopy, rows, steps, drifted, bad); break;
        case Oscillator::wide:     runAnalogVector<Oscillator::wide, Lanes, rowsOfOneCopy, Rows> (lanes, r, firstCopy, rows, steps, drifted, bad); break;
        case Oscillator::narrow:   runAnalogVector<Oscillator::narrow, Lanes, rowsOfOneCopy, Rows> (lanes, r, firstCopy, rows, steps, drifted, bad); break;
        default:                   runAnalogVector<Oscillator::sine, Lanes, rowsOfOneCopy, Rows> (lanes, r, firstCopy, rows, steps, drifted, bad); break;
    }
}

/** The one waveform every sounding row of the lanes plays (saw when all are
    muted), or mutedRow when sounding rows play different ones. */
[[gnu::always_inline]] inline int soundingWaveform (const AnalogLanes& lanes) noexcept
{
    int waveform = mutedRow;
    for (std::size_t r = 0; r < Oscillator::rowCount; ++r)
    {
        if (lanes.waveform[r] == mutedRow || lanes.waveform[r] == waveform)
            continue;
        if (waveform != mutedRow)
            return mutedRow;
        waveform = lanes.waveform[r];
    }
    return waveform == mutedRow ? Oscillator::saw : waveform;
}

/** Three rows' values as the lanes of one vector, lane k holding row k and
    the spare lanes row 0. */
template <typename Lanes>
[[gnu::always_inline]] inline Lanes rowsAsLanes (double first, double second, double third) noexcept
{
    if constexpr (widthOf<Lanes> == 4)
        return Lanes { first, second, third, first };
    else
        return Lanes { first, second, third, first, first, first, first, first };
}

/** A lone copy at a steady pitch whose sounding rows share a waveform: its
    three rows run as the lanes of one vector (the spare lane copying the
    first row), one chain of steps instead of three. A row's timing does not
    depend on its waveform, so a muted row keeps time in its lane at level 0;
    its samples are dropped for zeros, and only sounding rows can mark a
    sample that does not fit in a float. */
template <typename Lanes>
[[gnu::always_inline]] inline void runRowsOfOneCopy (AnalogLanes& lanes, int waveform, std::size_t steps, float* out,
                                                    std::size_t rowStride, MaskOf<Lanes>& bad) noexcept
{
    AnalogLanes byRow;
    MaskOf<Lanes> sounding {};
    CopyRows rows { out, rowStride, Oscillator::rowCount };
    double gain[Oscillator::rowCount];
    for (std::size_t k = 0; k < widthOf<Lanes>; ++k)
    {
        const std::size_t r = k < Oscillator::rowCount ? k : 0;
        const bool muted = lanes.waveform[r] == mutedRow;
        if (k < Oscillator::rowCount)
            gain[k] = muted ? 0.0 : lanes.gain[k][0];
        sounding[k] = muted ? 0 : -1;
        rows.zeroed |= muted ? 1u << k : 0u;
    }
    // Whole vectors stored, so the stretch's vector loads find them at once.
    storeLanes (byRow.phase[0], rowsAsLanes<Lanes> (lanes.phase[0][0], lanes.phase[1][0], lanes.phase[2][0]));
    storeLanes (byRow.triangle[0],
                rowsAsLanes<Lanes> (lanes.triangle[0][0], lanes.triangle[1][0], lanes.triangle[2][0]));
    storeLanes (byRow.increment[0],
                rowsAsLanes<Lanes> (lanes.increment[0][0], lanes.increment[1][0], lanes.increment[2][0]));
    storeLanes (byRow.gain[0], rowsAsLanes<Lanes> (gain[0], gain[1], gain[2]));
    MaskOf<Lanes> marks {};
    // The lone copy's edges lie apart (see runAnalogVector).
    runAnalogVectorOf<Lanes, true> (waveform, byRow, 0, 0, rows, steps, nullptr, marks);
    bad |= marks & sounding;
    for (std::size_t r = 0; r < Oscillator::rowCount; ++r)
    {
        lanes.phase[r][0] = byRow.phase[0][r];
        lanes.triangle[r][0] = byRow.triangle[0][r];
    }
}

template <typename Lanes>
[[gnu::always_inline]] inline bool runAnalogVectors (AnalogLanes& lanes, std::size_t copies, std::size_t steps,
                                                    float* out, std::size_t rowStride, const double* drifted) noexcept
{
    constexpr std::size_t width = widthOf<Lanes>;
    MaskOf<Lanes> bad {};
    // A vector keeps its samples by step for at most maximumAheadSteps steps,
    // so longer stretches run in parts (drifted ones are never longer).
    for (std::size_t done = 0; done < steps; done += Oscillator::maximumAheadSteps)
    {
        const std::size_t part = std::min (steps - done, Oscillator::maximumAheadSteps);
        const double* partDrifted = drifted != nullptr ? drifted + done * Oscillator::rowCount * copyLanes : nullptr;
        // A lone copy always runs four lanes wide (runAnalogLanes), so the
        // eight-wide loop carries no code for it.
        if constexpr (widthOf<Lanes> == 4)
        {
            if (copies == 1 && partDrifted == nullptr)
            {
                const int waveform = soundingWaveform (lanes);
                if (waveform != mutedRow)
                {
                    runRowsOfOneCopy<Lanes> (lanes, waveform, part, out + done, rowStride, bad);
                    continue;
                }
            }
        }
        for (std::size_t r = 0; r < Oscillator::rowCount; ++r)
        {
            // The upper lanes run only when they hold copies.
            for (std::size_t first = 0; first < copies; first += width)
            {
                const auto rows = copyRowsOf (out + done, r, first, std::min (width, copies - first), rowStride);
                if (lanes.waveform[r] == mutedRow)
                    runMutedVector<Lanes> (lanes, r, first, rows, part, partDrifted);
                else
                    runAnalogVectorOf<Lanes, false> (lanes.waveform[r], lanes, r, first, rows, part, partDrifted, bad);
            }
        }
    }
    return ! anyLane (bad);
}

/** The lone sounding copies of several voices at a steady pitch, a copy per
    lane: each row runs as one vector across the voices (one chain of steps
    for all of them instead of one per voice), and each lane writes its
    voice's row. A voice whose row is muted gets zeros there; a row muted in
    every voice only keeps time. Bit k of mutedLanes[r]: row r of copy k is
    muted. Bit r of rowsHoldingZeros[k]: copy k's row r holds zeros through
    the whole rowStride (kept up to date here). */
template <typename Lanes>
[[gnu::always_inline]] inline bool runLoneCopyVectors (AnalogLanes& lanes, const unsigned* mutedLanes,
                                                      std::size_t copies, std::size_t steps, float* const* outs,
                                                      std::size_t rowStride, std::uint8_t* rowsHoldingZeros) noexcept
{
    constexpr std::size_t width = widthOf<Lanes>;
    const std::size_t filled = (copies + width - 1) / width * width;
    MaskOf<Lanes> bad {};
    // Rows muted in every voice keep time together, as silent copies do:
    // their vectors run side by side in branch-free rounds.
    SilentLanes muted;
    std::size_t mutedCount = 0;
    for (std::size_t r = 0; r < Oscillator::rowCount; ++r)
    {
        if (lanes.waveform[r] != mutedRow)
            continue;
        for (std::size_t k = 0; k < filled; ++k)
        {
            muted.phase[mutedCount + k] = lanes.phase[r][k];
            muted.triangle[mutedCount + k] = lanes.triangle[r][k];
            muted.increment[mutedCount + k] = lanes.increment[r][k];
        }
        // A row keeps its zeros from one stretch to the next until something
        // else writes it: they are written once, over the whole row.
        for (std::size_t k = 0; k < copies; ++k)
        {
            if ((rowsHoldingZeros[k] >> r & 1u) == 0)
                std::fill_n (outs[k] + r * rowStride, rowStride, 0.0f);
            rowsHoldingZeros[k] |= (std::uint8_t) (1u << r);
        }
        mutedCount += filled;
    }
    runSilentVectors<Lanes> (muted, mutedCount, steps);
    mutedCount = 0;
    for (std::size_t r = 0; r < Oscillator::rowCount; ++r)
    {
        if (lanes.waveform[r] != mutedRow)
            continue;
        for (std::size_t k = 0; k < filled; ++k)
        {
            lanes.phase[r][k] = muted.phase[mutedCount + k];
            lanes.triangle[r][k] = muted.triangle[mutedCount + k];
        }
        mutedCount += filled;
    }

    for (std::size_t r = 0; r < Oscillator::rowCount; ++r)
    {
        if (lanes.waveform[r] == mutedRow)
            continue;
        for (std::size_t k = 0; k < copies; ++k)
            rowsHoldingZeros[k] &= (std::uint8_t) ~(1u << r);
        for (std::size_t first = 0; first < copies; first += width)
        {
            LaneRows rows {};
            rows.used = std::min (width, copies - first);
            rows.zeroed = mutedLanes[r] >> first;
            for (std::size_t k = 0; k < rows.used; ++k)
                rows.out[k] = outs[first + k] + r * rowStride;
            runAnalogVectorOf<Lanes, false, LaneRows> (lanes.waveform[r], lanes, r, first, rows, steps, nullptr, bad);
        }
    }
    return ! anyLane (bad);
}

#if defined(__clang__)
    #pragma clang diagnostic pop
#endif
