#pragma once

// A folder of this process's own in the temporary folder, for entry points
// that must hand their reader a real file. It goes when the process ends, so
// neither a replay test nor a timed run leaves one behind per process.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace quarmelo::fuzz
{
inline const juce::File& scratchFolder()
{
    struct Folder
    {
        Folder()
            : file (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("quarmelo-fuzz-" + juce::String ((int) ::getpid())))
        {
            file.createDirectory();
        }

        ~Folder() { file.deleteRecursively(); }

        juce::File file;
    };

    static const Folder folder;
    return folder.file;
}

/** Points the factory library setting, once per process, at an absolute
    folder that holds nothing, so no factory items join the installed ones. */
inline void useEmptyFactoryLibrary()
{
    static const bool pointed = []
    {
        ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER", scratchFolder().getChildFile ("NoFactory").getFullPathName().toRawUTF8(), 1);
        return true;
    }();
    juce::ignoreUnused (pointed);
}
} // namespace quarmelo::fuzz
