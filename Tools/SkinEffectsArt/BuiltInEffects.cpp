/*
 * Paints the pedal board in the consoles' finishes and writes the skins' effects folders.
 * effectsSkinPart returns a writer that keeps one EffectsRun; its write call prepares the artist
 * and picks a method by the recipe's effects format. PedalBoardArtist paints a BoardArt, and
 * EffectsSkinFolder turns it into files and JSON values. Files are written from the bottom up,
 * because a manifest holds the digests of what it names, and effects.json comes last. writeSilver
 * leaves the archive, Ember's board, the pedal list and its descriptor's digest in the run, and
 * writeEmber reads them, so it has to come later.
 */
#include "BuiltInEffects.h"

#include "EffectsFolderWriter.h"
#include "EffectsProjection.h"
#include "OrderArchiveWriter.h"
#include "State/Files/Sha256Hex.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quarmelo::skinart::effects
{
namespace
{
/** The slot each engine has in the rack's starting order. */
int defaultSlotOf (int engine)
{
    for (int slot = 0; slot < 5; ++slot)
        if (defaultEngineOrder[(size_t) slot] == engine)
            return slot;
    return 0;
}

// Joins the engine numbers from slot 0 to slot 4 without a separator. Engines 0 to 4 take one
// digit each, so the name stays unambiguous: the order 2, 0, 1, 3, 4 gives 20134.
juce::String orderName (const EngineOrder& order)
{
    juce::String text;
    for (const auto engine : order)
        text << engine;
    return text;
}

juce::var point (juce::Point<int> p)
{
    return juce::Array<juce::var> { p.x, p.y };
}

juce::var rectangle (juce::Rectangle<int> r)
{
    return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

// The pointers refer to elements of the caller's vector, so the list is good only while that
// vector lives and keeps its size.
std::vector<const KnobArt*> knobsOf (const std::vector<KnobArt>& knobs)
{
    std::vector<const KnobArt*> list;
    for (const auto& knob : knobs)
        list.push_back (&knob);
    return list;
}

/** The finished art of one console. */
struct BoardArt
{
    BoardLook look;
    ChassisArt chassis;
    std::array<PedalArt, 5> pedals;

    // Points into this object, so the list must not outlive it.
    std::array<const PedalArt*, 5> pedalList() const
    {
        return { &pedals[0], &pedals[1], &pedals[2], &pedals[3], &pedals[4] };
    }
};

/** The digest naming the scene a part was rendered from: its console, the
    part, the finish and the resolution. */
juce::String sceneOf (const BoardLook& look, const juce::String& part, const PixelGrid& grid)
{
    // Hashes a line of text, not pixels. The seeds are not part of it; recipeOf carries those. The
    // scale is written with four decimals, so job scale 1, which gives a grid scale of 2, reads
    // 2.0000.
    return vornith::state::sha256HexOfText ("quarmelo-effects-scene/v1 " + look.family + " " + part + " "
                                            + juce::String (grid.scale, 4));
}

// Identifies the settings behind a console's art: changing a board, rail or pedal seed changes
// this digest but leaves the one from sceneOf as it was.
juce::String recipeOf (const BoardLook& look, const PixelGrid& grid)
{
    return vornith::state::sha256HexOfText ("quarmelo-effects-recipe/v1 " + look.family + " seeds "
                                            + juce::String (look.board.seed) + " " + juce::String (look.rail.seed) + " "
                                            + juce::String (look.pedal.seed) + " " + juce::String (grid.scale, 4));
}

// Writes one skin's effects folder from one BoardArt and builds the JSON values for its
// effects.json. It keeps references to the art and the grid, so both must outlive it. Callers
// start with descriptor(), add the values the other methods return, and call finish() last.
class EffectsSkinFolder
{
public:
    EffectsSkinFolder (const juce::File& folder, const BoardArt& own, const PixelGrid& pixelGrid)
        : files (folder), art (own), grid (pixelGrid)
    {
    }

    // `withPartId` goes with the version 3 descriptors, whose composite source lists a part called
    // chassis for this id to name. Versions 1 and 2 have no composite source and pass false.
    juce::var chassisPart (const juce::String& scene, bool withPartId)
    {
        auto part = files.part ("chassis", art.look.family + "-chassis", scene, art.chassis.plain,
                                knobsOf (art.chassis.railKnobs));
        // Added to the reference that goes into effects.json; the part's manifest is already on
        // disk and its digest must still match.
        setKey (part, "projection", projectionOf (art.chassis.controls, grid, false));
        if (withPartId)
            setKey (part, "sourcePartId", "chassis");
        return part;
    }

    /** Every pedal at every slot, in Silver's pedal finish. */
    juce::var destinationPedals (int version, const std::function<juce::String (int)>& sceneOfPedal)
    {
        const auto shadow = files.png ("shadows/pedal.png", art.chassis.shadow, true);
        juce::Array<juce::var> pedals;

        for (int engine = 0; engine < 5; ++engine)
        {
            const auto& pedal = art.pedals[(size_t) engine];
            const juce::String name (engineNames[(size_t) engine]);
            juce::Array<juce::var> views;

            for (int slot = 0; slot < 5; ++slot)
            {
                const auto origin = grid.rasterOrigin (slot, pedal.moduleFrame);
                // The picture is made anew for each slot, which gives 25 backgrounds and
                // manifests, while the knob frames are written once per control and shared by the
                // five slots.
                const auto part = files.part (name + "-" + juce::String (slot), "silver-console-" + name + "-" + juce::String (slot),
                                              sceneOfPedal (engine), pedalView (art.chassis, pedal, grid, slot), knobsOf (pedal.knobs));
                auto view = jsonObject();
                setKey (view, "destinationSlot", slot);
                setKey (view, "nativeOriginX", slotOriginX (slot));
                setKey (view, "rasterOrigin", point (origin));
                setKey (view, "manifest", part["manifest"]);
                setKey (view, "sha256", part["sha256"]);
                setKey (view, "projection", projectionOf (pedal.controlsAt[(size_t) slot], grid, version == 3));
                if (version == 3)
                    setKey (view, "sourcePartId", "pedal-" + name);

                auto cast = jsonObject();
                setKey (cast, "path", shadow["path"]);
                setKey (cast, "sha256", shadow["sha256"]);
                // Canvas pixels: with a raster origin of (100, 40) and a shadow offset of (-6,
                // -2), the shadow starts at (94, 38) and keeps its own size.
                setKey (cast, "bounds", rectangle ({ origin.x + art.chassis.shadowOffset.x, origin.y + art.chassis.shadowOffset.y,
                                                  art.chassis.shadow.width, art.chassis.shadow.height }));
                setKey (view, "shadow", cast);
                views.add (view);
            }

            auto entry = jsonObject();
            setKey (entry, "engineSlot", engine);
            setKey (entry, "views", views);
            pedals.add (entry);
        }
        return pedals;
    }

    /** Version 1: each pedal once, at its slot in the starting order, with
        the shadow it casts at every slot. */
    juce::var authoredPedals()
    {
        const auto shadow = files.png ("shadows/pedal.png", art.chassis.shadow, true);
        juce::Array<juce::var> pedals;

        for (int engine = 0; engine < 5; ++engine)
        {
            const auto& pedal = art.pedals[(size_t) engine];
            const auto slot = defaultSlotOf (engine);
            const auto origin = grid.rasterOrigin (slot, pedal.moduleFrame);
            const juce::String name (engineNames[(size_t) engine]);
            // Takes the scene of the whole board, the same digest writeBlack gives the chassis, so
            // the parts name one source.
            auto entry = files.part (name, art.look.family + "-" + name, sceneOf (art.look, "board", grid),
                                     pedalView (art.chassis, pedal, grid, slot), knobsOf (pedal.knobs));
            setKey (entry, "engineSlot", engine);
            setKey (entry, "nativeOriginX", slotOriginX (slot));
            setKey (entry, "rasterOrigin", point (origin));
            setKey (entry, "projection", projectionOf (pedal.controlsAt[(size_t) slot], grid, false));

            juce::Array<juce::var> shadows;
            for (int k = 0; k < 5; ++k)
            {
                const auto at = grid.rasterOrigin (k, pedal.moduleFrame) + art.chassis.shadowOffset;
                auto cast = jsonObject();
                setKey (cast, "nativeX", slotOriginX (k));
                setKey (cast, "path", shadow["path"]);
                setKey (cast, "sha256", shadow["sha256"]);
                setKey (cast, "bounds", rectangle ({ at.x, at.y, art.chassis.shadow.width, art.chassis.shadow.height }));
                shadows.add (cast);
            }
            setKey (entry, "shadowBySlot", shadows);
            pedals.add (entry);
        }
        return pedals;
    }

    // Builds the list of sources behind a version 3 skin: one recipe plus six scenes (the chassis
    // and five pedals), with one part per scene. The caller supplies the pedal scenes because
    // Ember's pedals come from Silver's look while the recipe and chassis are Ember's.
    juce::var composite (const juce::String& chassisScene, const std::function<juce::String (int)>& sceneOfPedal)
    {
        juce::Array<juce::var> constituents, parts;
        auto recipe = jsonObject();
        setKey (recipe, "id", "recipe-" + art.look.family);
        setKey (recipe, "kind", "recipe");
        setKey (recipe, "sha256", recipeOf (art.look, grid));
        constituents.add (recipe);

        const auto addPart = [&] (const juce::String& id, const juce::String& scene)
        {
            auto constituent = jsonObject();
            setKey (constituent, "id", "scene-" + id);
            setKey (constituent, "kind", "scene");
            setKey (constituent, "sha256", scene);
            constituents.add (constituent);

            auto part = jsonObject();
            setKey (part, "id", id);
            setKey (part, "sourceSceneSha256", scene);
            setKey (part, "constituentIds", juce::Array<juce::var> { "scene-" + id, "recipe-" + art.look.family });
            parts.add (part);
        };

        // These ids are what chassisPart and destinationPedals write as sourcePartId, so a change
        // here has to be made there too.
        addPart ("chassis", chassisScene);
        for (int engine = 0; engine < 5; ++engine)
            addPart ("pedal-" + juce::String (engineNames[(size_t) engine]), sceneOfPedal (engine));

        auto manifest = jsonObject();
        setKey (manifest, "schema", "quarmelo-native-effects-composite-source/v1");
        setKey (manifest, "constituents", constituents);
        setKey (manifest, "parts", parts);
        return files.json ("composite/source.json", manifest);
    }

    juce::var descriptor (int version)
    {
        auto value = jsonObject();
        setKey (value, "schema", "quarmelo-native-effects-skin/v" + juce::String (version));
        setKey (value, "id", art.look.family + "-effects");
        setKey (value, "proofOnly", false);
        setKey (value, "canvas", point (grid.canvas()));
        // Raster pixels moved per native unit in x and y: job scale 0.5 gives a grid scale of 1,
        // so a pedal moves one pixel across and none down.
        setKey (value, "translationPerNativeX", juce::Array<juce::var> { (double) grid.scale, 0.0 });
        return value;
    }

    /** 120 backgrounds, as PNG files or as the entries of an archive. */
    static juce::var baselines (const juce::Array<juce::var>& entries, const juce::var& archive)
    {
        auto value = jsonObject();
        setKey (value, "baselineFrame", 32);
        setKey (value, "correction", "display-rgb-additive-v1");
        setKey (value, "correctRailControls", true);
        setKey (value, "entries", entries);
        if (archive.isObject())
            setKey (value, "archive", archive);
        return value;
    }

    // Call this after the other files are written, since the descriptor contains their digests.
    // The returned sha256 is the one Ember stores to name Silver's descriptor.
    juce::var finish (const juce::var& descriptor)
    {
        return files.json ("effects.json", descriptor);
    }

    EffectsFolderWriter files;
    const BoardArt& art;
    const PixelGrid& grid;
};

// The position in the list is the slot and the number is the engine in it.
juce::var engineOrderList (const EngineOrder& order)
{
    return juce::Array<juce::var> { order[0], order[1], order[2], order[3], order[4] };
}

/** Silver's and Ember's 120 backgrounds each, in one version 2 archive in
    Silver's folder; returns the archive reference and each skin's entries. */
struct SharedArchive
{
    juce::var reference;
    juce::Array<juce::var> silverEntries, emberEntries;
};

// Lays the images out as one run of 240: indices 0 to 119 are Silver's orders and 120 to 239
// Ember's, in the same sequence. Index 125 is therefore Ember with orders[5]. The loop that builds
// the entries must use the same split, or digests would land on the wrong order.
SharedArchive writeArchive (const juce::File& silverFolder, const BoardArt& silver, const BoardArt& ember,
                            const PixelGrid& grid)
{
    const auto orders = allEngineOrders();
    const auto canvas = grid.canvas();
    quarmelo::test::OrderArchiveWriter writer (2, canvas.x, canvas.y, 64);
    const auto layout = writer.layoutOf (2 * orders.size(), [&] (size_t i)
    {
        const auto& art = i < orders.size() ? silver : ember;
        const auto& order = orders[i % orders.size()];
        // Both consoles show Silver's pedals; Ember's board is painted with Pedals::shared and has
        // none of its own.
        return quarmelo::test::OrderImage { order, art.look.family,
                                            orderBackground (art.chassis, silver.pedalList(), grid, order) };
    });

    SharedArchive archive;
    for (size_t i = 0; i < 2 * orders.size(); ++i)
    {
        auto entry = jsonObject();
        setKey (entry, "engineOrder", engineOrderList (orders[i % orders.size()]));
        // Names the background within the skin; the picture itself goes into orders.kwdtile, and
        // no PNG is written here.
        setKey (entry, "path", "orders/" + orderName (orders[i % orders.size()]) + ".png");
        setKey (entry, "sha256", layout.image ((int) i)["sourceSha256"]);
        (i < orders.size() ? archive.silverEntries : archive.emberEntries).add (entry);
    }

    const auto bytes = layout.bytes();
    const auto file = silverFolder.getChildFile ("orders.kwdtile");
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        throw std::runtime_error ("Cannot write " + file.getFullPathName().toStdString());

    archive.reference = jsonObject();
    setKey (archive.reference, "path", "orders.kwdtile");
    setKey (archive.reference, "sha256", vornith::state::sha256Hex (bytes));
    setKey (archive.reference, "indexSha256", layout.indexSha256());
    return archive;
}

juce::var archiveFor (const juce::var& shared, const juce::String& skin, bool fromPedalSource)
{
    // Copying a juce::var shares the object inside it. Without the clone, setting Ember's skin
    // name would also change the reference stored in the run.
    auto reference = shared.clone();
    setKey (reference, "skin", skin);
    if (fromPedalSource)
        setKey (reference, "storage", "shared-pedals");
    return reference;
}

/** How a console's pedals are described. */
enum class Pedals
{
    /** Taken from another console: none painted. */
    shared,
    /** Version 1 and 2 views: the session shows every live widget itself. */
    plain,
    /** Version 3 views, with the live presentations of their controls. */
    presented
};

/** A console's board, and its own pedals unless it takes another's. */
BoardArt paintBoard (PedalBoardArtist& artist, const BoardLook& look, Pedals pedals)
{
    BoardArt art { look, artist.chassis (look), {} };
    if (pedals != Pedals::shared)
        for (int engine = 0; engine < 5; ++engine)
            art.pedals[(size_t) engine] = artist.pedal (look, engine, pedals == Pedals::presented);
    return art;
}

/** The look of a skin on silver's layout: silver's own, or the one its
    panel material calls for. */
BoardLook silverLayoutLook (const SkinRecipe& recipe)
{
    return recipe.material == PanelMaterial::patinatedCopper ? BoardLook::verdigris (recipe.seed)
                                                             : BoardLook::silverConsole (recipe.seed);
}

/** Finds the recipe written in an effects format. */
const SkinRecipe& recipeFor (EffectsPageFormat format)
{
    // The first recipe with the format wins. writeSilver uses this to get Ember's seed before
    // Ember's own part has run.
    for (const auto& recipe : builtInSkinRecipes())
        if (recipe.effectsFormat == format)
            return recipe;
    throw std::runtime_error ("No built-in skin has that effects format");
}

juce::File effectsFolderOf (const SkinRootJob& job, const SkinRecipe& recipe)
{
    // Empties the folder first so files from an earlier run cannot stay beside the new ones. A
    // folder that does not exist counts as deleted. Anything written into it must come after this
    // call.
    auto folder = job.skinFolder (recipe).getChildFile ("effects");
    if (! folder.deleteRecursively() || ! folder.createDirectory())
        throw std::runtime_error ("Cannot make a fresh " + folder.getFullPathName().toStdString());
    return folder;
}

/** What the effects parts of one run share: the live board, its painting,
    and what Ember needs from Silver. */
class EffectsRun
{
public:
    void write (const SkinRootJob& job, const SkinRecipe& recipe)
    {
        prepare (job.scale);
        switch (recipe.effectsFormat)
        {
            case EffectsPageFormat::version3Translated:
                // The job can lower Silver to version 2; a recipe already in version 2 takes the
                // same path.
                return job.effectsVersion2 ? writeSilverVersion2 (job, recipe) : writeSilver (job, recipe);
            case EffectsPageFormat::version2:
                return writeSilverVersion2 (job, recipe);
            case EffectsPageFormat::version3Grounded:
                return writeEmber (job, recipe);
            case EffectsPageFormat::version1:
                return writeBlack (job, recipe);
        }
    }

private:
    void prepare (double scale)
    {
        if (artist != nullptr)
        {
            // Exact comparison works because both sides come from the same expression. Job scale
            // 0.5 gives a grid scale of 1, and a later call with 0.5 gives that same float.
            if (artist->grid.scale != (float) (2.0 * scale))
                throw std::runtime_error ("One run paints the pedal board at one scale");
            return;
        }
        live = std::make_unique<LiveBoard>();
        artist = std::make_unique<PedalBoardArtist> (*live, PixelGrid { (float) (2.0 * scale) });
    }

    juce::String silverPedalScene (int engine) const
    {
        // Reads `silver`, so paintSilver must have run. Silver and Ember both go through here and
        // so get equal digests for the pedals they share.
        return sceneOf (silver->look, "pedal-" + juce::String (engineNames[(size_t) engine]), artist->grid);
    }

    void paintSilver (const SkinRecipe& recipe, Pedals pedals)
    {
        if (! silver.has_value())
        {
            silver = paintBoard (*artist, silverLayoutLook (recipe), pedals);
            silverPedalKind = pedals;
        }
        // The pedals show in chrome only what the session paints over in
        // the format they are written in.
        if (silverPedalKind != pedals)
            throw std::runtime_error ("One run writes Silver's pedals in one effects format");
    }

    void writeSilver (const SkinRootJob& job, const SkinRecipe& recipe)
    {
        paintSilver (recipe, Pedals::presented);
        const auto& grid = artist->grid;
        // Must precede writeArchive, which puts orders.kwdtile into this folder; a later clearing
        // would delete it.
        const auto folder = effectsFolderOf (job, recipe);
        // Ember's board is painted here because the archive holds backgrounds for both consoles.
        // It stays in the run for writeEmber.
        ember = paintBoard (*artist, BoardLook::emberWalnut (recipeFor (EffectsPageFormat::version3Grounded).seed),
                            Pedals::shared);
        archive = writeArchive (folder, *silver, *ember, grid);

        EffectsSkinFolder files (folder, *silver, grid);
        const auto scene = [this] (int engine) { return silverPedalScene (engine); };
        auto descriptor = files.descriptor (3);
        setKey (descriptor, "reorderPresentation", "translated-pedals-v1");
        setKey (descriptor, "compositeSource", files.composite (sceneOf (silver->look, "chassis", grid), scene));
        setKey (descriptor, "chassis", files.chassisPart (sceneOf (silver->look, "chassis", grid), true));
        // Kept as well as written: Ember's descriptor repeats this list instead of describing
        // pedals of its own.
        silverPedals = files.destinationPedals (3, scene);
        setKey (descriptor, "pedals", silverPedals);
        setKey (descriptor, "orderBaselines",
             EffectsSkinFolder::baselines (archive->silverEntries, archiveFor (archive->reference, "silver-console", false)));
        // Set as the last step, so a filled digest tells writeEmber that Silver's folder was
        // finished.
        silverDescriptorSha256 = files.finish (descriptor)["sha256"].toString();
    }

    void writeSilverVersion2 (const SkinRootJob& job, const SkinRecipe& recipe)
    {
        paintSilver (recipe, Pedals::plain);
        const auto& grid = artist->grid;
        EffectsSkinFolder files (effectsFolderOf (job, recipe), *silver, grid);

        // One scene for the whole board, backgrounds as PNG files.
        const auto board = sceneOf (silver->look, "board", grid);
        auto descriptor = files.descriptor (2);
        setKey (descriptor, "reorderPresentation", "translated-pedals-v1");
        setKey (descriptor, "sourceSceneSha256", board);
        setKey (descriptor, "chassis", files.chassisPart (board, false));
        // The scene callback ignores the engine: the five pedals and the chassis carry the same
        // board digest.
        setKey (descriptor, "pedals", files.destinationPedals (2, [&board] (int) { return board; }));

        juce::Array<juce::var> entries;
        for (const auto& order : allEngineOrders())
        {
            auto entry = files.files.png ("orders/" + orderName (order) + ".png",
                                          orderBackground (silver->chassis, silver->pedalList(), grid, order));
            setKey (entry, "engineOrder", engineOrderList (order));
            entries.add (entry);
        }
        setKey (descriptor, "orderBaselines", EffectsSkinFolder::baselines (entries, {}));
        files.finish (descriptor);
    }

    void writeEmber (const SkinRootJob& job, const SkinRecipe& recipe)
    {
        if (job.effectsVersion2)
        {
            // No Ember effects without a version 3 Silver: none left behind either.
            job.skinFolder (recipe).getChildFile ("effects").deleteRecursively();
            return;
        }
        const auto folder = effectsFolderOf (job, recipe);
        // writeSilver sets both, the digest last, so when this check passes `archive` and
        // `silverPedals` are filled and can be used without further checks.
        if (silverDescriptorSha256.isEmpty() || ! ember.has_value())
            throw std::runtime_error ("Ember's effects take Silver's pedals: Silver's must be written first");

        const auto& grid = artist->grid;
        EffectsSkinFolder files (folder, *ember, grid);
        const auto scene = [this] (int engine) { return silverPedalScene (engine); };
        auto descriptor = files.descriptor (3);
        setKey (descriptor, "reorderPresentation", "grounded-marker-v1");
        setKey (descriptor, "compositeSource", files.composite (sceneOf (ember->look, "chassis", grid), scene));
        setKey (descriptor, "chassis", files.chassisPart (sceneOf (ember->look, "chassis", grid), true));
        // Silver's entries go in as they are, with paths that lead into Silver's folder; no pedal
        // files are written here. pedalAssetSource names that skin and pins the exact descriptor
        // by its digest.
        setKey (descriptor, "pedals", silverPedals);
        auto source = jsonObject();
        setKey (source, "skin", "silver-console");
        setKey (source, "effectsSha256", silverDescriptorSha256);
        setKey (descriptor, "pedalAssetSource", source);
        setKey (descriptor, "orderBaselines",
             EffectsSkinFolder::baselines (archive->emberEntries, archiveFor (archive->reference, "ember-walnut", true)));
        files.finish (descriptor);
    }

    void writeBlack (const SkinRootJob& job, const SkinRecipe& recipe)
    {
        // Uses nothing Silver or Ember left in the run, so it may come before or after them.
        // Version 1 has no order baselines.
        const auto& grid = artist->grid;
        const auto black = paintBoard (*artist, BoardLook::blackConsole (recipe.seed), Pedals::plain);
        EffectsSkinFolder files (effectsFolderOf (job, recipe), black, grid);
        auto descriptor = files.descriptor (1);
        setKey (descriptor, "chassis", files.chassisPart (sceneOf (black.look, "board", grid), false));
        setKey (descriptor, "pedals", files.authoredPedals());
        files.finish (descriptor);
    }

    // Declared before `artist`, so it is destroyed after it.
    std::unique_ptr<LiveBoard> live;
    std::unique_ptr<PedalBoardArtist> artist;
    std::optional<BoardArt> silver, ember;
    Pedals silverPedalKind = Pedals::shared;
    // This and the two members after it are filled by writeSilver and read by writeEmber.
    std::optional<SharedArchive> archive;
    juce::var silverPedals;
    juce::String silverDescriptorSha256;
};
} // namespace

SkinPartWriter effectsSkinPart()
{
    // Held by shared_ptr so that copies of the returned writer work on one run; a separate run
    // would lack what Ember takes from Silver.
    auto run = std::make_shared<EffectsRun>();
    return [run] (const SkinRootJob& job, const SkinRecipe& recipe)
    {
        try
        {
            run->write (job, recipe);
            return juce::Result::ok();
        }
        catch (const std::exception& failure)
        {
            return juce::Result::fail (failure.what());
        }
    };
}

} // namespace quarmelo::skinart::effects
