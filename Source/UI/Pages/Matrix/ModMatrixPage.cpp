/*
 * Builds the modulation matrix page: a source palette on the left, a scrolling list of slot rows,
 * a header and a close button. The page owns all of these and hands the palette and rows an
 * environment that points at its own registry and look. Model data comes in through
 * refreshFromModel, which stores a snapshot and passes it to the rows, then refreshes the palette.
 * Source choices and closing go out through callbacks. The macro knob artwork is loaded on the
 * side and reaches the palette later, guarded by a cancel flag that the destructor sets.
 */
#include "UI/Pages/Matrix/ModMatrixPage.h"

#include "UI/Pages/Matrix/FlatMatrixLook.h"
#include "UI/Pages/Matrix/MatrixTables.h"
#include "UI/Pages/Matrix/ModMatrixRow.h"
#include "UI/Pages/Matrix/ModSourcePalette.h"
#include "UI/Skin/MatrixMacroArtworkLoader.h"

namespace vornith::ui
{
namespace
{
    // Used for the layout in the constructor; resized() replaces it with modmatrix::rowHeight.
    constexpr int firstRowHeight = 44;
    constexpr int holderWidth = 1440;
    constexpr int scrollBarThickness = 12;
    constexpr int viewportX = 288;
    constexpr int viewportY = 74;
    // The row width of 1440 plus 12 for the scroll bar, so the bar never covers a row.
    constexpr int viewportWidth = 1452;
    constexpr int paletteMargin = 16;
    constexpr int paletteWidth = 248;

    wireframe::QuarmeloLookAndFeel& processFallbackLook()
    {
        // Kept until exit: pages built without a look draw through it.
        static auto* look = new wireframe::QuarmeloLookAndFeel();
        return *look;
    }
} // namespace

ModMatrixPage::ModMatrixPage (const ControlEnvironment& env, preview::ModMatrixModel* matrixModel, bool production)
    : model (matrixModel),
      productionLook (production),
      environment (env)
{
    setComponentID ("mod.matrix.page");
    // The promise is kept by paint(), which fills the full bounds first.
    setOpaque (true);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    // Value fields and actions on the page draw in their dark form.
    getProperties().set ("quarmelo.dark.editor", true);

    // This is the page's own copy of the environment. Registry and look must be set before the
    // palette and rows are made, because those are built from it.
    environment.registry = &registry;
    look = std::make_unique<FlatMatrixLook>();
    environment.lookAndFeel = look.get();

    palette = std::make_unique<ModSourcePalette> (*this, environment);
    palette->setBounds (paletteMargin, paletteMargin, paletteWidth, modmatrix::paletteDesignHeight);
    addAndMakeVisible (*palette);

    closeWell = std::make_unique<CloseWell> (*this);
    closeWell->setBounds (1632, 8, 96, 28);
    addAndMakeVisible (*closeWell);

    holder = std::make_unique<juce::Component>();
    holder->setComponentID ("mod.matrix.rows");
    holder->setSize (holderWidth, firstRowHeight * preview::modMatrixSlotCount);
    setUpViewport();

    for (int slot = 0; slot < preview::modMatrixSlotCount; ++slot)
    {
        rows[(std::size_t) slot] = std::make_unique<ModMatrixRow> (*this, environment, slot);
        holder->addAndMakeVisible (*rows[(std::size_t) slot]);
    }
    placeRows (firstRowHeight);

    // Comes last, as it needs the finished palette.
    loadMacroArtwork();
}

ModMatrixPage::~ModMatrixPage()
{
    // Background work for this page must find it gone before anything else
    // goes; then the rows end any depth drag they hold.
    cancelFlag->store (true);
    for (auto& row : rows)
        row.reset();
    // The viewport goes before the holder it shows but does not own. The look goes last, after the
    // components that draw with it.
    viewport.reset();
    holder.reset();
    closeWell.reset();
    palette.reset();
    look.reset();
}

void ModMatrixPage::setUpViewport()
{
    viewport = std::make_unique<juce::Viewport> ("mod.matrix.viewport");
    viewport->setComponentID ("mod.matrix.viewport");
    // The false leaves ownership with `holder`; otherwise the component would be deleted twice.
    viewport->setViewedComponent (holder.get(), false);
    // The bar shows whenever rows lie beyond the view, so the rows out of
    // sight are never a secret; the viewport keeps its width for it.
    viewport->setScrollBarsShown (true, false);
    viewport->setScrollBarThickness (scrollBarThickness);
    auto& bar = viewport->getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::trackColourId, matrixcolours::ground);
    bar.setColour (juce::ScrollBar::thumbColourId, matrixcolours::coolGrey);
    viewport->setBounds (viewportX, viewportY, viewportWidth, 704);
    addAndMakeVisible (*viewport);
}

