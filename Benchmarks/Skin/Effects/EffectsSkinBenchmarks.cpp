// Targets, on a generated version 3 effects skin the size of a built-in one
// (a 3072 x 1744 board with four rail rotaries, five pedals of 512 x 1024
// rendered at all five slots with 6, 6, 4, 5 and 6 rotaries of 129 frames of
// 112 x 112, and 120 order backgrounds in a "KWDTILE" archive that differ a
// little from every rotary's 0.25 frame, so every rotary is corrected), on a
// machine with at least four cores:
// - a cold load for one order within 2 s;
// - swapping two pedals and re-selecting within 400 ms;
// - the decoded bytes a selection holds, reported (512 MiB at most).
// Run pinned, e.g. taskset -c 2-7.

#include "ArtPackageWriter.h"
#include "OrderArchiveWriter.h"
#include "PngWriter.h"

#include "UI/Skin/EffectsSkinPackage.h"

#include <benchmark/benchmark.h>

#include <map>
#include <thread>
#include <unistd.h>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::EffectsPositions;
using vornith::skin::native::EffectsSkinPackage;

constexpr int canvasWidth = 3072;
constexpr int canvasHeight = 1744;
constexpr int pedalWidth = 512;
constexpr int pedalHeight = 1024;
constexpr int frameSide = 112;
constexpr int framesPerRotary = 129;
constexpr int railRotaries = 4;
constexpr int tileSide = 64;
// Indexed by engine, like engineNames: engine 3 is "lofi" with 5 rotaries. The five pedals have 27
// rotaries together, and each is rendered at five slots.
constexpr std::array<int, 5> rotaryCounts { 6, 6, 4, 5, 6 };
constexpr std::array<const char*, 5> engineNames { "delay", "reverb", "sat", "lofi", "mod" };

