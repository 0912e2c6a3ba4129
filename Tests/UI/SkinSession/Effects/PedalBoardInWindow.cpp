/*
 * Opens the pedal board of an editor, finds a spot on a pedal that accepts a press, and plays a
 * pointer drag through the window. liveGrip answers in page coordinates while PointerDrag works in
 * those of its window, so a grip has to be converted before it is pressed.
 */
#include "PedalBoardInWindow.h"

#include "MessagePump.h"
#include "SessionOverEditor.h"

#include "Plugin/Editor/Artboard.h"

#include <stdexcept>

namespace quarmelo::test
{
namespace
{
juce::Component& dragFace (const vornith::ui::r73::EffectsPage& page, std::uint8_t effectId)
{
    const auto id = "r73.effects.drag-face." + juce::String (effectId);
    auto* module = page.getModule (effectId);
    if (module != nullptr)
        for (auto* child : module->getChildren())
            if (child->getComponentID() == id)
                return *child;
    throw std::logic_error (("The board has no drag face for effect " + juce::String (effectId)).toStdString());
}
} // namespace

vornith::ui::r73::EffectsPage& openPedalBoard (VornithAudioProcessorEditor& editor)
{
    auto& artboard = editor.getArtboard();
    artboard.openProductionEffects();
    dispatchPendingMessages();
    auto* page = artboard.getEffectsPage();
    if (page == nullptr || ! page->isShowing())
        throw std::logic_error ("The editor shows no pedal board");
    return *page;
}

juce::String dragFaceSourceId (const vornith::ui::r73::EffectsPage& page, std::uint8_t effectId)
{
    return dragFace (page, effectId).getProperties()["r73.sourceId"].toString();
}

juce::Point<float> liveGrip (const vornith::ui::r73::EffectsPage& page, std::uint8_t effectId)
{
    // The face turns away presses on the controls it lies under; walk it from
    // the middle outwards, row by row, for the first place it takes.
    auto& face = dragFace (page, effectId);
    const auto bounds = face.getLocalBounds();
    const auto middle = bounds.getCentreX();
    // The scan stays 4 units inside the edges. For a face 240 wide starting at 0, the middle is
    // 120 and `dx` runs from 0 to 112, so x spans 8 to 232.
    for (int y = bounds.getY() + 4; y < bounds.getBottom() - 4; y += 4)
        for (int dx = 0; dx < bounds.getWidth() / 2 - 4; dx += 4)
            for (const auto x : { middle - dx, middle + dx })
                if (face.hitTest (x, y))
                    return page.getLocalPoint (&face, juce::Point<float> ((float) x, (float) y));
    throw std::logic_error (("Every point of effect " + juce::String (effectId) + "'s face is covered").toStdString());
}

PointerDrag::PointerDrag (juce::Component& shownWindow, juce::Point<float> from)
    : window (shownWindow),
      at (from),
      time (juce::Time::currentTimeMillis())
{
    // The pointer arrives with the button up before it is pressed, and each event is stamped 20 ms
    // after the one before.
    sendPointer (window, at, false, time += 20);
    sendPointer (window, at, true, time += 20);
}

PointerDrag::~PointerDrag()
{
    if (held)
        release();
}

void PointerDrag::moveTo (juce::Point<float> to, int steps)
{
    const auto from = at;
    for (int step = 1; step <= steps; ++step)
    {
        // Each step is reckoned from the fixed start, so rounding does not pile up and the last
        // one lands on `to`. From 0 to 80 in 4 steps gives 20, 40, 60 and 80.
        at = from + (to - from) * ((float) step / (float) steps);
        sendPointer (window, at, true, time += 20);
    }
}

void PointerDrag::release()
{
    sendPointer (window, at, false, time += 20);
    // Clearing `held` keeps the destructor from sending a second release.
    held = false;
}
} // namespace quarmelo::test
