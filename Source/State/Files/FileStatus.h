#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

namespace vornith::state
{
/** Identity and times of one file or folder, as the operating system reports
    them. Two equal snapshots taken before and after a read prove that the read
    saw one unchanged version of the file, so its result may be reused. */
struct FileStatusSnapshot
{
    juce::int64 device = 0;
    juce::uint64 inode = 0;
    juce::int64 size = 0;
    juce::int64 modifiedSeconds = 0;
    juce::int64 modifiedNanoseconds = 0;
    juce::int64 changedSeconds = 0;
    juce::int64 changedNanoseconds = 0;
    bool valid = false;

    bool operator== (const FileStatusSnapshot&) const = default;
};

/** The file-status layer under the metadata caches and revision checks.

    A snapshot is only worth trusting on a file system whose inode numbers
    stay put while a file exists and whose change times carry nanoseconds:
    otherwise a file rewritten within the same second, or a file replaced by
    another that got the old inode, could look unchanged. */
class FileStatus
{
public:
    /** Short name of the file system holding the path ("ext4", "xfs",
        "btrfs", "tmpfs", "nfs", ...), "unknown" for a type without a name
        here, and empty when the volume cannot be asked. */
    static juce::String fileSystemTypeName (const juce::File& path);

    /** True for the file systems whose snapshots prove a file unchanged. */
    static bool trustsSnapshots (const juce::String& typeName);

    /** Snapshot of the path, valid only when its file system is trusted, the
        status call succeeds, the entry is a regular file (a folder when
        expectFolder is set) and its change time lies after the epoch;
        otherwise an invalid, all-zero snapshot. Symbolic links are followed,
        as callers refuse links before they ask. */
    static FileStatusSnapshot take (const juce::File& path, bool expectFolder);

    /** Whether each device number seen so far lies on a trusted file system. */
    using TrustedDevices = std::map<juce::int64, bool>;

    /** The same snapshot as take(), for the many files of one walk: the file
        system is asked for its type once per device number and the answer
        kept in `devices`, so a file costs one status call. */
    static FileStatusSnapshot take (const juce::File& path, bool expectFolder, TrustedDevices& devices);

    /** The same snapshot as take() with `devices`, for the entry `name` of
        `folder`, which the caller holds open as `directory` (a walk that
        lists the folder anyway): the status call resolves one name instead
        of the whole path, and the entry's path is only made when its device
        is new and its file system must be asked. */
    static FileStatusSnapshot take (int directory, const char* name, const juce::File& folder, bool expectFolder,
                                    TrustedDevices& devices);

    /** True when the path names a regular file, links followed. Pipes,
        sockets and devices are never read: open() on a pipe blocks until a
        writer comes, which no cancel can interrupt, and a device may never
        end. Asked of every path from outside before it is opened. */
    static bool isRegularFile (const juce::File& path);

    /** When set, no file system is trusted and every caller takes its
        content-hash road; lets tests prove that road on any machine. */
    static std::atomic<bool>& distrustAllFileSystems();

    /** When set to a type name, every path is taken to lie on a file system
        of that type instead of asking the volume; lets tests prove both
        roads of a caller on whatever file system they run. The text must
        outlive its use (a literal). */
    static std::atomic<const char*>& assumedFileSystemType();
};
} // namespace vornith::state