void ModMatrixPage::placeRows (int rowHeight)
{
    for (int slot = 0; slot < preview::modMatrixSlotCount; ++slot)
        rows[(std::size_t) slot]->setBounds (0, rowHeight * slot, holderWidth, rowHeight);
}

void ModMatrixPage::resized()
{
    const int h = getHeight();
    // At a page height of 900 the palette is 868 high, with 16 left above and below. It never gets
    // shorter than its design height, so on a low page it runs past the bottom edge.
    palette->setBounds (paletteMargin, paletteMargin, paletteWidth, std::max (h - 32, modmatrix::paletteDesignHeight));
    // 74 above and 18 below make up the 92. At least one full row stays in view.
    viewport->setBounds (viewportX, viewportY, viewportWidth, std::max (h - 92, modmatrix::rowHeight));
    // The holder has the height of all slots whatever the page's size, and the viewport scrolls
    // over it.
    holder->setSize (holderWidth, modmatrix::rowHeight * preview::modMatrixSlotCount);
    placeRows (modmatrix::rowHeight);
}

juce::Component& ModMatrixPage::getCloseWell() noexcept
{
    return *closeWell;
}

//==============================================================================
wireframe::QuarmeloLookAndFeel& ModMatrixPage::getPageLookAndFeel() const
{
    // The environment's look is the page's own flat one after construction; the fallback covers a
    // null pointer.
    return environment.lookAndFeel != nullptr ? *environment.lookAndFeel : processFallbackLook();
}

void ModMatrixPage::setSelectedSource (int source)
{
    // Source 0 is let through, which the labels show as "-". Numbers outside the source table are
    // ignored.
    if (source < 0 || source >= (int) dsp::mod::modSourceCount)
        return;
    chooseSource (source);
}

void ModMatrixPage::chooseSource (int source)
{
    // Choosing the same source again is silent, so a listener that sets the source it was just
    // told about causes no loop.
    if (source == selectedSource)
        return;
    // Stored before the callback runs, so a listener that asks the page sees the new choice.
    selectedSource = source;
    palette->repaint();
    if (onSourceSelected)
        onSourceSelected (source);
}

void ModMatrixPage::flashSlot (int slot)
{
    if (slot < 0 || slot >= preview::modMatrixSlotCount)
        return;
    auto& row = *rows[(std::size_t) slot];
    // The answer is -1 when the row is already fully in view; the list then stays where the user
    // left it.
    const int target = modmatrix::scrollTargetFor (row.getY(), row.getHeight(), viewport->getViewPositionY(),
                                                   viewport->getViewHeight(), holder->getHeight());
    if (target >= 0)
        viewport->setViewPosition (0, target);
    // Starts after the scroll, so the flash is seen from its beginning.
    row.startFlash();
}

void ModMatrixPage::refreshFromModel (const preview::ModMatrixSnapshot& next)
{
    snapshot = next;
    // Rows are given the page's stored snapshot rather than the caller's object, which may not
    // outlive the call.
    for (auto& row : rows)
        row->update (snapshot);
    palette->refreshFromModel();
}

//==============================================================================
void ModMatrixPage::loadMacroArtwork()
{
    // The result arrives only while this page exists, so the palette is
    // still there to take it.
    auto* knobs = palette.get();
    const bool started = skin::native::startMatrixMacroArtworkLoad (
        *this, cancelFlag, [knobs] (skin::native::MatrixMacroArtworkPointer artwork)
        {
            auto& look = knobs->getMacroLook();
            // Ends the waiting state before the artwork goes in; the repaint after both shows the
            // final knobs at once.
            look.setPending (false);
            look.setArtwork (skin::native::matrixMacroFramePicker (std::move (artwork)));
            knobs->repaintMacroKnobs();
        });
    // With no load under way no callback will come, so the knobs must not be marked as pending.
    if (! started)
        return;
    palette->getMacroLook().setPending (productionLook);
    palette->repaintMacroKnobs();
}

