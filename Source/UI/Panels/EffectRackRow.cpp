/*
 * Lays out five effect strips by an order array and lets the user rearrange them by dragging. The
 * row listens to its strips: a drag start records the strip, each move rewrites the order when
 * another slot becomes nearest, and the end settles the strip and reports the result. While a drag
 * runs, the layout leaves the dragged strip alone and outside orders are refused.
 */
#include "UI/Panels/EffectRackRow.h"

namespace vornith::ui
{
namespace
{
    bool isPermutation (const EffectRackRow::Order& order) noexcept
    {
        std::array<bool, 5> seen {};
        for (const auto effect : order)
        {
            // The range test must come first, as it guards the index into `seen`. Five values
            // within 0 to 4 and no repeats cover every effect.
            if (effect > 4 || seen[effect])
                return false;
            seen[effect] = true;
        }
        return true;
    }

    /** The rack position whose offset is nearest to x; a later position wins
        only when strictly nearer, so a tie goes to the lower one. */
    int nearestPosition (int x) noexcept
    {
        int best = 0;
        for (int position = 1; position < (int) ui044::rackStripOffsets.size(); ++position)
            if (std::abs (x - ui044::rackStripOffsets[(std::size_t) position])
                < std::abs (x - ui044::rackStripOffsets[(std::size_t) best]))
                best = position;
        return best;
    }
} // namespace

EffectRackRow::EffectRackRow (ControlEnvironment& env)
    : environment (env)
{
    setComponentID ("rack.row");
    setBounds (64, 500, 1526, 312);
    for (std::size_t i = 0; i < strips.size(); ++i)
    {
        strips[i] = std::make_unique<EffectStrip> (environment, ui044::rackStrips[i], static_cast<EffectStrip::Listener*> (this));
        addAndMakeVisible (*strips[i]);
    }
    layoutStrips (false);
}

EffectRackRow::~EffectRackRow()
{
    // The desktop's animator is shared and may still be moving a strip, so its work is cancelled
    // without jumping to the final position.
    for (auto& strip : strips)
        juce::Desktop::getInstance().getAnimator().cancelAnimation (strip.get(), false);
}

void EffectRackRow::setOrder (const Order& newOrder)
{
    if (draggedStrip != nullptr || newOrder == order || ! isPermutation (newOrder))
        return;
    order = newOrder;
    layoutStrips (false);
}

int EffectRackRow::positionOf (int effect) const noexcept
{
    for (int position = 0; position < (int) order.size(); ++position)
        if (order[(std::size_t) position] == effect)
            return position;
    return 0;
}

void EffectRackRow::refreshFromModel()
{
    for (auto& strip : strips)
        strip->refreshFlux();
}

EffectStrip* EffectRackRow::stripFor (int effect) const noexcept
{
    for (const auto& strip : strips)
        if (strip->getEffect() == effect)
            return strip.get();
    return nullptr;
}

void EffectRackRow::layoutStrips (bool animate)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (std::size_t position = 0; position < order.size(); ++position)
    {
        auto* strip = stripFor (order[position]);
        if (strip == nullptr || strip == draggedStrip)
            continue;
        const juce::Rectangle<int> target (ui044::rackStripOffsets[position], 0, strip->getWidth(), 312);
        if (strip->getBounds() == target)
            continue;
        if (animate)
            animator.animateComponent (strip, target, 1.0f, animationMs, false, 1.0, 0.0);
        else
        {
            // A slide still under way would otherwise pull the strip off the place set here.
            animator.cancelAnimation (strip, false);
            strip->setBounds (target);
        }
    }
}

//==============================================================================
void EffectRackRow::stripDragStarted (EffectStrip& strip)
{
    draggedStrip = &strip;
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&strip, false);
    // Read after the animation is cancelled, so a strip caught mid-slide is dragged from where it
    // stands.
    dragStartX = strip.getX();
    dragPosition = positionOf (strip.getEffect());
    strip.setGhosted (true);
}

void EffectRackRow::stripDragged (EffectStrip& strip, int deltaX)
{
    if (&strip != draggedStrip)
        return;

    const int x = juce::jlimit (0, ui044::rackStripOffsets.back(), dragStartX + deltaX);
    strip.setTopLeftPosition (x, 0);

    const int target = nearestPosition (x);
    if (target == dragPosition)
        return;

    // The dragged effect leaves its place and goes in at the target; the
    // others keep their relative order.
    Order next {};
    // With order 2, 3, 4, 0, 1, dragging effect 2 to position 2 writes 3 and 4, then 2, then 0 and
    // 1.
    std::size_t write = 0;
    for (const auto effect : order)
        if (effect != strip.getEffect())
        {
            if ((int) write == target)
                next[write++] = (std::uint8_t) strip.getEffect();
            next[write++] = effect;
        }
    // For the last position the loop ends with `write` at 4 before the target is met, so the
    // dragged effect is added here.
    if ((int) write == target)
        next[write++] = (std::uint8_t) strip.getEffect();

    order = next;
    dragPosition = target;
    layoutStrips (true);
}

void EffectRackRow::stripDragEnded (EffectStrip& strip)
{
    if (&strip != draggedStrip)
        return;

    // Cleared before the callback, so that setOrder is no longer refused when the owner answers
    // the report with an order.
    draggedStrip = nullptr;
    strip.setGhosted (false);
    // The dropped strip snaps into its slot, and the layout then finds it in place and animates
    // only the others.
    strip.setBounds (ui044::rackStripOffsets[(std::size_t) dragPosition], 0, strip.getWidth(), 312);
    layoutStrips (true);
    if (onOrderChanged)
        onOrderChanged (order);
}
} // namespace vornith::ui
