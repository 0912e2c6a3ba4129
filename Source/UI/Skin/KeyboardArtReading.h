#pragma once

#include "UI/Skin/KeyboardArt.h"

namespace vornith::skin::native::keyboard
{
/** The frame objects of a keyboard manifest filed by their mask, after the
    mask, uniqueness and path rules. */
using FramesByMask = std::array<juce::var, KeyboardArt::frameCount>;

/** Checks the manifest's "qualification" reference and the file it names
    against the manifest's geometry and scene. */
void requireQualification (const juce::File& folder, const juce::var& manifest, juce::Point<int> canvas,
                           juce::Rectangle<int> bounds);

FramesByMask fileFramesByMask (const juce::var& frames, const CancelTest& cancel);

/** The strips, left to right, covering the keyboard's width exactly once. */
std::vector<KeyboardArt::Strip> readStrips (const juce::var& strips, int keyboardWidth, int firstNote, int lastNote);

/** Decodes the 32 opaque pictures of `frameSize` on `threadCount` threads of
    their own; the first failure in thread start order is rethrown after
    every thread has ended. */
std::array<juce::Image, KeyboardArt::frameCount> decodeFrames (const juce::File& folder, const FramesByMask& frames,
                                                                juce::Point<int> frameSize, int threadCount,
                                                                const CancelTest& cancel);
} // namespace vornith::skin::native::keyboard
