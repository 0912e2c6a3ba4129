/*
 * Draws one slot of the modulation matrix and turns clicks, drags, menu choices and drops on it
 * into edits. update() copies the slot's route and live source value out of a snapshot and asks
 * for a repaint only when a packed key of the visible state has changed. Edits go to the page's
 * matrix model and leave the row's own route alone, so they show once a later snapshot brings them
 * back. Depth follows the mouse between the begin and end of a gesture, while the other columns
 * act when the button is released.
 */
#include "UI/Pages/Matrix/ModMatrixRow.h"

#include "UI/Controls/DestinationMenu.h"
#include "UI/Controls/ModDragPayload.h"
#include "UI/Controls/ModSourceDrag.h"
#include "UI/Pages/Matrix/FlatMatrixLook.h"
#include "UI/Pages/Matrix/MatrixTables.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"
#include "UI/Pages/Matrix/ModSourcePalette.h"

#include <cmath>

namespace vornith::ui
{
namespace
{
    // Menu ids are the source number plus one, because JUCE reports a dismissed menu as 0; "no
    // source" (0) therefore gets id 1.
    constexpr int sourceMenuClearItem = 1;
    // Depth in percent for an empty slot that receives its first source.
    constexpr int newRouteDepth = 25;
    // Pixels the mouse must travel from the press before a press on the source well becomes a drag
    // instead of a click.
    constexpr float sourceDragDistance = 4.0f;
    /** The middle of the polarity switch: right of it is BI. */
    constexpr int polaritySplitX = 743;

