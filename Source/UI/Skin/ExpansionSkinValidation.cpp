// The artwork stage of expansion validation: an expansion may only repaint
// the built-in layout, so every piece of geometry the live pages rely on is
// compared with the built-in skin root, then the artwork is decoded once to
// prove it loads and is not a proof.

#include "UI/Skin/ExpansionSkinValidation.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/LosslessOrderArchive.h"
#include "UI/Skin/PngDecode.h"
#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinFileReads.h"

#include <cstring>
#include <stdexcept>

namespace vornith::skin::native
{
namespace
{
constexpr juce::int64 keyboardManifestBytes = 1024 * 1024;
// Applies to the decodedBytes of the main package. A larger one is still loaded and judged, but
// loadMain returns an empty pointer in its place.
constexpr std::uint64_t largestHandedBackPackage = 268435456;
constexpr juce::int64 largestOrderPngBytes = 67108864;

[[noreturn]] void refuse (const char* sentence)
{
    throw std::runtime_error (sentence);
}

// An empty test means the run cannot be cancelled. Cancelling leaves by the same exception type as
// a refusal, so callers can tell the two apart only by the sentence.
void stopWhenCancelled (const ExpansionSkinPackage::CancelTest& cancel)
{
    if (cancel && cancel())
        refuse ("Expansion skin operation cancelled");
}

// Compares just the named keys, so whatever else the expansion's object holds is free to differ. A
// key absent on both sides counts as equal, because both lookups give a void value.
void requireSame (const juce::var& expansion, const juce::var& builtIn, const juce::StringArray& keys,
                  const char* sentence)
{
    for (const auto& key : keys)
        if (! same (expansion[juce::Identifier (key)], builtIn[juce::Identifier (key)]))
            refuse (sentence);
}

/** Both arrays exist and have one length; the length, or -1 when not. */
int commonLength (const juce::var& expansion, const juce::var& builtIn)
{
    // Two empty arrays give 0, which is a valid length; a missing array gives -1 even when it is
    // missing on both sides. Lengths 12 and 12 give 12, while 12 and 11 give -1. Callers may index
    // both arrays up to the result.
    const auto* a = expansion.getArray();
    const auto* b = builtIn.getArray();
    return a != nullptr && b != nullptr && a->size() == b->size() ? a->size() : -1;
}

bool isSilverFamily (const juce::var& id)
{
    const auto text = id.toString();
    // The hyphen is part of the prefix: "silver-console-dark" belongs to the family,
    // "silver-consoles" does not.
    return text == "silver-console" || text.startsWith ("silver-console-");
}

// Tells a key that is present with a null value from one that is absent, which the index operator
// of juce::var does not.
bool hasKey (const juce::var& object, const char* key)
{
    const auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr && dynamic->hasProperty (key);
}

/** One validation run: the expansion's descriptions (E) against the built-in
    ones (B) below the layout root. */
class LayoutValidation
{
public:
    // Keeps references to the package and the cancel test, so both must outlive the run. The
    // built-in folder is derived before run has tested the root; that only builds a path and reads
    // nothing.
    LayoutValidation (const ExpansionSkinPackage& packageToCheck, const juce::File& root, bool proofs,
                      const ExpansionSkinPackage::CancelTest& cancelTest)
        : package (packageToCheck), layoutRoot (root), builtInFolder (root.getChildFile ("silver-console")),
          proofAllowed (proofs), cancel (cancelTest)
    {
    }

