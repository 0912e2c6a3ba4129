// The projection object of every effects skin part places its photographed
// controls on the live page and in the picture. It feeds the pointer
// routing of the effects page, so each entry is checked before anything is
// built on it; grounded views also get the drop marker drawn under their
// housing while a pedal is dragged.

#include "UI/Skin/EffectsProjection.h"

#include "UI/Skin/DisplayPlane.h"
#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vornith::skin::native::effects
{
namespace
{
// Checks the projection JSON of an effects skin part and works out where the drop marker goes.
// validateEntries walks the controls with one set of identities per call and hands each to
// checkControl, which judges its presentation mode, frame and camera corners.
// computeMarkerGeometry works separately: it finds the housing plane, takes the direction from one
// edge of its corners and the position from its visible bounds. Numbers are read through
// numberOrNan, so a missing or mistyped value becomes NaN and fails the range tests.
struct LiveRef
{
    const char* ref;
    const char* parameterId;
};

/** Live selectors a version 3 skin may leave to the live page. */
constexpr LiveRef liveSelectors[] = {
    { "TAB-021", "sat.type" },
    { "MENU-155", "mod.type" },
    { "TAB-022", "delay.sync" },
    { "MENU-156", "reverb.mode" },
};

/** Live LEDs, drawn dimmed by the skin while their engine is off. */
constexpr LiveRef liveLeds[] = {
    { "LED-011", "sat.active" },  { "LED-012", "lofi.active" },     { "LED-013", "mod.active" },
    { "LED-014", "delay.active" }, { "LED-015", "reverb.active" },
};

/** Menus that only show a fixed caption, so baking them hides nothing. */
constexpr const char* bakeableMenus[] = { "MENU-157", "MENU-158", "MENU-159", "MENU-160", "MENU-161" };

template <size_t N>
const char* parameterOf (const LiveRef (&table)[N], const juce::String& ref)
{
    for (const auto& entry : table)
        if (ref == entry.ref)
            return entry.parameterId;

    return nullptr;
}

/** A JSON number as a double; NaN for anything else. */
double numberOrNan (const juce::var& value)
{
    // Booleans and numeric strings are turned away here, because var would otherwise convert them:
    // true would pass as 1.
    if (value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<double> (value);

    return std::numeric_limits<double>::quiet_NaN();
}

bool isFiniteNumber (const juce::var& value)
{
    return std::isfinite (numberOrNan (value));
}

const juce::NamedValueSet* propertiesOf (const juce::var& object)
{
    auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr ? &dynamic->getProperties() : nullptr;
}

// Equal size plus every key present means no extra key can slip in, provided the keys given are
// distinct. A non-object gives false.
bool hasOnlyKeys (const juce::var& object, std::initializer_list<const char*> keys)
{
    const auto* properties = propertiesOf (object);

    if (properties == nullptr || properties->size() != (int) keys.size())
        return false;

    return std::all_of (keys.begin(), keys.end(), [properties] (const char* key) { return properties->contains (key); });
}

void checkBakedStatic (const juce::var& presentation, const juce::String& ref)
{
    // Only refs that start with "TXT-" or "IMG-", or the five caption menus, may be baked;
    // "MENU-155" is refused, being a live selector.
    const auto bakeable = ref.startsWith ("TXT-") || ref.startsWith ("IMG-")
                          || std::any_of (std::begin (bakeableMenus), std::end (bakeableMenus),
                                          [&ref] (const char* menu) { return ref == menu; });

    if (! hasOnlyKeys (presentation, { "mode" }) || ! bakeable)
        refuse ("R17 baked presentation cannot hide live controls");
}

void checkLiveSelector (const juce::var& presentation, const juce::var& control, const juce::String& ref)
{
    const auto* parameter = parameterOf (liveSelectors, ref);
    const auto* ids = control["parameterIds"].getArray();

    // The order of the tests matters: parameter and ids are known to be non-null before they are
    // used. For "MENU-155" parameterIds must be exactly ["mod.type"]; a second id is refused.
    if (! hasOnlyKeys (presentation, { "mode" }) || parameter == nullptr || ids == nullptr || ids->size() != 1
        || ! ids->getReference (0).isString() || ids->getReference (0).toString() != parameter)
        refuse ("R17 selector identity differs");
}

void checkLiveLed (const juce::var& presentation, const juce::String& ref)
{
    const auto* parameter = parameterOf (liveLeds, ref);
    const auto& parameterId = presentation["parameterId"];
    const auto offOpacity = numberOrNan (presentation["offOpacity"]);

    // The range is negated so that a NaN opacity is refused too. Both ends are excluded: at 0 the
    // LED would vanish while off, and at 1 it would not be dimmed.
    if (! hasOnlyKeys (presentation, { "mode", "parameterId", "offOpacity" }) || parameter == nullptr
        || ! parameterId.isString() || parameterId.toString() != parameter || ! (offOpacity > 0.0 && offOpacity < 1.0))
        refuse ("R17 LED identity or dimming differs");
}

void checkPresentation (const juce::var& control, const juce::String& ref)
{
    const auto& presentation = control["r17Presentation"];
    const auto& mode = presentation["mode"];

    if (propertiesOf (presentation) == nullptr || ! mode.isString())
        refuse ("Invalid R17 presentation metadata");

    if (mode == "baked-static")
        checkBakedStatic (presentation, ref);
    else if (mode == "live-selector")
        checkLiveSelector (presentation, control, ref);
    else if (mode == "live-led")
        checkLiveLed (presentation, ref);
    else
        refuse ("Unsupported R17 presentation mode");
}

/** A line drawn on the live page ("LN-") may be a bare horizontal or
    vertical stroke: one of its sides is 0 and it has no plane to measure. */
bool isBareLine (const juce::String& ref, double width, double height)
{
    // A 120 by 0 stroke passes, 120 by 0.5 does not. NaN fails each comparison, so a frame without
    // a size is not taken for a line.
    return ref.startsWith ("LN-") && width >= 0.0 && height >= 0.0 && (width == 0.0 || height == 0.0);
}

DisplayQuad cameraCorners (const juce::var& control)
{
    const auto* corners = control["sourcePlaneQuadFullPixels"].getArray();

    if (corners == nullptr || corners->size() != 4)
        refuse ("FX control needs measured camera corners");

    DisplayQuad quad;

    for (int k = 0; k < 4; ++k)
    {
        const auto* pair = corners->getReference (k).getArray();

        if (pair == nullptr || pair->size() != 2 || ! isFiniteNumber (pair->getReference (0))
            || ! isFiniteNumber (pair->getReference (1)))
            refuse ("Invalid FX camera corner");

        quad[(size_t) k] = { numberOrNan (pair->getReference (0)), numberOrNan (pair->getReference (1)) };
    }

    return quad;
}

void checkControl (const juce::var& control, juce::Point<int> canvas, bool r17, std::set<juce::String>& identities)
{
    const auto& sourceId = control["sourceId"];

    // insert looks up and records in one step; its second member is false for a repeat. This runs
    // before the bare-line exit, so lines need unique ids as well.
    if (! sourceId.isString() || sourceId.toString().isEmpty() || ! identities.insert (sourceId.toString()).second)
        refuse ("Duplicate FX projection identity");

    const auto ref = control["ref"].toString();

    // Without r17 the property is ignored, not refused.
    if (r17 && hasKey (control, "r17Presentation"))
        checkPresentation (control, ref);

    const auto& frame = control["frameNativeDocument"];
    const auto width = numberOrNan (frame["width"]);
    const auto height = numberOrNan (frame["height"]);

    if (isBareLine (ref, width, height))
        return;

    if (! (width >= 1.0 && height >= 1.0))
        refuse ("FX native control frame is empty");

    // The plane is not kept, so the call counts only for what it refuses, starting with missing or
    // non-numeric corners in cameraCorners.
    DisplayPlane::fromQuad (sourceId.toString(), cameraCorners (control), canvas);
}

// Returns a reference into projection, which must outlive it. The loop runs on after the first
// match, since a second "PN-" control would make the marker's place ambiguous.
const juce::var& housingPlane (const juce::var& projection)
{
    const juce::var* housing = nullptr;

    if (const auto* controls = projection["controls"].getArray())
    {
        for (const auto& control : *controls)
        {
            if (! control["ref"].toString().startsWith ("PN-"))
                continue;

            if (housing != nullptr)
                refuse ("FX marker requires exactly one housing plane per view");

            housing = &control;
        }
    }

    if (housing == nullptr)
        refuse ("FX marker housing plane missing");

    return *housing;
}

juce::Rectangle<float> visibleHousing (const juce::var& housing, juce::Point<int> canvas)
{
    const auto* list = housing["visibleBoundsPixels"].getArray();

    if (list == nullptr || list->size() != 4)
        refuse ("FX marker housing bounds missing");

    if (! std::all_of (list->begin(), list->end(), isFiniteNumber))
        refuse ("Invalid FX marker housing bounds");

    const auto x = numberOrNan (list->getReference (0));
    const auto y = numberOrNan (list->getReference (1));
    const auto w = numberOrNan (list->getReference (2));
    const auto h = numberOrNan (list->getReference (3));

    // Touching the canvas edge is allowed: on a canvas 1000 wide, x 900 with w 100 passes and w
    // 101 is refused.
    if (! (w > 0.0 && h > 0.0 && x >= 0.0 && y >= 0.0 && x + w <= canvas.x && y + h <= canvas.y))
        refuse ("FX marker housing bounds escape canvas");

    return { (float) x, (float) y, (float) w, (float) h };
}

/** The integer box of the marker's five points grown by 3 pixels; judged
    against the canvas in floating point first, so the box is only formed
    from values that fit it. */
juce::Rectangle<int> markerBox (const MarkerGeometry& marker, juce::Point<int> canvas)
{
    // rightArmStart is left out because computeMarkerGeometry sets it to the same anchor as
    // leftArmEnd; if the two ever differ, it must be added.
    const juce::Point<float> points[] = { marker.lineStart, marker.lineEnd, marker.leftArmStart, marker.leftArmEnd,
                                          marker.rightArmEnd };
    // The extremes are taken point by point, not as origin plus size, so
    // the floor and ceiling see the coordinates exactly.
    const auto [minX, maxX] = std::minmax ({ points[0].x, points[1].x, points[2].x, points[3].x, points[4].x });
    const auto [minY, maxY] = std::minmax ({ points[0].y, points[1].y, points[2].y, points[3].y, points[4].y });
    const auto x = std::floor ((double) minX) - 3.0;
    const auto y = std::floor ((double) minY) - 3.0;
    const auto r = std::ceil ((double) maxX) + 3.0;
    const auto b = std::ceil ((double) maxY) + 3.0;

    if (! (x >= 0.0 && y >= 0.0 && r <= canvas.x && b <= canvas.y))
        refuse ("FX marker geometry escapes canvas");

    return { (int) x, (int) y, (int) (r - x), (int) (b - y) };
}
} // namespace

void validateEntries (const juce::var& projection, juce::Point<int> canvas, bool r17)
{
    const auto* controls = projection["controls"].getArray();

    // A missing list is refused but an empty one passes, as there is nothing to check.
    if (controls == nullptr || controls->size() > mostProjectionControls)
        refuse ("FX projection controls missing");

    std::set<juce::String> identities;

    for (const auto& control : *controls)
        checkControl (control, canvas, r17, identities);
}

MarkerGeometry computeMarkerGeometry (const juce::var& projection, juce::Point<int> canvas)
{
    const auto& housing = housingPlane (projection);
    const auto quad = cameraCorners (housing);
    // Runs from corner 3 to corner 2, so corner order decides the marker's side. From (100, 400)
    // to (300, 400) gives u = (1, 0) and n = (0, 1), downward in a y-down picture; swapped corners
    // would turn n upward.
    const juce::Point<float> edge ((float) (quad[2].x - quad[3].x), (float) (quad[2].y - quad[3].y));
    const auto length = std::hypot (edge.x, edge.y);

    // The 48 pixel minimum equals the length of the marker line, and it also keeps the division
    // below away from zero.
    if (! std::isfinite (length) || length < 48.0f)
        refuse ("FX marker housing edge is too short");

    const auto u = edge / length;
    const juce::Point<float> n (-u.y, u.x);
    const auto visible = visibleHousing (housing, canvas);
    // Starts at the middle of the visible bottom edge, not the corner quad's, and moves 8 pixels
    // along n. Bounds 100, 50, 200, 350 with n = (0, 1) give (200, 408).
    const auto anchor = juce::Point<float> (visible.getCentreX(), visible.getBottom()) + n * 8.0f;

    MarkerGeometry marker;
    // With u = (1, 0) and the anchor at (200, 408), the line runs from (176, 408) to (224, 408),
    // and the arms join the anchor to (194, 414) and (206, 414).
    marker.lineStart = anchor - u * 24.0f;
    marker.lineEnd = anchor + u * 24.0f;
    marker.leftArmStart = anchor - u * 6.0f + n * 6.0f;
    marker.leftArmEnd = anchor;
    marker.rightArmStart = anchor;
    marker.rightArmEnd = anchor + u * 6.0f + n * 6.0f;
    // Must follow the points it reads; those above give a box at (173, 405), 54 wide and 12 high.
    marker.bounds = markerBox (marker, canvas);
    return marker;
}
} // namespace vornith::skin::native::effects
