/*
 * Starts modulation-source drags and draws what the user sees of them. A handle waits until the
 * pointer has moved far enough, then beginSourceDrag() finds the enclosing drag container and
 * gives it the payload together with a picture of a temporary chip. From there JUCE carries the
 * drag.
 */
#include "UI/Controls/ModSourceDrag.h"

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/ModDragPayload.h"

namespace vornith::ui::moddrag
{
DragImageChip::DragImageChip (wireframe::QuarmeloLookAndFeel& lookToUse, juce::String sourceName)
    : look (&lookToUse), name (std::move (sourceName))
{
    setInterceptsMouseClicks (false, false);
    setSize (width, height);
}

void DragImageChip::paint (juce::Graphics& g)
{
    // The layer fades plate and text as one to 85 percent; fading them separately would let the
    // plate show through the letters.
    g.beginTransparencyLayer (0.85f);
    look->drawGlassPanel (g, getLocalBounds().toFloat(), 3.0f, true);
    look->drawEngravedText (g, name, getLocalBounds().reduced (8, 2), 10.0f, 1.2f, 1.0f,
                            juce::Justification::centredLeft);
    g.endTransparencyLayer();
}

juce::Image dragImageFor (wireframe::QuarmeloLookAndFeel& look, int source)
{
    DragImageChip chip (look, sourceName (source));
    // The chip need not be on screen, and the image keeps its own pixels after the chip is gone.
    return chip.createComponentSnapshot (chip.getLocalBounds(), true, 1.0f);
}

void beginSourceDrag (juce::Component& from, wireframe::QuarmeloLookAndFeel& look, int source, int slot)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&from);
    if (container == nullptr)
        return;

    container->startDragging (makePayload (source, slot), &from,
                              juce::ScaledImage (dragImageFor (look, source), 1.0), false, nullptr,
                              nullptr);
}

ModSourceHandle::ModSourceHandle (wireframe::QuarmeloLookAndFeel& lookToUse, int sourceToDrag)
    : look (&lookToUse), source (sourceToDrag)
{
}

void ModSourceHandle::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void ModSourceHandle::mouseDrag (const juce::MouseEvent& event)
{
    // The flag limits a press to one drag start, as JUCE keeps sending drag events while the
    // pointer moves.
    if (dragging || event.position.getDistanceFrom (event.mouseDownPosition) <= dragThreshold)
        return;

    dragging = true;
    repaint();
    beginSourceDrag (*this, *look, source, -1);
}

void ModSourceHandle::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    repaint();
}

void ModSourceHandle::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const juce::Rectangle<float> grip { centre.x - 6.0f, centre.y - 12.0f, 12.0f, 24.0f };
    if (! isOnDarkEditor (*this))
    {
        look->drawDragHandle (g, grip, dragging);
        return;
    }

    // The look's grip is dark ink, which a dark editor would swallow: the
    // same three dots in the dark editors' light ink.
    g.setColour (juce::Colour (0xffeee9dfu).withAlpha (dragging ? 1.0f : 0.62f));
    // For a grip centred at y = 20 the dots sit at 13, 20 and 27.
    for (const float offset : { -7.0f, 0.0f, 7.0f })
        g.fillEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre ({ grip.getCentreX(), grip.getCentreY() + offset }));
}
} // namespace vornith::ui::moddrag