    // The order of steps matters. compareMainLayout fills the two main descriptions that the
    // keyboard and projection steps read; compareEffectsLayout fills expansionEffects and
    // sharesPedals for the chassis step and loadEffects; loadEffects sets proofAdmitted for
    // checkEveryOrder. The JSON comparisons come before the loads, so a wrong layout is refused
    // before its artwork is decoded. The caller's pointer is written last and stays untouched when
    // a step throws.
    void run (std::shared_ptr<const Package>* mainOut, bool checkAllOrders)
    {
        requireListedEntryPoints();

        // Without a skin root (none configured, or only a relative one)
        // there is no layout to prove anything against; its files are
        // never looked for relative to the working folder.
        if (layoutRoot == juce::File() || ! juce::File::isAbsolutePath (layoutRoot.getFullPathName()))
            refuse ("Skin metadata missing or oversized");

        // The built-in files are the measure for all comparisons below, so their own check comes
        // before the first of them is read.
        if (! verifySharedArtworkMetadata (layoutRoot))
            refuse ("Installed layout reference failed verification");

        compareMainLayout();
        compareKeyboard();
        compareProjection();
        compareEffectsLayout();
        requireFinishedSharedPedalChassis();

        auto main = loadMain();
        stopWhenCancelled (cancel);
        auto effectsArt = loadEffects();

        if (checkAllOrders)
            checkEveryOrder (std::move (effectsArt));

        if (mainOut != nullptr)
            *mainOut = std::move (main);
    }

private:
    juce::var expansionJson (const juce::String& path, juce::int64 limit = ExpansionSkinPackage::maximumManifestBytes) const
    {
        return readJson (package.folder.getChildFile (path), limit);
    }

    /** An entry point listed only in another letter case has no digest to
        load it with, and on a case-sensitive disk is not the file that was
        verified; such a skin is refused before anything reads it. */
    void requireListedEntryPoints() const
    {
        for (const auto* entryPoint : { &package.main, &package.projection, &package.effects })
            if (package.hashFor (*entryPoint).isEmpty())
                refuse ("Missing expansion skin entry point");
    }

    void compareMainLayout()
    {
        builtInMain = readJson (builtInFolder.getChildFile ("skin.json"), ExpansionSkinPackage::maximumManifestBytes);
        expansionMain = expansionJson (package.main);

        // The id only has to belong to the family and is not compared with the built-in one, so an
        // expansion can carry an id of its own.
        if (expansionMain["schema"].toString() != "quarmelo-native-skin-package/v1"
            || ! isSilverFamily (expansionMain["id"]))
            refuse ("Expansion requires a Silver-layout native main package");

        requireSame (expansionMain, builtInMain, { "canvas", "requiredControlIds", "displays" },
                     "Expansion main layout differs from the supported contract");
        compareControls();
        comparePlanes();
    }

    // Controls are paired by position, so the same controls listed in another order are refused.
    // Each control needs a frames array on both sides, though it may be empty. Of a frame only its
    // value is compared, which leaves its other fields to the expansion.
    void compareControls() const
    {
        const auto count = commonLength (expansionMain["controls"], builtInMain["controls"]);

        if (count < 0)
            refuse ("Expansion main control coverage differs");

        for (int i = 0; i < count; ++i)
        {
            const auto e = expansionMain["controls"][i];
            const auto b = builtInMain["controls"][i];
            requireSame (e, b, { "id", "ref", "parameterIds", "bounds" }, "Expansion main control identity differs");
            const auto frames = commonLength (e["frames"], b["frames"]);

            if (frames < 0)
                refuse ("Expansion rotary states differ");

            for (int f = 0; f < frames; ++f)
                requireSame (e["frames"][f], b["frames"][f], { "value" }, "Expansion rotary values differ");
        }
    }

    // Plane i is held against plane i. Fields outside the four named keys are not compared.
    void comparePlanes() const
    {
        const auto e = expansionMain["optics"]["planes"];
        const auto b = builtInMain["optics"]["planes"];
        const auto count = commonLength (e, b);

        if (count < 0)
            refuse ("Expansion display material coverage differs");

        for (int i = 0; i < count; ++i)
            requireSame (e[i], b[i], { "id", "ref", "bounds", "emissionPlaneQuad" },
                         "Expansion display material geometry differs");
    }