// `object` must come from object(), since the DynamicObject pointer is used without a check. A var
// only refers to its DynamicObject, so the property is set on the shared object although the var
// is const, and every copy of the var sees it.
void set (const juce::var& object, const juce::String& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

juce::var object() { return juce::var (new juce::DynamicObject()); }

juce::var reference (const juce::String& path, const juce::String& sha256)
{
    auto made = object();
    set (made, "path", path);
    set (made, "sha256", sha256);
    return made;
}

juce::var asset (const juce::String& id)
{
    auto made = object();
    set (made, "assetId", id);
    return made;
}

/** Pedal slots line up with the archive's tiles, so backgrounds share them. */
juce::Point<int> rasterOrigin (int slot) { return { 128 + 576 * slot, 256 }; }
// A slot is 260 native units wide but 576 raster pixels, and the descriptor's
// translationPerNativeX is the ratio of the two. Slot 2 starts at native 648 and raster 1280: (648
// - 128) * 576 / 260 = 1152, plus 128 gives 1280. Change either step and that ratio must change
// too.
int nativeOrigin (int slot) { return 128 + 260 * slot; }
// Three to a row, in the pedal's own pixels. Index 4 lies at (192, 400). The largest index in use,
// 5, ends at (464, 512), inside the 512 x 1024 pedal.
juce::Rectangle<int> pedalRotary (int index) { return { 32 + 160 * (index % 3), 160 + 240 * (index / 3), frameSide, frameSide }; }
// In board pixels, from y 1520 to 1632. That is below the pedals, which end at 1280, and their
// shadows, which end at 1328.
juce::Rectangle<int> railRotary (int index) { return { 400 + 640 * index, 1520, frameSide, frameSide }; }

// A scene's digest is derived from its part name alone, so the composite manifest and the part
// manifests agree without passing digests around.
juce::String sceneOf (const juce::String& part) { return sha256Hex (juce::MemoryBlock (part.toRawUTF8(), part.getNumBytesAsUTF8())); }

// Frames stay below 1,000, so no two rotary seeds share a picture. Seed 112 at frame 32 gives
// 112032. orderImage() relies on getting the same pixels here as writePart() stored.
RgbaPicture framePicture (int rotarySeed, int frame) { return { frameSide, frameSide, (std::uint32_t) (rotarySeed * 1000 + frame) }; }

/** The board photographed for one order: the order's light shifts every
    rotary by a few levels from its 0.25 frame. */
RgbaPicture brighter (RgbaPicture picture, int levels)
{
    // Every fourth byte is alpha and stays as it is. The sum is capped at 255, because the cast to
    // a byte would otherwise wrap a bright value round to a dark one.
    for (size_t i = 0; i < picture.bytes.size(); ++i)
        if (i % 4 != 3)
            picture.bytes[i] = (std::uint8_t) std::min (255, picture.bytes[i] + levels);

    return picture;
}

// The corners run clockwise on screen from the top left.
juce::var quadOf (juce::Rectangle<int> r)
{
    const auto corner = [] (int x, int y) { return juce::var (juce::Array<juce::var> { (double) x, (double) y }); };
    return juce::Array<juce::var> { corner (r.getX(), r.getY()), corner (r.getRight(), r.getY()),
                                    corner (r.getRight(), r.getBottom()), corner (r.getX(), r.getBottom()) };
}

// `native` is in document units and `pixels` in pixels of the whole board, not of a pedal. The
// parameter id has to be spelled as writePart() spells it for the same rotary, since both describe
// one control.
juce::var knob (const juce::String& sourceId, juce::Rectangle<int> native, juce::Rectangle<int> pixels)
{
    auto control = object();
    set (control, "sourceId", sourceId);
    set (control, "ref", "KN-" + sourceId);
    auto frame = object();
    set (frame, "x", native.getX());
    set (frame, "y", native.getY());
    set (frame, "width", native.getWidth());
    set (frame, "height", native.getHeight());
    set (control, "frameNativeDocument", frame);
    set (control, "sourcePlaneQuadFullPixels", quadOf (pixels));
    set (control, "parameterIds", juce::Array<juce::var> { sourceId + ".value" });
    return control;
}

/** The skin folder, written once and removed when the program ends. */
class FullSizeEffectsSkin
{
public:
    // Works from the leaves up: every part is written first and returns its digest, and the
    // descriptor that quotes those digests is written and hashed last. The member initialisers,
    // including `board`, have all run before this body starts.
    FullSizeEffectsSkin()
    {
        folder.createDirectory();
        auto descriptor = object();
        set (descriptor, "schema", "quarmelo-native-effects-skin/v3");
        set (descriptor, "id", "silver-console-bench");
        set (descriptor, "proofOnly", false);
        set (descriptor, "canvas", juce::Array<juce::var> { canvasWidth, canvasHeight });
        set (descriptor, "reorderPresentation", "translated-pedals-v1");
        set (descriptor, "compositeSource", writeComposite());
        set (descriptor, "chassis", writeChassis());
        set (descriptor, "translationPerNativeX", juce::Array<juce::var> { 576.0 / 260.0, 0.0 });

        juce::Array<juce::var> pedals;

        // The position in the list equals the engine number, which writePedal() also stores as
        // engineSlot.
        for (int engine = 0; engine < 5; ++engine)
            pedals.add (writePedal (engine));

        set (descriptor, "pedals", pedals);
        set (descriptor, "orderBaselines", writeOrderBaselines());

        const auto text = juce::JSON::toString (descriptor, true);
        // No byte order mark and no line ending conversion, so the bytes in the file are exactly
        // the UTF-8 text hashed on the next line. The manifests below are written in the same way
        // for the same reason.
        descriptorFile.replaceWithText (text, false, false, nullptr);
        sha256 = sha256Hex (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    ~FullSizeEffectsSkin() { folder.deleteRecursively(); }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quarmelo-bench-effects-" + juce::String ((int) ::getpid())) };
    // Built from `folder`, so it must stay declared after it.
    juce::File descriptorFile { folder.getChildFile ("effects.json") };
    juce::String sha256;

private:
    /** A "skin.json" over one art package: a background and rotaries of 129
        frames each; returns the manifest's part reference. */
    juce::var writePart (const juce::String& name, const juce::String& id, const juce::String& scene,
                         juce::Point<int> canvas, const RgbaPicture& background,
                         const std::vector<std::pair<juce::String, juce::Rectangle<int>>>& rotaries, int rotarySeed)
    {
        // A pedal view's name has several levels, such as "pedals/delay/slot0"; the missing parent
        // folders are created as well.
        folder.getChildFile (name).createDirectory();
        ArtPackageWriter art;
        art.addAsset ("background", art.addPicture (background));
        juce::Array<juce::var> controls;

        for (size_t r = 0; r < rotaries.size(); ++r)
        {
            juce::Array<juce::var> frames;

            for (int f = 0; f < framesPerRotary; ++f)
            {
                const auto assetId = rotaries[r].first + "." + juce::String (f);
                // The picture seed is rotarySeed plus the rotary's index. orderImage() repeats
                // this sum to paint the same rotary, so a change here must be made there too.
                art.addAsset (assetId, art.addPicture (framePicture (rotarySeed + (int) r, f)));
                auto frame = asset (assetId);
                // Spreads the frames evenly from 0 to 1: frame 0 is 0.0, frame 32 is 32 / 128 =
                // 0.25 and frame 128 is 1.0.
                set (frame, "value", (double) f / (framesPerRotary - 1));
                frames.add (frame);
            }

            auto control = object();
            set (control, "id", rotaries[r].first);
            // Relative to this part's own picture, unlike the board pixels given to knob().
            set (control, "bounds", juce::Array<juce::var> { rotaries[r].second.getX(), rotaries[r].second.getY(),
                                                            frameSide, frameSide });
            set (control, "parameterIds", juce::Array<juce::var> { rotaries[r].first + ".value" });
            set (control, "frames", frames);
            controls.add (control);
        }

        auto manifest = object();
        set (manifest, "schema", "quarmelo-native-skin-package/v1");
        set (manifest, "id", id);
        set (manifest, "sourceSceneSha256", scene);
        set (manifest, "proofOnly", false);
        set (manifest, "canvas", juce::Array<juce::var> { canvas.x, canvas.y });
        // The art file is written while the manifest is being built, because the manifest carries
        // its digest. The path is relative to the part's folder, while the part reference returned
        // below is relative to the skin folder.
        set (manifest, "artPackage", reference ("art.qoblirn", art.layout().writeTo (folder.getChildFile (name + "/art.qoblirn"))));
        set (manifest, "background", asset ("background"));
        set (manifest, "controls", controls);
        set (manifest, "displays", juce::Array<juce::var>());

        const auto text = juce::JSON::toString (manifest, true);
        folder.getChildFile (name + "/skin.json").replaceWithText (text, false, false, nullptr);
        auto part = object();
        set (part, "manifest", name + "/skin.json");
        set (part, "sha256", sha256Hex (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())));
        return part;
    }

    // Lists six parts, the chassis and five pedals, each made of a single scene. The part names
    // must match the sourcePartId values set by writeChassis() and writePedal().
    juce::var writeComposite()
    {
        juce::Array<juce::var> constituents, parts;
        juce::StringArray names { "chassis" };

        for (const auto* engine : engineNames)
            names.add (juce::String ("pedal-") + engine);

        for (const auto& name : names)
        {
            auto scene = object();
            set (scene, "id", "scene-" + name);
            set (scene, "kind", "scene");
            set (scene, "sha256", sceneOf (name));
            constituents.add (scene);

            auto part = object();
            set (part, "id", name);
            set (part, "sourceSceneSha256", sceneOf (name));
            set (part, "constituentIds", juce::Array<juce::var> { "scene-" + name });
            parts.add (part);
        }

        auto manifest = object();
        set (manifest, "schema", "quarmelo-native-effects-composite-source/v1");
        set (manifest, "constituents", constituents);
        set (manifest, "parts", parts);
        const auto text = juce::JSON::toString (manifest, true);
        folder.getChildFile ("composite.json").replaceWithText (text, false, false, nullptr);

        auto source = object();
        set (source, "manifest", "composite.json");
        set (source, "sha256", sha256Hex (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())));
        return source;
    }

    juce::var writeChassis()
    {
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> rotaries;
        juce::Array<juce::var> projection;

        for (int r = 0; r < railRotaries; ++r)
        {
            // The same id and rectangle go to both lists: `rotaries` gives the art and its place
            // in the part, `projection` the place on the board. For the chassis the two places are
            // equal, as its picture is the whole board.
            rotaries.push_back ({ "rail" + juce::String (r), railRotary (r) });
            projection.add (knob ("rail" + juce::String (r), { 100 + 300 * r, 600, 60, 60 }, railRotary (r)));
        }

        // The final 1 gives the rails picture seeds 1 to 4, which orderImage() uses again as 1 +
        // r.
        auto chassis = writePart ("chassis", "silver-console-chassis", sceneOf ("chassis"), { canvasWidth, canvasHeight },
                                  board, rotaries, 1);
        auto controls = object();
        set (controls, "controls", projection);
        set (chassis, "projection", controls);
        set (chassis, "sourcePartId", "chassis");
        return chassis;
    }

    juce::var writePedal (int engine)
    {
        juce::Array<juce::var> views;
        const juce::String name (engineNames[(size_t) engine]);

        // A pedal's pictures are the same at all five slots and only their placement differs. Each
        // view still gets its own art package, so the pedals come to 27 * 5 * 129 = 17,415 stored
        // frames.
        for (int slot = 0; slot < 5; ++slot)
        {
            std::vector<std::pair<juce::String, juce::Rectangle<int>>> rotaries;
            juce::Array<juce::var> projection;
            const auto origin = rasterOrigin (slot);

            for (int r = 0; r < rotaryCounts[(size_t) engine]; ++r)
            {
                const auto id = name + ".k" + juce::String (r);
                rotaries.push_back ({ id, pedalRotary (r) });
                // The art keeps pedal pixels, while the projection needs board pixels, hence the
                // added origin. Rotary 4 at slot 2 is (192, 400) in the pedal and (1472, 656) on
                // the board; its native x is 648 + 20 + 280 = 948.
                projection.add (knob (id, { nativeOrigin (slot) + 20 + 70 * r, 300, 60, 60 }, pedalRotary (r) + origin));
            }

            const auto viewName = "pedals/" + name + "/slot" + juce::String (slot);
            // Engines are ten seeds apart and have at most six rotaries, so their seeds do not
            // overlap. They run from 100 to 145, clear of the rails' 1 to 4.
            auto view = writePart (viewName, "silver-console-" + name, sceneOf ("pedal-" + name), { pedalWidth, pedalHeight },
                                   pedalPicture (engine), rotaries, 100 + 10 * engine);
            set (view, "destinationSlot", slot);
            set (view, "nativeOriginX", nativeOrigin (slot));
            set (view, "rasterOrigin", juce::Array<juce::var> { origin.x, origin.y });
            set (view, "sourcePartId", "pedal-" + name);
            auto controls = object();
            set (controls, "controls", projection);
            set (view, "projection", controls);
            // Must come after writePart(), which creates the folder the shadow is written to.
            set (view, "shadow", writeShadow (viewName, origin));
            views.add (view);
        }

        auto pedal = object();
        set (pedal, "engineSlot", engine);
        set (pedal, "views", views);
        return pedal;
    }

    juce::var writeShadow (const juce::String& viewName, juce::Point<int> origin)
    {
        RgbaPicture shadow (pedalWidth, 48, 7);

        // Alpha fades from 200 in the top row to 200 - 4 * 47 = 12 in the bottom one. A strip of
        // more than 51 rows would go below zero and wrap round in the cast.
        for (int y = 0; y < shadow.height; ++y)
            for (int x = 0; x < shadow.width; ++x)
                shadow.pixel (x, y)[3] = (std::uint8_t) (200 - 4 * y);

        const auto bytes = PngParts::of (shadow, true).bytes();
        folder.getChildFile (viewName + "/shadow.png").replaceWithData (bytes.getData(), bytes.getSize());
        auto made = reference (viewName + "/shadow.png", sha256Hex (bytes));
        // In board pixels, directly under the pedal: the strip starts at y = 256 + 1024 = 1280.
        set (made, "bounds", juce::Array<juce::var> { origin.x, origin.y + pedalHeight, pedalWidth, 48 });
        return made;
    }

    // Depends on the engine only, so a pedal's body looks the same in its views and in every order
    // photograph.
    static RgbaPicture pedalPicture (int engine) { return { pedalWidth, pedalHeight, (std::uint32_t) (50 + engine) }; }

    // Paints the board, then the pedals, then the rotaries over them, so the order of the pastes
    // matters. Every rotary shows frame 32 made brighter, by 3 levels on the rail and by 2 + slot
    // on a pedal. The same pedal is thus 2 levels up at slot 0 and 6 at slot 4, and the correction
    // depends on where it stands.
    OrderImage orderImage (const std::array<int, 5>& engineOrder) const
    {
        auto picture = board;

        for (int r = 0; r < railRotaries; ++r)
            picture.paste (brighter (framePicture (1 + r, 32), 3), railRotary (r).getX(), railRotary (r).getY());

        for (int slot = 0; slot < 5; ++slot)
        {
            const auto engine = engineOrder[(size_t) slot];
            const auto origin = rasterOrigin (slot);
            picture.paste (pedalPicture (engine), origin.x, origin.y);

            for (int r = 0; r < rotaryCounts[(size_t) engine]; ++r)
                picture.paste (brighter (framePicture (100 + 10 * engine + r, 32), 2 + slot),
                               origin.x + pedalRotary (r).getX(), origin.y + pedalRotary (r).getY());
        }

        return { engineOrder, {}, std::move (picture) };
    }

    juce::var writeOrderBaselines()
    {
        const auto orders = OrderArchiveWriter::allEngineOrders();
        OrderArchiveWriter writer (1, canvasWidth, canvasHeight, tileSide);
        // One board takes about 20 MiB at four bytes a pixel, so all 120 would need some 2.4 GiB.
        // The writer is given a function that paints order i on request instead of a list of
        // finished pictures.
        const auto layout = writer.layoutOf (orders.size(), [&] (size_t i) { return orderImage (orders[i]); });
        layout.writeTo (folder.getChildFile ("orders.kwdtile"));

        juce::Array<juce::var> entries;

        for (int i = 0; i < (int) orders.size(); ++i)
        {
            // Entry i, orders[i] and archive image i must describe the same order; the digest is
            // read back from the layout for that reason.
            auto entry = reference ("orders/" + juce::String (i) + ".png", layout.image (i)["sourceSha256"].toString());
            juce::Array<juce::var> order;

            for (const auto engine : orders[(size_t) i])
                order.add (engine);

            set (entry, "engineOrder", order);
            entries.add (entry);
        }

        auto archive = reference ("orders.kwdtile", sha256Hex (juce::MemoryBlock ("archive", 7)));
        // Taken from the same layout that was written to orders.kwdtile, so the two match.
        set (archive, "indexSha256", layout.indexSha256());

        auto baselines = object();
        // Must name the frame that orderImage() paints. With 129 frames, 32 is the value 0.25.
        set (baselines, "baselineFrame", 32);
        set (baselines, "correction", "display-rgb-additive-v1");
        set (baselines, "correctRailControls", true);
        set (baselines, "entries", entries);
        set (baselines, "archive", archive);
        return baselines;
    }

    // Serves both as the chassis background and as the base of every order photograph, so the two
    // agree wherever no pedal or rotary is pasted.
    RgbaPicture board { canvasWidth, canvasHeight, 9 };
};

const FullSizeEffectsSkin& skin()
{
    // The first caller pays for generating the whole skin. Both benchmarks call skin() before
    // their timed loops, so that cost stays out of the results.
    static const FullSizeEffectsSkin written;
    return written;
}

constexpr EffectsPositions defaults = EffectsSkinPackage::defaultPositions;

// The caller must drop its own shared pointer first, or this never returns. The weak pointer does
// not keep the package alive. It expires when the count reaches zero, which is before the
// destructor has finished, so the callers sleep a little longer afterwards.
void waitUntilFreed (std::weak_ptr<const EffectsSkinPackage> package)
{
    while (! package.expired())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void BM_ColdVersion3Load (benchmark::State& state)
{
    const auto& written = skin();

    for (auto _ : state)
    {
        // Declared inside the loop, so a round never starts with the package of the round before.
        std::shared_ptr<const EffectsSkinPackage> package;

        try
        {
            package = EffectsSkinPackage::load (written.descriptorFile, written.sha256, defaults, {});
        }
        catch (const std::exception& e)
        {
            state.SkipWithError (e.what());
            return;
        }

        benchmark::DoNotOptimize (package);

        // The checks, the release and the waiting below stay outside the measured time.
        state.PauseTiming();
        // Overwritten each round, so the report shows the last round's value.
        state.counters["decodedMiB"] = (double) package->decodedBytes / (1024.0 * 1024.0);

        // A load that left out the order's correction would do less work and look faster.
        // Requiring a corrected view on the first pedal catches that.
        if (! package->hasDestinations (defaults) || package->pedals[0].correctedView == nullptr)
            state.SkipWithError ("the generated skin did not load for its order");

        // Views are private to the package, so freeing it frees them too;
        // a cold load starts once the last one's memory is back.
        std::weak_ptr<const EffectsSkinPackage> released = package;
        package.reset();
        waitUntilFreed (released);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        state.ResumeTiming();
    }
}
// The iteration count is fixed, so the library does not repeat this slow load to settle on one.
// CPU time covers all threads of the process, and wall time is what is reported against the
// target.
BENCHMARK (BM_ColdVersion3Load)->Unit (benchmark::kMillisecond)->Iterations (3)->MeasureProcessCPUTime()->UseRealTime();

void BM_SwapTwoPedalsAndReselect (benchmark::State& state)
{
    const auto& written = skin();
    std::shared_ptr<const EffectsSkinPackage> shown;

    try
    {
        // `shown` stays alive for the whole benchmark, so each round selects from the same
        // starting arrangement.
        shown = EffectsSkinPackage::loadShared (written.descriptorFile, written.sha256, defaults, {}, {});
    }
    catch (const std::exception& e)
    {
        state.SkipWithError (e.what());
        return;
    }

    // Only the first two positions change; the other three pedals stay where they are.
    auto swapped = defaults;
    std::swap (swapped[0], swapped[1]); // delay and reverb trade places

    for (auto _ : state)
    {
        auto selected = shown->selectDestinations (swapped, {});
        benchmark::DoNotOptimize (selected);

        state.PauseTiming();
        state.counters["decodedMiB"] = (double) selected->decodedBytes / (1024.0 * 1024.0);

        // If the first pedal still had the same view pointer as in `shown`, the old view would
        // have been kept and the round would have timed no real change.
        if (! selected->hasDestinations (swapped) || selected->pedals[0].view == shown->pedals[0].view)
            state.SkipWithError ("the swapped pedals were not re-selected");

        // The moved views come from the shared cache only while someone holds
        // them; let them go so every round decodes them again.
        std::weak_ptr<const EffectsSkinPackage> released = selected;
        // Has to come before the wait, which would otherwise go on for ever on this very
        // reference.
        selected.reset();
        waitUntilFreed (released);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        state.ResumeTiming();
    }
}
BENCHMARK (BM_SwapTwoPedalsAndReselect)->Unit (benchmark::kMillisecond)->Iterations (5)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
