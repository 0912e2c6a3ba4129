#pragma once

#include "EffectsLiveBoard.h"
#include "SurfaceMaterials.h"

#include "SkinPictures.h"

#include <array>
#include <vector>

namespace quarmelo::skinart::effects
{
using quarmelo::test::RgbaPicture;

/** How one console's pedal board is finished. */
struct BoardLook
{
    juce::String family;
    Surface board, cheek, rail, pedal;
    juce::Colour pedalCap, pedalPointer, railCap, railPointer;
    /** A smoked satin plate set into the board's top round the editor's
        reorder hint, which it prints in dark ink. */
    bool hintPlate = false;

    /** Each look's surfaces are seeded from the skin's own seed. */
    static BoardLook silverConsole (std::uint64_t seed);
    static BoardLook emberWalnut (std::uint64_t seed);
    static BoardLook blackConsole (std::uint64_t seed);
    /** Silver's layout and file names on a verdigris board. */
    static BoardLook verdigris (std::uint64_t seed);
};

/** Page units to picture pixels at a fixed scale. */
struct PixelGrid
{
    float scale = 2.0f;

    juce::Rectangle<int> toPixels (juce::Rectangle<int> page) const;
    juce::Point<int> canvas() const;
    /** Where the picture of the module at `slot` starts. */
    juce::Point<int> rasterOrigin (int slot, juce::Rectangle<int> moduleFrame) const;
};

/** A knob photographed at its 129 states (value k / 128), each picture the
    knob's whole patch, opaque. */
struct KnobArt
{
    LiveControl control;
    /** In the pixels of the picture it belongs to (pedal or board). */
    juce::Rectangle<int> bounds;
    std::vector<RgbaPicture> frames;
};

inline constexpr int knobStates = 129;
inline constexpr int restingState = 32;

/** One pedal: its picture with the housing as alpha, knobs at rest. */
struct PedalArt
{
    int engine = 0;
    /** Module frame at its default slot, in page units. */
    juce::Rectangle<int> moduleFrame;
    RgbaPicture layer;
    std::vector<KnobArt> knobs;
    /** Page controls measured at each slot 0..4. */
    std::array<std::vector<LiveControl>, 5> controlsAt;
    /** Housing plate frame within the module picture. */
    juce::Rectangle<int> housing;
};

/** The board without pedals, its rail knobs and the pedals' shadow. */
struct ChassisArt
{
    RgbaPicture plain;
    /** `plain` with a pedal's shadow cast at every slot: what lies under the
        pedals in the order backgrounds. */
    RgbaPicture grounded;
    std::vector<KnobArt> railKnobs;
    std::vector<LiveControl> controls;
    /** A pedal's drop shadow (alpha) and where it lies from the pedal's
        raster origin. */
    RgbaPicture shadow;
    juce::Point<int> shadowOffset;
};

/** Renders the board of one look from the live page. */
class PedalBoardArtist
{
public:
    PedalBoardArtist (LiveBoard& board, PixelGrid grid);

    /** The board with its rail. The widgets the effects skin session
        paints over show in their chrome only, as the page draws them. */
    ChassisArt chassis (const BoardLook& look);
    /** An engine's pedal; `presented`: its views carry live presentations
        (version 3), which decide, as the session reads them, which of its
        widgets the session paints over and show in their chrome only. */
    PedalArt pedal (const BoardLook& look, int engine, bool presented);

    const PixelGrid grid;

private:
    /** The page frames of the controls the session paints over, each asked
        about as a part described with `presented` would project it. */
    std::vector<juce::Rectangle<int>> repaintedFrames (const std::vector<LiveControl>& controls, bool presented) const;

    LiveBoard& board;
    juce::Image boardPaint, modulesPaint;
    /** The same paintings with every widget in its chrome only. */
    juce::Image boardChrome, modulesChrome;
};

/** Alpha-composites `layer` over an opaque picture at (x, y). */
void compositeOver (RgbaPicture& target, const RgbaPicture& layer, int x, int y);
/** The picture of `engine`'s pedal placed at `slot` over the grounded board,
    cropped to the pedal. */
RgbaPicture pedalView (const ChassisArt& chassis, const PedalArt& pedal, const PixelGrid& grid, int slot);
/** The whole board with every pedal at its slot of `order`. */
RgbaPicture orderBackground (const ChassisArt& chassis, const std::array<const PedalArt*, 5>& pedals,
                             const PixelGrid& grid, const EngineOrder& order);
/** An opaque picture of an ARGB image. */
RgbaPicture pictureOf (const juce::Image& image);
/** Every one of the 120 orders of five engines, in lexicographic order. */
std::vector<EngineOrder> allEngineOrders();
} // namespace quarmelo::skinart::effects
