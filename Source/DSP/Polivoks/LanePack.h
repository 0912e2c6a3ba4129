/*
 * Lets arithmetic written once with ordinary operators run on a single vector or on a pack of
 * them. Comparisons of packs yield mask packs, which are combined with & and | or their in-place
 * forms, and select turns a mask back into a choice of values. select and laneOf accept both kinds
 * of operand and pick their path at compile time through Packed.
 */
#pragma once

#include <cstddef>

// Private to the Polivoks filter's sources.
namespace vornith::dsp::polivoks
{
/** Several register-wide vectors of lanes handled as one value: every
    operation is applied to each part in turn, so the parts' dependency chains
    sit side by side in the instruction stream and the processor overlaps them.
    Each lane's arithmetic is the same IEEE arithmetic as on one vector alone. */
template <typename V, int Parts>
struct LanePack
{
    // Left uninitialised by a plain declaration, so the operators below write each part before
    // returning. Parts must be at least 1, because result types are taken from part[0].
    V part[Parts];
};

template <typename T>
struct IsLanePack
{
    static constexpr bool value = false;
};

template <typename V, int Parts>
struct IsLanePack<LanePack<V, Parts>>
{
    static constexpr bool value = true;
};

// Matches the plain pack type only; a const or reference-qualified pack does not count, so test
// the deduced value type.
template <typename T>
concept Packed = IsLanePack<T>::value;

// Defines pack with pack, pack with scalar and scalar with pack. The result type comes from
// decltype because a comparison gives a vector of integers, not of the operand type. Two packs
// must have the same Parts or no overload matches, while their element vectors may differ. The
// scalar forms apply the same number to each lane.
#define QUARMELO_LANE_PACK_OPERATOR(op)                                                                               \
    template <typename A, typename B, int Parts>                                                                      \
    [[gnu::always_inline]] inline auto operator op (const LanePack<A, Parts>& a, const LanePack<B, Parts>& b) noexcept \
    {                                                                                                                 \
        LanePack<decltype (a.part[0] op b.part[0]), Parts> r;                                                         \
        for (int i = 0; i < Parts; ++i)                                                                               \
            r.part[i] = a.part[i] op b.part[i];                                                                       \
        return r;                                                                                                     \
    }                                                                                                                 \
    template <typename A, int Parts>                                                                                  \
    [[gnu::always_inline]] inline auto operator op (const LanePack<A, Parts>& a, double b) noexcept                   \
    {                                                                                                                 \
        LanePack<decltype (a.part[0] op b), Parts> r;                                                                 \
        for (int i = 0; i < Parts; ++i)                                                                               \
            r.part[i] = a.part[i] op b;                                                                               \
        return r;                                                                                                     \
    }                                                                                                                 \
    template <typename B, int Parts>                                                                                  \
    [[gnu::always_inline]] inline auto operator op (double a, const LanePack<B, Parts>& b) noexcept                   \
    {                                                                                                                 \
        LanePack<decltype (a op b.part[0]), Parts> r;                                                                 \
        for (int i = 0; i < Parts; ++i)                                                                               \
            r.part[i] = a op b.part[i];                                                                               \
        return r;                                                                                                     \
    }

// For a part holding {1, 5, 2, 7}, the test < 3.0 gives the mask {-1, 0, -1, 0}: all bits set
// where true, so & and | combine masks lane by lane.
QUARMELO_LANE_PACK_OPERATOR (+)
QUARMELO_LANE_PACK_OPERATOR (-)
QUARMELO_LANE_PACK_OPERATOR (*)
QUARMELO_LANE_PACK_OPERATOR (/)
QUARMELO_LANE_PACK_OPERATOR (<)
QUARMELO_LANE_PACK_OPERATOR (>)
QUARMELO_LANE_PACK_OPERATOR (<=)
QUARMELO_LANE_PACK_OPERATOR (>=)
QUARMELO_LANE_PACK_OPERATOR (!=)
QUARMELO_LANE_PACK_OPERATOR (&)
QUARMELO_LANE_PACK_OPERATOR (|)
#undef QUARMELO_LANE_PACK_OPERATOR

template <typename V, int Parts>
[[gnu::always_inline]] inline LanePack<V, Parts> operator- (const LanePack<V, Parts>& a) noexcept
{
    // True negation rather than 0.0 - a, which would turn +0 into +0 instead of -0.
    LanePack<V, Parts> r;
    for (int i = 0; i < Parts; ++i)
        r.part[i] = -a.part[i];
    return r;
}

template <typename M, int Parts>
[[gnu::always_inline]] inline LanePack<M, Parts>& operator|= (LanePack<M, Parts>& a, const LanePack<M, Parts>& b) noexcept
{
    // No early exit once lanes are set: each part is always combined, so the work does not depend
    // on the data.
    for (int i = 0; i < Parts; ++i)
        a.part[i] |= b.part[i];
    return a;
}

template <typename M, int Parts>
[[gnu::always_inline]] inline LanePack<M, Parts>& operator&= (LanePack<M, Parts>& a, const LanePack<M, Parts>& b) noexcept
{
    for (int i = 0; i < Parts; ++i)
        a.part[i] &= b.part[i];
    return a;
}

/** `mask ? a : b` lane by lane. */
template <typename M, typename V>
[[gnu::always_inline]] inline V select (M mask, V a, V b) noexcept
{
    // Both alternatives arrive already computed, so this chooses between results and skips no
    // work. They must share one type V; a scalar alternative has to be spread into a pack first.
    if constexpr (Packed<V>)
    {
        V r;
        for (std::size_t i = 0; i < sizeof (r.part) / sizeof (r.part[0]); ++i)
            r.part[i] = mask.part[i] ? a.part[i] : b.part[i];
        return r;
    }
    else
    {
        return mask ? a : b;
    }
}

/** One lane's element, counting lanes across the parts. */
template <typename V>
[[gnu::always_inline]] inline auto laneOf (const V& v, std::size_t lane) noexcept
{
    if constexpr (Packed<V>)
    {
        // With parts of four doubles the width is 32 / 8 = 4, so lane 6 is element 2 of part 1.
        // The lane number is not range-checked.
        constexpr std::size_t width = sizeof (v.part[0]) / sizeof (v.part[0][0]);
        return v.part[lane / width][lane % width];
    }
    else
    {
        return v[lane];
    }
}
} // namespace vornith::dsp::polivoks