    void compareKeyboard() const
    {
        const auto expansionPath = expansionMain["keyboard"]["path"].toString();
        const auto builtInPath = builtInMain["keyboard"]["path"].toString();

        // These paths come from inside the manifests, and juce::File::getChildFile follows an
        // absolute path or "../" out of its folder. They therefore pass safePath before a file is
        // built from them.
        if (! ExpansionSkinPackage::safePath (expansionPath) || ! ExpansionSkinPackage::safePath (builtInPath))
            refuse ("Expansion requires the complete native keyboard package");

        // The keyboard path is relative to the folder of the main description, not to the package
        // folder: main "native/skin.json" with path "keys/keys.json" means
        // "native/keys/keys.json".
        const auto mainFolder = package.folder.getChildFile (package.main).getParentDirectory();
        const auto e = readJson (mainFolder.getChildFile (expansionPath), keyboardManifestBytes);
        const auto b = readJson (builtInFolder.getChildFile (builtInPath), keyboardManifestBytes);
        requireSame (e, b,
                     { "schema", "skin", "page", "canvas", "bounds", "contextBits", "firstNote", "lastNote", "strips" },
                     "Expansion keyboard geometry differs");
        const auto frames = commonLength (e["frames"], b["frames"]);

        if (frames < 0)
            refuse ("Expansion keyboard state coverage differs");

        for (int i = 0; i < frames; ++i)
            requireSame (e["frames"][i], b["frames"][i], { "mask" }, "Expansion keyboard state identity differs");
    }

    void compareProjection() const
    {
        // The built-in projection is named by projectionFile, else by sourceProjection, else it is
        // "projection.json"; a missing member reads as empty text and falls through. The
        // expansion's own projection is the descriptor's entry point instead.
        auto builtInPath = builtInMain["projectionFile"].toString();

        if (builtInPath.isEmpty())
            builtInPath = builtInMain["sourceProjection"].toString();

        if (builtInPath.isEmpty())
            builtInPath = "projection.json";

        if (! ExpansionSkinPackage::safePath (builtInPath))
            refuse ("Invalid installed projection reference");

        const auto e = expansionJson (package.projection);
        const auto b = readJson (builtInFolder.getChildFile (builtInPath), ExpansionSkinPackage::maximumManifestBytes);
        requireSame (e, b, { "controls", "framing" }, "Expansion projection differs from supported native geometry");
    }

    void compareEffectsLayout()
    {
        expansionEffects = expansionJson (package.effects);
        const auto b = readJson (builtInFolder.getChildFile ("effects/effects.json"),
                                 ExpansionSkinPackage::maximumManifestBytes);

        if (! isSilverFamily (expansionEffects["id"]))
            refuse ("Expansion FX must be Silver-layout artwork");

        // Presence of the key decides, not its value. A null pedalAssetSource therefore counts as
        // sharing and is refused just below, because its location and skin do not match.
        sharesPedals = hasKey (expansionEffects, "pedalAssetSource");

        if (sharesPedals
            && (expansionEffects["pedalAssetSource"]["location"].toString() != "builtin"
                || expansionEffects["pedalAssetSource"]["skin"].toString() != "silver-console"))
            refuse ("Expansion FX may only share the built-in Zivare Viduvor pedal views");

        // A missing archive passes here, since hasKey is false for anything that is not an object.
        if (hasKey (expansionEffects["orderBaselines"]["archive"], "storage"))
            refuse ("Expansion FX must carry its own order backgrounds");

        const auto& e = expansionEffects;
        requireSame (e, b, { "schema", "canvas", "reorderPresentation", "translationPerNativeX" },
                     "Expansion FX layout differs");
        requireSame (e["chassis"], b["chassis"], { "projection" }, "Expansion FX chassis projection differs");
        requireSame (e["orderBaselines"], b["orderBaselines"], { "baselineFrame", "correction", "correctRailControls" },
                     "Expansion FX order presentation differs");
        compareOrderEntries (e["orderBaselines"]["entries"], b["orderBaselines"]["entries"]);
        comparePedals (e["pedals"], b["pedals"]);
    }

    // Entries are paired by position and engineOrder is compared as a whole, so the expansion must
    // list the same orders in the same sequence as the built-in skin.
    static void compareOrderEntries (const juce::var& e, const juce::var& b)
    {
        const auto count = commonLength (e, b);

        if (count < 0)
            refuse ("Expansion needs complete FX order backgrounds");

        for (int i = 0; i < count; ++i)
            requireSame (e[i], b[i], { "engineOrder" }, "Expansion FX order coverage differs");
    }

