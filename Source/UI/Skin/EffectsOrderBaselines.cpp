// The order backgrounds of an effects skin: the board photographed once for
// each of the 120 pedal orders, as PNG files or one tile archive. Only their
// list is read here; a background is decoded when its order is selected.

#include "UI/Skin/EffectsOrderBaselines.h"

#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/LosslessOrderArchive.h"
#include "UI/Skin/SkinRefusal.h"

#include <set>

namespace vornith::skin::native::effects
{
namespace
{
// The single accepted value: it is passed below as both the lower and the upper limit, so any
// other frame number is refused.
constexpr int baselineFrame = 32;

// Returns the engine standing in each slot, so [2, 0, 1, 4, 3] puts engine 2 in slot 0 and engine
// 3 in slot 4. The selection builds its lookup key the same way round; storing slots by engine
// here would make it pick the wrong background.
std::array<int, 5> engineOrderOf (const juce::var& value)
{
    const auto* list = arrayOfSize (value, 5);

    if (list == nullptr)
        refuse ("FX baseline engine order missing");

    std::array<int, 5> order {};
    std::array<bool, 5> seen {};

    for (int slot = 0; slot < 5; ++slot)
    {
        const auto engine = wholeNumber (list->getReference (slot));

        // The range tests must come before the lookup in `seen`, which they keep in bounds. Five
        // values from 0 to 4 without a repeat can only be a full permutation.
        if (! engine || *engine < 0 || *engine > 4 || seen[(size_t) *engine])
            refuse ("Invalid FX baseline engine order");

        seen[(size_t) *engine] = true;
        order[(size_t) slot] = (int) *engine;
    }

    return order;
}

// Needs `orderBaselines` complete, because the archive's images are checked against that list. The
// archive is handed to the package only once every image has matched.
void readOrderArchive (EffectsSkinPackage& package, const juce::var& archive, const OrderBaselineContext& context)
{
    if (archive.getDynamicObject() == nullptr || ! isHexDigest (archive["sha256"].toString()))
        refuse ("Invalid FX order archive reference");

    const auto sharedStorage = hasKey (archive, "storage");

    // Shared storage is accepted only when the pedal folder differs from the package's own folder.
    if (sharedStorage && (archive["storage"] != juce::var ("shared-pedals") || context.pedalFolder == package.folder))
        refuse ("Invalid shared order archive storage");

    if (hasKey (archive, "skin") && (! archive["skin"].isString() || archive["skin"].toString() != context.family))
        refuse ("Order archive skin differs");

    const auto skin = hasKey (archive, "skin") ? archive["skin"].toString() : juce::String();
    const auto archiveFile = child (sharedStorage ? context.pedalFolder : package.folder, archive["path"].toString());
    auto opened = std::make_shared<const LosslessOrderArchive> (archiveFile, archive["indexSha256"].toString(),
                                                                 package.canvas, context.cancelled);
    const auto& images = opened->entries();

    // Keeps indices into the archive's full entry list, in archive order, for this skin's images
    // alone.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].skin == skin)
            package.archiveImages.push_back (i);

    if (package.archiveImages.size() != package.orderBaselines.size())
        refuse ("FX order archive coverage differs");

    // Pairs the lists by position, so the archive must hold its images in the order of the
    // descriptor's entries. The selection relies on this: it finds an order's index in
    // `orderBaselines` and decodes `archiveImages` at that same index.
    for (size_t i = 0; i < package.archiveImages.size(); ++i)
    {
        const auto& image = images[(size_t) package.archiveImages[i]];
        const auto& baseline = package.orderBaselines[i];

        if (image.engineOrder != baseline.engineOrder || ! image.sourceSha256.equalsIgnoreCase (baseline.sha256))
            refuse ("FX order archive source identity differs");
    }

    package.orderArchive = std::move (opened);
}

} // namespace

void readOrderBaselines (EffectsSkinPackage& package, const juce::var& baselines, const OrderBaselineContext& context)
{
    if (! isWholeIn (baselines["baselineFrame"], baselineFrame, baselineFrame)
        || ! baselines["correction"].isString() || baselines["correction"].toString() != "display-rgb-additive-v1")
        refuse ("Unsupported FX order baseline correction");

    // Without this key the package keeps the value it already has.
    if (hasKey (baselines, "correctRailControls"))
    {
        if (! baselines["correctRailControls"].isBool())
            refuse ("FX rail correction status must be boolean");

        package.correctRailControls = static_cast<bool> (baselines["correctRailControls"]);
    }

    const auto* entries = arrayOfSize (baselines["entries"], orderBaselineCount);

    if (entries == nullptr)
        refuse ("FX order baselines require all120 permutations");

    // With 120 entries (5 x 4 x 3 x 2 x 1) and no duplicates, every possible order is present
    // exactly once.
    std::set<std::array<int, 5>> ordersSeen;

    for (const auto& entry : *entries)
    {
        EffectsSkinPackage::OrderBaselineSource source;
        source.engineOrder = engineOrderOf (entry["engineOrder"]);

        if (! ordersSeen.insert (source.engineOrder).second)
            refuse ("Duplicate FX order baseline");

        source.file = child (package.folder, entry["path"].toString());
        source.sha256 = entry["sha256"].toString();

        if (! isHexDigest (source.sha256))
            refuse ("FX order baseline hash missing");

        source.sha256 = source.sha256.toLowerCase();
        package.orderBaselines.push_back (std::move (source));
    }

    if (hasKey (baselines, "archive"))
        readOrderArchive (package, baselines["archive"], context);
}

} // namespace vornith::skin::native::effects
