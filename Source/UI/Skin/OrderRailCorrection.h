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

/** The most `correctOrderControls` can charge for `source`: every frame of
    every control at four bytes a pixel of its 0.25 frame. */
std::uint64_t mostCorrectionBytes (const Package& source);

/** `previous`, the correction of `source` over `previousBackground` at
    `origin`, when every background pixel a correction of `source` reads is
    the same in `background`: correcting again would make the same frames
    and refuse nothing. It is then charged to `decodedBytes` as the new
    correction would have been. Otherwise null, and nothing is charged. */
std::shared_ptr<const Package> reuseOrderControls (const Package& source, const std::shared_ptr<const Package>& previous,
                                                   const juce::Image& previousBackground,
                                                   const juce::Image& background, juce::Point<int> origin,
                                                   std::uint64_t& decodedBytes);
} // namespace vornith::skin::native
