// Reading "effects.json": the descriptor of an effects-page skin, checked
// key by key in a fixed order so that every fault has one sentence. Version
// 1 pedals are decoded here; versions 2 and 3 only declare their views and
// order backgrounds, which the order selection decodes for one pedal order.

#include "UI/Skin/EffectsDescriptorReader.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/EffectsProjection.h"
#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/EffectsOrderBaselines.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace vornith::skin::native
{
// Objects are written in the order their properties were added, so two objects with the same
// values but differently ordered keys give different texts. The control signatures depend on this
// text.
juce::String effects::comparisonJson (const juce::var& value)
{
    return juce::JSON::toString (value, false, 15);
}

namespace
{
using namespace effects;

const juce::String schemaPrefix { "quarmelo-native-effects-skin/v" };

// Booleans and numeric text are not numbers here, although a var would convert both to a double.
bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

// An empty test means the load cannot be cancelled. Cancellation leaves by the same exception
// route as a fault in the descriptor.
void throwIfObsoleteLoad (const CancelTest& cancelled)
{
    if (cancelled && cancelled())
        refuse ("Obsolete FX load request");
}

/** The descriptor's version from its schema, or 0. */
int versionOf (const juce::var& descriptor)
{
    const auto& schema = descriptor["schema"];

    // The whole text is compared, so a schema ending in "v12" matches none of the three and gives
    // 0, which read refuses.
    for (int version = 1; version <= 3; ++version)
        if (schema.isString() && schema.toString() == schemaPrefix + juce::String (version))
            return version;

    return 0;
}

// Fills the caller's package step by step, so a refusal midway leaves it partly filled. The
// identity and part sets grow during the reading, which makes one object good for one call of
// read.
class DescriptorReader
{
public:
    DescriptorReader (EffectsSkinPackage& target, const juce::File& descriptorFile, const juce::String& expectedSha256,
                      const EffectsPositions& requestedPositions, const CancelTest& cancelTest, bool sharedParts,
                      const EffectsDescriptorSources& descriptorSources)
        : package (target), file (descriptorFile), expected (expectedSha256), positions (requestedPositions),
          cancelled (cancelTest), shared (sharedParts), sources (descriptorSources)
    {
    }

    // The order matters: the version steers nearly every later step, the presentation is needed by
    // readIdentity, the canvas by loadChassis, and the folders step supplies the composite parts
    // against which version 3 scenes are checked.
    void read()
    {
        throwIfObsoleteLoad (cancelled);
        const auto bytes = descriptorBytes();
        descriptor = parseSkinJson (bytes);
        version = versionOf (descriptor);

        if (version == 0)
            refuse ("Unsupported FX skin descriptor");

        readPresentation();
        readIdentity();
        readCanvas();
        readFolders();
        loadChassis();
        readTranslation();

        // This is the only test of the pedal array's type and size; both branches below use the
        // array without asking again.
        if (arrayOfSize (descriptor["pedals"], 5) == nullptr)
            refuse ("FX needs all five pedal modules");

        if (version == 1)
            readVersion1Pedals();
        else
            readDestinationViews();
    }

private:
    //==============================================================================
    juce::MemoryBlock descriptorBytes()
    {
        if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > EffectsSkinPackage::largestDescriptorBytes)
            refuse ("FX descriptor is missing or oversized");

        auto bytes = readWholeSkinFile (file, 1, EffectsSkinPackage::largestDescriptorBytes);

        if (! bytes)
            refuse ("FX descriptor read failed");

        // The computed digest is what readIdentity stores in the package, so the stored spelling
        // does not depend on the caller's, which may be in upper case.
        digest = kembrot::ui::runtime::artworkSha256 (*bytes);

        if (expected.length() != 64 || ! digest.equalsIgnoreCase (expected))
            refuse ("FX descriptor hash mismatch");

        // The buffer sits inside an optional, so returning it without the move would copy it.
        return std::move (*bytes);
    }

    void readPresentation()
    {
        const auto present = hasKey (descriptor, "reorderPresentation");
        const auto& value = descriptor["reorderPresentation"];
        const auto known = value.isString()
                           && (value.toString() == "translated-pedals-v1" || value.toString() == "grounded-marker-v1");

        // Version 1 may not carry the key at all. Later versions may leave it out, which means
        // translated pedals, or give one of the two known names.
        if (version == 1 ? present : (present && ! known))
            refuse ("Unsupported FX reorder presentation");

        grounded = present && value.toString() == "grounded-marker-v1";
    }

    void readIdentity()
    {
        package.id = descriptor["id"].isString() ? descriptor["id"].toString() : juce::String();
        package.descriptorSha256 = digest;
        package.shared = shared;
        package.selectsDestinations = version >= 2;
        package.presentation = grounded ? ReorderPresentation::GroundedMarker : ReorderPresentation::Translated;

        // The status must be a real boolean, so the number 1 is refused. Later steps can only turn
        // the package's flag on, when a loaded part is itself a proof.
        if (package.id.isEmpty() || ! descriptor["proofOnly"].isBool())
            refuse ("FX identity/proof status missing");

        package.proofOnly = static_cast<bool> (descriptor["proofOnly"]);
    }

    void readCanvas()
    {
        const auto* canvas = arrayOfSize (descriptor["canvas"], 2);

        if (canvas == nullptr)
            refuse ("FX canvas missing");

        // The range test comes first because the values are then dereferenced and narrowed to int
        // without another check.
        if (! isWholeIn (canvas->getReference (0), 1, largestSkinEdge)
            || ! isWholeIn (canvas->getReference (1), 1, largestSkinEdge))
            refuse ("FX canvas out of range");

        package.canvas = { (int) *wholeNumber (canvas->getReference (0)), (int) *wholeNumber (canvas->getReference (1)) };
    }

    void readFolders()
    {
        package.folder = file.getParentDirectory();
        // Starts as the descriptor's own folder and moves only when the key below is present. View
        // manifests and order backgrounds use it; the chassis and the shadows stay with
        // package.folder.
        pedalFolder = package.folder;

        if (hasKey (descriptor, "pedalAssetSource"))
        {
            // A logic_error and not a refusal: the caller failed to supply a reader, and the
            // descriptor is not at fault.
            if (! sources.pedalAssetFolder)
                throw std::logic_error ("Effects descriptor read without a pedal asset source reader");

            pedalFolder = sources.pedalAssetFolder (descriptor, version, package.folder);
        }

        if (version == 3)
        {
            if (! sources.compositeParts)
                throw std::logic_error ("Effects descriptor read without a composite source reader");

            compositeParts = sources.compositeParts (descriptor, package.folder, cancelled);
            package.compositeSourceSha256 = descriptor["compositeSource"]["sha256"].toString();
        }
    }

    std::shared_ptr<const Package> loadPart (const juce::File& folder, const juce::var& part) const
    {
        const auto manifest = child (folder, part["manifest"].toString());
        const auto sha256 = part["sha256"].toString();
        return shared ? Package::loadShared (manifest, sha256, cancelled) : Package::load (manifest, sha256, cancelled);
    }

    void loadChassis()
    {
        throwIfObsoleteLoad (cancelled);
        const auto& part = descriptor["chassis"];
        package.chassis = loadPart (package.folder, part);
        package.decodedBytes = package.chassis->decodedBytes;
        // Asked again after the chassis has been loaded, so a request that became obsolete
        // meanwhile stops before its projection is validated.
        throwIfObsoleteLoad (cancelled);

        // The projection below is validated against the package canvas, so the chassis picture
        // must have exactly that size.
        if (package.chassis->canvas != package.canvas)
            refuse ("FX chassis canvas mismatch");

        package.chassisProjection = part["projection"].clone();
        validateEntries (package.chassisProjection, package.canvas, version == 3);
        package.proofOnly = package.proofOnly || package.chassis->proofOnly;
    }

    void readTranslation()
    {
        const auto* vector = arrayOfSize (descriptor["translationPerNativeX"], 2);

        if (vector == nullptr)
            refuse ("Measured FX translation vector missing");

        const auto& x = vector->getReference (0);
        const auto& y = vector->getReference (1);

        // Only x has a range, above 0 and below 8; y merely has to be finite and may be zero or
        // negative.
        if (! isNumber (x) || ! isNumber (y) || ! std::isfinite ((double) x) || ! std::isfinite ((double) y)
            || ! ((double) x > 0.0 && (double) x < 8.0))
            refuse ("Invalid FX translation vector");

        package.translationPerNativeX = { (double) x, (double) y };
    }

    //==============================================================================
    void readVersion1Pedals()
    {
        // The list holds exactly five entries, so refusing repeats and slots outside 0 to 4 means
        // that every slot is filled once the loop ends.
        std::array<bool, 5> seen {};
        int pedalsWithShadows = 0;

        for (const auto& entry : *descriptor["pedals"].getArray())
        {
            throwIfObsoleteLoad (cancelled);
            const auto slot = intOf (entry["engineSlot"]);

            if (slot < 0 || slot > 4 || seen[(size_t) slot])
                refuse ("Invalid/duplicate FX engine slot");

            seen[(size_t) slot] = true;
            auto& pedal = package.pedals[(size_t) slot];
            readVersion1Pedal (entry, slot, pedal);

            if (! pedal.shadows.empty())
                ++pedalsWithShadows;
        }

        // Receiver shadows come for all pedals or for none: 0 and 5 pass, while three pedals with
        // shadows are refused.
        if (pedalsWithShadows != 0 && pedalsWithShadows != 5)
            refuse ("Incomplete per-pedal receiver shadow coverage");
    }

    void readVersion1Pedal (const juce::var& entry, int slot, EffectsSkinPackage::Pedal& pedal)
    {
        if (! isWholeIn (entry["nativeOriginX"], 0, 1535))
            refuse ("Invalid FX authored module origin");

        const auto* origin = arrayOfSize (entry["rasterOrigin"], 2);

        if (origin == nullptr)
            refuse ("FX pedal raster origin missing");

        pedal.engineSlot = slot;
        pedal.nativeOriginX = (int) *wholeNumber (entry["nativeOriginX"]);
        pedal.rasterOrigin = { intOf (origin->getReference (0)), intOf (origin->getReference (1)) };
        pedal.view = loadPart (package.folder, entry);
        package.decodedBytes += pedal.view->decodedBytes;

        // The crop's size is known only from the loaded view, so this test has to follow loadPart.
        if (! cropFitsCanvas (pedal.rasterOrigin, pedal.view->canvas))
            refuse ("FX pedal crop escapes canvas");

        // decodedBytes is a running sum that began with the chassis. Testing it after every
        // addition stops the reading at the first picture that takes it over the budget.
        checkVersion1Budget();
        pedal.projection = entry["projection"].clone();
        validateEntries (pedal.projection, package.canvas, false);
        package.proofOnly = package.proofOnly || pedal.view->proofOnly;

        if (hasKey (entry, "shadowBySlot"))
            readReceiverShadows (entry["shadowBySlot"], pedal);
    }

    bool cropFitsCanvas (juce::Point<int> origin, juce::Point<int> size) const
    {
        // The sums are made in 64 bits so that a large origin cannot overflow. The far edge may
        // touch the canvas: on a width of 1000, origin 900 with size 100 fits and origin 901 does
        // not.
        return origin.x >= 0 && origin.y >= 0 && (juce::int64) origin.x + size.x <= package.canvas.x
               && (juce::int64) origin.y + size.y <= package.canvas.y;
    }

    void checkVersion1Budget() const
    {
        if (package.decodedBytes > EffectsSkinPackage::version1DecodedBudget)
            refuse ("FX decoded package exceeds memory budget");
    }

    void readReceiverShadows (const juce::var& list, EffectsSkinPackage::Pedal& pedal)
    {
        const auto* shadows = arrayOfSize (list, 5);

        if (shadows == nullptr)
            refuse ("FX receiver shadows require all five positions");

        // Five entries, each at a slot origin and none repeated, leave no slot position without a
        // shadow.
        std::set<juce::int64> positionsUsed;

        for (const auto& shadow : *shadows)
        {
            const auto nativeX = wholeNumber (shadow["nativeX"]);

            if (! nativeX || ! isSlotOrigin (*nativeX) || ! positionsUsed.insert (*nativeX).second)
                refuse ("Invalid FX shadow position");

            // The bounds are needed before the picture, because their width and height are handed
            // to the loader.
            const auto bounds = shadowBounds (shadow, package.canvas, "FX shadow bounds escape canvas");
            auto alpha = loadReceiverShadow (child (package.folder, shadow["path"].toString()), shadow["sha256"].toString(),
                                             bounds.getWidth(), bounds.getHeight());
            package.decodedBytes += (std::uint64_t) bounds.getWidth() * (std::uint64_t) bounds.getHeight() * 4;
            // A shadow counts as four bytes a pixel, so one of 200 by 100 has just added 80000
            // bytes to the sum.
            checkVersion1Budget();
            pedal.shadows.push_back ({ (int) *nativeX, bounds, std::move (alpha) });
        }
    }

    static bool isSlotOrigin (juce::int64 x)
    {
        for (int slot = 0; slot < 5; ++slot)
            if (x == slotOrigin (slot))
                return true;

        return false;
    }

    //==============================================================================
    void readDestinationViews()
    {
        validatePositions (positions);
        readFamily();
        checkChassisSource();
        checkChassisRotaries();

        // The chassis ids go in before any pedal is read, so a pedal control that reuses one is
        // refused in checkSignatures.
        for (const auto& control : *package.chassisProjection["controls"].getArray())
            identities.insert (control["sourceId"].toString());

        std::array<bool, 5> seen {};

        for (const auto& entry : *descriptor["pedals"].getArray())
        {
            const auto slot = wholeNumber (entry["engineSlot"]);

            // The range is tested on the 64-bit value, before the cast to int could change it.
            if (! slot || *slot < 0 || *slot > 4 || seen[(size_t) *slot])
                refuse ("Invalid/duplicate FX engine slot");

            seen[(size_t) *slot] = true;
            readPedalViews (entry, (int) *slot);
        }

        // Can only run after the chassis and all views have passed through sourceSceneOf, which
        // records the parts used. A pedal's five views share one part, so at most six parts can be
        // in use: the chassis's and one for each pedal.
        if (version == 3)
            for (const auto& part : compositeParts)
                if (usedParts.count (part.first) == 0)
                    refuse ("Unused FX composite source part");

        // Follows readFamily and readFolders because it passes on the family and the pedal folder
        // they set.
        if (hasKey (descriptor, "orderBaselines"))
            readOrderBaselines (package, descriptor["orderBaselines"], { family, pedalFolder, cancelled });

        // Five pedals can stand in 5 * 4 * 3 * 2 * 1 = 120 orders, and the grounded presentation
        // needs a background for each.
        if (grounded && (package.orderBaselines.size() != (size_t) orderBaselineCount || ! package.correctRailControls))
            refuse ("Grounded FX presentation requires all120 order backgrounds and rail correction");
    }

    void readFamily()
    {
        const auto& scene = descriptor["sourceSceneSha256"];
        package.sourceSceneSha256 = scene.toString();
        // Any id without the first prefix is provisionally given the second family; the test below
        // then refuses an id that begins with neither.
        family = package.id.startsWith ("ember-walnut") ? "ember-walnut" : "silver-console";

        // Version 2 has one scene for the whole descriptor and cannot do without it. In version 3
        // each part brings its own, so the key may be left out.
        if (! package.id.startsWith (family) || (version == 2 && ! isHexDigest (package.sourceSceneSha256)))
            refuse ("FX source identity missing");

        if (version == 3 && hasKey (descriptor, "sourceSceneSha256") && ! isHexDigest (package.sourceSceneSha256))
            refuse ("Invalid optional FX source scene hash");
    }

    /** The scene a part (the chassis or a view) was rendered from: the
        descriptor's in version 2, its composite part's in version 3. */
    juce::String sourceSceneOf (const juce::var& part)
    {
        if (version == 2)
            return package.sourceSceneSha256;

        const auto& partId = part["sourcePartId"];
        const auto found = partId.isString() ? compositeParts.find (partId.toString()) : compositeParts.end();

        if (found == compositeParts.end())
            refuse ("Unknown FX composite source part");

        // The lookup also marks the part as used, which the leftover check in readDestinationViews
        // relies on.
        usedParts.insert (found->first);
        return found->second;
    }

    void checkChassisSource()
    {
        if (! package.chassis->id.startsWith (family))
            refuse ("FX chassis source scene mismatch");

        // The scene recorded in the loaded chassis must equal the one the descriptor gives for it.
        // In version 3 this call also counts the chassis's part as used.
        if (package.chassis->sourceSceneSha256 != sourceSceneOf (descriptor["chassis"]))
            refuse ("FX chassis source scene mismatch");
    }

    void checkChassisRotaries() const
    {
        const auto& rotaries = package.chassis->controls;

        if (rotaries.size() != 4)
            refuse ("FX chassis needs four lower-rail rotaries");

        // A proof skin needs the four rotaries but may have any number of frames. The flag may
        // have been set by the chassis itself in loadChassis.
        if (package.proofOnly)
            return;

        for (const auto& rotary : rotaries)
        {
            if (rotary.frames.size() != (size_t) productionRotaryFrames)
                refuse ("Production FX chassis needs 129 states per rotary");

            // The frames must rise evenly from 0 to 1, within a millionth: frame 32 has to hold
            // 0.25, frame 64 holds 0.5 and frame 128 holds 1.
            for (size_t i = 0; i < rotary.frames.size(); ++i)
                if (std::abs ((double) rotary.frames[i].value - (double) i / 128.0) > 1.0e-6)
                    refuse ("FX chassis rotary state contract differs");
        }
    }

    void readPedalViews (const juce::var& entry, int slot)
    {
        const auto* views = arrayOfSize (entry["views"], 5);

        if (views == nullptr)
            refuse ("FX requires five destination views per identity");

        // Filled from view 0 and then compared with views 1 to 4, so the first view sets what the
        // pedal's controls are.
        std::map<juce::String, juce::String> firstSignatures;
        juce::var firstPartId;

        for (int k = 0; k < 5; ++k)
        {
            const auto& view = views->getReference (k);
            auto source = readViewPlacement (view, k);
            source.sourceSceneSha256 = sourceSceneOf (view);

            // The ids are compared and not the scene digests, so two parts rendered from one scene
            // still cannot be mixed within a pedal.
            if (version == 3 && k > 0 && view["sourcePartId"] != firstPartId)
                refuse ("FX destination changes composite source identity");

            firstPartId = k == 0 ? view["sourcePartId"] : firstPartId;
            // A deep copy, so the package shares no objects with the descriptor's tree.
            source.projection = view["projection"].clone();
            validateEntries (source.projection, package.canvas, version == 3);
            checkSignatures (source, k, firstSignatures);
            readViewShadow (view, source);

            if (grounded)
                source.marker = computeMarkerGeometry (source.projection, package.canvas);

            package.viewSources[(size_t) slot].push_back (std::move (source));
        }
    }

    EffectsSkinPackage::ViewSource readViewPlacement (const juce::var& view, int k) const
    {
        EffectsSkinPackage::ViewSource source;

        // A range from k to k is a test for equality. The views must therefore be listed for slots
        // 0, 1, 2, 3, 4, and a view's position in the pedal's list is its destination slot.
        if (! isWholeIn (view["destinationSlot"], k, k))
            refuse ("FX destination views must be unique and sorted");

        if (! isWholeIn (view["nativeOriginX"], slotOrigin (k), slotOrigin (k)))
            refuse ("FX view logical origin mismatch");

        const auto* origin = arrayOfSize (view["rasterOrigin"], 2);

        // A coordinate that is not a whole number is refused here as missing; a whole one beyond
        // the canvas gets its own sentence below.
        if (origin == nullptr || ! wholeNumber (origin->getReference (0)) || ! wholeNumber (origin->getReference (1)))
            refuse ("FX pedal raster origin missing");

        // The view is not loaded here and its size is unknown, so only its top-left pixel is
        // tested; the last one allowed is at canvas size minus 1.
        if (! isWholeIn (origin->getReference (0), 0, package.canvas.x - 1)
            || ! isWholeIn (origin->getReference (1), 0, package.canvas.y - 1))
            refuse ("FX view origin outside canvas");

        source.destinationSlot = k;
        source.nativeOriginX = slotOrigin (k);
        source.rasterOrigin = { (int) *wholeNumber (origin->getReference (0)),
                                (int) *wholeNumber (origin->getReference (1)) };
        source.manifest = child (pedalFolder, view["manifest"].toString());
        source.sha256 = view["sha256"].toString();

        if (! isHexDigest (source.sha256))
            refuse ("FX view hash missing");

        // Kept in one case, so that equal digests are also equal strings.
        source.sha256 = source.sha256.toLowerCase();
        return source;
    }

    /** What must stay the same for a control in all five views of a pedal:
        its kind, its frame relative to the module, its bindings and (in
        version 3) how it is presented. */
    juce::String signatureOf (const juce::var& control, int nativeOriginX) const
    {
        const auto& frame = control["frameNativeDocument"];

        // The object must exist before it is cloned, because setProperty is called through the
        // clone's pointer without a test.
        if (frame.getDynamicObject() == nullptr)
            refuse ("FX logical control frame missing");

        // Working on a clone leaves the frame in the projection as it was. A control at x = 330 in
        // a module at 300 gets the relative x 30, so in a module at 600 it must stand at 630 to
        // give the same text.
        auto relative = frame.clone();
        // 64-bit, so no x a descriptor can hold overflows the subtraction.
        relative.getDynamicObject()->setProperty ("x", integerOf (frame["x"]) - nativeOriginX);
        auto signature = control["ref"].toString() + ":" + comparisonJson (relative) + ":"
                         + comparisonJson (control["parameterIds"]);

        if (version == 3)
            signature << ":" << comparisonJson (control["r17Presentation"]);

        return signature;
    }

    void checkSignatures (const EffectsSkinPackage::ViewSource& source, int k,
                          std::map<juce::String, juce::String>& firstSignatures)
    {
        // Keyed by sourceId, so the views may list their controls in different orders and still
        // match.
        std::map<juce::String, juce::String> signatures;

        for (const auto& control : *source.projection["controls"].getArray())
            signatures[control["sourceId"].toString()] = signatureOf (control, source.nativeOriginX);

        if (k == 0)
        {
            // Only view 0 enters its ids into the shared set. The other views must equal it, so
            // entering them again would refuse every pedal; a failed insert here means the id
            // belongs to the chassis or to an earlier pedal.
            for (const auto& identity : signatures)
                if (! identities.insert (identity.first).second)
                    refuse ("FX source identity belongs to multiple modules");

            firstSignatures = std::move (signatures);
        }
        else if (signatures != firstSignatures)
        {
            refuse ("FX destination view changes control identity or logical bounds");
        }
    }

    void readViewShadow (const juce::var& view, EffectsSkinPackage::ViewSource& source) const
    {
        if (! hasKey (view, "shadow"))
        {
            // Only the grounded presentation may leave a view without a shadow.
            if (! grounded)
                refuse ("Translated FX view shadow missing");

            return;
        }

        source.shadow = view["shadow"].clone();
        // The rectangle is not kept; the call is made so that bounds outside the canvas are
        // refused now. Only the reference to the shadow is stored, and no picture is loaded here.
        shadowBounds (source.shadow, package.canvas);
        child (package.folder, source.shadow["path"].toString());

        if (! isHexDigest (source.shadow["sha256"].toString()))
            refuse ("FX view shadow hash missing");
    }

    EffectsSkinPackage& package;
    const juce::File file;
    const juce::String expected;
    // Used only for versions 2 and 3, where readDestinationViews validates it; version 1 ignores
    // it.
    const EffectsPositions positions;
    // Held by reference, as are the package and the sources, so the caller's objects must outlive
    // the reader.
    const CancelTest& cancelled;
    const bool shared;
    const EffectsDescriptorSources& sources;

    juce::String digest;
    juce::var descriptor;
    int version = 0;
    bool grounded = false;
    juce::File pedalFolder;
    juce::String family;
    // Part id to scene digest, filled only for version 3.
    std::map<juce::String, juce::String> compositeParts;
    std::set<juce::String> usedParts;
    // The sourceIds of the chassis and of the pedals read so far; one id may belong to only one of
    // these modules.
    std::set<juce::String> identities;
};
} // namespace

void readEffectsDescriptor (EffectsSkinPackage& package, const juce::File& descriptor, const juce::String& sha256,
                            const EffectsPositions& positions, const CancelTest& cancelled, bool shared,
                            const EffectsDescriptorSources& sources)
{
    // The reader is a temporary that lives for this one call, so no state passes from one
    // descriptor to the next.
    DescriptorReader (package, descriptor, sha256, positions, cancelled, shared, sources).read();
}
} // namespace vornith::skin::native
