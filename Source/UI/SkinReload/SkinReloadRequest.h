#pragma once

#include "UI/Skin/ExpansionSkinPackage.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/SkinPalette.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vornith::skin
{
/** The editor's latest skin generation, shared with every job it starts: a
    job whose generation no longer matches is stale. */
using SkinGenerationToken = std::shared_ptr<std::atomic<std::uint64_t>>;

/** What a reload job carries: copies of everything it needs, so it never
    touches editor state. The editor is held as a component so this layer
    need not know the plug-in's editor class; the completion casts it back. */
struct SkinReloadRequest
{
    juce::Component::SafePointer<juce::Component> editor;
    std::uint64_t generation = 0;
    SkinGenerationToken token;
    juce::String skinRoot;
    juce::File userFolder;
    juce::String selectedSkinId;
    bool proofAllowed = false;
    bool expansionProofAllowed = false;
    bool effectsPage = false;
    juce::String lastValidatedExpansionKey;
};

/** What a reload job posts back to the message thread. */
struct SkinReloadResult
{
    juce::Component::SafePointer<juce::Component> editor;
    std::uint64_t generation = 0;
    juce::String selectedSkinId;
    juce::String resolvedSkinId;
    /** Indexed 0 "silver-console", 1 "ember-walnut", 2 "black-console". */
    std::array<bool, 3> builtInComplete { false, false, false };
    std::vector<native::ExpansionSkinPackage> expansions;
    std::map<juce::String, juce::Image> previews;
    bool allowProof = false;
    juce::String manifest;
    juce::var projection;
    juce::String manifestSha256;
    juce::String errorText;
    bool effectsPage = false;
    juce::String validationKey;
    native::SkinPalette palette;
    bool fromExpansion = false;
    std::shared_ptr<const native::Package> validatedPackage;

    /** The key of the art this result names; see skinLoadKey. */
    juce::String loadKey() const;
};

/** Four lines: resolved skin id, manifest path, manifest SHA-256 (lower-case
    hex) and validation key (empty for built-in skins). Two loads stand for
    the same art exactly when their keys are equal. */
juce::String skinLoadKey (const juce::String& resolvedSkinId, const juce::String& manifest,
                          const juce::String& manifestSha256, const juce::String& validationKey);

/** True once the value behind the token has moved away from `generation`:
    the request that started the work has been superseded. */
std::function<bool()> skinReloadCancelTest (SkinGenerationToken token, std::uint64_t generation);
} // namespace vornith::skin
