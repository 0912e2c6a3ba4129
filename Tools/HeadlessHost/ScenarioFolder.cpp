/*
 * Gives the process one temporary folder, held by a function-local static whose destructor deletes
 * it, and sets environment variables to file paths.
 */
#include "ScenarioFolder.h"

#include <cstdlib>

namespace quarmelo::host
{
const juce::File& scenarioRunFolder()
{
    struct Folder
    {
        Folder()
            : file (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("quarmelo-host-scenario", {}, false))
        {
            file.createDirectory();
        }
        ~Folder() { file.deleteRecursively(); }
        juce::File file;
    };
    static const Folder folder;
    return folder.file;
}

// The final 1 makes setenv replace a value already set.
void setPathVariable (const char* name, const juce::File& file)
{
    ::setenv (name, file.getFullPathName().toRawUTF8(), 1);
}
} // namespace quarmelo::host
