#include "UI/Skin/SharedArtworkStore.h"

#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinFileReads.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vornith::skin::native
{
namespace
{
using kembrot::ui::runtime::artworkSha256;

/** A file a verification read, with the status it had before the read. */
struct ReadFile
{
    juce::File file;
    state::FileStatusSnapshot status;
};

using ReadFiles = std::vector<ReadFile>;

/** True when every file still has the trusted status it had before its read. */
bool unchanged (const ReadFiles& files)
{
    state::FileStatus::TrustedDevices devices;

    return ! files.empty() && std::all_of (files.begin(), files.end(), [&] (const ReadFile& read) {
        return read.status.valid && state::FileStatus::take (read.file, false, devices) == read.status;
    });
}

/** The files read by the last verification of each skin root that passed.
    Every editor open verifies its root's store: megabytes of inventory and
    manifests to read, hash and parse. While none of those files changed, the
    root is still verified and its files' statuses are all that is asked. */
class VerifiedStores
{
public:
    static VerifiedStores& shared()
    {
        static VerifiedStores stores;
        return stores;
    }

    bool stillVerified (const juce::File& skinRoot)
    {
        ReadFiles files;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto known = roots.find (skinRoot.getFullPathName());

            if (known == roots.end())
                return false;

            files = known->second;
        }
        return unchanged (files);
    }

    void remember (const juce::File& skinRoot, ReadFiles files)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        // A few stores at most: the current build's and the ones before it.
        if (roots.size() >= 8)
            roots.clear();

        roots.insert_or_assign (skinRoot.getFullPathName(), std::move (files));
    }

private:
    std::mutex mutex;
    std::unordered_map<juce::String, ReadFiles> roots;
};

/** The inventory's "files" object when the inventory bytes hash to the store
    name and carry the expected schema with at least one listed file. */
juce::DynamicObject* listedFiles (const juce::var& inventory)
{
    auto* files = inventory["files"].getDynamicObject();

    if (inventory["schema"].toString() != "quarmelo-shared-artwork-inventory/v1" || files == nullptr
        || files->getProperties().isEmpty())
        return nullptr;

    return files;
}

/** A listed path that stays inside the root on every system. */
bool portableRelativePath (const juce::String& path)
{
    return ! juce::File::isAbsolutePath (path) && ! path.contains ("..") && ! path.containsChar ('\\');
}

/** One listed ".json" file: inside the root, plain, of the listed size, and
    of the listed digest. The size is compared before anything is read. */
bool listedFileMatches (const juce::File& skinRoot, const juce::String& path, const juce::var& entry,
                        ReadFiles& read, state::FileStatus::TrustedDevices& devices)
{
    if (! portableRelativePath (path))
        return false;

    const auto file = skinRoot.getChildFile (path);

    if (! file.isAChildOf (skinRoot) || file.isSymbolicLink() || ! file.existsAsFile())
        return false;

    const auto listedBytes = static_cast<juce::int64> (entry["bytes"]);

    if (file.getSize() != listedBytes || listedBytes > maximumListedManifestBytes)
        return false;

    read.push_back ({ file, state::FileStatus::take (file, false, devices) });

    const auto bytes = readWholeSkinFile (file, listedBytes, listedBytes);
    return bytes.has_value() && artworkSha256 (*bytes) == entry["sha256"].toString();
}

bool verifyStore (const juce::File& skinRoot, const juce::File& store, ReadFiles& read)
{
    state::FileStatus::TrustedDevices devices;
    const auto inventoryFile = store.getChildFile ("inventory.json");
    read.push_back ({ inventoryFile, state::FileStatus::take (inventoryFile, false, devices) });
    const auto bytes = readWholeSkinFile (inventoryFile, 1, maximumInventoryBytes);

    if (! bytes.has_value() || artworkSha256 (*bytes) != store.getFileName())
        return false;

    const auto inventory = parseSkinJson (*bytes, text::artworkInventoryJsonLimits);
    auto* files = listedFiles (inventory);

    if (files == nullptr)
        return false;

    for (const auto& member : files->getProperties())
    {
        const auto path = member.name.toString();

        if (path.endsWith (".json") && ! listedFileMatches (skinRoot, path, member.value, read, devices))
            return false;
    }

    return true;
}
} // namespace

bool isSharedArtworkStoreId (const juce::String& text)
{
    return state::isSha256Hex (text);
}

bool verifySharedArtworkMetadata (const juce::File& skinRoot)
{
    try
    {
        const auto store = skinRoot.getParentDirectory();

        if (! isSharedArtworkStoreId (store.getFileName()))
            return true;

        auto& verified = VerifiedStores::shared();

        if (verified.stillVerified (skinRoot))
            return true;

        ReadFiles read;

        if (! verifyStore (skinRoot, store, read))
            return false;

        if (unchanged (read))
            verified.remember (skinRoot, std::move (read));

        return true;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace vornith::skin::native
