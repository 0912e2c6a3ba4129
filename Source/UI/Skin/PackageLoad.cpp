// Reading a main-page skin: "skin.json" and every picture it names, each
// verified by its digest, bounded, and decoded within one memory budget.
// Any fault ends the whole load with one sentence; nothing partial leaves.

#include "UI/Skin/Package.h"

#include "UI/Skin/ArtPackage.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/KeyboardArt.h"
#include "UI/Skin/PaintImage.h"
#include "UI/Skin/SharedPackageCache.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinImageReference.h"
#include "UI/Skin/SkinManifestValues.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <optional>

namespace vornith::skin::native
{
namespace
{
const juce::String packageSchema { "quarmelo-native-skin-package/v1" };

/** Whether an object has the key at all (a key holding null counts). */
bool hasKey (const juce::var& object, const juce::Identifier& key)
{
    // A var that is not an object yields a null pointer here and counts as lacking the key.
    const auto* properties = object.getDynamicObject();
    return properties != nullptr && properties->hasProperty (key);
}

/** Whether any earlier control's bounds share at least one pixel with
    `area` (rectangles that only touch along an edge do not). */
bool overlapsAnyControl (const Package& package, juce::Rectangle<int> area)
{
    return std::any_of (package.controls.begin(), package.controls.end(),
                        [area] (const ControlArt& control) { return control.bounds.intersects (area); });
}

// Reads one package, once: the steps of read() fill the members in turn, and later steps look up
// what earlier ones stored. The code after each refuse() counts on it not returning.
class PackageReader
{
public:
    PackageReader (const juce::File& manifestToRead, const juce::String& expectedSha256, const CancelTest& cancelTest)
        : manifestFile (manifestToRead), expectedDigest (expectedSha256), cancel (cancelTest),
          folder (manifestToRead.getParentDirectory())
    {
    }

    std::shared_ptr<const Package> read()
    {
        checkCancel();
        manifest = parsedManifest();

        if (manifest["schema"].toString() != packageSchema)
            refuse ("Unsupported skin package schema");

        initialiseArtworkCaches();
        package = createDeferredPackage();

        // The canvas comes first because pictures, controls, display corners and the keyboard are
        // all checked against it.
        readIdentityProofAndCanvas();
        // This has to precede the pictures: image() hands the decoded art on, and this step sets
        // decodedBytes outright instead of adding to it.
        readArtPackage();
        checkCancel();
        readPictures();
        readControls();
        // The controls must all be in place by now, since the required ids, display ids and
        // keyboard area are compared with them.
        readRequiredControls();
        readDisplays();
        readOptics();
        readKeyboard();
        checkCancel();

        package->background = prepareImmutablePaintImage (package->background);
        package->foreground = prepareImmutablePaintImage (package->foreground);
        return package;
    }

private:
    void checkCancel() const { throwIfObsolete (cancel); }

    juce::var parsedManifest() const
    {
        if (! manifestFile.existsAsFile() || manifestFile.getSize() < 1
            || manifestFile.getSize() > Package::largestManifestBytes)
            refuse ("Invalid skin manifest size");

        // The limits apply again to the read itself, as the file can change size after the test
        // above.
        const auto bytes = readWholeSkinFile (manifestFile, 1, Package::largestManifestBytes);

        if (! bytes)
            refuse ("Skin manifest read failed");

        // The digest covers the raw bytes and is checked before any parsing. It is compared as
        // text, so the expected one has to use the same letter case as artworkSha256 writes.
        if (expectedDigest.length() != 64 || kembrot::ui::runtime::artworkSha256 (*bytes) != expectedDigest)
            refuse ("Skin manifest SHA256 mismatch");

        auto parsed = parseSkinJson (*bytes);

        if (parsed.isVoid())
            refuse ("Malformed skin manifest");

        return parsed;
    }

    void readIdentityProofAndCanvas()
    {
        package->id = manifest["id"].toString();
        package->manifestSha256 = expectedDigest;
        package->sourceSceneSha256 = manifest["sourceSceneSha256"].toString();

        if (package->id.isEmpty() || package->sourceSceneSha256.length() != 64)
            refuse ("Missing skin/source identity");

        // A missing flag or a number such as 1 is refused; only a JSON true or false passes.
        if (! manifest["proofOnly"].isBool())
            refuse ("Package must explicitly declare proof status");

        package->proofOnly = static_cast<bool> (manifest["proofOnly"]);
        package->canvas = readCanvas (manifest["canvas"]);
    }

