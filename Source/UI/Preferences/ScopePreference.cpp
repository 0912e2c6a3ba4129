/*
 * Keeps the scope view as a word in a settings file and as a number in memory. The constructor
 * turns the stored word into a view once. After that, setView writes the file first, then updates
 * the number and tells listeners, so a listener that asks getView sees the new view.
 */
#include "UI/Preferences/ScopePreference.h"

#include "UI/Preferences/PreferenceFiles.h"

namespace vornith::ui::orbelisk
{
namespace
{
constexpr const char* viewKey = "editor.visualizerId";
constexpr const char* applicationName = "QuarmeloVisualizers";

View viewFromStored (const juce::String& stored)
{
    if (stored == "waveform")
        return waveformView;

    if (stored == "lissajous")
        return lissajousView;

    return ribbonView;
}

// Folds unknown numbers into the ribbon: 7 is stored as "ribbon" and becomes current as 2.
View knownView (View view)
{
    return view == waveformView || view == lissajousView ? view : ribbonView;
}

const char* storedName (View view)
{
    switch (knownView (view))
    {
        case waveformView:  return "waveform";
        case lissajousView: return "lissajous";
        default:            return "ribbon";
    }
}
} // namespace

juce::File Preference::defaultSettingsFile()
{
    if (auto file = PreferenceFiles::fileFromEnvironment ("QUARMELO_SCOPE_SETTINGS_FILE"); file != juce::File())
        return file;

    // A moved appearance file takes the scope's file along, so a test or a
    // portable setup that moves one moves both.
    if (auto appearance = PreferenceFiles::fileFromEnvironment ("QUARMELO_APPEARANCE_SETTINGS_FILE");
        appearance != juce::File())
        return appearance.getSiblingFile (juce::String (applicationName) + ".settings");

    return PreferenceFiles::defaultFile (applicationName);
}

juce::PropertiesFile::Options Preference::options()
{
    return PreferenceFiles::options (applicationName);
}

Preference::Preference (const juce::File& settingsFile)
    : file (std::make_unique<juce::PropertiesFile> (settingsFile, options())),
      view (viewFromStored (file->getValue (viewKey)))
{
}

Preference::~Preference() = default;

bool Preference::setView (View newView)
{
    file->setValue (viewKey, storedName (newView));
    // An unchanged value leaves nothing to write and counts as success. After a failed save the
    // file stays marked as changed, so the next call tries again.
    lastSaveFlag = file->saveIfNeeded();

    if (const auto chosen = knownView (newView); chosen != view)
    {
        view = chosen;
        sendChangeMessage();
    }

    return lastSaveFlag;
}
} // namespace vornith::ui::orbelisk
