#pragma once

#include "UI/Skin/RetainedSkinArt.h"
#include "UI/Skin/SkinArtDisposal.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace vornith::plugin
{
/** Decoded main-page art of one skin family and what it was loaded from. */
struct MainArtworkCache
{
    juce::String loadKey;
    std::shared_ptr<const skin::native::Package> package;
    juce::String manifest;
    juce::String manifestSha256;
    juce::var projection;
    bool allowProof = false;
};

/** Decoded pedal-board art of one skin family and what it was loaded from. */
struct EffectsArtworkCache
{
    juce::String loadKey;
    std::shared_ptr<const skin::native::EffectsSkinPackage> package;
    juce::String manifest;
    juce::String manifestSha256;
    bool allowProof = false;
};

/** The decoded art an editor keeps by skin family, so a page that opens
    again under the same skin shows it without decoding it again. Only one
    family is meant to stay: the one shown last. Packages are shared, never
    copied; the ones let go of are handed back as a batch for the caller to
    free off the message thread. */
struct SkinArtworkCaches
{
    std::map<juce::String, MainArtworkCache> main;
    std::map<juce::String, EffectsArtworkCache> effects;

    /** Removes every family but `family` from both maps; their packages
        come back in the batch. */
    skin::SkinArtDisposal::Batch keepOnly (const juce::String& family);

    /** Writes the family's main entry whole; the package it replaces, when
        another, comes back in the batch. */
    skin::SkinArtDisposal::Batch storeMain (const juce::String& family, MainArtworkCache entry);
    skin::SkinArtDisposal::Batch storeEffects (const juce::String& family, EffectsArtworkCache entry);

    /** Fills the snapshot family's entries from retained art, each only
        where the cache holds no package for the family yet. */
    void adopt (const skin::RetainedSkinArt::Snapshot& snapshot);
};
} // namespace vornith::plugin
