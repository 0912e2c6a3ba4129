/*
 * Gathers the naming, path, copying and durability rules that bank code shares. A skin file gets
 * its destination from skinResourceTarget; copySkinResource then writes it, closes it and has
 * copyMatchesDeclaration read it back. Staged work is named by stagingName, owned by
 * TemporaryBankFolder and put in place by moveWithoutReplacing, while removeStaleStaging sweeps up
 * leftovers by name prefix and age. Refusals come back as false or an empty File, except in
 * ownedSkinDirectory, which throws.
 */
#include "State/Banks/BankFormat.h"

#include "State/Files/PathSafety.h"

#include "State/Files/Sha256Hex.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace vornith::state::banks
{
namespace
{
constexpr int copyChunkBytes = 65536;
constexpr size_t outputBufferBytes = 32768;

/** Flushes everything written to the file system that holds the path. */
void syncFileSystemOf (const juce::File& path)
{
    const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::syncfs (fd);
        ::close (fd);
    }
}

bool fail (juce::String& error, const char* sentence)
{
    error = sentence;
    return false;
}

// With full reads, a size of 150000 is copied as 65536, 65536 and 18928 bytes. The cancel test
// runs before each chunk, so a stopped copy leaves a partial target behind for the owner of the
// staging folder to delete.
bool copyDeclaredBytes (juce::InputStream& source, juce::OutputStream& output, juce::int64 size,
                        const CancelTest& cancel, juce::String& error)
{
    juce::HeapBlock<char> buffer (copyChunkBytes);

    for (juce::int64 copied = 0; copied < size;)
    {
        if (cancel && cancel())
            return fail (error, "Bank import cancelled.");

        const auto wanted = (int) juce::jmin<juce::int64> (copyChunkBytes, size - copied);
        const auto got = source.read (buffer.get(), wanted);

        // A read of nothing before `size` is reached means the source is shorter than declared.
        if (got <= 0 || ! output.write (buffer.get(), (size_t) got))
            return fail (error, "A skin resource was truncated or could not be saved.");

        copied += got;
    }

    return true;
}

} // namespace

bool validBankName (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= 64 && name == name.trim() && ! name.startsWithChar ('.')
        && name == juce::File::createLegalFileName (name) && ! name.containsAnyOf ("/\\:");
}

juce::String entryName (int index)
{
    // Index 7 gives "presets/0007.quarmelopreset". With at most 1024 presets the highest index is
    // 1023, so four digits suffice.
    return "presets/" + juce::String (index).paddedLeft ('0', 4) + ".quarmelopreset";
}

juce::File ownedSkinDirectory (const juce::File& userFolder, const juce::String& bankName)
{
    juce::File owned;
    int folders = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (userFolder, false, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        if (++folders > maximumBankFolders)
            throw std::runtime_error ("Too many bank folders to resolve optional skin ownership safely.");

        const auto folder = entry.getFile();

        // The search goes on after a match, because a case-sensitive disk can hold both "Pads" and
        // "pads", and a second folder with a skin must be noticed.
        if (! folder.getFileName().equalsIgnoreCase (bankName) || ! folder.getChildFile (skinFolderName).exists())
            continue;

        if (folder.isSymbolicLink() || owned != juce::File())
            throw std::runtime_error ("Optional skin ownership is linked or ambiguous.");

        owned = folder.getChildFile (skinFolderName);
    }

    return owned;
}

bool copyMatchesDeclaration (const juce::File& target, const SkinResource& resource)
{
    if (target.getSize() != resource.bytes)
        return false;

    juce::FileInputStream written (target);

    if (! written.openedOk())
        return false;

    const auto digest = sha256HexOfStream (written);
    // A read error ends the stream just as the end of the file does, so the status is checked
    // along with the digest.
    return ! written.getStatus().failed() && digest == resource.sha256;
}

