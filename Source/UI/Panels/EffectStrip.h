#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/StripGeometry.h"
#include "UI/Panels/RackStripTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vornith::ui
{
class ChoiceSelector;

/** One effect of the rack row: the bound controls that lie inside its strip
    rectangle, the captions printed there and a drag handle. Dragging the
    handle sideways is reported to the listener, which moves the strip.

    The modulation strip shows its flux-only controls and captions only while
    the first modulation type is chosen; the owner re-evaluates that on every
    refresh (`refreshFlux`). */
class EffectStrip : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void stripDragStarted (EffectStrip&) = 0;
        virtual void stripDragged (EffectStrip&, int deltaX) = 0;
        virtual void stripDragEnded (EffectStrip&) = 0;
    };

    /** A caption of the strip, in the strip's own coordinates. */
    struct LocalLabel
    {
        ui044::RackLabel row;
        juce::Rectangle<int> area;
        bool fluxOnly = false;
    };

    EffectStrip (ControlEnvironment& environment, const wireframe::StripGeometry& geometry, Listener* listener);
    ~EffectStrip() override;

    /** True for "mod.flux.range", "mod.flux.time", "mod.flux.shape" and "mod.flux.drive". */
    static bool isFluxOnlyControl (preview::Control control) noexcept;

    const wireframe::StripGeometry& getGeometry() const noexcept { return geometry; }
    int getEffect() const noexcept { return geometry.effect; }

    /** While dragged: translucent and in front of the other strips. */
    void setGhosted (bool shouldBeGhosted);
    bool isGhosted() const noexcept { return ghosted; }
    bool isDragging() const noexcept { return dragging; }

    /** Shows or hides the flux-only controls and captions for the current
        modulation type; repaints only on change. Allocation-free. */
    void refreshFlux();
    bool isFluxVisible() const noexcept { return fluxVisible; }

    const std::vector<LocalLabel>& getLabels() const noexcept { return labels; }
    const std::vector<BoundControl*>& getControls() const noexcept { return controls; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool contains (int x, int y, int w, int h) const noexcept;
    void addLabels();
    void addKnobs();
    void addChoices();
    void addTabsAndSwitches();
    void own (std::unique_ptr<juce::Component> component, BoundControl& bound, juce::Rectangle<int> designArea);
    int fluxChoiceCount() const;

    ControlEnvironment& environment;
    wireframe::StripGeometry geometry;
    Listener* listener;
    bool dragging = false;
    bool ghosted = false;
    std::vector<LocalLabel> labels;
    std::vector<std::unique_ptr<juce::Component>> children;
    std::vector<BoundControl*> controls;
    ChoiceSelector* modTypeSelector = nullptr;
    preview::Control modType {};
    std::vector<juce::Component*> fluxOnly;
    bool fluxVisible = true;
    int modTypeChoices = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectStrip)
};
} // namespace vornith::ui