    static void comparePedals (const juce::var& e, const juce::var& b)
    {
        // One test covers a missing array, unequal lengths and a wrong count, because commonLength
        // gives -1 for the first two. The loops below can then use the fixed 5 x 5 range.
        if (commonLength (e, b) != 5)
            refuse ("Expansion needs five complete FX modules");

        for (int pedal = 0; pedal < 5; ++pedal)
        {
            requireSame (e[pedal], b[pedal], { "engineSlot" }, "Expansion FX identities differ");
            const auto eViews = e[pedal]["views"];
            const auto bViews = b[pedal]["views"];

            if (commonLength (eViews, bViews) != 5)
                refuse ("Expansion needs five views of each FX module");

            for (int view = 0; view < 5; ++view)
                requireSame (eViews[view], bViews[view], { "destinationSlot", "nativeOriginX", "rasterOrigin", "projection" },
                             "Expansion FX destination geometry differs");
        }
    }

    /** Pedals shared with the built-in skin are finished artwork; the board
        the expansion brings itself must be too. */
    void requireFinishedSharedPedalChassis() const
    {
        // Skins that bring their own pedals are left to loadEffects, which tests the proofOnly
        // flag of the loaded package.
        if (! sharesPedals || proofAllowed)
            return;

        const auto chassisPath = expansionEffects["chassis"]["manifest"].toString();

        if (! ExpansionSkinPackage::safePath (chassisPath))
            refuse ("Invalid expansion FX chassis path");

        // The chassis path is relative to the folder of the effects description, as the keyboard
        // path is to that of the main one.
        const auto effectsFolder = package.folder.getChildFile (package.effects).getParentDirectory();
        const auto chassis = readJson (effectsFolder.getChildFile (chassisPath), ExpansionSkinPackage::maximumManifestBytes);

        if (! isFinished (expansionEffects["proofOnly"]) || ! isFinished (chassis["proofOnly"]))
            refuse ("Expansion FX artwork is only a proof");
    }

    // Only an explicit JSON false counts as finished. A missing flag, null, 0 or the text "false"
    // is treated as a proof, so leaving the flag out cannot pass for finished artwork.
    static bool isFinished (const juce::var& proofOnly)
    {
        return proofOnly.isBool() && ! static_cast<bool> (proofOnly);
    }

    std::shared_ptr<const Package> loadMain() const
    {
        auto main = Package::load (package.folder.getChildFile (package.main), package.hashFor (package.main), cancel);

        if (! proofAllowed && main->proofOnly)
            refuse ("Expansion main artwork is only a proof");

        // Being too large to hand back is not a refusal: the artwork has already loaded by now,
        // and the caller merely receives an empty pointer.
        return main->decodedBytes <= largestHandedBackPackage ? main : nullptr;
    }

    std::shared_ptr<const EffectsSkinPackage> loadEffects()
    {
        auto loaded = EffectsSkinPackage::load (package.folder.getChildFile (package.effects),
                                                package.hashFor (package.effects),
                                                EffectsSkinPackage::defaultPositions, cancel);
        // With shared pedals the proofOnly flag of the loaded package is not tested, here or in
        // checkEveryOrder. requireFinishedSharedPedalChassis has already judged the expansion's
        // own two flags from the JSON.
        proofAdmitted = proofAllowed || sharesPedals;

        if (! proofAdmitted && loaded->proofOnly)
            refuse ("Expansion FX artwork is only a proof");

        return loaded;
    }

