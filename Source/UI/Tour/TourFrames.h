#pragma once

// The welcome tour's steps: what each one shows and where its parts lie.

#include <cstdint>

namespace vornith::ui::tour
{
/** A rectangle in the tour's design space, 1600 x 900: the size of the
    pictures the steps are drawn over. */
struct DesignRect
{
    std::int32_t x, y, w, h;
};

/** Where each part of a step lies: the card and its children, then up to
    eight highlighted areas of the picture. */
enum Place : int
{
    card = 0,
    sectionLabel = 1,
    titleLabel = 2,
    bodyLabel = 3,
    skipButton = 4,
    backButton = 5,
    primaryButton = 6,
    firstHighlight = 7,
    placeCount = 15
};

constexpr int maxHighlights = placeCount - firstHighlight;

/** One step of the tour. The texts are UTF-8; the picture is named as a tour
    image resource. */
struct Frame
{
    const char* image;
    const char* section;
    const char* title;
    const char* body;
    const char* primary;
    DesignRect rectangles[placeCount];
    std::int32_t highlightCount;
    /** The highlight whose click advances the tour, or -1. */
    std::int32_t clickTarget;

    const DesignRect& highlight (int index) const { return rectangles[firstHighlight + index]; }
};

constexpr int frameCount = 27;
constexpr int lastStep = frameCount - 1;

extern const Frame frames[frameCount];
} // namespace vornith::ui::tour
