#pragma once

#include "UI/Skin/MatrixMacroArtwork.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::skin::native::matrix_macro
{
/** What the frames of one control share while they are read: where their
    files may lie, how they are reached, the artwork whose budget they are
    charged to, and the frame size the control's first frame fixed. */
struct ControlReading
{
    const juce::File& folder;
    /** The manifest folder with every link resolved; nothing when it could
        not be resolved, which refuses every frame. */
    const std::optional<juce::String>& canonicalFolder;
    const MatrixMacroArtwork::FrameAccess& access;
    MatrixMacroArtwork& artwork;
    std::optional<juce::Point<int>> frameSize;
};

/** The k-th frame object of a control, checked in full (position, path,
    file, digest, header, budget, decode, size) and charged to the
    artwork's budget; throws the sentence of the first check that fails. */
MatrixMacroArtwork::Frame readFrame (const juce::var& entry, int k, ControlReading& control);
} // namespace vornith::skin::native::matrix_macro
