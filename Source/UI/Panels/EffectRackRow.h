#pragma once

#include "UI/Panels/EffectStrip.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace vornith::ui
{
/** The five effect strips side by side in rack order (position to effect
    id), in the artboard's companion layer. Dragging a strip's handle
    reorders the rack: the other strips slide aside while the dragged one
    follows the pointer, and the row reports its order when the drag ends. */
class EffectRackRow : public juce::Component, private EffectStrip::Listener
{
public:
    using Order = std::array<std::uint8_t, 5>;

    explicit EffectRackRow (ControlEnvironment& environment);
    ~EffectRackRow() override;

    /** Called once at the end of every strip drag with the row's order, also
        when the drop left the order unchanged. */
    std::function<void (const Order&)> onOrderChanged;

    /** Takes a new order unless a strip is being dragged, the order is the
        current one or it is not a permutation of 0..4. */
    void setOrder (const Order& order);
    const Order& getOrder() const noexcept { return order; }

    /** The first position holding the effect id; 0 when none does. */
    int positionOf (int effect) const noexcept;

    /** What the refresh tick asks of the row besides its bound controls:
        the modulation strip's flux controls follow the modulation type. */
    void refreshFromModel();

    EffectStrip& strip (std::size_t index) noexcept { return *strips[index]; }
    bool isDragging() const noexcept { return draggedStrip != nullptr; }

    static constexpr int animationMs = 110;

private:
    void stripDragStarted (EffectStrip&) override;
    void stripDragged (EffectStrip&, int deltaX) override;
    void stripDragEnded (EffectStrip&) override;

    void layoutStrips (bool animate);
    EffectStrip* stripFor (int effect) const noexcept;

    ControlEnvironment& environment;
    std::array<std::unique_ptr<EffectStrip>, 5> strips;
    Order order { 2, 3, 4, 0, 1 };
    EffectStrip* draggedStrip = nullptr;
    int dragStartX = 0;
    int dragPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectRackRow)
};
} // namespace vornith::ui
