#pragma once

#include "UI/Skin/Package.h"

namespace vornith::skin::native
{
/** Creates the process-wide artwork storage, each part once and always in
    the same order, so the process tears it down in the reverse order. */
void initialiseArtworkCaches();

/** A fresh package owned by a pointer whose deleter frees it on the package
    destruction thread, never on the thread that lets go of it last. */
std::shared_ptr<Package> createDeferredPackage();

/** The lower-case SHA-256 of a manifest of at most `largestBytes`, read
    through one handle asking for one byte more than the cap; empty when
    nothing could be read, nothing arrived, or more than the cap did. */
juce::String manifestDigestWithin (const juce::File& manifest, juce::int64 largestBytes);
} // namespace vornith::skin::native
