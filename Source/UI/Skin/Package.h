#pragma once

#include <juce_core/juce_core.h>

namespace vornith::skin::native
{
/** The decoded main-page skin package, shared immutable between its holders.

    Only the member that content review and bank import hand on is declared
    so far: the digest of the manifest the package was decoded from. The
    decoded pictures join it with the main-page skin reader. */
struct Package
{
    juce::String manifestSha256;
};
} // namespace vornith::skin::native
