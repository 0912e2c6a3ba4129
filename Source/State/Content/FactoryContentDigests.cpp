// Written by Tools/FactoryPresets from its bank recipe; do not edit.
#include "State/Content/FactoryContentDigests.h"

namespace vornith::state
{
const char* const builtInFactoryIndexDigest = "773c0f323db5825a215c460e5b9e3ac5aaaf1448cd3c0aed4edbdce64d0cdaa3";
const char* const builtInFactoryPackageDigest = "9c605d79e4a4c5cc8db9a94a375161911a67863bfcf518b6e08c144b19c6153a";
} // namespace vornith::state
