/*
 * Installs a content-addressed artwork store and makes a plug-in bundle name it.
 * installSharedArtwork looks for an intact store by the same generator; failing that, it builds
 * one in a staging folder, hashes the inventory and uses the hash as the folder name. The
 * inventory ties the steps together: it fixes the id, carries the generator and holds the sizes
 * and digests that storeIsIntact compares with the disk. A new store is checked before the
 * bundle's reference file is written, and old stores are swept only after that write. Nothing is
 * kept between calls except on disk.
 */
#include "SharedArtworkInstall.h"

#include "SortedJson.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SharedArtworkStore.h"

#include <map>
#include <stdexcept>

namespace quarmelo::skinart
{
namespace
{
// Part of the hashed inventory, so a new value here gives new store ids even to unchanged artwork.
constexpr const char* inventorySchema = "quarmelo-shared-artwork-inventory/v1";
constexpr const char* referenceSchema = "quarmelo-shared-artwork-reference/v1";
// 4 MiB, or 4194304 bytes. An inventory above this is not read: its store is neither reused nor
// counted as intact.
constexpr juce::int64 largestInventoryBytes = 4 * 1024 * 1024;
const juce::String stagingPrefix { ".staging-" };

[[noreturn]] void fail (const juce::String& text)
{
    throw std::runtime_error (text.toStdString());
}

juce::String fileDigest (const juce::File& file)
{
    return kembrot::ui::runtime::artworkFileSha256 (file);
}

/** Every file below the root by its relative path, sorted. */
std::map<juce::String, juce::File> filesBelow (const juce::File& root)
{
    // The keys go into the hashed inventory, so they must not depend on the platform's separator:
    // "a\b.png" is stored as "a/b.png".
    std::map<juce::String, juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        files.emplace (entry.getFile().getRelativePathFrom (root).replaceCharacter ('\\', '/'), entry.getFile());
    return files;
}

void writeFile (const juce::File& file, const void* data, size_t size)
{
    if (! file.getParentDirectory().createDirectory())
        fail ("cannot create " + file.getParentDirectory().getFullPathName());

    // Written beside and renamed over, so a reader never sees half a file.
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".partial");
    if (! temporary.replaceWithData (data, size) || ! temporary.moveFileTo (file))
    {
        temporary.deleteFile();
        fail ("cannot write " + file.getFullPathName());
    }
}

juce::File referenceFileOf (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents/Resources/QUARMELO/shared-artwork.json");
}

/** The store id a bundle's reference file names, or empty. */
juce::String referencedStore (const juce::File& bundle)
{
    const auto reference = referenceFileOf (bundle);
    if (! reference.existsAsFile() || reference.isSymbolicLink() || reference.getSize() > 4096)
        return {};

    // Text that is not valid JSON parses to a void var whose members read as empty, so a damaged
    // reference counts as none instead of raising an error.
    const auto parsed = juce::JSON::parse (reference.loadFileAsString());
    const auto id = parsed["storeId"].toString();
    return parsed["schema"].toString() == referenceSchema && vornith::skin::native::isSharedArtworkStoreId (id)
               ? id
               : juce::String();
}

// Collects the store ids that must survive the sweep, read from disk at the time of the call. The
// request's own bundle is asked directly, so it counts even if its name does not end in ".vst3".
// The others are found only as direct children of each folder, and two bundles naming one store
// give one entry.
juce::StringArray referencedStores (const ArtworkInstallRequest& request)
{
    auto folders = request.bundleFolders;
    folders.addIfNotAlreadyThere (request.bundle.getParentDirectory());

    juce::StringArray ids;
    ids.add (referencedStore (request.bundle));
    for (const auto& folder : folders)
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.vst3", juce::File::findDirectories))
            ids.addIfNotAlreadyThere (referencedStore (entry.getFile()));
    ids.removeEmptyStrings();
    return ids;
}

juce::String generatorOf (const juce::File& store)
{
    const auto inventory = store.getChildFile ("inventory.json");
    if (! inventory.existsAsFile() || inventory.getSize() > largestInventoryBytes)
        return {};
    return juce::JSON::parse (inventory.loadFileAsString())["generator"].toString();
}

juce::File findReusableStore (const ArtworkInstallRequest& request)
{
    for (const auto& entry : juce::RangedDirectoryIterator (request.storesFolder, false, "*", juce::File::findDirectories))
    {
        const auto store = entry.getFile();
        // The order of the tests matters for speed: storeIsIntact hashes every file, so it runs
        // only once the name and the generator already match.
        if (vornith::skin::native::isSharedArtworkStoreId (store.getFileName()) && ! store.isSymbolicLink()
            && generatorOf (store) == request.generator && storeIsIntact (store))
            return store;
    }
    return {};
}

/** Writes a new store into a staging folder and moves it to its id. */
juce::File buildStore (const ArtworkInstallRequest& request)
{
    // Staging lies beside the finished stores, so the last step is a move within one folder, and
    // the random name keeps two builds apart.
    const auto staging = request.storesFolder.getChildFile (stagingPrefix + juce::Uuid().toString());
    const auto skins = staging.getChildFile ("skins");
    if (! skins.createDirectory())
        fail ("cannot create " + skins.getFullPathName());

    try
    {
        request.writeRoot (skins);
        // The inventory is taken before its own file is written, and that file lies next to
        // "skins" rather than in it, so it never lists itself.
        const auto inventory = inventoryFor (skins, request.generator);
        writeFile (staging.getChildFile ("inventory.json"), inventory.getData(), inventory.getSize());

        const auto store = request.storesFolder.getChildFile (storeIdOf (inventory));
        // The same inventory bytes give the same id, so an intact store already at that place
        // holds the same files and the staging copy can go.
        if (store.isDirectory() && storeIsIntact (store))
        {
            staging.deleteRecursively();
            return store;
        }
        // What is left under this id failed the check. It must go first, because moveFileTo cannot
        // replace a folder that still has content.
        store.deleteRecursively();
        if (! staging.moveFileTo (store))
            fail ("cannot move the new store to " + store.getFullPathName());
        return store;
    }
    catch (...)
    {
        // Covers a throwing writeRoot as well as the failures raised here, then passes the
        // exception on unchanged.
        staging.deleteRecursively();
        throw;
    }
}

// Deletes stores that are neither `keep` nor named by a bundle, plus staging folders. Folders
// whose names fit neither pattern are left alone. A folder that cannot be deleted is not an error:
// it is just missing from the returned names.
juce::StringArray removeUnreferencedStores (const ArtworkInstallRequest& request, const juce::String& keep)
{
    const auto referenced = referencedStores (request);
    juce::StringArray removed;

    for (const auto& entry : juce::RangedDirectoryIterator (request.storesFolder, false, "*", juce::File::findDirectories))
    {
        const auto folder = entry.getFile();
        const auto name = folder.getFileName();
        const bool staleStore = vornith::skin::native::isSharedArtworkStoreId (name) && name != keep
                                && ! referenced.contains (name);
        const bool leftOverStaging = name.startsWith (stagingPrefix);

        if ((staleStore || leftOverStaging) && folder.deleteRecursively())
            removed.add (name);
    }
    return removed;
}
} // namespace

