#pragma once

#include "UI/Skin/Package.h"

#include <cstdint>
#include <memory>

namespace vornith::skin::native
{
/** Every effects order selection holds at most this many decoded bytes. */
inline constexpr std::uint64_t effectsSelectionBudget = std::uint64_t (512) * 1024 * 1024;

/** The rotary frames of a package matched to one order background.

    The background was photographed with every rotary at its frame for 0.25;
    the frames were rendered apart from it, so their light differs a little.
    Each control's per-pixel RGB difference between the background and its
    0.25 frame is added to all of its frames, so whatever state is drawn over
    the background blends into it, and the 0.25 frame reproduces it exactly.

    `origin` is where the package's canvas lies on the background. Controls
    that already match are not copied; the corrected frames of a control live
    in one anonymous mapping, charged to `decodedBytes` at four bytes a pixel
    before it is made and at the real row size as each frame is written. The
    result carries the source's id, canvas and controls, nothing else.
    Throws std::runtime_error with the sentence the user is shown. */
std::shared_ptr<const Package> correctOrderControls (const Package& source, const juce::Image& background,
                                                     juce::Point<int> origin, std::uint64_t& decodedBytes,
                                                     const CancelTest& cancelled);
} // namespace vornith::skin::native
