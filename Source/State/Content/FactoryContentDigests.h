#pragma once

namespace vornith::state
{
/** SHA-256 of the exact bytes of the factory library's "install.json", and
    the "digest" its package receipt carries. Written by the factory content
    tool when it builds the library; empty until a factory library exists,
    which makes any factory index on disk count as damaged. */
extern const char* const builtInFactoryIndexDigest;
extern const char* const builtInFactoryPackageDigest;
} // namespace vornith::state
