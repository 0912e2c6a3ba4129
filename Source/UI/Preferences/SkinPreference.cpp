/*
 * Holds the current skin identifier, read from a settings file at construction and changed along
 * two paths. setIdentifier stores the choice and then calls setIdentifierForSession, which changes
 * the current identifier and broadcasts; setSkin goes through setIdentifier as well. Both paths
 * ask accepts first, so a malformed identifier is neither stored nor made current.
 */
#include "UI/Preferences/SkinPreference.h"

#include "UI/Preferences/PreferenceFiles.h"
#include "UI/Skin/ExpansionSkinPackage.h"

namespace vornith::skin
{
namespace
{
constexpr const char* identifierKey = "editor.skinId";
constexpr const char* applicationName = "QuarmeloAppearance";

bool isBuiltIn (const juce::String& id)
{
    for (auto skin : availableSkins)
        if (id == skinIdentifier (skin))
            return true;

    return false;
}

/** The stored choice as an accepted identifier: expansion ids and the two
    other built-in skins as stored, anything else the silver console. */
juce::String identifierFromStored (const juce::String& stored)
{
    return SkinPreference::accepts (stored) ? stored : juce::String (skinIdentifier (SkinId::silverConsole));
}
} // namespace

juce::File SkinPreference::defaultSettingsFile()
{
    return ui::PreferenceFiles::fileOrDefault ("QUARMELO_APPEARANCE_SETTINGS_FILE", applicationName);
}

juce::PropertiesFile::Options SkinPreference::fileOptions()
{
    return ui::PreferenceFiles::options (applicationName);
}

bool SkinPreference::accepts (const juce::String& identifier)
{
    return isBuiltIn (identifier) || native::ExpansionSkinPackage::validId (identifier);
}

SkinPreference::SkinPreference (const juce::File& settingsFile)
    : file (std::make_unique<juce::PropertiesFile> (settingsFile, fileOptions())),
      identifier (identifierFromStored (file->getValue (identifierKey)))
{
}

SkinPreference::~SkinPreference() = default;

juce::String SkinPreference::displayNameKey (const juce::String& id)
{
    return "editor.skinName." + id;
}

bool SkinPreference::setIdentifier (const juce::String& id, const juce::String& displayName)
{
    if (! accepts (id))
        return false;

    file->setValue (identifierKey, id);

    // The name has a key of its own for each id, so names of several expansions can be stored side
    // by side. An empty name leaves one stored earlier in place.
    if (! isBuiltIn (id) && displayName.isNotEmpty())
        file->setValue (displayNameKey (id), displayName.substring (0, maximumDisplayNameLength));

    lastSaveFlag = file->saveIfNeeded();
    setIdentifierForSession (id);
    return lastSaveFlag;
}

void SkinPreference::setIdentifierForSession (const juce::String& id)
{
    // Stopping on an equal identifier keeps a repeated choice from making the editors reload.
    if (! accepts (id) || id == identifier)
        return;

    identifier = id;
    sendChangeMessage();
}

bool SkinPreference::setSkin (SkinId skin)
{
    return setIdentifier (skinIdentifier (skin), {});
}

juce::String SkinPreference::getExpansionDisplayName() const
{
    // Cut again on reading, because a settings file edited by hand can hold a longer name than
    // setIdentifier writes.
    return file->getValue (displayNameKey (identifier)).substring (0, maximumDisplayNameLength);
}
} // namespace vornith::skin
