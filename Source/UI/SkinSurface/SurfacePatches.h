#pragma once

#include "UI/Skin/Package.h"

#include <functional>
#include <vector>

namespace vornith::skin::native
{
/** A re-rendered live widget laid over the skin picture, in canvas pixels. */
struct OverlayPatch
{
    /** The source id of the widget. */
    juce::String id;
    juce::Rectangle<int> bounds;
    /** Exactly bounds' width by height pixels. */
    juce::Image image;
};

/** Content for one display of a package, the size of the display's integer
    bounding box. */
struct DisplayPatch
{
    juce::String id;
    juce::Image image;
};

/** Whether every patch lies inside the canvas with an image exactly its
    bounds' size; one bad patch spoils the list. */
bool overlayPatchesFit (const std::vector<OverlayPatch>& patches, juce::Point<int> canvas);

/** Whether every patch names a display of the package and matches its
    bounding box's size. */
bool displayPatchesFit (const std::vector<DisplayPatch>& patches, const Package& package);

/** Calls `repaint` with the canvas bounds of every patch that appeared,
    vanished, moved or got a new image object between the two lists (the
    old bounds and the new ones). Equal-looking pixels in a new image
    object still count as new: only shared pixel data is the same image. */
void forEachChangedPatchArea (const std::vector<OverlayPatch>& before, const std::vector<OverlayPatch>& after,
                              const std::function<void (juce::Rectangle<int>)>& repaint);

/** Calls `repaint` with the canvas rectangle of every keyboard strip whose
    picture differs between the two sets of held notes. */
void forEachChangedKeyboardStrip (const KeyboardArt& keyboard, const KeyboardArt::HeldNotes& before,
                                  const KeyboardArt::HeldNotes& after,
                                  const std::function<void (juce::Rectangle<int>)>& repaint);
} // namespace vornith::skin::native