    // Maps -2..+2 onto 12 bits in steps of 1/1024: 0 gives 2048, 0.25 gives 2304, and 2 would give
    // 4096 but is held at 4095. The limit keeps a value from spilling into the neighbouring fields
    // of paintKey().
    std::uint64_t quantised (float value) noexcept
    {
        return (std::uint64_t) juce::jlimit (0L, 4095L, std::lround ((value + 2.0f) * 1024.0f));
    }
} // namespace

ModMatrixRow::ModMatrixRow (ModMatrixPage& owner, const ControlEnvironment& env, int slotIndex)
    : page (owner), environment (env), slot (slotIndex)
{
    // Component ids count from one, so slot 0 is "mod.matrix.row.1".
    setComponentID ("mod.matrix.row." + juce::String (slot + 1));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// This reaches the model through the page, so the row must go before the page's model pointer
// does; the page declares its rows after that pointer, which gives that order.
ModMatrixRow::~ModMatrixRow()
{
    // The host never sees a depth gesture without its end.
    if (depthGestureActive)
        if (auto* matrix = model())
            matrix->endDepthGesture (slot);
}

// May be null, so each path that edits checks it before use; zeroDepth(), routeSource() and
// clickColumn() rely on their callers having done so.
preview::ModMatrixModel* ModMatrixRow::model() const noexcept
{
    return page.getModel();
}

//==============================================================================
bool ModMatrixRow::update (const preview::ModMatrixSnapshot& snapshot)
{
    route = snapshot.routes[(std::size_t) slot];
    // Source 0 means no source; that and any number outside the value array read as a live value
    // of 0 rather than indexing with it.
    const bool knownSource = route.source >= 1 && route.source < (int) snapshot.sourceValues.size();
    liveValue = knownSource ? snapshot.sourceValues[(std::size_t) route.source] : 0.0f;

    // Read before the countdown drops, so it tells whether the highlight will still be on
    // afterwards. At a count of 1 it is false while the count goes to 0, which changes the key and
    // triggers the repaint that removes the highlight.
    const bool flashing = flashCountdown > 1;
    if (flashCountdown > 0)
        --flashCountdown;

    const auto key = paintKey (flashing);
    // A key uses 40 bits, so it can't equal the initial all-ones value, and the first update
    // always repaints.
    if (key == lastPaintKey)
        return false;
    lastPaintKey = key;
    repaint();
    return true;
}

// Packs what the row shows into 5 + 7 + 12 + 12 + 1 + 1 + 1 + 1 bits. Each shift must match the
// width of the field added after it. Any new state that paint() takes from the snapshot has to go
// in here too, or a change in it will not cause a repaint.
std::uint64_t ModMatrixRow::paintKey (bool flashing) const noexcept
{
    std::uint64_t key = (std::uint64_t) (route.source & 0x1F);
    key = (key << 7) | (std::uint64_t) (route.destination & 0x7F);
    // Depth is in percent, so it is scaled to -1..+1 first: -100 % becomes 1024 and +100 % becomes
    // 3072. Changes below about 0.1 % can leave the key as it was.
    key = (key << 12) | quantised (route.depth / 100.0f);
    key = (key << 12) | quantised (liveValue);
    key = (key << 1) | (route.mode ? 1u : 0u);
    key = (key << 1) | (hovered ? 1u : 0u);
    key = (key << 1) | (dragHovering ? 1u : 0u);
    key = (key << 1) | (flashing ? 1u : 0u);
    return key;
}

void ModMatrixRow::startFlash()
{
    // Calling this during a flash starts the full count again. The repaint shows the highlight at
    // once, without waiting for the next update().
    flashCountdown = flashRefreshes;
    repaint();
}

//==============================================================================
void ModMatrixRow::setHovered (bool now)
{
    // mouseMove() comes here for every movement, so an unchanged state must not repaint.
    if (hovered == now)
        return;
    hovered = now;
    repaint();
}

void ModMatrixRow::mouseMove (const juce::MouseEvent&) { setHovered (true); }
void ModMatrixRow::mouseEnter (const juce::MouseEvent&) { setHovered (true); }
void ModMatrixRow::mouseExit (const juce::MouseEvent&) { setHovered (false); }

void ModMatrixRow::mouseDown (const juce::MouseEvent& e)
{
    // Kept so that mouseUp() can check that the release falls in the same column.
    pressedColumn = modmatrix::columnAt (e.x);
    // mouseUp() leaves this flag set after a source drag, so each new press has to clear it.
    sourceDragStarted = false;

    auto* matrix = model();
    if (pressedColumn != modmatrix::amountColumn || ! isAssigned() || matrix == nullptr)
        return;

    // Command-click sets the depth to zero in a complete gesture of its own. depthGestureActive
    // stays false, so moving the mouse before the release does not alter the depth again.
    if (e.mods.isCommandDown())
    {
        zeroDepth();
        return;
    }
    // The drag works from this fixed depth and the total distance moved, so snapshots that replace
    // route.depth during the drag do not add up into it.
    depthAtGestureStart = route.depth;
    depthGestureActive = true;
    matrix->beginDepthGesture (slot);
}

void ModMatrixRow::mouseDrag (const juce::MouseEvent& e)
{
    if (depthGestureActive)
    {
        if (auto* matrix = model())
            matrix->setDepthPercent (slot, modmatrix::draggedDepth (depthAtGestureStart, (float) e.getDistanceFromDragStartX(),
                                                                  e.mods.isShiftDown()));
        return;
    }

    // Starts at most one drag per press. A shorter movement leaves the press a click, which opens
    // the source menu on release.
    if (pressedColumn == modmatrix::sourceColumn && isAssigned() && ! sourceDragStarted
        && (float) e.getDistanceFromDragStart() >= sourceDragDistance)
    {
        // Also makes mouseUp() ignore the release, so the menu does not open after a drag.
        sourceDragStarted = true;
        moddrag::beginSourceDrag (*this, page.getPageLookAndFeel(), route.source, slot);
    }
}

void ModMatrixRow::mouseUp (const juce::MouseEvent& e)
{
    if (depthGestureActive)
    {
        // Cleared before the gesture is ended, so the destructor will not end it a second time.
        depthGestureActive = false;
        if (auto* matrix = model())
            matrix->endDepthGesture (slot);
        return;
    }

    // Takes the pressed column and resets it, so one press leads to at most one click.
    const int pressed = std::exchange (pressedColumn, modmatrix::noColumn);
    if (model() == nullptr || sourceDragStarted)
        return;
    // Pressing on SOURCE and releasing on CLEAR, or outside the row, does nothing.
    if (! getLocalBounds().contains (e.getPosition()) || modmatrix::columnAt (e.x) != pressed)
        return;
    clickColumn (pressed, e.x);
}

// Called by mouseUp() once the model is known to exist. The amount column falls to the default
// case because the press and drag handlers deal with it.
void ModMatrixRow::clickColumn (int column, int x)
{
    switch (column)
    {
        case modmatrix::sourceColumn: openSourceMenu(); break;
        case modmatrix::polarityColumn: togglePolarity (x); break;
        case modmatrix::destinationColumn: openDestinationMenu(); break;
        case modmatrix::clearColumn:
            if (isAssigned())
                model()->clearSlot (slot);
            break;
        default: break;
    }
}

void ModMatrixRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (model() == nullptr || ! isAssigned() || modmatrix::columnAt (e.x) != modmatrix::amountColumn)
        return;
    // An open gesture is reused, since zeroDepth() would begin a second one inside it.
    if (depthGestureActive)
        model()->setDepthPercent (slot, 0.0f);
    else
        zeroDepth();
}

// Needs a model and no open gesture. The begin and end calls make the reset a whole gesture, like
// a drag.
void ModMatrixRow::zeroDepth()
{
    auto* matrix = model();
    matrix->beginDepthGesture (slot);
    matrix->setDepthPercent (slot, 0.0f);
    matrix->endDepthGesture (slot);
}

void ModMatrixRow::togglePolarity (int x)
{
    if (model() == nullptr || ! isAssigned())
        return;
    // The side clicked chooses the mode instead of flipping it: x = 743 is UNI, 744 is BI. A click
    // on the side already active sends nothing.
    const bool bipolar = x > polaritySplitX;
    if (bipolar == route.mode)
        return;
    // The model takes a whole route, so a copy carries the source, destination and depth along
    // unchanged.
    auto changed = route;
    changed.mode = bipolar;
    model()->setRouting (slot, changed);
}

void ModMatrixRow::selectSource (int source)
{
    page.chooseSource (source);
}

//==============================================================================
juce::PopupMenu ModMatrixRow::makeSourceMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (environment.lookAndFeel);
    menu.addItem (sourceMenuClearItem, "NONE (CLEAR)", true, route.source == 0);
    // The number of entries follows the snapshot's value array; index 0 is skipped because the
    // clear item stands for it.
    for (int source = 1; source < (int) preview::ModMatrixSnapshot {}.sourceValues.size(); ++source)
        menu.addItem (source + 1, modmatrix::sourceLabel (environment.model, source), true, route.source == source);
    return menu;
}

