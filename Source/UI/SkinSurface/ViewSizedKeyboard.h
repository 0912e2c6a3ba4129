#pragma once

#include "UI/Skin/KeyboardArt.h"

#include <memory>
#include <vector>

namespace vornith::skin::native
{
/** The photographed keyboard kept resampled to the size it is shown at.

    Its strips are large pictures drawn through the fit transform with
    high-quality resampling, which on every full repaint costs as much as
    the rest of the skin. The copy is built once per size and keyboard;
    when held notes change a strip's picture, only the pixels around that
    strip are cleared and drawn again (its neighbours included, so the
    shared edge pixels come out as in a full build). */
class ViewSizedKeyboard
{
public:
    void draw (juce::Graphics& g, const std::shared_ptr<const KeyboardArt>& keyboard,
               const KeyboardArt::HeldNotes& held, const juce::AffineTransform& canvasToView);

    /** Lets go of the copy and the keyboard it was made from. */
    void clear();

private:
    bool isCurrent (const std::shared_ptr<const KeyboardArt>& keyboard, const juce::AffineTransform& toPixels) const noexcept;
    void rebuild (const std::shared_ptr<const KeyboardArt>& keyboard, const KeyboardArt::HeldNotes& held,
                  const juce::AffineTransform& toPixels);
    void redrawChangedStrips (const KeyboardArt& keyboard, const KeyboardArt::HeldNotes& held);
    void render (const KeyboardArt& keyboard, const KeyboardArt::HeldNotes& held, juce::Rectangle<int> region);

    std::weak_ptr<const KeyboardArt> madeFrom;
    juce::AffineTransform madeWith;
    /** Where the copy lies, in device pixels of the component. */
    juce::Rectangle<int> area;
    std::vector<int> stripFrames;
    juce::Image resampled;
};
} // namespace vornith::skin::native
