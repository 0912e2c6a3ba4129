/*
 * Generates the picture files and JSON of an effects skin, down to the digests that tie them
 * together. The constructor does the whole job: it writes the rotary frames, builds the descriptor
 * part by part and saves it last, because each outer JSON holds SHA-256 values of files beneath
 * it. Part builders encode to memory first, then hash and write those same bytes. JSON objects are
 * shared through juce::var, so a key set on one handle shows wherever the object was already
 * inserted. After a change to the public descriptor, write() must run again to refresh the file
 * and its digest.
 */
#include "EffectsSkinWriter.h"

#include "OrderArchiveWriter.h"
#include "PngWriter.h"

#include <algorithm>

namespace quarmelo::test
{
namespace
{
// Indexed by engine, giving the slot a version 1 pedal stands at: engine 0 goes to slot 3, engine
// 2 to slot 0.
constexpr std::array<int, 5> defaultSlots { 3, 4, 0, 1, 2 };
// Indexed by engine, but numbered along the default slots: engine 0 sits at slot 3 and so gets 11
// + 3, "LED-014". Reordering defaultSlots alone would break that match.
constexpr std::array<const char*, 5> ledRefs { "LED-014", "LED-015", "LED-011", "LED-012", "LED-013" };

// Left edge of a slot in native units. The step of 260 is the divisor in translationX, so one slot
// is 260 native units or 56 canvas pixels; slot 3 starts at 128 + 780 = 908. Changing one of the
// two steps means changing the other.
int slotOrigin (int slot)
{
    return 128 + 260 * slot;
}

juce::var rectangleList (juce::Rectangle<int> r)
{
    return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

juce::var corner (float x, float y)
{
    return juce::Array<juce::var> { (double) x, (double) y };
}

// Joins the engine numbers without separators, so { 2, 3, 4, 0, 1 } becomes "23401". The result is
// unique per order because engine numbers are single digits.
juce::String paddedOrder (const std::array<int, 5>& order)
{
    juce::String text;

    for (const auto engine : order)
        text << engine;

    return text;
}

// An empty input still yields an empty JSON array rather than null, so controls without parameters
// keep their "parameterIds" key.
juce::var stringList (const juce::StringArray& strings)
{
    juce::Array<juce::var> list;

    for (const auto& text : strings)
        list.add (text);

    return list;
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

// The byte count leaves out the terminating zero, so the file and its digest cover the JSON text
// alone. Callers hash the returned block instead of serialising again.
juce::MemoryBlock jsonBytes (const juce::var& value)
{
    const auto text = juce::JSON::toString (value, false);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** An alpha picture for a shadow: the pattern's colours, half transparent. */
RgbaPicture shadowPicture (int engine, int slot)
{
    // The number is distinct for each engine and slot pair, running from 4000 to 4024.
    RgbaPicture picture (EffectsSkinWriter::viewWidth, EffectsSkinWriter::shadowHeight,
                         (std::uint32_t) (4000 + engine * 5 + slot));

    // Alpha rises by 30 a row, from 40 at the top to 190 in the last of the six rows. A
    // shadowHeight above 8 would push the sum past 255 and wrap it in the byte.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixel (x, y)[3] = (std::uint8_t) (40 + 30 * y);

    return picture;
}
} // namespace

// The var must already hold a DynamicObject, since the pointer is used unchecked. Copies of such a
// var refer to the same object, which is why a const reference is enough and why a key may be set
// after the object was added to an array. An existing key is replaced.
void setKey (const juce::var& object, const juce::String& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

juce::var jsonObject()
{
    return juce::var (new juce::DynamicObject());
}

// The order of steps matters in two places: the composite reference has to be in the descriptor
// before writeComposite() fills in its digest, and write() comes last because it hashes the
// finished descriptor.
EffectsSkinWriter::EffectsSkinWriter (const juce::File& effectsFolder, EffectsSkinOptions chosen)
    : folder (effectsFolder), options (std::move (chosen)), descriptorFile (effectsFolder.getChildFile ("effects.json")),
      compositeFile (effectsFolder.getChildFile ("composite/source.json"))
{
    folder.createDirectory();
    writeFrames();

    descriptor = jsonObject();
    setKey (descriptor, "schema", "quarmelo-native-effects-skin/v" + juce::String (options.version));
    setKey (descriptor, "id", options.family + "-effects");
    setKey (descriptor, "proofOnly", false);
    setKey (descriptor, "canvas", juce::Array<juce::var> { canvasWidth, canvasHeight });

    if (options.version >= 2)
        setKey (descriptor, "reorderPresentation", options.grounded ? "grounded-marker-v1" : "translated-pedals-v1");

    // Versions below 3 use one scene for the whole board. This is the same digest that
    // chassisPart() and viewManifest() put into their manifests, so the three have to agree.
    if (options.version == 2)
        setKey (descriptor, "sourceSceneSha256", sceneOf ("board"));

    if (options.version == 3)
    {
        buildComposite();
        auto reference = jsonObject();
        setKey (reference, "manifest", "composite/source.json");
        // Null for the moment: writeComposite() replaces it through the shared object once the
        // composite file's bytes are known.
        setKey (reference, "sha256", {});
        setKey (descriptor, "compositeSource", reference);
        writeComposite();
    }

    setKey (descriptor, "chassis", chassisPart());
    setKey (descriptor, "translationPerNativeX", juce::Array<juce::var> { translationX, 0.0 });

    juce::Array<juce::var> pedals;

    // Pedals are added in engine order, so pedal (engine) can index the array directly.
    for (int engine = 0; engine < 5; ++engine)
        pedals.add (options.version == 1 ? version1Pedal (engine) : destinationPedal (engine));

    setKey (descriptor, "pedals", pedals);

    // Version 1 gets no baselines, even when the options ask for them.
    if (options.version >= 2 && options.baselines != EffectsBaselines::none)
        setKey (descriptor, "orderBaselines", orderBaselines());

    write();
}

//==============================================================================
RgbaPicture EffectsSkinWriter::framePicture (int frame)
{
    return { rotarySide, rotarySide, (std::uint32_t) (1000 + frame) };
}

RgbaPicture EffectsSkinWriter::pedalPicture (int engine)
{
    return { viewWidth, viewHeight, (std::uint32_t) (2000 + 17 * engine) };
}

// The number depends on the family name alone, so a skin gets the same board on every run.
// hashCode() may be negative, which puts the sum between 2001 and 3999 and keeps the cast to
// unsigned harmless.
RgbaPicture EffectsSkinWriter::chassisPicture() const
{
    return { canvasWidth, canvasHeight, (std::uint32_t) (3000 + options.family.hashCode() % 1000) };
}

// Pictures are layered from the back: board, rail rotaries, then each pedal followed by its own
// rotaries, which lie inside the pedal picture and would be covered if pasted first. With engine 2
// at slot 0 the pedal lands at (8, 8) and its rotary 1 at (8 + 10, 8 + 30) = (18, 38). Shadows are
// not drawn.
RgbaPicture EffectsSkinWriter::orderBackground (const std::array<int, 5>& engineOrder) const
{
    auto board = chassisPicture();
    const auto restingFrame = framePicture (32);

    for (int rail = 0; rail < 4; ++rail)
        board.paste (restingFrame, railRotary (rail).getX(), railRotary (rail).getY());

    for (int slot = 0; slot < 5; ++slot)
    {
        const auto engine = engineOrder[(size_t) slot];
        const auto origin = rasterOrigin (slot);
        board.paste (pedalPicture (engine), origin.x, origin.y);

        for (int index = 0; index < rotaryCounts[(size_t) engine]; ++index)
            board.paste (restingFrame, origin.x + pedalRotary (index).getX(), origin.y + pedalRotary (index).getY());
    }

    return board;
}

juce::String EffectsSkinWriter::sceneSha256 (const juce::String& name)
{
    const auto text = "scene:" + name;
    return sha256Hex (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// Board and chassis scenes carry the family name, so two families differ there. Pedal scenes do
// not, which lets a skin that borrows pedals declare the same pedal scenes in its composite as the
// skin that owns them.
juce::String EffectsSkinWriter::sceneOf (const juce::String& part) const
{
    if (part == "board" || part == "chassis")
        return sceneSha256 (options.family + ":" + part);

    return sceneSha256 (part);
}

//==============================================================================
juce::File EffectsSkinWriter::write()
{
    writeText (juce::JSON::toString (descriptor, false));
    return descriptorFile;
}

// Takes any text, even invalid JSON, and leaves `descriptor` untouched. The null line ending keeps
// the text's own line breaks, and the digest is taken from the file read back, so it describes
// what is on disk.
void EffectsSkinWriter::writeText (const juce::String& text)
{
    descriptorFile.replaceWithText (text, false, false, nullptr);
    juce::MemoryBlock bytes;
    descriptorFile.loadFileAsData (bytes);
    sha256 = sha256Hex (bytes);
}

// Needs a version 3 skin, whose descriptor holds a "compositeSource" object. The new digest
// reaches the descriptor in memory only; call write() afterwards to bring effects.json and
// `sha256` up to date.
void EffectsSkinWriter::writeComposite()
{
    const auto bytes = jsonBytes (compositeManifest);
    writeBytes (compositeFile, bytes);
    setKey (descriptor["compositeSource"], "sha256", sha256Hex (bytes));
}

// Skins of versions 1 and 2 have no composite manifest, so getArray() gives null and the map stays
// empty. If an id occurs twice, the later part wins.
std::map<juce::String, juce::String> EffectsSkinWriter::compositeParts() const
{
    std::map<juce::String, juce::String> parts;

    if (const auto* list = compositeManifest["parts"].getArray())
        for (const auto& part : *list)
            parts[part["id"].toString()] = part["sourceSceneSha256"].toString();

    return parts;
}

// Fills `compositeManifest` in memory and writes nothing. There are seven constituents, one shared
// recipe and a scene for each of six parts. A part names its own scene and the recipe by id, and
// its scene digest repeats the one in the constituent, so both must change together.
void EffectsSkinWriter::buildComposite()
{
    juce::StringArray partIds { "chassis" };

    for (const auto* name : engineNames)
        partIds.add ("pedal-" + juce::String (name));

    juce::Array<juce::var> constituents, parts;
    auto recipe = jsonObject();
    setKey (recipe, "id", "recipe-board");
    setKey (recipe, "kind", "recipe");
    setKey (recipe, "sha256", sceneSha256 ("recipe"));
    constituents.add (recipe);

    for (const auto& id : partIds)
    {
        auto scene = jsonObject();
        setKey (scene, "id", "scene-" + id);
        setKey (scene, "kind", "scene");
        setKey (scene, "sha256", sceneOf (id));
        constituents.add (scene);

        auto part = jsonObject();
        setKey (part, "id", id);
        setKey (part, "sourceSceneSha256", sceneOf (id));
        setKey (part, "constituentIds", juce::Array<juce::var> { "scene-" + id, "recipe-board" });
        parts.add (part);
    }

    compositeManifest = jsonObject();
    setKey (compositeManifest, "schema", "quarmelo-native-effects-composite-source/v1");
    setKey (compositeManifest, "constituents", constituents);
    setKey (compositeManifest, "parts", parts);
}

//==============================================================================
juce::var EffectsSkinWriter::reference (const juce::String& relativePath, const juce::MemoryBlock& bytes) const
{
    auto object = jsonObject();
    setKey (object, "path", relativePath);
    setKey (object, "sha256", sha256Hex (bytes));
    return object;
}

juce::var EffectsSkinWriter::pngFile (const juce::String& relativePath, const RgbaPicture& picture,
                                      bool withAlpha) const
{
    const auto bytes = PngParts::of (picture, withAlpha).bytes();
    writeBytes (folder.getChildFile (relativePath), bytes);
    return reference (relativePath, bytes);
}

// The file goes into "art/", but the reference holds the bare name because the manifests that use
// it lie in the same folder. With `write` false the digest is still computed, so the manifest text
// comes out the same.
juce::var EffectsSkinWriter::artPicture (const juce::String& fileName, const RgbaPicture& picture, bool write) const
{
    const auto bytes = PngParts::of (picture).bytes();

    if (write)
        writeBytes (folder.getChildFile ("art/" + fileName), bytes);

    return reference (fileName, bytes);
}

// File names run from f000.png to f128.png and must match the paths rotaryArt() builds. They are
// written for any skin, since the chassis rotaries need them even when the pedal art is elsewhere.
void EffectsSkinWriter::writeFrames() const
{
    for (int frame = 0; frame < rotaryFrames; ++frame)
        writeBytes (folder.getChildFile ("art/frames/f" + juce::String (frame).paddedLeft ('0', 3) + ".png"),
                    PngParts::of (framePicture (frame)).bytes());
}

// Combines two coordinate systems: `frame` is in native document units, `quad` in canvas pixels.
juce::var EffectsSkinWriter::control (const juce::String& sourceId, const juce::String& ref,
                                      juce::Rectangle<int> frame, juce::Rectangle<float> quad,
                                      const juce::StringArray& parameterIds)
{
    auto entry = jsonObject();
    setKey (entry, "sourceId", sourceId);
    setKey (entry, "ref", ref);

    auto native = jsonObject();
    setKey (native, "x", frame.getX());
    setKey (native, "y", frame.getY());
    setKey (native, "width", frame.getWidth());
    setKey (native, "height", frame.getHeight());
    setKey (entry, "frameNativeDocument", native);

    // Corners run clockwise from the top left: a quad at (100, 86) sized 80 x 8 gives (100, 86),
    // (180, 86), (180, 94), (100, 94). Zero width or height leaves the key out altogether.
    if (! quad.isEmpty())
        setKey (entry, "sourcePlaneQuadFullPixels",
                juce::Array<juce::var> { corner (quad.getX(), quad.getY()), corner (quad.getRight(), quad.getY()),
                                         corner (quad.getRight(), quad.getBottom()),
                                         corner (quad.getX(), quad.getBottom()) });

    setKey (entry, "parameterIds", stringList (parameterIds));
    return entry;
}

/** A "skin.json" of the main skin format in "art/", its rotaries sharing
    the 129 frame pictures; returns its part reference. */
juce::var EffectsSkinWriter::partManifest (const juce::String& name, const juce::String& id, const juce::String& scene,
                                           juce::Point<int> canvas, const juce::var& background,
                                           const juce::var& controls) const
{
    auto manifest = jsonObject();
    setKey (manifest, "schema", "quarmelo-native-skin-package/v1");
    setKey (manifest, "id", id);
    setKey (manifest, "sourceSceneSha256", scene);
    setKey (manifest, "proofOnly", false);
    setKey (manifest, "canvas", juce::Array<juce::var> { canvas.x, canvas.y });
    setKey (manifest, "background", background);
    setKey (manifest, "controls", controls);
    setKey (manifest, "displays", juce::Array<juce::var>());

    const auto relativePath = "art/" + name + ".json";
    const auto bytes = jsonBytes (manifest);

    // Pedal manifests are skipped when the art belongs to another skin, yet the reference below
    // still carries the digest of the text they would have had. The chassis is this skin's own and
    // is written regardless.
    if (options.ownPedalArt || name == "chassis")
        writeBytes (folder.getChildFile (relativePath), bytes);

    auto part = jsonObject();
    setKey (part, "manifest", relativePath);
    setKey (part, "sha256", sha256Hex (bytes));
    return part;
}

namespace
{
/** The digests of the 129 shared frame pictures, taken once. */
const juce::StringArray& frameDigests()
{
    // Frame pictures depend on the frame number alone, so one list serves all skins in the
    // process. A version 2 or 3 skin looks up 139 rotaries times 129 frames, and encoding a PNG
    // for each lookup would be very slow. The encoding has to stay the same as in writeFrames().
    static const auto digests = []
    {
        juce::StringArray list;

        for (int frame = 0; frame < EffectsSkinWriter::rotaryFrames; ++frame)
            list.add (sha256Hex (PngParts::of (EffectsSkinWriter::framePicture (frame)).bytes()));

        return list;
    }();

    return digests;
}

juce::var rotaryArt (const juce::String& id, juce::Rectangle<int> bounds, const juce::String& parameterId)
{
    juce::Array<juce::var> frames;

    for (int frame = 0; frame < EffectsSkinWriter::rotaryFrames; ++frame)
    {
        auto entry = jsonObject();
        setKey (entry, "path", "frames/f" + juce::String (frame).paddedLeft ('0', 3) + ".png");
        setKey (entry, "sha256", frameDigests()[frame]);
        // Spreads the frames evenly over 0 to 1: frame 0 is 0.0, frame 32 is 0.25 and frame 128 is
        // 1.0. The divisor is rotaryFrames - 1 and must follow it.
        setKey (entry, "value", frame / 128.0);
        frames.add (entry);
    }

    auto art = jsonObject();
    setKey (art, "id", id);
    setKey (art, "bounds", rectangleList (bounds));
    setKey (art, "parameterIds", juce::Array<juce::var> { parameterId });
    setKey (art, "frames", frames);
    return art;
}
} // namespace

//==============================================================================
juce::var EffectsSkinWriter::chassisPart() const
{
    juce::Array<juce::var> rotaries;

    for (int rail = 0; rail < 4; ++rail)
        rotaries.add (rotaryArt ("rail-" + juce::String (rail), railRotary (rail), "master.rail" + juce::String (rail)));

    const auto scene = options.version == 3 ? sceneOf ("chassis") : sceneOf ("board");
    auto part = partManifest ("chassis", options.family + "-chassis", scene, { canvasWidth, canvasHeight }, artPicture ("chassis-background.png", chassisPicture(), true),
                              rotaries);
    // Added to the reference after partManifest() has hashed the manifest, so the projection
    // belongs to the descriptor and does not affect the manifest digest.
    setKey (part, "projection", chassisProjection());

    if (options.version == 3)
        setKey (part, "sourcePartId", "chassis");

    return part;
}

juce::var EffectsSkinWriter::chassisProjection() const
{
    juce::Array<juce::var> controls;

    for (int rail = 0; rail < 4; ++rail)
        controls.add (control ("rail-" + juce::String (rail), "KN-90" + juce::String (rail),
                               { 150 + 300 * rail, 900, 40, 40 }, railRotary (rail).toFloat(),
                               { "master.rail" + juce::String (rail) }));

    if (options.version == 3)
    {
        auto caption = control ("board-caption", "TXT-001", { 600, 40, 200, 30 }, { 100.0f, 86.0f, 80.0f, 8.0f }, {});
        auto presentation = jsonObject();
        setKey (presentation, "mode", "baked-static");
        setKey (caption, "r17Presentation", presentation);
        controls.add (caption);
    }

    auto projection = jsonObject();
    setKey (projection, "controls", controls);
    return projection;
}

// Places a pedal's controls on the whole board, whereas viewManifest() gives rotary bounds within
// the pedal picture. For engine 0 at slot 3, knob 1 has native x 908 + 20 + 36 = 964 and its quad
// starts at (176 + 10, 8 + 30) = (186, 38). Ids and parameter names must equal those in
// viewManifest(), as they link the two.
juce::var EffectsSkinWriter::viewProjection (int engine, int slot) const
{
    const juce::String name (engineNames[(size_t) engine]);
    const auto native = slotOrigin (slot);
    const auto origin = rasterOrigin (slot);
    juce::Array<juce::var> controls;

    for (int index = 0; index < rotaryCounts[(size_t) engine]; ++index)
        controls.add (control (name + "-knob-" + juce::String (index), "KN-" + juce::String (engine) + juce::String (index),
                               { native + 20 + 36 * index, 600, 30, 30 },
                               pedalRotary (index).translated (origin.x, origin.y).toFloat(),
                               { name + ".knob" + juce::String (index) }));

    const juce::Rectangle<int> picture (origin.x, origin.y, viewWidth, viewHeight);
    auto housing = control (name + "-housing", "PN-00" + juce::String (engine), { native, 300, 250, 400 },
                            picture.toFloat(), {});
    setKey (housing, "visibleBoundsPixels", rectangleList (picture));
    controls.add (housing);

    auto led = control (name + "-led", ledRefs[(size_t) engine], { native + 210, 320, 12, 12 },
                        juce::Rectangle<int> (origin.x + 44, origin.y + 4, 4, 4).toFloat(), { name + ".active" });
    controls.add (led);
    // A line has height 0 and no quad, so its entry goes without camera corners.
    controls.add (control (name + "-rule", "LN-00" + juce::String (engine), { native + 10, 700, 230, 0 }, {}, {}));

    // Built for whichever engine is asked for, but added only for engine 2; for the others it is
    // dropped on return.
    auto selector = control ("sat-type", "TAB-021", { native + 60, 360, 100, 20 },
                             juce::Rectangle<int> (origin.x + 8, origin.y + 14, 30, 6).toFloat(), { "sat.type" });

    if (engine == 2)
        controls.add (selector);

    if (options.version == 3)
    {
        auto ledLook = jsonObject();
        setKey (ledLook, "mode", "live-led");
        setKey (ledLook, "parameterId", name + ".active");
        setKey (ledLook, "offOpacity", 0.35);
        // The LED is already in `controls`, and the key still arrives there because the array
        // element shares the object. The same holds for the selector below.
        setKey (led, "r17Presentation", ledLook);

        auto selectorLook = jsonObject();
        setKey (selectorLook, "mode", "live-selector");
        setKey (selector, "r17Presentation", selectorLook);
    }

    auto projection = jsonObject();
    setKey (projection, "controls", controls);
    return projection;
}

// The slot affects only the suffix in the name and id, so a pedal's five manifests differ in id,
// and therefore in digest, while sharing one background file. The id prefix is fixed and does not
// follow options.family.
juce::var EffectsSkinWriter::viewManifest (int engine, int slot) const
{
    const juce::String name (engineNames[(size_t) engine]);
    juce::Array<juce::var> rotaries;

    for (int index = 0; index < rotaryCounts[(size_t) engine]; ++index)
        rotaries.add (rotaryArt (name + "-knob-" + juce::String (index), pedalRotary (index),
                                 name + ".knob" + juce::String (index)));

    const auto suffix = options.version == 1 ? juce::String ("v1") : juce::String (slot);
    const auto background = artPicture (name + "-background.png", pedalPicture (engine), options.ownPedalArt);
    const auto scene = options.version == 3 ? sceneOf ("pedal-" + name) : sceneOf ("board");
    return partManifest (name + "-" + suffix, "silver-console-" + name + "-" + suffix, scene,
                         { viewWidth, viewHeight }, background, rotaries);
}

//==============================================================================
juce::var EffectsSkinWriter::version1Pedal (int engine) const
{
    // The manifest reference is extended in place to become the pedal entry, with the default slot
    // supplying both origins.
    const auto slot = defaultSlots[(size_t) engine];
    auto entry = viewManifest (engine, slot);
    setKey (entry, "engineSlot", engine);
    setKey (entry, "nativeOriginX", slotOrigin (slot));
    setKey (entry, "rasterOrigin", juce::Array<juce::var> { rasterOrigin (slot).x, rasterOrigin (slot).y });
    setKey (entry, "projection", viewProjection (engine, slot));

    if (options.receiverShadows)
    {
        juce::Array<juce::var> shadows;

        // One shadow for each slot the pedal could be moved to, not just its default one;
        // "nativeX" tells which slot a shadow belongs to.
        for (int k = 0; k < 5; ++k)
        {
            auto shadow = viewShadow (engine, k);
            setKey (shadow, "nativeX", slotOrigin (k));
            shadows.add (shadow);
        }

        setKey (entry, "shadowBySlot", shadows);
    }

    return entry;
}

juce::var EffectsSkinWriter::destinationPedal (int engine) const
{
    juce::Array<juce::var> views;

    for (int slot = 0; slot < 5; ++slot)
        views.add (destinationView (engine, slot));

    auto entry = jsonObject();
    setKey (entry, "engineSlot", engine);
    setKey (entry, "views", views);
    return entry;
}

// Versions 2 and 3 describe a pedal once per slot, each view with its own manifest and projection.
// A grounded skin has no "shadow" key and no shadow files are written for it.
juce::var EffectsSkinWriter::destinationView (int engine, int slot) const
{
    auto view = jsonObject();
    setKey (view, "destinationSlot", slot);
    setKey (view, "nativeOriginX", slotOrigin (slot));
    setKey (view, "rasterOrigin", juce::Array<juce::var> { rasterOrigin (slot).x, rasterOrigin (slot).y });

    const auto part = viewManifest (engine, slot);
    setKey (view, "manifest", part["manifest"]);
    setKey (view, "sha256", part["sha256"]);

    if (options.version == 3)
        setKey (view, "sourcePartId", "pedal-" + juce::String (engineNames[(size_t) engine]));

    setKey (view, "projection", viewProjection (engine, slot));

    if (! options.grounded)
        setKey (view, "shadow", viewShadow (engine, slot));

    return view;
}

// The strip lies directly under the pedal: at slot 3 the bounds are [176, 52, 52, 6], as 8 + 44 =
// 52. The PNG is encoded with alpha because the fade is held there.
juce::var EffectsSkinWriter::viewShadow (int engine, int slot) const
{
    const auto origin = rasterOrigin (slot);
    auto shadow = pngFile ("shadows/" + juce::String (engineNames[(size_t) engine]) + "-" + juce::String (slot) + ".png",
                           shadowPicture (engine, slot), true);
    setKey (shadow, "bounds", rectangleList ({ origin.x, origin.y + viewHeight, viewWidth, shadowHeight }));
    return shadow;
}

//==============================================================================
juce::var EffectsSkinWriter::orderBaselines() const
{
    juce::Array<juce::var> entries;

    for (const auto& order : OrderArchiveWriter::allEngineOrders())
    {
        const auto path = "orders/" + paddedOrder (order) + ".png";
        auto entry = jsonObject();
        setKey (entry, "engineOrder", juce::Array<juce::var> { order[0], order[1], order[2], order[3], order[4] });

        if (options.baselines == EffectsBaselines::pngFiles)
        {
            const auto written = pngFile (path, orderBackground (order));
            setKey (entry, "path", path);
            setKey (entry, "sha256", written["sha256"]);
        }
        else
        {
            // The digest is left out here and filled in by orderArchive(). The path serves as a
            // name only, as the pixels go into the archive.
            setKey (entry, "path", path);
        }

        entries.add (entry);
    }

    juce::var list (entries);
    auto baselines = jsonObject();
    // Must equal the frame number orderBackground() pastes, or the backgrounds would show rotaries
    // at another position than declared.
    setKey (baselines, "baselineFrame", 32);
    setKey (baselines, "correction", "display-rgb-additive-v1");
    setKey (baselines, "correctRailControls", options.correctRailControls);

    if (options.baselines == EffectsBaselines::tileArchive)
        setKey (baselines, "archive", orderArchive (list));

    setKey (baselines, "entries", list);
    return baselines;
}

/** Every background in one tile archive; the entries take the digests the
    archive records for their source pictures. */
juce::var EffectsSkinWriter::orderArchive (juce::var& entries) const
{
    OrderArchiveWriter writer (1, canvasWidth, canvasHeight, 32);

    // Images are added in the same sequence as the entries were built, so image i and entry i
    // stand for the same order.
    for (const auto& order : OrderArchiveWriter::allEngineOrders())
        writer.addImage ({ order, {}, orderBackground (order) });

    const auto layout = writer.layout();

    // The entries are shared objects, so the digests set here also appear in the caller's list.
    for (int i = 0; i < entries.size(); ++i)
        setKey (entries[i], "sha256", layout.image (i)["sourceSha256"]);

    const auto bytes = layout.bytes();
    writeBytes (folder.getChildFile ("orders.kwdtile"), bytes);

    auto archive = jsonObject();
    setKey (archive, "sha256", sha256Hex (bytes));
    setKey (archive, "path", "orders.kwdtile");
    setKey (archive, "indexSha256", layout.indexSha256());
    // `silver` is declared before `ember`, so its files and digest exist by the time they are used
    // here.
    return archive;
}

//==============================================================================
EmberLayoutWriter::EmberLayoutWriter (const juce::File& skinsFolder)
    : silver (skinsFolder.getChildFile ("silver-console/effects"),
              { 3, true, EffectsBaselines::pngFiles, true, "silver-console", true, true }),
      ember (skinsFolder.getChildFile ("ember-walnut/effects"),
             { 3, true, EffectsBaselines::pngFiles, true, "ember-walnut", true, false })
{
    // Replaces the pedal entries ember built for itself. The deep copy lets a test alter one
    // skin's pedals without changing the other's.
    setKey (ember.descriptor, "pedals", silver.descriptor["pedals"].clone());
    auto source = jsonObject();
    setKey (source, "skin", "silver-console");
    // This is silver's digest at this moment. If silver is written again with changes, the value
    // has to be set anew and ember written after it.
    setKey (source, "effectsSha256", silver.sha256);
    setKey (ember.descriptor, "pedalAssetSource", source);
    ember.write();
}
} // namespace quarmelo::test
