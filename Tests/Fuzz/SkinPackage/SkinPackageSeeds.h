#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quarmelo::test
{
using SkinPackageSeeds = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

/** Placeholders the glass optics harness replaces by the digests of the
    files it writes beside the optics: the colour table, the mask and the
    linear map (the bytes after the first zero byte of the input). */
inline constexpr const char* opticsLutDigest = "@LUT@";
inline constexpr const char* opticsMaskDigest = "@MASK@";
inline constexpr const char* opticsMapDigest = "@MAP@";

/** The placeholder the keyboard harness replaces by the digest of the one
    picture every frame names, and that of the qualification file. */
inline constexpr const char* keyboardFrameDigest = "@FRAME@";
inline constexpr const char* keyboardQualificationDigest = "@QUALIFICATION@";

/** The 3-texel colour table, the 12 x 8 mask and the keyboard picture and
    qualification the harnesses write once, from the fixture writers. */
juce::MemoryBlock opticsLutPng();
juce::MemoryBlock opticsMaskPng();
juce::MemoryBlock keyboardFramePng();
juce::MemoryBlock keyboardQualificationJson();

/** Optics text, a zero byte, then the linear map bytes. */
SkinPackageSeeds glassOpticsSeeds();

/** Keyboard manifests whose frames all name "frames/frame.png". */
SkinPackageSeeds keyboardArtSeeds();

/** Four corners as eight doubles, then the canvas as two 32-bit integers. */
SkinPackageSeeds displayPlaneSeeds();
} // namespace quarmelo::test
