#pragma once

#include "../SeedCorpora.h"

namespace quarmelo::test
{
/** The placeholder the harness replaces by the digest of its one picture. */
inline constexpr const char* matrixFrameDigest = "@FRAME@";

/** A JSON string the harness replaces by `standardMatrixFrames`, so an
    input spells out only the frames that differ and stays small enough for
    the fuzzer to mutate quickly. */
inline constexpr const char* matrixFramesPlaceholder = "\"@FRAMES@\"";

/** The 129 frames of one macro as the writer lists them, each naming
    "frame.png" with `digest`. */
juce::var standardMatrixFrames (const juce::String& digest);

/** The one picture every seed frame names ("frame.png"): 16 x 16 RGBA. */
juce::MemoryBlock matrixFramePng();

/** Manifests naming "frame.png" for every frame: a sound one and some
    that each break one rule. Every list of standard frames is written as
    the frames placeholder. */
quarmelo::fuzz::SeedCorpus matrixMacroSeeds();
} // namespace quarmelo::test
