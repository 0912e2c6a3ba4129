#pragma once

#include "../SeedCorpora.h"

namespace quarmelo::test
{
/** The placeholder the harness replaces by the digest of its one picture. */
inline constexpr const char* matrixFrameDigest = "@FRAME@";

/** The one picture every seed frame names ("frame.png"): 16 x 16 RGBA. */
juce::MemoryBlock matrixFramePng();

/** Manifests naming "frame.png" for every frame: a sound one and some
    that each break one rule. */
quarmelo::fuzz::SeedCorpus matrixMacroSeeds();
} // namespace quarmelo::test
