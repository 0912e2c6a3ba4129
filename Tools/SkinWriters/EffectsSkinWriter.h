#pragma once

#include "SkinPictures.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>

namespace quarmelo::test
{
/** Where the order backgrounds of a version 2 or 3 skin come from. */
enum class EffectsBaselines
{
    none,
    pngFiles,
    tileArchive
};

struct EffectsSkinOptions
{
    /** 1 (five pedals at authored places), 2 or 3 (five views per pedal). */
    int version = 2;
    /** "grounded-marker-v1" instead of translated pedals with shadows. */
    bool grounded = false;
    EffectsBaselines baselines = EffectsBaselines::none;
    bool correctRailControls = false;
    /** The skin family the descriptor and chassis ids begin with. */
    juce::String family = "silver-console";
    /** Version 1: every pedal gets its five receiver shadows. */
    bool receiverShadows = true;
    /** False when the pedal views come from another skin's folder: no view
        art is written here. */
    bool ownPedalArt = true;
};

/** A small effects-page skin written into `effectsFolder` at test time: a
    300 x 96 board with four rail rotaries and five pedals of 52 x 44
    pixels, their 6 x 6 rotaries photographed at 129 positions.

    Version 1 places each pedal once, at its default slot. Versions 2 and 3
    render every pedal at all five slots (delay, reverb, saturation, lo-fi
    and modulation carry 6, 6, 4, 5 and 6 rotaries); each view's projection
    names its rotaries ("KN-"), one housing plane ("PN-"), an LED, a bare
    line and, on saturation, its type selector. Order backgrounds, when
    asked for, are the board photographed for each of the 120 pedal orders
    with every rotary at frame 32, so they match the parts pixel for pixel.
    Version 3 adds a composite source manifest with one part for the chassis
    and one per pedal.

    Tests change `descriptor` (or any file), then write(): the descriptor's
    digest is taken from what was written. */
class EffectsSkinWriter
{
public:
    static constexpr int canvasWidth = 300;
    static constexpr int canvasHeight = 96;
    static constexpr int viewWidth = 52;
    static constexpr int viewHeight = 44;
    static constexpr int rotarySide = 6;
    static constexpr int rotaryFrames = 129;
    static constexpr int shadowHeight = 6;
    static constexpr std::array<int, 5> rotaryCounts { 6, 6, 4, 5, 6 };
    static constexpr std::array<const char*, 5> engineNames { "delay", "reverb", "sat", "lofi", "mod" };

    EffectsSkinWriter (const juce::File& effectsFolder, EffectsSkinOptions options = {});

    /** The top-left corner of the pedal picture at board slot 0..4. */
    static juce::Point<int> rasterOrigin (int slot) { return { 8 + 56 * slot, 8 }; }
    /** Canvas pixels a pedal moves per native unit (56 pixels per slot). */
    static constexpr double translationX = 56.0 / 260.0;
    /** Where rotary `index` of a pedal view sits in the view's picture. */
    static juce::Rectangle<int> pedalRotary (int index) { return { 2 + 8 * index, 30, rotarySide, rotarySide }; }
    /** Where rail rotary `index` sits on the board. */
    static juce::Rectangle<int> railRotary (int index) { return { 40 + 60 * index, 78, rotarySide, rotarySide }; }

    /** The pictures the parts are made of. */
    static RgbaPicture framePicture (int frame);
    static RgbaPicture pedalPicture (int engine);
    RgbaPicture chassisPicture() const;
    /** The board for one pedal order (engine at each slot), every rotary at
        frame 32. */
    RgbaPicture orderBackground (const std::array<int, 5>& engineOrder) const;

    /** A stand-in scene digest for a composite part or a family's board. */
    static juce::String sceneSha256 (const juce::String& name);

    /** Writes the descriptor (as JSON text, or `text`) and sets `sha256`. */
    juce::File write();
    void writeText (const juce::String& text);
    /** Rewrites the composite manifest from `compositeManifest` and points
        the descriptor's "compositeSource" at its new digest. */
    void writeComposite();

    /** Pedal entry of engine 0..4 and its view at slot 0..4 (versions 2, 3). */
    juce::var pedal (int engine) const { return descriptor["pedals"][engine]; }
    juce::var view (int engine, int slot) const { return pedal (engine)["views"][slot]; }
    /** The composite part ids and their scenes, as the manifest declares. */
    std::map<juce::String, juce::String> compositeParts() const;

    /** A projection control entry; `quad` empty means no camera corners. */
    static juce::var control (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> frame,
                              juce::Rectangle<float> quad, const juce::StringArray& parameterIds);

    const juce::File folder;
    const EffectsSkinOptions options;
    juce::File descriptorFile;
    juce::var descriptor;
    juce::String sha256;
    juce::File compositeFile;
    juce::var compositeManifest;

private:
    juce::var reference (const juce::String& relativePath, const juce::MemoryBlock& bytes) const;
    juce::var pngFile (const juce::String& relativePath, const RgbaPicture& picture, bool withAlpha = false) const;
    juce::var partManifest (const juce::String& name, const juce::String& id, const juce::String& scene,
                            juce::Point<int> canvas, const juce::var& background, const juce::var& controls) const;
    /** A picture of a part in "art/", named relative to the part manifests. */
    juce::var artPicture (const juce::String& fileName, const RgbaPicture& picture, bool write) const;
    void writeFrames() const;
    juce::var chassisPart() const;
    juce::var chassisProjection() const;
    juce::var viewProjection (int engine, int slot) const;
    juce::var viewManifest (int engine, int slot) const;
    juce::var version1Pedal (int engine) const;
    juce::var destinationPedal (int engine) const;
    juce::var destinationView (int engine, int slot) const;
    juce::var viewShadow (int engine, int slot) const;
    juce::var orderBaselines() const;
    juce::var orderArchive (juce::var& entries) const;
    void buildComposite();
    juce::String sceneOf (const juce::String& part) const;
};

/** An Ember skin beside the Silver one it takes its pedals from:
    skins/silver-console/effects (a version 3 grounded skin with its own
    pedal art) and skins/ember-walnut/effects (its own chassis and order
    backgrounds, pedals shared through "pedalAssetSource"). */
struct EmberLayoutWriter
{
    explicit EmberLayoutWriter (const juce::File& skinsFolder);

    EffectsSkinWriter silver;
    EffectsSkinWriter ember;
};

/** Sets a key of a JSON object held in a var. */
void setKey (const juce::var& object, const juce::String& key, const juce::var& value);
/** A new empty JSON object. */
juce::var jsonObject();
} // namespace quarmelo::test
