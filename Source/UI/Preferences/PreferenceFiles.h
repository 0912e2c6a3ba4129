#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vornith::ui
{
/** What the editor's per-user preference files have in common: where they
    live and how they are opened. Each file is a small key-value file of its
    own, written only when a choice is made (never on a timer) and never
    locked between processes: the last host to write wins. */
struct PreferenceFiles
{
    /** The options every preference file is opened with, for the named
        application (the file's name without its suffix). */
    static juce::PropertiesFile::Options options (const juce::String& applicationName);

    /** "<applicationName>.settings" in the instrument's data folder. */
    static juce::File defaultFile (const juce::String& applicationName);

    /** The file an environment variable names, when it holds an absolute
        path; otherwise none (unset, empty or relative values are ignored). */
    static juce::File fileFromEnvironment (const char* variableName);

    /** The file the variable names, else the default file. */
    static juce::File fileOrDefault (const char* variableName, const juce::String& applicationName);
};
} // namespace vornith::ui
