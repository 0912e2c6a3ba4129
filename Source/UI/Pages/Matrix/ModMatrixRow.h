#pragma once

#include "Preview/ModMatrixTypes.h"
#include "UI/Controls/ControlEnvironment.h"

#include <cstdint>

namespace vornith::ui
{
class ModMatrixPage;

/** One line of the matrix page: slot number, SOURCE well (menu, drag source,
    drop target), AMOUNT bar (drag -100..+100 %), UNI | BI switch,
    DESTINATION well (menu) and CLEAR. Every edit goes to the page's matrix
    model; the row shows the change when the next snapshot arrives. */
class ModMatrixRow : public juce::Component,
                     public juce::DragAndDropTarget
{
public:
    static constexpr int flashRefreshes = 18;

    ModMatrixRow (ModMatrixPage& page, const ControlEnvironment& environment, int slot);
    ~ModMatrixRow() override;

    /** Takes the slot's route from the snapshot and counts a flash down;
        repaints (and returns true) only when what it shows changed. */
    bool update (const preview::ModMatrixSnapshot& snapshot);

    /** Highlights the row for the next refreshes. */
    void startFlash();

    int getSlot() const noexcept { return slot; }
    const preview::ModRouting& getRoute() const noexcept { return route; }
    bool isAssigned() const noexcept { return route.source > 0; }
    bool isFlashing() const noexcept { return flashCountdown > 0; }
    bool isDepthGestureActive() const noexcept { return depthGestureActive; }
    bool isSourceDragStarted() const noexcept { return sourceDragStarted; }

    /** The source menu: 1 "NONE (CLEAR)", then 2..19 for sources 1..18. */
    juce::PopupMenu makeSourceMenu() const;
    /** What choosing `item` in the source menu does (0: dismissed). */
    void applySourceMenuResult (int item);
    /** What choosing `item` in the destination menu does (0: dismissed). */
    void applyDestinationMenuResult (int item);
    /** Routes a dropped modulation-source description into this slot. */
    void applyDrop (const juce::var& description, int x);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    preview::ModMatrixModel* model() const noexcept;
    void setHovered (bool);
    void setDragHover (bool);
    void selectSource (int source);
    void togglePolarity (int x);
    void zeroDepth();
    void routeSource (int source);
    void openSourceMenu();
    void openDestinationMenu();
    void clickColumn (int column, int x);
    std::uint64_t paintKey (bool flashing) const noexcept;

    void paintBackground (juce::Graphics&, int height) const;
    void paintTextWell (juce::Graphics&, int column, const juce::String& text, int top) const;
    void paintAmount (juce::Graphics&, int top) const;
    void paintClear (juce::Graphics&, int top) const;

    ModMatrixPage& page;
    const ControlEnvironment& environment;
    const int slot;

    preview::ModRouting route {};
    float liveValue = 0.0f;
    bool hovered = false;
    bool sourceDragStarted = false;
    bool dragHovering = false;
    bool depthGestureActive = false;
    float depthAtGestureStart = 0.0f;
    int flashCountdown = 0;
    int pressedColumn = 6;
    std::uint64_t lastPaintKey = ~std::uint64_t { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModMatrixRow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModMatrixRow)
};
} // namespace vornith::ui
