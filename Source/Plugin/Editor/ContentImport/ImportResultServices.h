#pragma once

#include "Plugin/Editor/Skins/SkinArtworkCaches.h"
#include "State/Content/ContentResult.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace vornith::plugin
{
/** Everything the handling of content imports and the user-preset export
    asks of the editor, as functions the editor fills (tests fill them with
    fakes). A function left empty does nothing; an empty
    `refreshExpansionSkinList` completes at once and an empty
    `hasExpansionSkin` knows of no skin. Message thread only. */
struct ImportResultServices
{
    /** Presets. */
    std::function<juce::File()> userPresetFolder;
    /** A full background rescan of the preset catalogue. */
    std::function<void()> rescanPresets;
    std::function<bool (const juce::File& target, const juce::String& bankName, juce::String& error)> exportUserBank;

    /** Feedback. */
    std::function<void (const juce::String& text, int milliseconds)> showNotice;
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;

    /** Skins. */
    std::function<juce::String()> currentSkinIdentifier;
    /** Rebuilds the list of installed expansion skins in the background and
        runs `done` on the message thread once the editor holds it. */
    std::function<void (std::function<void()> done)> refreshExpansionSkinList;
    /** Whether the editor's list of installed expansion skins holds `id`. */
    std::function<bool (const juce::String& id)> hasExpansionSkin;
    /** Stores the entry under the skin id, replacing one stored before. */
    std::function<void (const juce::String& skinId, const MainArtworkCache& entry)> cacheMainArtwork;
    /** Selects the skin; `persist` also saves it as the user's choice. */
    std::function<void (const juce::String& id, bool persist)> setSelectedSkinIdentifier;
    /** Reloads and mounts the selected skin in the background. */
    std::function<void()> reloadNativeSkin;
};
} // namespace vornith::plugin
