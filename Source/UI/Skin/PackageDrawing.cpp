// Looking up and drawing the pictures of a loaded main-page skin, in canvas
// pixels: the caller sets the transform to the screen and the clip.

#include "UI/Skin/Package.h"

#include <algorithm>
#include <cmath>

namespace vornith::skin::native
{
// A binary search, so the frames must be sorted by rising value and there must be at least one;
// readFrames refuses a list out of order.
const RotaryFrame& ControlArt::closestFrame (float value) const
{
    // Without this, positive infinity would pick the last frame; like NaN, it is shown as 0
    // instead.
    if (! std::isfinite (value))
        value = 0.0f;

    const auto later = std::lower_bound (frames.begin(), frames.end(), value,
                                         [] (const RotaryFrame& frame, float wanted) { return frame.value < wanted; });

    if (later == frames.end())
        return frames.back();

    if (later == frames.begin())
        return frames.front();

    const auto earlier = std::prev (later);
    // An exact tie goes to the earlier frame. With frames at 0, 0.5 and 1, a value of 0.25 draws
    // the 0 frame and 0.3 the 0.5 frame.
    return (later->value - value) >= (value - earlier->value) ? *earlier : *later;
}

const ControlArt* Package::findControl (const juce::String& controlId) const
{
    const auto found = std::find_if (controls.begin(), controls.end(),
                                     [&] (const ControlArt& control) { return control.id == controlId; });
    // The pointer leads into the controls vector, so adding a control may leave it dangling.
    return found != controls.end() ? &*found : nullptr;
}

const DisplayPlane* Package::findDisplay (const juce::String& displayId) const
{
    const auto found = std::find_if (displays.begin(), displays.end(),
                                     [&] (const DisplayPlane& display) { return display.id == displayId; });
    return found != displays.end() ? &*found : nullptr;
}

void Package::drawBackground (juce::Graphics& g) const
{
    g.drawImageAt (background, 0, 0);
}

bool Package::drawControl (juce::Graphics& g, const juce::String& controlId, float value) const
{
    const auto* control = findControl (controlId);

    if (control == nullptr)
        return false;

    // Nothing is scaled: readFrames accepts only frames of the bounds' size, so the corner is
    // enough.
    g.drawImageAt (control->closestFrame (value).image, control->bounds.getX(), control->bounds.getY());
    return true;
}

void Package::drawForeground (juce::Graphics& g) const
{
    if (foreground.isValid())
        g.drawImageAt (foreground, 0, 0);
}
} // namespace vornith::skin::native
