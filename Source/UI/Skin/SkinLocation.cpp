/*
 * Finds the folder of the built-in skins, from an environment override or from the bundle this
 * code was loaded from. Without an override, the path of the loaded image gives the bundle's
 * resources folder, and that leads either to its own "skins" folder or, through a reference file,
 * to a shared store. The reference is read first, because the id in it both names the store's
 * folder and is the hash its inventory must have. Failures along the way, exceptions included, end
 * as the empty File.
 */
#include "UI/Skin/SkinLocation.h"

#include "State/Files/LibraryLocations.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinFileReads.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vornith::skin::native
{
namespace
{
constexpr juce::int64 maximumReferenceBytes = 4096;

/** The file of the loaded image (the plug-in's shared object, or the
    program) that holds this code. */
juce::File ownImageFile()
{
    Dl_info info {};

    // The address looked up lies in this very image, so inside a host the answer is the plug-in's
    // shared object and not the host program.
    if (::dladdr (reinterpret_cast<const void*> (&ownImageFile), &info) == 0 || info.dli_fname == nullptr
        || *info.dli_fname == 0)
        return {};

    // The loader may report a relative name, which is resolved against the working directory; an
    // absolute one passes through getChildFile unchanged.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (info.dli_fname));
}

/** The store id a reference file names, or "" when the file is not a valid
    reference. */
juce::String referencedStoreId (const juce::File& reference)
{
    if (reference.isSymbolicLink())
        return {};

    const auto bytes = readWholeSkinFile (reference, 0, maximumReferenceBytes);

    if (! bytes.has_value())
        return {};

    const auto parsed = parseSkinJson (*bytes);
    const auto storeId = parsed["storeId"].toString();

    // The id becomes a folder name below the stores folder, so its form is checked before it
    // leaves this function.
    if (parsed["schema"].toString() != "quarmelo-shared-artwork-reference/v1" || ! isSharedArtworkStoreId (storeId))
        return {};

    return storeId;
}

/** The store's "skins" folder when the store is laid out as expected and its
    inventory hashes to the store's name; else the empty File. */
juce::File provenStoreRoot (const juce::File& store, const juce::String& storeId)
{
    const auto root = store.getChildFile ("skins");
    const auto inventory = store.getChildFile ("inventory.json");

    if (store.isSymbolicLink() || root.isSymbolicLink() || inventory.isSymbolicLink() || ! root.isDirectory())
        return {};

    const auto bytes = readWholeSkinFile (inventory, 1, maximumInventoryBytes);

    if (! bytes.has_value() || kembrot::ui::runtime::artworkSha256 (*bytes) != storeId)
        return {};

    return root;
}
} // namespace

juce::File resolveArtworkResources (const juce::File& resources, const juce::File& storesFolder)
{
    try
    {
        const auto reference = resources.getChildFile ("shared-artwork.json");

        // A reference that exists decides alone: if it is invalid or its store fails the proof,
        // the result is empty and the bundle's own "skins" folder is not tried.
        if (! reference.existsAsFile())
        {
            const auto skins = resources.getChildFile ("skins");
            return skins.isDirectory() ? skins : juce::File();
        }

        const auto storeId = referencedStoreId (reference);

        if (storeId.isEmpty())
            return {};

        return provenStoreRoot (storesFolder.getChildFile (storeId), storeId);
    }
    catch (...)
    {
        return {};
    }
}

juce::File bundleResourcesFor (const juce::File& loadedImage)
{
    // For example, Q.vst3/Contents/x86_64-linux/Q.so goes up two levels to Q.vst3/Contents, then
    // down to Resources/QUARMELO.
    return loadedImage.getParentDirectory().getParentDirectory().getChildFile ("Resources").getChildFile ("QUARMELO");
}

juce::File resolveNativeSkinRoot()
{
    try
    {
        if (const auto* configured = std::getenv ("QUARMELO_SKIN_ROOT"); configured != nullptr && *configured != 0)
        {
            const auto path = juce::String::fromUTF8 (configured);
            return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        }

        const auto image = ownImageFile();

        if (image == juce::File())
            return {};

        return resolveArtworkResources (bundleResourcesFor (image), state::LibraryLocations::sharedArtworkStoresFolder());
    }
    catch (...)
    {
        return {};
    }
}

bool expansionProofPermitted()
{
    const auto* value = std::getenv ("QUARMELO_ALLOW_SKIN_PROOF");
    return value != nullptr && juce::String::fromUTF8 (value) == "1";
}
} // namespace vornith::skin::native
