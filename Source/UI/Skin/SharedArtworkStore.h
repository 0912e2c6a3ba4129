#pragma once

#include <juce_core/juce_core.h>

namespace vornith::skin::native
{
/** Largest "inventory.json" a shared artwork store may have. */
inline constexpr juce::int64 maximumInventoryBytes = 4 * 1024 * 1024;

/** Largest manifest an inventory may list for verification. */
inline constexpr juce::int64 maximumListedManifestBytes = 8 * 1024 * 1024;

/** True when the text can name a store: exactly 64 characters of
    "0123456789abcdef" (a digest written in upper case is not a store id). */
bool isSharedArtworkStoreId (const juce::String& text);

/** False when the skin root lies in a shared artwork store whose inventory or
    listed manifests no longer match it; true otherwise, also for a root that
    is not in a store at all (an override folder, a bundle's own "skins"),
    which is not read. Never throws.

    The store's name is the SHA-256 of its "inventory.json"; every listed
    ".json" file must lie inside the root as a plain file of the listed size
    (at most 8 MiB) and digest. The art files the manifests name carry their
    own digests and are checked when their packages are read. A root that
    passed is not read again while every file its check read keeps the
    trusted status it had then. */
bool verifySharedArtworkMetadata (const juce::File& skinRoot);
} // namespace vornith::skin::native
