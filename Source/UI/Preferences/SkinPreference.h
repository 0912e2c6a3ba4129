#pragma once

#include "UI/Skin/SkinId.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace vornith::skin
{
/** The user's chosen skin, shared by every editor of the process (reach it
    through juce::SharedResourcePointer<SkinPreference>). The current
    identifier is always accepted: a built-in skin's identifier or a
    well-formed expansion id, installed or not. A change is broadcast so that
    every open editor reloads its skin. Message thread only. */
class SkinPreference : public juce::ChangeBroadcaster
{
public:
    static constexpr int maximumDisplayNameLength = 64;

    /** QUARMELO_APPEARANCE_SETTINGS_FILE when absolute, else
        "QuarmeloAppearance.settings" in the instrument's data folder. */
    static juce::File defaultSettingsFile();
    static juce::PropertiesFile::Options fileOptions();

    /** A built-in skin's identifier or a well-formed expansion id. */
    static bool accepts (const juce::String& identifier);

    /** Opens the file and takes the stored choice; anything not accepted
        (missing, empty, malformed) is the silver console. Writes nothing. */
    explicit SkinPreference (const juce::File& file = defaultSettingsFile());
    ~SkinPreference() override;

    const juce::String& getIdentifier() const noexcept { return identifier; }
    bool lastSaveSucceeded() const noexcept { return lastSaveFlag; }

    /** Stores the choice (and for an expansion skin its display name, cut to
        64 characters, when one is given) and makes it current. An identifier
        that is not accepted is refused: false, nothing written or sent.
        Returns whether the file was written; the choice applies either way. */
    bool setIdentifier (const juce::String& id, const juce::String& displayName);

    /** Makes an accepted identifier current without storing it; sends a change
        message only when it differs from the current one. */
    void setIdentifierForSession (const juce::String& id);

    /** Stores a built-in skin (values outside the enumeration: the silver
        console); the result of setIdentifier. */
    bool setSkin (SkinId skin);

    /** The stored display name of the current expansion skin, at most 64
        characters; empty when none is stored. */
    juce::String getExpansionDisplayName() const;

private:
    static juce::String displayNameKey (const juce::String& id);

    std::unique_ptr<juce::PropertiesFile> file;
    juce::String identifier;
    bool lastSaveFlag = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinPreference)
};
} // namespace vornith::skin
