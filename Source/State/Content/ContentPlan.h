#pragma once

#include "State/Content/ContentItem.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace vornith::skin::native
{
struct Package;
} // namespace vornith::skin::native

namespace vornith::state::content
{
/** Owns one staging folder of the content root. When the last owner lets
    go, a job on the content workers deletes the folder without following
    links; the destructor never waits for it. Committing is setting `folder`
    to the empty File. */
struct Stage
{
    explicit Stage (juce::File stagingFolder) : folder (std::move (stagingFolder)) {}
    ~Stage();

    Stage (const Stage&) = delete;
    Stage& operator= (const Stage&) = delete;

    juce::File folder;
};

/** The outcome of one review: what a package holds, already decoded, hashed
    and verified in a staged copy, with the notices and conflicts to show
    before anything is installed. Shared between the dialog and publish. */
struct Plan
{
    juce::File source;
    juce::String id;
    juce::String name;
    juce::String packageVersion { "1" };
    juce::String digest;
    juce::String sourceFingerprint;
    std::shared_ptr<Stage> stage;
    juce::String previewSkinId;
    std::shared_ptr<const skin::native::Package> previewSkin;
    std::vector<Item> items;
    juce::StringArray notices;
    juce::String blockingError;
    juce::StringArray presetConflicts;
    juce::StringArray skinConflicts;
    juce::int64 totalBytes = 0;

    /** The numbers of items whose kind is in the mask: presets, skins,
        one-shots, and wavetables (any other kind). */
    std::array<int, 4> counts (unsigned int mask) const;
};
} // namespace vornith::state::content