namespace
{
    juce::PopupMenu::Options wellMenuOptions (const ControlEnvironment& environment, juce::Component& row,
                                              juce::Rectangle<int> well)
    {
        auto options = juce::PopupMenu::Options()
                           .withMaximumNumColumns (1)
                           .withTargetComponent (&row)
                           .withMinimumWidth (well.getWidth());
        options = popupOptionsFor (environment, &row, options);
        // Must come after withTargetComponent(), which sets the target area to the whole row; this
        // narrows it to the well so that the menu opens there.
        return options.withTargetScreenArea (row.localAreaToGlobal (well));
    }
} // namespace

void ModMatrixRow::openSourceMenu()
{
    const auto well = modmatrix::wellOf (modmatrix::sourceColumn, getHeight());
    // The menu answers later, when the row may already be deleted; the weak reference then turns
    // the answer into nothing.
    makeSourceMenu().showMenuAsync (wellMenuOptions (environment, *this, well),
                                    [safeThis = juce::WeakReference<ModMatrixRow> (this)] (int item)
                                    {
                                        if (safeThis != nullptr)
                                            safeThis->applySourceMenuResult (item);
                                    });
}

void ModMatrixRow::openDestinationMenu()
{
    const auto well = modmatrix::wellOf (modmatrix::destinationColumn, getHeight());
    // An empty row passes -1 instead of whatever destination its route still holds.
    makeDestinationMenu (isAssigned() ? route.destination : -1, environment.lookAndFeel)
        .showMenuAsync (wellMenuOptions (environment, *this, well),
                        [safeThis = juce::WeakReference<ModMatrixRow> (this)] (int item)
                        {
                            if (safeThis != nullptr)
                                safeThis->applyDestinationMenuResult (item);
                        });
}

void ModMatrixRow::applySourceMenuResult (int item)
{
    auto* matrix = model();
    if (item <= 0 || matrix == nullptr)
        return;
    if (item == sourceMenuClearItem)
    {
        matrix->clearSlot (slot);
        return;
    }
    // Undoes the id offset of makeSourceMenu(): item 5 is source 4.
    routeSource (item - 1);
}

void ModMatrixRow::applyDestinationMenuResult (int item)
{
    // The destination belongs to a route; an empty row has none to change.
    auto* matrix = model();
    if (item <= 0 || matrix == nullptr || ! isAssigned())
        return;
    auto changed = route;
    // Destination items count from one: item 1 is destination 0.
    changed.destination = item - 1;
    matrix->setRouting (slot, changed);
}

