#include "UI/Skin/ExpansionSkinPackage.h"

#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/ExpansionSkinValidation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace vornith::skin::native
{
namespace
{
[[noreturn]] void refuse (const char* sentence)
{
    throw std::runtime_error (sentence);
}

void stopWhenCancelled (const ExpansionSkinPackage::CancelTest& cancel)
{
    if (cancel && cancel())
        refuse ("Expansion skin operation cancelled");
}

/** Compares names by their UTF-8 bytes. JUCE's own hash and comparison
    decode character by character, and a walk asks them for every one of
    thousands of files on every look at a skin. */
const char* bytesOf (const juce::String& text) noexcept
{
    return text.toRawUTF8();
}

struct SameBytes
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        return std::strcmp (bytesOf (a), bytesOf (b)) == 0;
    }
};

struct HashOfBytes
{
    size_t operator() (const juce::String& text) const noexcept
    {
        return std::hash<std::string_view>() (std::string_view (bytesOf (text)));
    }
};

using NameSet = std::unordered_set<juce::String, HashOfBytes, SameBytes>;

/** The names the folder must hold: the descriptor and every listed file. */
NameSet expectedNames (const ExpansionSkinPackage& package)
{
    NameSet names;
    names.reserve (package.files.size() + 1);
    names.insert ("package.json");

    for (const auto& resource : package.files)
        names.insert (resource.path);

    return names;
}

void requireUsableFolder (const juce::File& folder)
{
    if (! folder.isDirectory() || folder.isSymbolicLink())
        refuse ("Expansion directory is unavailable");
}

/** One entry of a folder as its listing reports it, without following a
    link; asks the file system only when the listing cannot say. */
enum class EntryKind { folder, file, link, other };

