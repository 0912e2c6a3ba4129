#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornith::dsp::mod
{

/** A user-drawn LFO shape: up to 33 points with a bend per segment, optionally
    drawn as offsets from a baseline wave. A plain value, copied freely between
    the editor, saved state, the exchange slots and the LFO engine. */
struct EditableShape
{
    static constexpr std::size_t maximumPoints = 33;
    static constexpr std::uint32_t maximumGrid = 64;

    /** Baseline waves the points can be drawn against. */
    enum Baseline : std::uint32_t
    {
        none = 0,
        sine,
        triangle,
        sawDown,
        sawUp,
        square,
        constantLevel,
        maximumBaseline = constantLevel
    };

    struct Point
    {
        float x = 0.0f;         ///< phase 0..1
        float y = 0.0f;         ///< value -1..1
        float curve = 0.0f;     ///< bend of the segment starting here, -1 (early) .. 1 (late)
        std::int32_t hold = 0;  ///< 1: the segment starting here holds y; otherwise interpolated
    };

    std::array<Point, maximumPoints> points { defaultPoints() };
    std::uint32_t count = 4;           ///< points in use, 2..33
    std::uint32_t timeGrid = 16;       ///< editor grid divisions along x, 0..64
    std::uint32_t valueGrid = 0;       ///< editor grid divisions along y, 0..64
    std::uint32_t baseline = none;     ///< a Baseline value, 0..6
    std::uint32_t baselineMode = 0;    ///< editor option kept with the baseline, 0..3
    float baselineLevel = 0.0f;        ///< level of the constant baseline, -1..1
    float baselineWidth = 0.01f;       ///< edge width of the square baseline, 1e-9..0.49

    /** The default shape is a triangle: (0, 0), (0.25, 1), (0.75, -1), (1, 0). */
    static constexpr std::array<Point, maximumPoints> defaultPoints() noexcept
    {
        std::array<Point, maximumPoints> p {};
        p[0] = { 0.0f, 0.0f, 0.0f, 0 };
        p[1] = { 0.25f, 1.0f, 0.0f, 0 };
        p[2] = { 0.75f, -1.0f, 0.0f, 0 };
        p[3] = { 1.0f, 0.0f, 0.0f, 0 };
        return p;
    }
};

bool operator== (const EditableShape::Point& a, const EditableShape::Point& b) noexcept;
bool operator== (const EditableShape& a, const EditableShape& b) noexcept;

/** Makes any shape valid: fields clamped, non-finite values replaced, points
    sorted by x, the ends pinned to x = 0 and x = 1, points closer than 1e-6
    merged and unused slots zeroed. Pure; never fails. */
EditableShape sanitizeShape (EditableShape shape) noexcept;

/** The shape's value at a phase (0..1; non-finite reads as 0), in -1..1. Pure,
    allocation-free and cheap enough to run per sample on the audio thread. */
float evaluateShape (const EditableShape& shape, double phase) noexcept;

/** The baseline wave of a shape at phase p (0..1), in -1..1. */
double evaluateBaseline (const EditableShape& shape, double p) noexcept;

} // namespace vornith::dsp::mod
