#pragma once

#include "UI/Skin/Package.h"
#include "UI/Skin/SkinManifestValues.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::skin::native
{
class LosslessOrderArchive;

/** Five native x origins indexed by effect engine (0 delay, 1 reverb,
    2 saturation, 3 lo-fi, 4 modulation): the origin of the board slot each
    engine occupies, 128 + 260 x slot. */
using EffectsPositions = std::array<int, 5>;

/** How a skin shows a pedal that is being dragged to another slot: its own
    picture moved along the rail, or a drop marker under its grounded
    housing. */
enum class ReorderPresentation
{
    Translated,
    GroundedMarker
};

/** The drop marker under a grounded pedal's housing, in canvas pixels: a
    line along the housing's lower edge and a caret whose apex points back
    at the housing. All zero for views that are not grounded. */
struct MarkerGeometry
{
    juce::Point<float> lineStart, lineEnd;
    juce::Point<float> leftArmStart, leftArmEnd;
    juce::Point<float> rightArmStart, rightArmEnd;
    juce::Rectangle<int> bounds;
};

/** A decoded, verified effects-page skin: the board (chassis) and the five
    pedal modules, for one pedal order in skins that render every pedal at
    every slot. Built by the descriptor reader and the order selection, then
    immutable and shared as a pointer to const. */
struct EffectsSkinPackage
{
    /** Slot origins left to right, and the positions of the default rack
        order (saturation, lo-fi, modulation, delay, reverb). */
    static constexpr int firstSlotOrigin = 128;
    static constexpr int slotPitch = 260;
    static constexpr EffectsPositions defaultPositions { 908, 1168, 128, 388, 648 };

    static constexpr juce::int64 largestDescriptorBytes = 4 * 1024 * 1024;
    static constexpr juce::int64 largestShadowBytes = 16 * 1024 * 1024;
    static constexpr juce::int64 largestPngBytes = 64 * 1024 * 1024;
    /** Decoded bytes a whole version 1 package may hold. */
    static constexpr std::uint64_t version1DecodedBudget = std::uint64_t (2) * 1024 * 1024 * 1024;
    /** Decoded bytes one order selection of a version 2 or 3 package may hold. */
    static constexpr std::uint64_t selectionDecodedBudget = std::uint64_t (512) * 1024 * 1024;

    struct Pedal
    {
        /** The shadow a pedal casts on the board at one slot. */
        struct Shadow
        {
            int nativeX = 0;
            juce::Rectangle<int> bounds;
            /** Exactly bounds-sized, with an alpha channel. */
            juce::Image alpha;
        };

        int engineSlot = 0;
        /** The slot origin the view was rendered for (version 1: the authored
            module origin, 0..1535). */
        int nativeOriginX = 0;
        juce::Point<int> rasterOrigin;
        /** Empty while the pedal is not resident. */
        std::shared_ptr<const Package> view;
        /** The view with its rotary frames matched to the order background;
            empty without a background. */
        std::shared_ptr<const Package> correctedView;
        juce::var projection;
        std::vector<Shadow> shadows;
    };

    /** One declared, not yet decoded, destination view of a pedal. */
    struct ViewSource
    {
        int destinationSlot = 0;
        int nativeOriginX = 0;
        juce::Point<int> rasterOrigin;
        /** The view's "skin.json" inside the pedal asset folder. */
        juce::File manifest;
        /** Lower case. */
        juce::String sha256;
        juce::String sourceSceneSha256;
        juce::var projection;
        /** The view's "shadow" object, or void for grounded views. */
        juce::var shadow;
        MarkerGeometry marker;
    };

    /** The photographed board for one pedal order. */
    struct OrderBaselineSource
    {
        /** Engine id at each slot, left to right. */
        std::array<int, 5> engineOrder {};
        juce::File file;
        /** Lower case. */
        juce::String sha256;
    };

    juce::String id;
    juce::String descriptorSha256;
    juce::String sourceSceneSha256;
    juce::String compositeSourceSha256;
    bool proofOnly = true;
    bool selectsDestinations = false;
    ReorderPresentation presentation = ReorderPresentation::Translated;
    juce::Point<int> canvas;
    std::shared_ptr<const Package> chassis;
    std::shared_ptr<const Package> orderChassis;
    bool correctRailControls = false;
    juce::var chassisProjection;
    std::array<Pedal, 5> pedals;
    std::array<std::vector<ViewSource>, 5> viewSources;
    std::vector<OrderBaselineSource> orderBaselines;
    std::shared_ptr<const LosslessOrderArchive> orderArchive;
    std::vector<std::uint64_t> archiveImages;
    juce::Image orderBaseline;
    juce::File folder;
    juce::Point<double> translationPerNativeX;
    std::uint64_t decodedBytes = 0;
    bool shared = false;

    /** Reading, loading through the shared cache and order selection live
        with the effects loader. Every refusal is a std::runtime_error with
        the sentence the user is shown. */
    static std::shared_ptr<const EffectsSkinPackage> loadImpl (const juce::File& descriptor, const juce::String& sha256,
                                                               const EffectsPositions& positions,
                                                               const CancelTest& cancelled, bool shared);
    static std::shared_ptr<const EffectsSkinPackage> load (const juce::File& descriptor, const juce::String& sha256,
                                                           const EffectsPositions& positions,
                                                           const CancelTest& cancelled);
    static std::shared_ptr<const EffectsSkinPackage> loadShared (
        const juce::File& descriptor, const juce::String& sha256, const EffectsPositions& positions,
        const CancelTest& cancelled, std::shared_ptr<const EffectsSkinPackage> previous);

    /** Picks the view of every pedal for the positions. The views of moved
        pedals load in the background, at most `concurrentViewLoads` at
        once and lowest engine first; no view is loaded, and none keeps
        loading, once a lower engine's view has failed or the views known so
        far already exceed the selection budget, as a serial selection would
        refuse before reaching it. */
    std::shared_ptr<const EffectsSkinPackage> selectDestinations (const EffectsPositions& positions,
                                                                  const CancelTest& cancelled) const;

    static constexpr int concurrentViewLoads = 2;

    /** How a selection loads one pedal's view: Package::loadShared for a
        shared package, Package::load otherwise. Process-wide; tests about
        the selection's scheduling put an instrumented loader here. */
    using ViewLoader = std::function<std::shared_ptr<const Package> (int engine, const ViewSource& view, bool shared,
                                                                     const CancelTest& cancel)>;
    static ViewLoader& viewLoader();

    bool hasDestinations (const EffectsPositions& positions) const;
    EffectsPositions residentPositions() const;
    juce::var projectionFor (const EffectsPositions& positions) const;
};
} // namespace vornith::skin::native
