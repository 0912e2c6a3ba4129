// Written by Tools/FactoryPresets from its bank recipe; do not edit.
#include "State/Content/FactoryContentDigests.h"

namespace vornith::state
{
const char* const builtInFactoryIndexDigest = "bf981cda8dff9a1bc99109be9f11e73c2febdbdb11588d31ca7d36f797949d91";
const char* const builtInFactoryPackageDigest = "9b2ef8cba0a69b00141bde131ea8e85ca0afa2a3e7a040eacac066c503ded779";
} // namespace vornith::state
