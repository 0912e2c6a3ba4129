#include "State/Files/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cstdint>

namespace vornith::state
{
namespace
{
struct KnownFileSystem
{
    std::uint32_t magic;
    const char* name;
};

// Magic numbers of statfs::f_type (linux/magic.h). ext2 and ext3 share the
// ext4 number: today's kernels mount all three with the ext4 driver.
constexpr KnownFileSystem knownFileSystems[] {
    { 0xEF53u, "ext4" },
    { 0x58465342u, "xfs" },
    { 0x9123683Eu, "btrfs" },
    { 0x01021994u, "tmpfs" },
    { 0x2FC12FC1u, "zfs" },
    { 0xF2F52010u, "f2fs" },
    { 0x6969u, "nfs" },
    { 0xFF534D42u, "cifs" },
    { 0xFE534D42u, "smb2" },
    { 0x794C7630u, "overlay" },
    { 0x65735546u, "fuse" },
    { 0x4D44u, "vfat" },
    { 0x2011BAB0u, "exfat" },
    { 0x7366746Eu, "ntfs" },
    { 0x73717368u, "squashfs" },
    { 0x9660u, "iso9660" },
    { 0x01021997u, "9p" },
    { 0x9FA0u, "proc" },
    { 0x62656572u, "sysfs" },
    { 0x1373u, "devfs" },
    { 0x858458F6u, "ramfs" },
};

// Device numbers are kept whole: revision keys write all 64 bits.
static_assert (sizeof (dev_t) == sizeof (juce::int64), "device numbers are 64-bit here");

juce::int64 secondsOf (const timespec& time) { return static_cast<juce::int64> (time.tv_sec); }
juce::int64 nanosecondsOf (const timespec& time) { return static_cast<juce::int64> (time.tv_nsec); }
} // namespace

juce::String FileStatus::fileSystemTypeName (const juce::File& path)
{
    if (const auto* assumed = assumedFileSystemType().load())
        return assumed;

    struct statfs volume {};

    if (path.getFullPathName().isEmpty() || ::statfs (path.getFullPathName().toRawUTF8(), &volume) != 0)
        return {};

    const auto magic = static_cast<std::uint32_t> (volume.f_type);

    for (const auto& known : knownFileSystems)
        if (known.magic == magic)
            return known.name;

    return "unknown";
}

bool FileStatus::trustsSnapshots (const juce::String& typeName)
{
    // Local file systems that keep an inode number for the life of a file and
    // record change times to the nanosecond. Network, FUSE and union file
    // systems may invent or recycle inode numbers, and FAT-like ones have
    // neither stable inodes nor fine times. "apfs" is the macOS volume type.
    return typeName == "ext4" || typeName == "xfs" || typeName == "btrfs"
        || typeName == "tmpfs" || typeName == "apfs";
}

namespace
{
FileStatusSnapshot snapshotOf (const struct stat& status, bool expectFolder)
{
    const bool rightType = expectFolder ? S_ISDIR (status.st_mode) : S_ISREG (status.st_mode);

    if (! rightType || status.st_ctim.tv_sec <= 0)
        return {};

    FileStatusSnapshot snapshot;
    snapshot.device = static_cast<juce::int64> (status.st_dev);
    snapshot.inode = static_cast<juce::uint64> (status.st_ino);
    snapshot.size = static_cast<juce::int64> (status.st_size);
    snapshot.modifiedSeconds = secondsOf (status.st_mtim);
    snapshot.modifiedNanoseconds = nanosecondsOf (status.st_mtim);
    snapshot.changedSeconds = secondsOf (status.st_ctim);
    snapshot.changedNanoseconds = nanosecondsOf (status.st_ctim);
    snapshot.valid = true;
    return snapshot;
}

/** The snapshot of a status already taken, when its device lies on a
    trusted file system; each new device is asked once and kept in `devices`. */
FileStatusSnapshot trustedSnapshotOf (const struct stat& status, const juce::File& path, bool expectFolder,
                                      FileStatus::TrustedDevices& devices)
{
    const auto device = static_cast<juce::int64> (status.st_dev);
    auto known = devices.find (device);

    if (known == devices.end())
        known = devices.emplace (device, FileStatus::trustsSnapshots (FileStatus::fileSystemTypeName (path))).first;

    return known->second ? snapshotOf (status, expectFolder) : FileStatusSnapshot {};
}
} // namespace

FileStatusSnapshot FileStatus::take (const juce::File& path, bool expectFolder)
{
    if (distrustAllFileSystems() || ! trustsSnapshots (fileSystemTypeName (path)))
        return {};

    struct stat status {};

    if (::stat (path.getFullPathName().toRawUTF8(), &status) != 0)
        return {};

    return snapshotOf (status, expectFolder);
}

FileStatusSnapshot FileStatus::take (const juce::File& path, bool expectFolder, TrustedDevices& devices)
{
    if (distrustAllFileSystems())
        return {};

    struct stat status {};

    if (::stat (path.getFullPathName().toRawUTF8(), &status) != 0)
        return {};

    return trustedSnapshotOf (status, path, expectFolder, devices);
}

FileStatusSnapshot FileStatus::take (int directory, const char* name, const juce::File& folder, bool expectFolder,
                                     TrustedDevices& devices)
{
    if (distrustAllFileSystems())
        return {};

    struct stat status {};

    // Links are followed, as the path form does.
    if (::fstatat (directory, name, &status, 0) != 0)
        return {};

    const auto device = static_cast<juce::int64> (status.st_dev);

    if (devices.count (device) == 0)
        devices.emplace (device, trustsSnapshots (fileSystemTypeName (folder.getChildFile (juce::String::fromUTF8 (name)))));

    return trustedSnapshotOf (status, folder, expectFolder, devices);
}

bool FileStatus::isRegularFile (const juce::File& path)
{
    struct stat status {};
    return path.getFullPathName().isNotEmpty() && ::stat (path.getFullPathName().toRawUTF8(), &status) == 0
        && S_ISREG (status.st_mode);
}

std::atomic<const char*>& FileStatus::assumedFileSystemType()
{
    static std::atomic<const char*> assumed { nullptr };
    return assumed;
}

std::atomic<bool>& FileStatus::distrustAllFileSystems()
{
    static std::atomic<bool> distrusted { false };
    return distrusted;
}
} // namespace vornith::state