// Shared by the source menu and drops; the model must not be null. An occupied slot keeps its
// depth, destination and polarity and changes only the source, while an empty one also gets the
// starting depth of 25 %.
void ModMatrixRow::routeSource (int source)
{
    auto changed = route;
    changed.source = source;
    if (! isAssigned())
        changed.depth = (float) newRouteDepth;
    model()->setRouting (slot, changed);
    selectSource (source);
}

//==============================================================================
void ModMatrixRow::setDragHover (bool now)
{
    dragHovering = now;
    repaint();
}

bool ModMatrixRow::isInterestedInDragSource (const SourceDetails& details)
{
    // The payload check keeps other kinds of drag from highlighting the row or being dropped on
    // it.
    return isShowing() && isEnabled() && model() != nullptr && moddrag::isModSourcePayload (details.description);
}

void ModMatrixRow::itemDragEnter (const SourceDetails&) { setDragHover (true); }
void ModMatrixRow::itemDragExit (const SourceDetails&) { setDragHover (false); }

void ModMatrixRow::itemDropped (const SourceDetails& details)
{
    // JUCE reports a drop instead of an exit, so the highlight has to be removed here.
    setDragHover (false);
    applyDrop (details.description, details.localPosition.x);
}

void ModMatrixRow::applyDrop (const juce::var& description, int x)
{
    // The whole row accepts a source, not just the source well; only the destination column
    // refuses it.
    if (modmatrix::columnAt (x) == modmatrix::destinationColumn || model() == nullptr)
        return;

    // A description whose source is missing or no source number comes from no
    // drag of ours; it must not cost the user the route in this slot.
    const auto dropped = moddrag::readPayload (description);
    if (! dropped.has_value())
        return;

    // A valid payload can carry source 0, which empties the slot just as the menu's clear item
    // does.
    if (dropped->source == 0)
        model()->clearSlot (slot);
    else
        routeSource (dropped->source);
}

//==============================================================================
void ModMatrixRow::paint (juce::Graphics& g)
{
    const int height = getHeight();
    const int top = (height - modmatrix::wellHeight) / 2;
    auto& look = page.getPageLookAndFeel();

    paintBackground (g, height);

    look.drawEngravedText (g, juce::String (slot + 1).paddedLeft ('0', 2), { 0, 0, 32, height }, 11.0f, 1.2f, 0.7f,
                           juce::Justification::centred);

    paintTextWell (g, modmatrix::sourceColumn, modmatrix::sourceLabel (environment.model, route.source), top);
    paintAmount (g, top);

    // The range is checked before the cast to an unsigned index, where -1 would become a huge
    // number; anything outside 0..109 shows as "-".
    const bool showDestination = isAssigned() && route.destination >= 0 && route.destination < 110;
    paintTextWell (g, modmatrix::destinationColumn,
                   showDestination ? destinationDisplayName ((std::size_t) route.destination) : juce::String ("-"), top);

    look.drawTab (g, modmatrix::wellOf (modmatrix::polarityColumn, height).toFloat(), { "UNI", "BI" },
                  route.mode ? 1 : 0, isAssigned());
    paintClear (g, top);

    g.setColour (matrixcolours::edge.withAlpha (0.55f));
    g.fillRect (0, height - 1, getWidth(), 1);
}

void ModMatrixRow::paintBackground (juce::Graphics& g, int height) const
{
    using namespace matrixcolours;
    // Even and odd slots get different shades, so neighbouring rows can be told apart.
    auto background = ground.interpolatedWith (raised, slot % 2 == 0 ? 0.23f : 0.48f);
    if (isAssigned())
        background = background.interpolatedWith (accent(), 0.035f);
    g.fillAll (background);
    g.setColour (juce::Colours::black.withAlpha (0.12f));
    g.fillRect (0, 0, 32, height);

    // Painted over the base shade but before the accent marker, which therefore stays visible on a
    // highlighted row.
    if (flashCountdown > 0 || hovered)
        g.fillAll (raised);
    if (dragHovering)
        g.fillAll (raised);

    if (isAssigned())
    {
        g.setColour (accent().withAlpha (0.8f));
        // Centred vertically, as 0.32 + 0.36 + 0.32 = 1: in a row 50 high it runs from 16 to 34.
        g.fillRoundedRectangle (1.0f, 0.32f * (float) height, 2.0f, 0.36f * (float) height, 1.0f);
    }
}

