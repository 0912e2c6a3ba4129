// Written by Tools/FactoryPresets from its bank recipe; do not edit.
#include "State/Content/FactoryContentDigests.h"

namespace vornith::state
{
const char* const builtInFactoryIndexDigest = "28c9697fd93dcd7f94479a0f293c4a2f551937706087d95f45fba1df33f0667b";
const char* const builtInFactoryPackageDigest = "aa74902ffbd2ecefda10659c4da62add6947eb2e779488734f5f412d5352af67";
} // namespace vornith::state