EntryKind kindOf (int directory, const dirent& entry)
{
    switch (entry.d_type)
    {
        case DT_DIR: return EntryKind::folder;
        case DT_REG: return EntryKind::file;
        case DT_LNK: return EntryKind::link;
        case DT_UNKNOWN: break;
        default: return EntryKind::other;
    }

    struct stat status {};

    if (::fstatat (directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::other;

    if (S_ISLNK (status.st_mode)) return EntryKind::link;
    if (S_ISDIR (status.st_mode)) return EntryKind::folder;
    if (S_ISREG (status.st_mode)) return EntryKind::file;
    return EntryKind::other;
}

/** A file the walk found: its name in the folder it lies in, which the walk
    holds open as `directory`; `plain` is false for a special file (device,
    pipe, socket). */
struct WalkedFile
{
    int directory;
    const char* name;
    const juce::File& parent;
    bool plain;

    juce::File file() const { return parent.getChildFile (juce::String::fromUTF8 (name)); }
};

/** Walks the whole folder, hidden entries included, links reported but
    never followed, and hands each file to `visit` with its path relative to
    the folder in "/" form. Every entry counts toward the limit, folders
    alike. Folders are opened without following a link, so a file handed on
    lies below `folder` through real folders only: it is a plain file of the
    folder as far as the walk can tell.

    The listing's own entry types spare one status call per entry, which
    matters for skins of thousands of files that are looked at on every
    reload. */
template <typename Visit>
void walkFolder (const juce::File& folder, const ExpansionSkinPackage::CancelTest& cancel, Visit&& visit)
{
    int entries = 0;
    std::vector<juce::String> pending { juce::String() };

    while (! pending.empty())
    {
        const auto relativeFolder = pending.back();
        pending.pop_back();

        const auto path = relativeFolder.isEmpty() ? folder : folder.getChildFile (relativeFolder);
        const int directory = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (directory < 0)
            refuse (errno == ELOOP || errno == ENOTDIR ? "Expansion contains a linked resource"
                                                      : "Expansion directory is unavailable");

        const std::unique_ptr<DIR, int (*) (DIR*)> listing (::fdopendir (directory), ::closedir);

        if (listing == nullptr)
        {
            ::close (directory);
            refuse ("Expansion directory is unavailable");
        }

        while (const auto* entry = ::readdir (listing.get()))
        {
            if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                continue;

            stopWhenCancelled (cancel);

            if (++entries > ExpansionSkinPackage::maximumFolderEntries)
                refuse ("Expansion directory has too many entries");

            const auto name = juce::String::fromUTF8 (entry->d_name);
            const auto relative = relativeFolder.isEmpty() ? name : relativeFolder + "/" + name;

            switch (kindOf (directory, *entry))
            {
                case EntryKind::link: refuse ("Expansion contains a linked resource");
                case EntryKind::folder: pending.push_back (relative); break;
                case EntryKind::file: visit (WalkedFile { directory, entry->d_name, path, true }, relative); break;
                case EntryKind::other: visit (WalkedFile { directory, entry->d_name, path, false }, relative); break;
            }
        }
    }
}

/** The snapshot's numbers in decimal, each followed by ":", written into
    one buffer: revision keys make this text for thousands of files. */
juce::String snapshotText (const state::FileStatusSnapshot& status)
{
    char text[7 * 21];
    auto* end = text;

    for (const auto number : { (juce::uint64) status.device, status.inode, (juce::uint64) status.size,
                               (juce::uint64) status.modifiedSeconds, (juce::uint64) status.modifiedNanoseconds,
                               (juce::uint64) status.changedSeconds, (juce::uint64) status.changedNanoseconds })
    {
        end = std::to_chars (end, text + sizeof (text), number).ptr;
        *end++ = ':';
    }

    return juce::String (juce::CharPointer_ASCII (text), (size_t) (end - text));
}

juce::String fileFingerprint (const WalkedFile& walked, state::FileStatus::TrustedDevices& devices)
{
    // A trusted status snapshot proves the bytes unchanged without reading
    // them; elsewhere only the content can.
    if (const auto status = state::FileStatus::take (walked.directory, walked.name, walked.parent, false, devices);
        status.valid)
        return snapshotText (status);

    juce::FileInputStream input (walked.file());

    if (! input.openedOk())
        refuse ("Expansion resource unreadable");

    const auto digest = state::sha256HexOfStream (input);

    if (input.getStatus().failed())
        refuse ("Expansion resource read failed");

    return digest;
}

juce::String sha256OfLines (juce::StringArray lines)
{
    // Byte order is code point order for UTF-8, the order a case-sensitive
    // string sort gives, without decoding every character of every compare.
    std::sort (lines.strings.begin(), lines.strings.end(),
               [] (const juce::String& a, const juce::String& b) { return std::strcmp (bytesOf (a), bytesOf (b)) < 0; });
    const auto joined = lines.joinIntoString ("\n\n");
    return state::sha256HexOfText (joined);
}

struct ValidatedKeys
{
    std::mutex mutex;
    std::deque<juce::String> keys;
};

ValidatedKeys& validatedKeys()
{
    static ValidatedKeys list;
    return list;
}
} // namespace

//==============================================================================
void ExpansionSkinPackage::verifyFiles (const CancelTest& cancel) const
{
    requireUsableFolder (folder);
    auto expected = expectedNames (*this);

    walkFolder (folder, cancel, [&expected] (const WalkedFile&, const juce::String& relative)
    {
        if (expected.erase (relative) == 0)
            refuse ("Expansion contains an unlisted resource");
    });

    if (! expected.empty())
        refuse ("Expansion resource is missing");

    for (const auto& resource : files)
    {
        stopWhenCancelled (cancel);
        const auto file = folder.getChildFile (resource.path);

        if (! plainFile (file, folder) || file.getSize() != resource.bytes)
            refuse ("Expansion resource size or path changed");

        juce::FileInputStream input (file);

        if (! input.openedOk())
            refuse ("Expansion resource unreadable");

        const auto digest = state::sha256HexOfStream (input);

        if (digest != resource.sha256 || input.getStatus().failed()
            || file.getSize() != resource.bytes)
            refuse ("Expansion resource checksum mismatch");
    }
}

juce::String ExpansionSkinPackage::revisionKey (const CancelTest& cancel) const
{
    requireUsableFolder (folder);
    auto expected = expectedNames (*this);
    juce::StringArray lines { folder.getFullPathName(), manifestSha256 };
    lines.ensureStorageAllocated ((int) expected.size() + 2);

    state::FileStatus::TrustedDevices devices;

    // The walk hands on only files reached through real folders, so a file
    // it names is a plain file of the folder; a special file is not.
    walkFolder (folder, cancel, [&] (const WalkedFile& walked, const juce::String& relative)
    {
        if (expected.erase (relative) == 0 || ! walked.plain)
            refuse ("Expansion inventory changed");

        lines.add (relative + "\n" + fileFingerprint (walked, devices));
    });

    if (! expected.empty())
        refuse ("Expansion resource is missing");

    if (kembrot::ui::runtime::artworkFileSha256 (folder.getChildFile ("package.json")) != manifestSha256)
        refuse ("Expansion descriptor changed during discovery");

    return sha256OfLines (lines);
}

juce::String ExpansionSkinPackage::validationKey (const juce::File& layoutRoot, bool proofAllowed,
                                                  const CancelTest& cancel) const
{
    return layoutRoot.getFullPathName() + "\n" + (proofAllowed ? "1" : "0") + "\n" + id + "\n"
         + revisionKey (cancel);
}

bool ExpansionSkinPackage::wasValidated (const juce::String& key)
{
    auto& list = validatedKeys();
    const std::lock_guard<std::mutex> lock (list.mutex);
    return std::find (list.keys.begin(), list.keys.end(), key) != list.keys.end();
}

void ExpansionSkinPackage::markValidated (const juce::String& key)
{
    auto& list = validatedKeys();
    const std::lock_guard<std::mutex> lock (list.mutex);

    if (std::find (list.keys.begin(), list.keys.end(), key) != list.keys.end())
        return;

    if ((int) list.keys.size() >= maximumValidatedKeys)
        list.keys.pop_front();

    list.keys.push_back (key);
}

void ExpansionSkinPackage::validate (const juce::File& layoutRoot, bool proofAllowed, const CancelTest& cancel,
                                     std::shared_ptr<const Package>* mainOut, bool checkAllOrders) const
{
    verifyFiles (cancel);
    stopWhenCancelled (cancel);

    const auto stage = artworkStage();
    stage (*this, layoutRoot, proofAllowed, cancel, mainOut, checkAllOrders);
}

ExpansionSkinPackage::ArtworkStage& ExpansionSkinPackage::artworkStage()
{
    static ArtworkStage stage = validateExpansionArtwork;
    return stage;
}

//==============================================================================
juce::var canonical (const juce::var& value)
{
    if (auto* object = value.getDynamicObject())
    {
        juce::StringArray keys;

        for (const auto& property : object->getProperties())
            keys.add (property.name.toString());

        keys.sort (false);
        auto* sorted = new juce::DynamicObject();

        for (const auto& key : keys)
            sorted->setProperty (key, canonical (object->getProperty (key)));

        return juce::var (sorted);
    }

    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> copy;

        for (const auto& element : *array)
            copy.add (canonical (element));

        return copy;
    }

    return value;
}

bool same (const juce::var& a, const juce::var& b)
{
    return juce::JSON::toString (canonical (a), true, 15) == juce::JSON::toString (canonical (b), true, 15);
}
} // namespace vornith::skin::native