    void readArtPackage()
    {
        if (! hasKey (manifest, "artPackage"))
            return;

        const auto& reference = manifest["artPackage"];
        const auto file = existingFileInside (folder, reference["path"].toString(), "Relative art package path required",
                                              "Art package is outside skin root or missing");

        kembrot::ui::runtime::ArtPackage art (file, reference["sha256"].toString(), cancel,
                                              (size_t) Package::decodedBudget);
        decodedArt = art.decodeOpaque (cancel);
        package->decodedBytes = decodedArt->decodedBytes;
    }

    juce::Image image (const juce::var& reference)
    {
        return readImage (folder, reference, package->decodedBytes, decodedArtOrNull(), {});
    }

    juce::Rectangle<int> canvasArea() const { return { 0, 0, package->canvas.x, package->canvas.y }; }

    void readPictures()
    {
        package->background = image (manifest["background"]);

        // The size must match exactly, since drawBackground paints at 0, 0 without scaling.
        if (package->background.getBounds() != canvasArea())
            refuse ("Background canvas differs");

        const auto& foreground = manifest["foreground"];

        // A missing key gives a void value, which means a skin without a foreground;
        // drawForeground then draws nothing.
        if (foreground.isVoid() || foreground.isUndefined())
            return;

        package->foreground = image (foreground);

        if (package->foreground.getBounds() != canvasArea())
            refuse ("Foreground canvas differs");
    }

    void readControls()
    {
        for (const auto& entry : readBoundedArray (manifest["controls"], 0, Package::mostControls))
        {
            checkCancel();
            auto control = readControlPlacement (entry);
            control.parameterIds = readParameterIds (entry["parameterIds"]);
            control.frames = readFrames (entry["frames"], control.bounds);

            // Tested before the control is added, or it would overlap itself. Each pair is still
            // compared once, when the later of the two is read.
            if (overlapsAnyControl (*package, control.bounds))
                refuse ("Overlapping control patches require grouped export");

            package->controls.push_back (std::move (control));
        }
    }

    ControlArt readControlPlacement (const juce::var& entry) const
    {
        ControlArt control;
        control.id = entry["id"].toString();
        control.bounds = readRectangle (entry["bounds"]);

        // Only controls already added are searched, so of two with the same id the second is
        // refused.
        if (control.id.isEmpty() || package->findControl (control.id) != nullptr
            || ! liesInsideCanvas (control.bounds, package->canvas))
            refuse ("Invalid or duplicate control");

        return control;
    }

    static juce::StringArray readParameterIds (const juce::var& list)
    {
        juce::StringArray ids;

        for (const auto& id : readBoundedArray (list, 0, Package::mostParameterIds))
            ids.add (id.toString());

        return ids;
    }

    std::vector<RotaryFrame> readFrames (const juce::var& list, juce::Rectangle<int> bounds)
    {
        std::vector<RotaryFrame> frames;
        // Starts below the range so that a first frame at 0 passes the strictly rising test.
        float previous = -1.0f;

        for (const auto& entry : readBoundedArray (list, Package::fewestFrames, Package::mostFrames))
        {
            checkCancel();
            // The order is judged after narrowing to float, so 0.5 followed by 0.50000001 counts
            // as equal and is refused.
            const auto value = static_cast<float> (readNumber (entry["value"]));

            // Stated as what must hold and then negated, so NaN, which fails each of these
            // comparisons, is refused too.
            if (! (value > previous && value >= 0.0f && value <= 1.0f))
                refuse ("Frames must have increasing normalized values");

            auto picture = image (entry);

            // drawControl paints frames unscaled, so one of another size would leave part of its
            // patch bare or spill past it.
            if (picture.getWidth() != bounds.getWidth() || picture.getHeight() != bounds.getHeight())
                refuse ("Control frame dimensions differ");

            frames.push_back ({ value, std::move (picture) });
            previous = value;
        }

        // Exact comparison works because 0 and 1 are exact floats. Values 0, 0.5, 1 pass; 0, 0.5,
        // 0.99 are refused, as the top of the range would have no picture of its own.
        if (frames.front().value != 0.0f || frames.back().value != 1.0f)
            refuse ("Missing control endpoint frames");

        return frames;
    }

    void readRequiredControls()
    {
        // A value that is no array counts as no requirement.
        if (const auto* required = manifest["requiredControlIds"].getArray())
            for (const auto& id : *required)
                if (package->findControl (id.toString()) == nullptr)
                    package->missingControlIds.add (id.toString());

        // Missing ids fail only a package that is not proof-only. If A and B are required and just
        // A exists, a proof loads with B listed in missingControlIds.
        if (! package->proofOnly && ! package->missingControlIds.isEmpty())
            refuse ("Production package has missing controls");
    }

