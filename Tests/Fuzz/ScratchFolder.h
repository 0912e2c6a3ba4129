#pragma once

// A folder of this process's own in the temporary folder, for entry points
// that must hand their reader a real file. It goes when the process ends, so
// neither a replay test nor a timed run leaves one behind per process.

#include <juce_core/juce_core.h>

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
} // namespace quarmelo::fuzz