void ModMatrixRow::paintTextWell (juce::Graphics& g, int column, const juce::String& text, int top) const
{
    auto& look = page.getPageLookAndFeel();
    const auto well = modmatrix::wellOf (column, getHeight());
    look.drawGlassPanel (g, well.toFloat(), 3.0f, isAssigned());
    if (isAssigned())
    {
        g.setColour (matrixcolours::accent().withAlpha (0.45f));
        g.fillRect (well.getX() + 2, top + 5, 1, 30);
    }
    // Leaves 12 pixels free on both sides; a well narrower than 24 gives an empty area instead of
    // a negative width.
    const juce::Rectangle<int> textArea (well.getX() + 12, top, std::max (0, well.getWidth() - 24), modmatrix::wellHeight);
    look.drawEngravedText (g, text, textArea, 11.0f, 1.2f, isAssigned() && text != "-" ? 1.0f : 0.45f,
                           juce::Justification::centredLeft);
}

// Draws the depth as a bar from the centre line and the source's present value as a thin marker on
// the same scale.
void ModMatrixRow::paintAmount (juce::Graphics& g, int top) const
{
    using namespace matrixcolours;
    auto& look = page.getPageLookAndFeel();
    const auto well = modmatrix::wellOf (modmatrix::amountColumn, getHeight());
    const float centre = (float) modmatrix::amountCentreX;
    const float full = modmatrix::unitsPerHundredPercent;
    const float t = (float) top;

    look.drawGlassPanel (g, well.toFloat(), 3.0f, isAssigned());
    g.setColour (coolGrey.withAlpha (0.55f));
    g.fillRect (juce::Rectangle<float> (centre, t + 2.0f, 1.0f, 36.0f));

    if (isAssigned())
    {
        // Limited to -1..+1 so that a depth beyond 100 % can't draw a longer bar than 100 % does.
        const float d = juce::jlimit (-1.0f, 1.0f, route.depth / 100.0f);
        float left = centre, right = centre + full * d;
        // BI spreads the same length over both sides: at 50 %, UNI fills from the centre to 0.5 *
        // full, BI from -0.25 to +0.25 * full. The sign of the depth doesn't change the BI bar.
        if (route.mode)
            left = centre - full * 0.5f * std::abs (d), right = centre + full * 0.5f * std::abs (d);
        // A negative UNI depth ends left of the centre; the swap keeps the rectangle's width from
        // going negative.
        if (right < left)
            std::swap (left, right);

        const auto accentColour = accent();
        g.setColour (accentColour.withAlpha (0.23f));
        g.fillRect (juce::Rectangle<float> (left, t + 3.0f, right - left, 34.0f));
        g.setColour (accentColour.withAlpha (0.75f));
        g.fillRect (juce::Rectangle<float> (left, t + 3.0f + 34.0f - 1.5f, right - left, 1.5f));

        // BI moves a 0..1 value to -0.5..+0.5, so the marker stays within the bar: at 50 % depth a
        // live value of 1 lands at +0.25 * full, the right end. A negative depth mirrors the
        // marker's movement.
        const float live = route.mode ? liveValue - 0.5f : liveValue;
        g.setColour (accentColour);
        g.fillRect (juce::Rectangle<float> (centre + full * d * live - 1.0f, t + 1.0f, 2.0f, 38.0f));
    }

    // Drawn last so that the bar and marker don't cover the number; an empty row shows its depth
    // too.
    look.drawEngravedText (g, modmatrix::depthText (route.depth), well, 10.0f, 0.8f, 0.95f, juce::Justification::centred);
}

void ModMatrixRow::paintClear (juce::Graphics& g, int top) const
{
    auto& look = page.getPageLookAndFeel();
    const auto well = modmatrix::wellOf (modmatrix::clearColumn, getHeight());
    look.drawGlassPanel (g, well.toFloat(), 2.0f, isAssigned());
    // Dimmed on an empty row, where clickColumn() ignores a click on CLEAR.
    look.drawEngravedText (g, "CLEAR", { well.getX() + 8, top, 72, modmatrix::wellHeight }, 9.0f, 0.4f,
                           isAssigned() ? 1.0f : 0.35f, juce::Justification::centred);
}
} // namespace vornith::ui