    // Takes the pointer by value, and run moves its own in, so replacing it in the loop lets go of
    // the previous selection instead of keeping it alive in the caller.
    void checkEveryOrder (std::shared_ptr<const EffectsSkinPackage> effectsArt) const
    {
        for (const int order : { 0, 1, 2, 4 })
        {
            EffectsPositions positions {};

            // Each order is a rotation: a module goes to slot (order + module) % 5, and a slot's
            // origin is the first origin plus that many pitches. Order 2 sends modules 0 to 4 to
            // slots 2, 3, 4, 0, 1, so no two modules share a slot.
            for (int module = 0; module < 5; ++module)
                positions[(size_t) module] = EffectsSkinPackage::firstSlotOrigin
                                           + EffectsSkinPackage::slotPitch * ((order + module) % 5);

            effectsArt = effectsArt->selectDestinations (positions, cancel);

            if (! proofAdmitted && effectsArt->proofOnly)
                refuse ("Expansion FX view is only a proof");
        }

        // The backgrounds are decoded one at a time, and each picture is released before the next.
        // The size test matters most for archive images, as orderPng has already compared the
        // header of a PNG.
        for (size_t i = 0; i < effectsArt->orderBaselines.size(); ++i)
        {
            stopWhenCancelled (cancel);
            const auto picture = orderBackground (*effectsArt, i);

            if (! picture.isValid() || picture.getWidth() != effectsArt->canvas.x
                || picture.getHeight() != effectsArt->canvas.y)
                refuse ("Expansion FX order canvas differs");
        }

        // Hashes the whole folder again, because its files were read over the course of the run. A
        // file changed since the first check makes the run throw here, before run hands anything
        // to the caller.
        stopWhenCancelled (cancel);
        package.verifyFiles (cancel);
    }

    juce::Image orderBackground (const EffectsSkinPackage& effectsArt, size_t index) const
    {
        if (effectsArt.orderArchive != nullptr)
        {
            // archiveImages maps a background's index to its image number in the archive. The loop
            // runs over orderBaselines, a separate list, so the index is tested against this one
            // too.
            if (index >= effectsArt.archiveImages.size())
                refuse ("Expansion FX order image is invalid");

            return effectsArt.orderArchive->decode ((size_t) effectsArt.archiveImages[index], cancel);
        }

        return orderPng (effectsArt.orderBaselines[index], effectsArt.canvas);
    }

    /** A background PNG is proven whole and of the board's size by its
        header before its pixels are allocated; the decoder survives damaged
        files, which the framework's does not. */
    static juce::Image orderPng (const EffectsSkinPackage::OrderBaselineSource& source, juce::Point<int> canvas)
    {
        // Read once, within the cap; the digest is of the bytes decoded.
        const auto read = readWholeSkinFile (source.file, 1, largestOrderPngBytes);

        if (! read || state::sha256Hex (*read) != source.sha256)
            refuse ("Expansion FX order image is invalid");

        const auto& bytes = *read;

        static constexpr std::uint8_t signature[] { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());

        // The length test stands first because the reads after it reach byte 23: signature at 0,
        // width at 16, height at 20.
        if (bytes.getSize() < 24 || std::memcmp (data, signature, sizeof (signature)) != 0
            || bigEndian (data + 16) != (std::uint32_t) canvas.x || bigEndian (data + 20) != (std::uint32_t) canvas.y)
            refuse ("Expansion FX PNG header differs");

        return decodePng (bytes.getData(), bytes.getSize());
    }

    static std::uint32_t bigEndian (const std::uint8_t* bytes)
    {
        // Each byte is widened before its shift; a plain byte would promote to a signed int, and a
        // top byte of 0x80 or more would reach the sign bit. Bytes 00 00 05 A0 give 5 * 256 + 160
        // = 1440.
        return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8)
             | std::uint32_t (bytes[3]);
    }

    const ExpansionSkinPackage& package;
    const juce::File layoutRoot;
    const juce::File builtInFolder;
    const bool proofAllowed;
    const ExpansionSkinPackage::CancelTest& cancel;
    // Void until compareMainLayout and compareEffectsLayout fill them; later steps reuse the
    // parsed values instead of reading the files again.
    juce::var builtInMain, expansionMain, expansionEffects;
    bool sharesPedals = false;
    // Starts on the strict side and is settled by loadEffects, so checkEveryOrder must not run
    // before it.
    bool proofAdmitted = false;
};
} // namespace

void validateExpansionArtwork (const ExpansionSkinPackage& package, const juce::File& layoutRoot, bool proofAllowed,
                               const ExpansionSkinPackage::CancelTest& cancel, std::shared_ptr<const Package>* mainOut,
                               bool checkAllOrders)
{
    // The temporary lives until run returns, which keeps its references valid, and a fresh object
    // per call means that runs share no state through it.
    LayoutValidation (package, layoutRoot, proofAllowed, cancel).run (mainOut, checkAllOrders);
}
} // namespace vornith::skin::native
