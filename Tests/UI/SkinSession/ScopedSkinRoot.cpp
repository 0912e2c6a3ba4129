/*
 * Swaps one environment variable for an object's lifetime: the constructor saves the old value
 * before overwriting it, and the destructor restores it.
 */
#include "ScopedSkinRoot.h"

#include <cstdlib>

namespace quarmelo::test
{
namespace
{
constexpr const char* skinRootVariable = "QUARMELO_SKIN_ROOT";
}

ScopedSkinRoot::ScopedSkinRoot (const juce::File& root)
{
    if (const auto* previous = std::getenv (skinRootVariable); previous != nullptr)
        previousRoot = juce::String::fromUTF8 (previous);
    ::setenv (skinRootVariable, root.getFullPathName().toRawUTF8(), 1);
}

ScopedSkinRoot::~ScopedSkinRoot()
{
    // A variable that was unset becomes unset again, not empty.
    if (previousRoot)
        ::setenv (skinRootVariable, previousRoot->toRawUTF8(), 1);
    else
        ::unsetenv (skinRootVariable);
}
} // namespace quarmelo::test
