// Moving pedals: the drag by a pedal's body or title, the slot menu of the
// title, and laying the modules out in the order shown.

#include "UI/Pages/Effects/EffectsPageImpl.h"

namespace vornith::ui::r73
{
namespace
{
namespace fx = effectsGeometry;

/** A press has to travel this far before the pedal moves, so a click on the
    title still opens its menu. */
constexpr float dragThreshold = 5.0f;
constexpr float draggedAlpha = 0.72f;
constexpr int lastModuleX = fx::moduleX + 4 * fx::moduleStep;

// Both positions are in the component's own coordinates at the time of the event, so the
// difference stays the whole travel since the press even while the pedal moves under the pointer.
float travelledX (const juce::MouseEvent& e)
{
    return e.position.x - e.mouseDownPosition.x;
}

float travelled (const juce::MouseEvent& e)
{
    return e.position.getDistanceFrom (e.mouseDownPosition);
}

float pageXOfPress (const juce::Component& component, const juce::Component& page, const juce::MouseEvent& e)
{
    return page.getLocalPoint (&component, e.mouseDownPosition).x;
}
} // namespace

void EffectsPage::Impl::layoutModules()
{
    for (int position = 0; position < 5; ++position)
    {
        const auto effect = order[(std::size_t) position];
        // The dragged pedal stays where the pointer holds it while the others close up around it.
        // Whoever ends a drag clears drag.active first, or this would leave the pedal between
        // slots.
        if (drag.active && drag.effectId == effect)
            continue;
        modules[effect]->setTopLeftPosition (fx::moduleX + fx::moduleStep * position, fx::moduleY);
    }
}

int EffectsPage::Impl::positionOf (std::uint8_t effectId) const noexcept
{
    return (int) (std::find (order.begin(), order.end(), effectId) - order.begin());
}

bool EffectsPage::Impl::dragged (std::uint8_t effectId, float grabX, float pageX, float distance)
{
    if (! drag.active)
    {
        // Travel in any direction counts here, although the pedal only moves sideways. Returning
        // false tells Title to let its button handle the event.
        if (distance < dragThreshold)
            return false;
        drag.effectId = effectId;
        drag.moduleStartX = modules[effectId]->getX();
        drag.savedOrder = order;
        drag.active = true;
        modules[effectId]->setAlpha (draggedAlpha);
        modules[effectId]->toFront (false);
    }
    if (drag.effectId != effectId)
        return false;
    moveDrag (effectId, grabX, pageX);
    return true;
}

void EffectsPage::Impl::moveDrag (std::uint8_t effectId, float grabX, float pageX)
{
    // The place is the start plus the whole travel, so rounding does not add up over events. With
    // slots 260 apart from 128, a pedal dragged 140.4 units from slot 0 sits at x 268, and 140 /
    // 260 rounds to slot 1; at 130 units the half still rounds to 0.
    const int x = juce::jlimit (fx::moduleX, lastModuleX,
                                drag.moduleStartX + (int) roundHalfToEven ((double) (pageX - grabX)));
    modules[effectId]->setTopLeftPosition (x, fx::moduleY);

    const int target = dropPositionForModuleX (x);
    if (positionOf (effectId) == target)
        return;
    // Dragging effect 2 to slot 1 turns { 2, 3, 4, 0, 1 } into { 3, 2, 4, 0, 1 }; layoutModules
    // then moves effect 3 into slot 0 and leaves effect 2 at the pointer.
    order = withEffectAt (order, effectId, target);
    layoutModules();
}

bool EffectsPage::Impl::released (std::uint8_t effectId)
{
    if (! drag.active || drag.effectId != effectId)
        return false;
    // Cleared before layoutModules, so the pedal is no longer skipped and snaps into its slot.
    drag.active = false;
    drag.effectId = -1;
    modules[effectId]->setAlpha (1.0f);
    layoutModules();
    reportOrder();
    return true;
}

void EffectsPage::Impl::cancelDrag()
{
    if (! drag.active)
        return;
    const auto effect = (std::uint8_t) drag.effectId;
    order = drag.savedOrder;
    drag.active = false;
    drag.effectId = -1;
    modules[effect]->setAlpha (1.0f);
    layoutModules();
}

void EffectsPage::Impl::reportOrder()
{
    if (page.onOrderChanged)
        page.onOrderChanged (order);
}

void EffectsPage::Impl::moveToSlot (std::uint8_t effectId, int position)
{
    // A running drag first goes back to its saved order, so the menu's move applies to that order
    // and layoutModules skips no pedal.
    cancelDrag();
    order = withEffectAt (order, effectId, position);
    layoutModules();
    reportOrder();
}

void EffectsPage::Impl::showPedalMenu (std::uint8_t effectId, juce::Component* anchor)
{
    auto menu = makePedalMenu (order, effectId);
    menu.setLookAndFeel (&look());
    // The menu answers later, when the page may be gone, hence the weak reference. The effect id
    // is captured and not its slot, since the order can change while the menu is open.
    menu.showMenuAsync (popupOptionsFor (environment, anchor, juce::PopupMenu::Options().withMaximumNumColumns (1)),
                        [safePage = juce::WeakReference<EffectsPage> (&page), effectId] (int result)
                        {
                            if (safePage != nullptr)
                                safePage->choosePedalPosition (effectId, result);
                        });
}

juce::PopupMenu makePedalMenu (const EffectsPage::Order& order, std::uint8_t effectId)
{
    const auto current = (int) (std::find (order.begin(), order.end(), effectId) - order.begin());
    juce::PopupMenu positions;
    // Ids start at 1 because JUCE reports a dismissed menu as 0. With { 2, 3, 4, 0, 1 }, effect 4
    // is at index 2, so "Slot 3" is ticked.
    for (int slot = 1; slot <= 5; ++slot)
        positions.addItem (slot, "Slot " + juce::String (slot), true, slot - 1 == current);

    juce::PopupMenu menu;
    menu.addSubMenu ("Position", positions);
    return menu;
}

void EffectsPage::choosePedalPosition (std::uint8_t effectId, int menuResult)
{
    if (! isEnabled() || effectId > 4 || menuResult < 1 || menuResult > 5)
        return;
    impl->moveToSlot (effectId, menuResult - 1);
}

//==============================================================================
EffectsPage::Impl::DragFace::DragFace (Impl& owner, std::uint8_t shownEffect) : impl (owner), effectId (shownEffect)
{
    setComponentID ("r73.effects.drag-face." + juce::String (shownEffect));
    getProperties().set ("projectedFollowNativeMovement", true);
    getProperties().set ("nativeSkinInputOnly", true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

// The face gives way to bound controls and buttons that overlap it, whichever is in front, so
// their presses reach them. Only visibility is checked, so a disabled control still keeps its area
// from starting a drag.
bool EffectsPage::Impl::DragFace::hitTest (int x, int y)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || ! getLocalBounds().contains (x, y))
        return false;

    const auto point = parent->getLocalPoint (this, juce::Point<int> (x, y));
    for (auto* sibling : parent->getChildren())
    {
        if (sibling == this || ! sibling->isVisible() || ! sibling->getBounds().contains (point))
            continue;
        if (dynamic_cast<BoundControl*> (sibling) != nullptr || dynamic_cast<juce::Button*> (sibling) != nullptr)
            return false;
    }
    return true;
}

void EffectsPage::Impl::DragFace::mouseDown (const juce::MouseEvent& e)
{
    grabX = pageXOfPress (*this, impl.page, e);
}

void EffectsPage::Impl::DragFace::mouseDrag (const juce::MouseEvent& e)
{
    if (isEnabled())
        impl.dragged (effectId, grabX, grabX + travelledX (e), travelled (e));
}

void EffectsPage::Impl::DragFace::mouseUp (const juce::MouseEvent&)
{
    // Not tied to isEnabled, so a drag under way still ends if the face was disabled meanwhile;
    // without a drag this does nothing.
    impl.released (effectId);
}

//==============================================================================
EffectsPage::Impl::Title::Title (Impl& owner, std::uint8_t shownEffect, const juce::String& caption)
    : juce::TextButton (caption), impl (owner), effectId (shownEffect)
{
    setComponentID ("r73.effects.title." + juce::String (shownEffect));
    getProperties().set ("projectedFollowNativeMovement", true);
    setTooltip ("Click for position; drag any pedal to reorder effects");
}

void EffectsPage::Impl::Title::mouseDown (const juce::MouseEvent& e)
{
    grabX = pageXOfPress (*this, impl.page, e);
    juce::TextButton::mouseDown (e);
}

void EffectsPage::Impl::Title::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    if (! impl.dragged (effectId, grabX, grabX + travelledX (e), travelled (e)))
        juce::TextButton::mouseDrag (e);
}

void EffectsPage::Impl::Title::mouseUp (const juce::MouseEvent& e)
{
    if (impl.drag.active && impl.drag.effectId == effectId)
    {
        // A JUCE button clicks on release only if it was down. Setting it to normal first lets the
        // base finish the press without a click, so a drag does not open the slot menu.
        setState (juce::Button::buttonNormal);
        juce::TextButton::mouseUp (e);
        impl.released (effectId);
        return;
    }
    juce::TextButton::mouseUp (e);
}
} // namespace vornith::ui::r73
