#pragma once

// A test's own preference files: the three settings variables point into a
// fresh folder for the test's duration and are cleared afterwards.

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quarmelo::test
{
class SettingsFilesFixture : public ::testing::Test
{
protected:
    // The variables are set before any member of a derived fixture exists and
    // cleared after the last is gone: a processor's catalogue jobs read the
    // environment on their pool threads, and setenv or unsetenv beside a
    // reading thread can crash it.
    SettingsFilesFixture()
    {
        // Inside the test process's own home, so tests running side by side
        // never share a folder.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                     .getNonexistentChildFile ("quarmelo-settings", {}, false);
        if (! folder.createDirectory().wasOk())
            ADD_FAILURE() << "could not create " << folder.getFullPathName();
        point ("QUARMELO_APPEARANCE_SETTINGS_FILE", appearanceFile());
        point ("QUARMELO_SCOPE_SETTINGS_FILE", scopeFile());
        point ("QUARMELO_INTERFACE_SETTINGS_FILE", interfaceFile());
    }

    ~SettingsFilesFixture() override
    {
        for (const auto* variable : variables)
            ::unsetenv (variable);

        folder.deleteRecursively();
    }

    juce::File appearanceFile() const { return folder.getChildFile ("Appearance.settings"); }
    juce::File scopeFile() const { return folder.getChildFile ("Scope.settings"); }
    juce::File interfaceFile() const { return folder.getChildFile ("Interface.settings"); }

    static void point (const char* variable, const juce::File& file)
    {
        ::setenv (variable, file.getFullPathName().toRawUTF8(), 1);
    }

    /** A settings file holding one key, as the instrument writes them. */
    static void writeSetting (const juce::File& file, const juce::String& key, const juce::String& value)
    {
        juce::XmlElement root ("PROPERTIES");
        auto* entry = root.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", value);
        ASSERT_TRUE (root.writeTo (file));
    }

    /** The value stored under the key, read back with a fresh file object. */
    static juce::String storedSetting (const juce::File& file, const juce::String& key)
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        const juce::PropertiesFile settings (file, options);
        return settings.getValue (key);
    }

    static constexpr const char* variables[] { "QUARMELO_APPEARANCE_SETTINGS_FILE", "QUARMELO_SCOPE_SETTINGS_FILE",
                                                "QUARMELO_INTERFACE_SETTINGS_FILE" };

    juce::File folder;
};
} // namespace quarmelo::test