//==============================================================================
bool ModMatrixPage::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets the key travel on to parent components. That also happens for Escape
    // with a modifier held, and when no close handler is set.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown() || ! onClose)
        return false;
    onClose();
    return true;
}

void ModMatrixPage::paint (juce::Graphics& g)
{
    // The plate has rounded corners and starts one unit in, so the ground colour has to cover what
    // it leaves bare.
    g.fillAll (matrixcolours::ground);
    paintNativeMatrixPlate (g, getLocalBounds().toFloat().reduced (1.0f), 6.0f, false);
    paintHeader (g);
}

void ModMatrixPage::paintHeader (juce::Graphics& g) const
{
    using namespace matrixcolours;
    auto& pageLook = getPageLookAndFeel();

    g.setColour (raised.brighter (0.035f));
    g.fillRoundedRectangle (284.0f, 38.0f, 1448.0f, 32.0f, 3.0f);
    g.setColour (ink.withAlpha (0.05f));
    g.fillRect (287, 38, 1729 - 287, 1);

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    // The frame is drawn by the page, beneath its children, so it must lie outside the viewport to
    // be seen: expanded by 2 with a 2 wide stroke, it covers the band from 1 to 3 units out.
    g.drawRoundedRectangle (viewport->getBounds().expanded (2).toFloat(), 3.0f, 2.0f);

    for (const auto& column : modmatrix::columns)
    {
        if (column.id == modmatrix::slotColumn)
            continue;
        // Captions of the two name columns start at the left, the others are centred over their
        // wells.
        const bool leftAligned = column.id == modmatrix::sourceColumn || column.id == modmatrix::destinationColumn;
        // The 52 is pageOriginX less an inset of 12, matched by 24 off the width. SOURCE therefore
        // starts at 340 while its well starts at 328.
        const juce::Rectangle<int> area = leftAligned
                                              ? juce::Rectangle<int> (column.x - 52, 42, column.width - 24, 24)
                                              : juce::Rectangle<int> (column.x - modmatrix::pageOriginX, 42, column.width, 24);
        pageLook.drawEngravedText (g, column.caption, area, 9.0f, 2.0f, 0.7f,
                                   leftAligned ? juce::Justification::centredLeft : juce::Justification::centred);
    }

    g.setColour (edge);
    // A fine line along the header's lower edge, just above the viewport at 74.
    g.fillRect (288, 69, 1440, 1);
}

//==============================================================================
ModMatrixPage::CloseWell::CloseWell (ModMatrixPage& owner) : page (owner)
{
    setComponentID ("mod.matrix.close");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ModMatrixPage::CloseWell::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ModMatrixPage::CloseWell::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ModMatrixPage::CloseWell::mouseUp (const juce::MouseEvent& e)
{
    // A press that is dragged off the button before release does not close the page.
    if (getLocalBounds().contains (e.getPosition()) && page.onClose)
        page.onClose();
}

void ModMatrixPage::CloseWell::paint (juce::Graphics& g)
{
    auto& look = page.getPageLookAndFeel();
    look.drawGlassPanel (g, getLocalBounds().toFloat(), 3.0f, true);
    // The highlight sits 2 units inside the glass panel, so the panel's edge stays visible while
    // hovered.
    if (hovered)
    {
        const auto inner = getLocalBounds().toFloat().reduced (2.0f);
        g.setColour (matrixcolours::raised);
        g.fillRoundedRectangle (inner, 2.0f);
        g.setColour (matrixcolours::accent());
        g.drawRoundedRectangle (inner, 2.0f, 1.0f);
    }
    look.drawEngravedText (g, "CLOSE", getLocalBounds().withTrimmedLeft (8).withTrimmedRight (8), 9.0f, 2.0f, 1.0f,
                           juce::Justification::centred);
}
} // namespace vornith::ui
