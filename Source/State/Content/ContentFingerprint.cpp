/*
 * Reduces an import source, file or folder, to one digest and supplies the folder walk and
 * whole-file read that the content readers use. A folder's digest covers relative paths and file
 * digests, so renaming, adding or changing a listed file alters it, while moving the whole folder
 * does not.
 */
#include "State/Content/ContentReview.h"

#include "State/Files/ContentCopy.h"
#include "State/Files/PathSafety.h"
#include "State/Files/WholeFileRead.h"

#include <algorithm>
#include <set>

namespace vornith::state::content
{
namespace
{
juce::String folderFingerprint (const juce::File& folder, const CancelTest& cancel)
{
    juce::StringArray lines;
    juce::int64 total = 0;

    for (const auto& file : filesBelow (folder))
    {
        throwIfCancelled (cancel);
        // The total is checked before the file is read, so an oversized folder stops without
        // hashing the file that crosses the limit.
        total += file.getSize();

        if (total > maximumReviewBytes)
            reject ("The content folder exceeds 1 GiB.");

        lines.add (relativePath (file, folder) + "\n" + digestFile (file));
    }

    const auto joined = lines.joinIntoString ("\n\n");
    return digestBytes (joined.toRawUTF8(), joined.getNumBytesAsUTF8());
}
} // namespace

juce::String relativePath (const juce::File& file, const juce::File& folder)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}

juce::String fingerprint (const juce::File& source, const CancelTest& cancel)
{
    if (source.isSymbolicLink() || source.getParentDirectory().isSymbolicLink())
        reject ("Linked import sources are not supported.");

    if (source.isDirectory())
        return folderFingerprint (source, cancel);

    requireRegularFile (source);
    const auto size = source.getSize();

    if (! source.existsAsFile() || size < 1 || size > maximumSourceFileBytes)
        reject ("The import file is empty or exceeds 1152 MiB.");

    throwIfCancelled (cancel);
    return digestFile (source);
}

std::vector<juce::File> filesBelow (const juce::File& folder)
{
    if (! folder.isDirectory() || folder.isSymbolicLink())
        reject ("Choose an ordinary content folder.");

    std::vector<juce::File> files;
    std::set<juce::String> lowerCasePaths;
    int entries = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        // Ancillary entries and folders count too, and a link is refused even where its path would
        // be skipped below.
        if (++entries > maximumFolderEntries || file.isSymbolicLink())
            reject ("The content folder has too many entries or contains a link.");

        const auto relative = relativePath (file, folder);

        if (ancillary (relative))
            continue;

        safePath (relative);

        // 'a.wav' and 'A.wav' would be one file on a case-insensitive disk, so the second is
        // refused. Folders take part as well.
        if (! lowerCasePaths.insert (relative.toLowerCase()).second)
            reject ("The content folder has case-colliding paths.");

        if (entry.isDirectory())
            continue;

        requireRegularFile (file);
        files.push_back (file);
    }

    // The order of a directory listing is not fixed; sorting gives folderFingerprint the same line
    // order each time.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0;
    });

    return files;
}

juce::MemoryBlock readWholeFile (const juce::File& file, juce::int64 limit)
{
    requireRegularFile (file);
    juce::FileInputStream input (file);
    juce::MemoryBlock bytes;

    // Asking for one byte beyond the limit shows whether the file is longer: a limit of 10 reads
    // up to 11 bytes, and 11 is refused rather than cut short.
    if (! input.openedOk() || file.isDirectory() || readToEndOfHandle (input, bytes, limit + 1) > limit
        || input.getStatus().failed())
        reject ("A content file could not be read completely: " + file.getFileName());

    return bytes;
}
} // namespace vornith::state::content