    void readDisplays()
    {
        for (const auto& entry : readBoundedArray (manifest["displays"], 0, Package::mostDisplays))
        {
            const auto id = entry["id"].toString();

            // Displays and controls share one set of ids, so a display may not take a control's id
            // either.
            if (id.isEmpty() || package->findControl (id) != nullptr || package->findDisplay (id) != nullptr)
                refuse ("Duplicate display identity");

            package->displays.push_back (DisplayPlane::fromCornersInsideCanvas (id, readQuad (entry["quad"])));
        }
    }

    /** All four corners are read and placed before the quad's shape is
        judged, so a quad both misplaced and crossed reads as misplaced. */
    DisplayQuad readQuad (const juce::var& list) const
    {
        const auto& corners = readBoundedArray (list, 4, 4);
        DisplayQuad quad;

        for (size_t k = 0; k < 4; ++k)
        {
            const auto& corner = readBoundedArray (corners[(int) k], 2, 2);
            quad[k] = { readNumber (corner[0]), readNumber (corner[1]) };
        }

        // Corners are points, not pixels, so the far edge is allowed: on a canvas 1000 wide, x =
        // 1000 passes and 1000.5 is refused.
        for (const auto& corner : quad)
            if (corner.x < 0.0 || corner.y < 0.0 || corner.x > package->canvas.x || corner.y > package->canvas.y)
                refuse ("Display quad outside canvas");

        return quad;
    }

    void readOptics()
    {
        if (hasKey (manifest, "optics"))
            package->optics = readGlassOptics (folder, manifest["optics"], package->canvas, package->decodedBytes,
                                               decodedArtOrNull(), cancel);
    }

    void readKeyboard()
    {
        // The keyboard is optional, but a key holding null is treated as present and goes on to
        // the path test.
        if (! hasKey (manifest, "keyboard"))
            return;

        const auto& reference = manifest["keyboard"];
        auto keyboard = KeyboardArt::load (keyboardManifest (reference["path"].toString()), reference["sha256"].toString(),
                                           remainingPackageBudget (package->decodedBytes), cancel);

        if (keyboard->canvas != package->canvas)
            refuse ("Keyboard canvas differs from skin");

        // Tested before the sum is formed, so the keyboard cannot raise decodedBytes past the
        // budget.
        if (keyboard->decodedBytes > remainingPackageBudget (package->decodedBytes))
            refuse ("Skin decoded memory budget exceeded");

        package->decodedBytes += keyboard->decodedBytes;

        if (overlapsAnyControl (*package, keyboard->bounds))
            refuse ("Keyboard overlaps rotary artwork");

        package->keyboard = std::move (keyboard);
    }

    /** The keyboard manifest a relative, portable path names inside the
        folder; whether it exists is the keyboard reader's to say. */
    juce::File keyboardManifest (const juce::String& path) const
    {
        if (isMissingOrAbsolutePath (path))
            refuse ("Relative keyboard manifest path required");

        // A backslash separates folders on Windows but is an ordinary file name character
        // elsewhere, so keys\set.json would name different files; a colon can mark a drive on
        // Windows.
        if (path.containsChar ('\\') || path.containsChar (':'))
            refuse ("Keyboard paths require portable forward-slash notation");

        if (hasParentSegment (path))
            refuse ("Keyboard path traversal is not allowed");

        const auto file = resolveInsideFolder (folder, path);

        if (file == juce::File())
            refuse ("Keyboard manifest outside package");

        return file;
    }

    const kembrot::ui::runtime::ArtPackage::Decoded* decodedArtOrNull() const
    {
        // Points into this reader's own member, so it is valid only while the reader lives; null
        // means no art package was named.
        return decodedArt ? &*decodedArt : nullptr;
    }

    const juce::File manifestFile;
    const juce::String expectedDigest;
    // Held by reference: the caller's test must outlive the reader, as it does in Package::load.
    const CancelTest& cancel;
    const juce::File folder;

    juce::var manifest;
    std::shared_ptr<Package> package;
    // Lives as long as the reader, because image() and the optics step are given a pointer to it.
    std::optional<kembrot::ui::runtime::ArtPackage::Decoded> decodedArt;
};
} // namespace

std::shared_ptr<const Package> Package::load (const juce::File& manifest, const juce::String& expectedSha256,
                                              const CancelTest& cancel)
{
    return PackageReader (manifest, expectedSha256, cancel).read();
}
} // namespace vornith::skin::native
