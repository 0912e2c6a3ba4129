#pragma once

// The pictures of one skin's main page, before they are written in the
// skin's format: the background, every rotary's 129 positions, the display
// quads and the keyboard's 32 key states, all in canvas pixels. A tilted
// skin's pictures are already seen through its camera.

#include "CanvasGeometry.h"
#include "LiveMainPage.h"
#include "SkinRecipe.h"

#include <array>

namespace quarmelo::skinart
{
/** Rotary positions photographed: value k / 128 for k = 0..128. */
constexpr int rotaryStates = 129;

using Quad = std::array<juce::Point<double>, 4>;

struct RotaryPictures
{
    const MeasuredWidget* widget = nullptr;
    juce::Rectangle<int> bounds;
    std::vector<juce::Image> frames;
};

struct DisplayQuad
{
    const MeasuredWidget* widget = nullptr;
    Quad quad;
};

struct KeyboardPictures
{
    juce::Rectangle<int> bounds;
    int firstNote = 0;
    int lastNote = 0;
    /** Strips as (x relative to bounds, width, first note). */
    std::vector<std::array<int, 3>> strips;
    std::array<juce::Image, 32> frames;
};

struct MainPagePictures
{
    juce::Point<int> canvas;
    juce::Image background;
    std::vector<RotaryPictures> rotaries;
    std::vector<DisplayQuad> displays;
    std::optional<KeyboardPictures> keyboard;
    /** Where each page point lands in the picture (a camera tilt, or the plain
        page-to-canvas scale). */
    std::function<juce::Point<double> (juce::Point<double>)> toPicture;
};

/** The smallest pixel rectangle holding a quad. */
juce::Rectangle<int> enclosingPixels (const Quad& quad);

/** Decoded bytes a keyboard's 32 pictures may take (the product's keyboard
    budget). */
constexpr std::uint64_t keyboardArtBudget = std::uint64_t (96) * 1024 * 1024;

/** The part of the keys' pixels the keyboard pictures cover: all of it when
    32 pictures of it fit the keyboard budget, else its lower part (the
    fronts, where a key going down shows), as tall as fits. */
juce::Rectangle<int> keyboardArtBounds (juce::Rectangle<int> keys);

/** Photographs the live page in the recipe's material and camera. */
MainPagePictures photographMainPage (LiveMainPage& page, const SkinRecipe& recipe, const CanvasGeometry& geometry);

/** The picture quad of a page rectangle: its corners top-left, top-right,
    bottom-right, bottom-left carried into the picture. */
Quad pictureQuad (const MainPagePictures& pictures, juce::Rectangle<int> frame);
} // namespace quarmelo::skinart