juce::MemoryBlock inventoryFor (const juce::File& skinRoot, const juce::String& generator)
{
    auto files = std::make_unique<juce::DynamicObject>();
    for (const auto& [path, file] : filesBelow (skinRoot))
    {
        auto row = std::make_unique<juce::DynamicObject>();
        row->setProperty ("bytes", file.getSize());
        row->setProperty ("sha256", fileDigest (file));
        // The var takes over the released object through its reference count, so nothing here
        // deletes the row.
        files->setProperty (path, row.release());
    }

    auto inventory = std::make_unique<juce::DynamicObject>();
    inventory->setProperty ("files", files.release());
    inventory->setProperty ("generator", generator);
    inventory->setProperty ("schema", inventorySchema);
    return sortedJsonBytes (juce::var (inventory.release()));
}

juce::String storeIdOf (const juce::MemoryBlock& inventory)
{
    return vornith::state::sha256Hex (inventory);
}

juce::String referenceText (const juce::String& storeId)
{
    auto reference = std::make_unique<juce::DynamicObject>();
    reference->setProperty ("schema", referenceSchema);
    reference->setProperty ("storeId", storeId);
    return sortedJsonText (juce::var (reference.release())) + "\n";
}

// Goes from cheap to costly: the inventory's size, its hash against the folder name, the file
// count, then each file's size and digest. A staging folder fails at the name, since it is not yet
// called by its hash.
bool storeIsIntact (const juce::File& store)
{
    const auto inventoryFile = store.getChildFile ("inventory.json");
    if (! inventoryFile.existsAsFile() || inventoryFile.getSize() > largestInventoryBytes)
        return false;

    juce::MemoryBlock bytes;
    // Hashes the raw bytes as loaded, not the parsed JSON, so even a change in spacing makes the
    // store fail.
    if (! inventoryFile.loadFileAsData (bytes) || storeIdOf (bytes) != store.getFileName())
        return false;

    const auto parsed = juce::JSON::parse (bytes.toString());
    auto* listed = parsed["files"].getDynamicObject();
    if (listed == nullptr)
        return false;

    const auto skins = store.getChildFile ("skins");
    const auto present = filesBelow (skins);
    // Together with the lookup of each listed path below, equal counts also rule out extra files:
    // 3 listed and 4 present fails here.
    if ((int) present.size() != listed->getProperties().size())
        return false;

    try
    {
        for (const auto& member : listed->getProperties())
        {
            const auto found = present.find (member.name.toString());
            if (found == present.end() || found->second.getSize() != (juce::int64) member.value["bytes"]
                || fileDigest (found->second) != member.value["sha256"].toString())
                return false;
        }
    }
    catch (const std::exception&)
    {
        // A file that cannot be hashed makes the store not intact, so the caller builds a new one
        // instead of stopping.
        return false;
    }
    return true;
}

ArtworkInstallResult installSharedArtwork (const ArtworkInstallRequest& request)
{
    if (! request.storesFolder.createDirectory())
        fail ("cannot create " + request.storesFolder.getFullPathName());
    if (! request.bundle.isDirectory())
        fail ("no plug-in bundle at " + request.bundle.getFullPathName());

    ArtworkInstallResult result;
    result.store = findReusableStore (request);
    result.reused = result.store != juce::File();

    if (! result.reused)
        result.store = buildStore (request);
    result.storeId = result.store.getFileName();

    // A reused store passed its check when it was made and is proven intact.
    if (request.checkRoot && ! result.reused)
    {
        const auto refusal = request.checkRoot (result.store.getChildFile ("skins"));
        if (refusal.isNotEmpty())
        {
            // This happens before the reference is written, so the bundle still names whatever it
            // named before.
            result.store.deleteRecursively();
            fail (refusal);
        }
    }

    // The reference must be written before the sweep. referencedStores then reads the new id from
    // this bundle, and the store it named earlier can go unless another bundle still names it.
    const auto reference = referenceText (result.storeId);
    writeFile (referenceFileOf (request.bundle), reference.toRawUTF8(), reference.getNumBytesAsUTF8());
    result.removedStores = removeUnreferencedStores (request, result.storeId);
    return result;
}
} // namespace quarmelo::skinart
