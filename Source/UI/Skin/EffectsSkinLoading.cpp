// Loading effects skins: the reader with the composite source and pedal
// sharing plugged in, private loads for validation, and shared loads through
// the process-wide cache that reuse the package a window already shows.

#include "UI/Skin/EffectsCompositeSource.h"
#include "UI/Skin/EffectsDescriptorReader.h"
#include "UI/Skin/EffectsPedalAssets.h"
#include "UI/Skin/EffectsPools.h"
#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/SharedPackageCache.h"
#include "UI/Skin/SkinLocation.h"
#include "UI/Skin/SkinRefusal.h"

namespace vornith::skin::native
{
namespace
{
void throwIfSharedLoadObsolete (const CancelTest& cancelled)
{
    if (cancelled && cancelled())
        refuse ("Obsolete shared FX load request");
}

EffectsDescriptorSources descriptorSources()
{
    EffectsDescriptorSources sources;
    sources.pedalAssetFolder = [] (const juce::var& descriptor, int version, const juce::File& folder)
    { return choosePedalAssetFolder (descriptor, version, folder, resolveNativeSkinRoot()); };
    sources.compositeParts = [] (const juce::var& descriptor, const juce::File& folder, const CancelTest&)
    { return EffectsCompositeSource::read (descriptor["compositeSource"], folder).sceneByPart; };
    return sources;
}

/** The descriptor is still the file the caller verified: read within its
    cap, its digest equal to `sha256` in either case. */
bool descriptorUnchanged (const juce::File& descriptor, const juce::String& sha256)
{
    if (! effects::isHexDigest (sha256))
        return false;

    const auto digest = manifestDigestWithin (descriptor, EffectsSkinPackage::largestDescriptorBytes);
    return digest.isNotEmpty() && digest.equalsIgnoreCase (sha256);
}

/** A package the caller shows now serves again when it was loaded shared
    from this very descriptor. */
bool canReuse (const std::shared_ptr<const EffectsSkinPackage>& previous, const juce::File& descriptor,
               const juce::String& sha256)
{
    return previous != nullptr && previous->shared && previous->folder == descriptor.getParentDirectory()
           && previous->descriptorSha256.equalsIgnoreCase (sha256);
}
} // namespace

std::shared_ptr<const EffectsSkinPackage> EffectsSkinPackage::loadImpl (const juce::File& descriptor,
                                                                         const juce::String& sha256,
                                                                         const EffectsPositions& positions,
                                                                         const CancelTest& cancelled, bool shared)
{
    auto package = effects::makeSnapshot (nullptr);
    readEffectsDescriptor (*package, descriptor, sha256, positions, cancelled, shared, descriptorSources());

    if (! package->selectsDestinations)
        return package;

    // The fully declared package only serves to choose from; it is released
    // (on the destruction thread) once the selection is made.
    return package->selectDestinations (positions, cancelled);
}

std::shared_ptr<const EffectsSkinPackage> EffectsSkinPackage::load (const juce::File& descriptor,
                                                                     const juce::String& sha256,
                                                                     const EffectsPositions& positions,
                                                                     const CancelTest& cancelled)
{
    return loadImpl (descriptor, sha256, positions, cancelled, false);
}

std::shared_ptr<const EffectsSkinPackage> EffectsSkinPackage::loadShared (
    const juce::File& descriptor, const juce::String& sha256, const EffectsPositions& positions,
    const CancelTest& cancelled, std::shared_ptr<const EffectsSkinPackage> previous)
{
    throwIfSharedLoadObsolete (cancelled);

    // A file changed since the caller verified it is refused before any
    // cache work, so a stale key never finds a package.
    if (! descriptorUnchanged (descriptor, sha256))
        refuse ("FX descriptor changed");

    const auto entry = effects::sharedEffectsEntry (effects::sharedEffectsKey (descriptor, sha256, positions));
    const std::lock_guard<std::mutex> lock (entry->mutex);
    throwIfSharedLoadObsolete (cancelled);

    if (auto living = entry->object.lock())
        return living;

    std::shared_ptr<const EffectsSkinPackage> result;

    if (canReuse (previous, descriptor, sha256))
        result = previous->hasDestinations (positions) ? previous : previous->selectDestinations (positions, cancelled);
    else
        result = loadImpl (descriptor, sha256, positions, cancelled, true);

    throwIfSharedLoadObsolete (cancelled);
    entry->object = result;
    return result;
}
} // namespace vornith::skin::native
