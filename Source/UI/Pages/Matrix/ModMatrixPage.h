#pragma once

#include "Preview/ModMatrixModel.h"
#include "UI/Controls/ControlEnvironment.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::ui
{
class FlatMatrixLook;
class ModMatrixRow;
class ModSourcePalette;

/** The full-window page on which the user edits the 24 routes of the
    modulation matrix: the source palette on the left, the column header, a
    scrolling list of the rows and a CLOSE well. It works only through the
    matrix model and the snapshot its owner pushes in at 30 Hz; it reads no
    parameter itself. Every child draws with the page's FlatMatrixLook. */
class ModMatrixPage : public juce::Component
{
public:
    class CloseWell;

    static constexpr int designWidth = 1888;
    static constexpr int designHeight = 983;

    ModMatrixPage (const ControlEnvironment& environment, preview::ModMatrixModel* model, bool productionLook);
    ~ModMatrixPage() override;

    std::function<void()> onClose;
    std::function<void()> onEditUtilityEnvelope;
    std::function<void (int)> onSourceSelected;

    /** Makes `source` (0..18) the selected one and tells onSourceSelected;
        other numbers and the current source change nothing. */
    void setSelectedSource (int source);

    /** Scrolls a row that is not fully in view into view, then highlights it
        for the next 18 refreshes; nothing for a slot outside 0..23. */
    void flashSlot (int slot);

    /** Takes the owner's snapshot and updates rows and palette. */
    void refreshFromModel (const preview::ModMatrixSnapshot& snapshot);

    /** The look every part of the page draws with. */
    wireframe::QuarmeloLookAndFeel& getPageLookAndFeel() const;

    preview::ModMatrixModel* getModel() const noexcept { return model; }
    int getSelectedSource() const noexcept { return selectedSource; }
    const ControlEnvironment& getEnvironment() const noexcept { return environment; }
    bool hasProductionLook() const noexcept { return productionLook; }
    const preview::ModMatrixSnapshot& getSnapshot() const noexcept { return snapshot; }

    /** What a row menu, a drop or a palette click does with a source it
        chose: when it differs from the selected one, select it, repaint the
        palette and tell onSourceSelected. */
    void chooseSource (int source);

    ModSourcePalette& getPalette() noexcept { return *palette; }
    ModMatrixRow& getRow (int slot) noexcept { return *rows[(std::size_t) slot]; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    juce::Component& getRowsHolder() noexcept { return *holder; }
    juce::Component& getCloseWell() noexcept;

    /** Set when the page goes, so background work for it posts nothing. */
    std::shared_ptr<std::atomic<bool>> getCancelFlag() const noexcept { return cancelFlag; }

    /** Starts loading the macro knobs' pictures in the background; until
        they arrive the knobs draw nothing, and without artwork (or after a
        failed load) they stay vector knobs. */
    void loadMacroArtwork();

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void placeRows (int rowHeight);
    void setUpViewport();
    void paintHeader (juce::Graphics&) const;

    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>> (false);
    preview::ModMatrixModel* model;
    const bool productionLook;
    std::vector<BoundControl*> registry;
    ControlEnvironment environment;
    preview::ModMatrixSnapshot snapshot {};
    int selectedSource = 1;

    std::unique_ptr<FlatMatrixLook> look;
    std::unique_ptr<ModSourcePalette> palette;
    std::unique_ptr<CloseWell> closeWell;
    std::unique_ptr<juce::Component> holder;
    std::unique_ptr<juce::Viewport> viewport;
    std::array<std::unique_ptr<ModMatrixRow>, preview::modMatrixSlotCount> rows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModMatrixPage)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModMatrixPage)
};

/** The CLOSE button at the page's top right. */
class ModMatrixPage::CloseWell : public juce::Component
{
public:
    explicit CloseWell (ModMatrixPage& page);

    bool isHovered() const noexcept { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    ModMatrixPage& page;
    bool hovered = false;
};
} // namespace vornith::ui
