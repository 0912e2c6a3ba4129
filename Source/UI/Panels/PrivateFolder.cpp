/*
 * Provides a temporary folder that only the current user can enter and clears old MIDI files out
 * of it. privateMidiTempFolder() first has the folder made or vetted, then sweeps it, so nothing
 * is deleted in a folder that was refused.
 */
#include "UI/Panels/PrivateFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vornith::ui
{
juce::File privateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // The mode is 0700 from the moment the folder exists. EEXIST passes because the checks below
    // judge whatever is already there.
    if (::mkdir (path.toRawUTF8(), S_IRWXU) != 0 && errno != EEXIST)
        return {};

    struct stat status {};
    // lstat looks at the link itself, so a symbolic link to a directory fails S_ISDIR. A folder
    // with mode 0750 fails the last test, as the group can read and enter it.
    const bool usable = ::lstat (path.toRawUTF8(), &status) == 0 && S_ISDIR (status.st_mode)
                        && status.st_uid == ::getuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    return usable ? folder : juce::File {};
}

namespace
{
    // The drag folder holds files, a card's folder and its preparations' folders.
    constexpr int deepestFolderLevel = 3;

    void sweepFolder (const juce::File& folder, juce::Time cutoff, int level)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                juce::File::findFilesAndDirectories
                                                                    | juce::File::ignoreHiddenFiles))
        {
            const auto child = entry.getFile();
            if (child.isSymbolicLink())
                continue;
            if (entry.isDirectory())
            {
                // The top folder is swept as level 1, so files down to level 3 are reached and
                // folders inside a level 3 folder are left alone.
                if (level >= deepestFolderLevel)
                    continue;
                // Read before the sweep: removing files makes the folder new.
                const bool oldFolder = child.getLastModificationTime() < cutoff;
                sweepFolder (child, cutoff, level + 1);
                if (oldFolder)
                    child.deleteFile(); // only succeeds when it is empty
            }
            else if (child.hasFileExtension ("mid") && child.getLastModificationTime() < cutoff)
            {
                child.deleteFile();
            }
        }
    }
} // namespace

void removeMidiFilesOlderThan (const juce::File& folder, juce::Time cutoff)
{
    if (folder.isDirectory() && ! folder.isSymbolicLink())
        sweepFolder (folder, cutoff, 1);
}

juce::File privateMidiTempFolder()
{
    const auto name = "QUARMELO-MIDI-" + juce::String ((juce::int64) ::getuid());
    const auto folder = privateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name));
    // A refused folder is an empty path here, which is no directory, so the sweep does nothing.
    removeMidiFilesOlderThan (folder, juce::Time::getCurrentTime() - juce::RelativeTime::days (1.0));
    return folder;
}
} // namespace vornith::ui
