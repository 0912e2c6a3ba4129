#include "State/Content/FactoryContentDigests.h"

namespace vornith::state
{
const char* const builtInFactoryIndexDigest = "";
const char* const builtInFactoryPackageDigest = "";
} // namespace vornith::state
