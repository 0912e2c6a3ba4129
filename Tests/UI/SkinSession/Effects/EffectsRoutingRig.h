#pragma once

// The pedal board over the recording model with an input routing laid over
// a host of the board's size, and small effects packages built in memory
// from where the board's widgets are: every pedal control's picture quad is
// its frame at the pedal's resident place (one canvas pixel per design
// unit), so the expected quads and hits are plain arithmetic.

#include "EffectsPageRig.h"

#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/SkinSession/Effects/EffectsSkinInputRouting.h"

#include <memory>

namespace quarmelo::test
{
using vornith::skin::native::EffectsPositions;
using vornith::skin::native::EffectsSkinPackage;
using vornith::skin::native::ReorderPresentation;

/** A projection control for `frame`, drawn at `quad` (the frame when empty). */
juce::var routingControl (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> frame,
                          juce::Rectangle<double> quad = {});

/** The quad's four corners as points. */
std::array<juce::Point<double>, 4> quadCorners (const juce::var& control);

/** The first control of a projection with this source id; void when none. */
juce::var controlWithId (const juce::var& projection, const juce::String& sourceId);
int countControlsWith (const juce::var& projection, const juce::Identifier& key, const juce::String& value);

struct PackageShape
{
    bool selectsDestinations = true;
    ReorderPresentation presentation = ReorderPresentation::Translated;
    /** Where each engine's views were rendered. */
    EffectsPositions resident = EffectsSkinPackage::defaultPositions;
    /** Added to the board's chassis controls (the page tabs). */
    juce::Array<juce::var> extraChassis;
};

struct EffectsRoutingRig
{
    using Routing = vornith::skin::native::EffectsSkinInputRouting;

    EffectsRoutingRig();

    /** The live x origin of each engine's module. */
    EffectsPositions livePositions() const;

    /** A package whose pedals carry every bound control and title of the
        board, framed where they would be with the pedal at its resident
        place. */
    std::shared_ptr<EffectsSkinPackage> makePackage (const PackageShape& shape = {}) const;

    /** Adopts the package as the session does: module index, then layer. */
    void adopt (std::shared_ptr<const EffectsSkinPackage> adopted);

    juce::Component& widget (const juce::String& sourceId) const;
    juce::Rectangle<int> boundsOnPage (const juce::String& sourceId) const;

    EffectsPageRig board;
    juce::Component host;
    std::shared_ptr<const EffectsSkinPackage> package;
    EffectsPositions presented = EffectsSkinPackage::defaultPositions;
    int dispatches = 0;
    std::unique_ptr<Routing> routing;
};

/** Ids of the board's rows used by the tests. */
namespace board
{
inline constexpr auto saturationDrive = "r40-8f0df27de477b4419f80ed8e";
inline constexpr auto lofiDrift = "r40-c0c13790287180c0dfd6992f";
inline constexpr auto modRate = "r40-8d6322c7315fe7666587ba55";
inline constexpr auto delayTime = "r40-25c058f6964f4e380908f20a";
inline constexpr auto saturationTitle = "r40-c93b39efbda8fac32dc0f9d3";
inline constexpr auto synthTab = "r49-ART-005-157";
inline constexpr int saturation = 2;
inline constexpr int lofi = 3;
} // namespace board
} // namespace quarmelo::test