bool copySkinResource (juce::InputStream& source, const juce::File& target, const SkinResource& resource,
                       const CancelTest& cancel, juce::String& error)
{
    // exists() follows links and so misses a dangling one, hence the separate link test. The
    // target must be new because FileOutputStream appends to a file that is already there.
    if (target.exists() || target.isSymbolicLink() || ! target.getParentDirectory().createDirectory().wasOk())
        return fail (error, "The skin resource could not be staged safely.");

    {
        // This scope closes the output before copyMatchesDeclaration opens the same file for
        // reading.
        juce::FileOutputStream output (target, outputBufferBytes);

        if (! output.openedOk())
            return fail (error, "The skin resource could not be written.");

        if (! copyDeclaredBytes (source, output, resource.bytes, cancel, error))
            return false;

        char extra = 0;

        // copyDeclaredBytes stops at the declared size, so only one more read can show that the
        // source goes on beyond it.
        if (source.read (&extra, 1) > 0)
            return fail (error, "A skin resource exceeds its declared size.");

        output.flush();

        if (output.getStatus().failed())
            return fail (error, "A skin resource could not be flushed.");
    }

    if (! copyMatchesDeclaration (target, resource))
        return fail (error, "A skin resource failed its checksum or saved-file verification.");

    return true;
}

juce::File skinResourceTarget (const juce::File& skinFolder, const juce::String& path)
{
    try
    {
        content::safePath (path);
    }
    catch (const std::runtime_error&)
    {
        return {};
    }

    // getChildFile resolves ".." and accepts absolute paths, so the result is tested again for
    // lying below the folder.
    const auto target = skinFolder.getChildFile (path);
    return target.isAChildOf (skinFolder) ? target : juce::File();
}

juce::MemoryBlock utf8 (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool containedRegularFile (const juce::File& file, const juce::File& root)
{
    if (root.isSymbolicLink() || ! file.isAChildOf (root) || file.isSymbolicLink() || ! file.existsAsFile())
        return false;

    // The isAChildOf test above guarantees that climbing from the file reaches `root`; without it
    // the loop would end only at the file system root.
    for (auto folder = file.getParentDirectory(); folder != root; folder = folder.getParentDirectory())
        if (folder.isSymbolicLink() || folder.isRoot())
            return false;

    return true;
}

juce::String stagingName (const juce::String& prefix)
{
    return prefix + juce::Uuid().toString();
}

void removeStaleStaging (const juce::File& folder, const juce::StringArray& prefixes)
{
    constexpr juce::int64 staleAfterMs = 24 * 60 * 60 * 1000;
    const auto cutoff = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (staleAfterMs);

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                    juce::File::FollowSymlinks::no))
    {
        const auto name = entry.getFileName();
        const bool staging = std::any_of (prefixes.begin(), prefixes.end(),
                                          [&name] (const juce::String& prefix) { return name.startsWith (prefix); });

        if (staging && ! entry.isSymbolicLink() && entry.getLastModificationTime() < cutoff)
            entry.deleteRecursively (false);
    }
}

bool moveWithoutReplacing (const juce::File& from, const juce::File& to, bool durable)
{
    // The content must reach the disk before the new name does, or a power loss could leave the
    // final name pointing at incomplete files.
    if (durable)
        syncFileSystemOf (from);

    // juce::File::moveFileTo deletes an existing target first and may fall
    // back to copying; a no-replace rename does neither.
    if (::renameat2 (AT_FDCWD, from.getFullPathName().toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(),
                     RENAME_NOREPLACE) != 0)
        return false;

    if (durable)
    {
        syncFolder (to.getParentDirectory());

        // A rename between two folders changes both of them; within one folder the sync above
        // already covers the removed name.
        if (from.getParentDirectory() != to.getParentDirectory())
            syncFolder (from.getParentDirectory());
    }

    return true;
}

void syncFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

void flushFolder (const juce::File& folder)
{
    syncFileSystemOf (folder);
    syncFolder (folder);
}

TemporaryBankFolder::~TemporaryBankFolder()
{
    // A default-constructed owner holds the empty File and has nothing to delete.
    if (folder != juce::File())
        folder.deleteRecursively (false);
}
} // namespace vornith::state::banks
