// The effects skin session's painting: the board in canvas pixels, fitted
// into the session, with the pedals where the picture presents them.

#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/SkinSession/Effects/EffectsBoardMarks.h"
#include "UI/SkinSession/Effects/EffectsCanvasFit.h"
#include "UI/SkinSession/Effects/EffectsDisplayComposition.h"
#include "UI/SkinSession/Effects/EffectsPedalPlacement.h"
#include "UI/SkinSession/Effects/NativeEffectsSkinSession.h"

#include <algorithm>
#include <numeric>

namespace vornith::skin::native
{
namespace
{
    void drawControls (juce::Graphics& g, const Package& art, const NativeEffectsSkinSession& session)
    {
        for (const auto& control : art.controls)
            art.drawControl (g, control.id, session.normalized (control));
    }
} // namespace

// Returns the slots from back to front by sorting them on the child index of their modules, since
// a later child of a JUCE component is drawn over an earlier one. Child indexes {3, 7, 4, 5, 6}
// for slots 0 to 4 give the order 0, 2, 3, 4, 1, so slot 1 is painted last. Without a page the
// plain slot order stands.
std::array<int, 5> NativeEffectsSkinSession::stackingOrder() const
{
    std::array<int, 5> order {};
    std::iota (order.begin(), order.end(), 0);
    if (page == nullptr)
        return order;

    // The module the page brought to the front (the dragged one) comes last.
    std::array<int, 5> childIndex {};
    for (int slot = 0; slot < (int) order.size(); ++slot)
        childIndex[(size_t) slot] = page->getIndexOfChildComponent (page->getModule ((std::uint8_t) slot));
    // The sort is stable, so slots with equal indexes keep their slot order and do not swap
    // between paints.
    std::stable_sort (order.begin(), order.end(),
                      [&childIndex] (int a, int b) { return childIndex[(size_t) a] < childIndex[(size_t) b]; });
    return order;
}

void NativeEffectsSkinSession::paint (juce::Graphics& g)
{
    if (package == nullptr || ! status.loaded || package->canvas.x <= 0 || package->canvas.y <= 0)
        return;

    // The bands the fit leaves stay unpainted: the live page shows there.
    g.addTransform (effects::canvasFit (package->canvas, getWidth(), getHeight()));

    const bool orderBackground = usesOrderBackground();
    // Only the controls change over to the order chassis; the foreground and the keyboard below
    // still come from package->chassis.
    auto controlsChassis = package->chassis;
    if (orderBackground)
    {
        // The baseline already shows the pedals, so with it the shadows and each pedal's
        // background and foreground are left out.
        g.drawImageAt (package->orderBaseline, 0, 0);
        if (package->orderChassis != nullptr)
            controlsChassis = package->orderChassis;
    }
    else if (package->chassis != nullptr)
    {
        package->chassis->drawBackground (g);
    }
    if (controlsChassis != nullptr)
        drawControls (g, *controlsChassis, *this);

    // Shadows, pedals and patches share this one set of positions, so they agree within a paint.
    const auto shown = presentationPositions();
    // All shadows go down before the first pedal; painted pair by pair, one pedal's shadow could
    // fall over a neighbour.
    if (! orderBackground)
        paintShadows (g, shown);

    // A pedal's patches follow it at once, so a pedal further forward also covers the displays of
    // those behind it.
    for (const int slot : stackingOrder())
    {
        paintPedal (g, slot, shown[(size_t) slot], orderBackground);
        composition->drawPatches (g, *package, shown, slot);
    }
    // Slot -1 stands for no pedal, as in moduleFor(); these patches lie over all pedals.
    composition->drawPatches (g, *package, shown, -1);

    if (package->chassis != nullptr)
    {
        package->chassis->drawForeground (g);
        if (package->chassis->keyboard != nullptr)
            package->chassis->keyboard->draw (g, keyboardNotes);
    }

    effects::drawReorderHint (g, package->canvas.x, package->id);
    if (showsMarker())
        effects::drawDropMarker (g, marker);
}

void NativeEffectsSkinSession::paintShadows (juce::Graphics& g, const EffectsPositions& shown) const
{
    for (int slot = 0; slot < (int) shown.size(); ++slot)
    {
        const auto position = shown[(size_t) slot];
        if (const auto* shadow = effects::nearestShadow (package->pedals[(size_t) slot], position))
        {
            const auto at = effects::shadowBounds (*package, slot, position).getPosition();
            g.drawImageAt (shadow->alpha, at.x, at.y);
        }
    }
}

// Draws one pedal in its own raster coordinates, moved by its raster origin plus the shift for the
// given position. A slot without a view draws nothing, even if it has a corrected view.
void NativeEffectsSkinSession::paintPedal (juce::Graphics& g, int slot, int position, bool orderBackground) const
{
    const auto& pedal = package->pedals[(size_t) slot];
    if (pedal.view == nullptr)
        return;

    // Restores the transform on return; otherwise each pedal's translation would add to the next
    // one's.
    const juce::Graphics::ScopedSaveState saved (g);
    const auto origin = pedal.rasterOrigin.toDouble() + effects::pedalShift (*package, slot, position);
    g.addTransform (juce::AffineTransform::translation ((float) origin.x, (float) origin.y));

    if (! orderBackground)
        pedal.view->drawBackground (g);
    const auto& controls = orderBackground && pedal.correctedView != nullptr ? pedal.correctedView : pedal.view;
    drawControls (g, *controls, *this);
    if (! orderBackground)
        pedal.view->drawForeground (g);
}

// Tests the drag again at paint time, because a drag can end before updateReorderMarker() has
// cleared markerSlot.
bool NativeEffectsSkinSession::showsMarker() const
{
    return markerSlot >= 0 && page != nullptr && page->isDragging() && page->isEnabled() && isEnabled();
}
} // namespace vornith::skin::native
