/*
 * Extends a recorded projection with controls that exist on the live page but that the recording
 * lacks. The projection's control array is edited in place in three steps: copies of prefixed
 * entries under the live widget's id, settings menu buttons scaled from one rectangle to another,
 * and widgets placed through the perspective of a recorded neighbour. Each step reads the array as
 * the previous one left it, so the later checks for existing entries also see the additions.
 * Widgets the page cannot find are left out.
 */
#include "UI/SkinSession/NativeProjectionAdaptation.h"

#include "UI/Skin/DisplayPlane.h"
#include "UI/SkinSession/NativeSkinContent.h"

#include <array>
#include <optional>
#include <stdexcept>

namespace vornith::skin::native
{
namespace
{
// The returned var takes over the new object by reference count, so nothing else has to delete it.
juce::var frameObject (juce::Rectangle<int> bounds)
{
    auto* frame = new juce::DynamicObject();
    frame->setProperty ("x", bounds.getX());
    frame->setProperty ("y", bounds.getY());
    frame->setProperty ("width", bounds.getWidth());
    frame->setProperty ("height", bounds.getHeight());
    return frame;
}

/** The corners of a rectangle in the order every quad of a projection uses. */
std::array<juce::Point<double>, 4> cornersOf (juce::Rectangle<int> bounds)
{
    const auto r = bounds.toDouble();
    return { r.getTopLeft(), r.getTopRight(), r.getBottomRight(), r.getBottomLeft() };
}

// Gives a list of four [x, y] pairs in the order of the corners passed in.
juce::var quadValue (const std::array<juce::Point<double>, 4>& corners)
{
    juce::Array<juce::var> quad;
    for (const auto& corner : corners)
        quad.add (juce::Array<juce::var> { corner.x, corner.y });
    return quad;
}

// A plain var copy shares its object, so renaming it would rename the original too; clone makes a
// separate one. A value that is not an object comes back without the new names.
juce::var renamedCopy (const juce::var& control, const juce::String& sourceId, const juce::String& ref)
{
    auto copy = control.clone();
    if (auto* object = copy.getDynamicObject())
    {
        object->setProperty ("sourceId", sourceId);
        object->setProperty ("ref", ref);
    }
    return copy;
}

/** Four numbers (x, y, width, height), or none. */
std::optional<juce::Rectangle<double>> rectangleOf (const juce::var& value)
{
    // Strings and booleans are refused as well, since var would otherwise convert them to numbers
    // silently.
    const auto* list = value.getArray();
    if (list == nullptr || list->size() != 4)
        return std::nullopt;

    std::array<double, 4> numbers {};
    for (int i = 0; i < 4; ++i)
    {
        const auto& entry = list->getReference (i);
        if (! (entry.isInt() || entry.isInt64() || entry.isDouble()))
            return std::nullopt;
        numbers[(std::size_t) i] = static_cast<double> (entry);
    }
    return juce::Rectangle<double> (numbers[0], numbers[1], numbers[2], numbers[3]);
}

// The index must be 0 or 1; the fallback is used unless the canvas is a list of exactly two
// entries.
double canvasEntry (const juce::var& logicalCanvas, int index, double fallback)
{
    const auto* list = logicalCanvas.getArray();
    return list != nullptr && list->size() == 2 ? static_cast<double> (list->getReference (index)) : fallback;
}

// The result is relative to the direct parent, so the recorded frames it is combined with must use
// that same coordinate space.
juce::Rectangle<int> boundsInParent (const juce::Component& node)
{
    return node.getBounds();
}

// A control without the key reads as an empty string, so an empty value matches it.
bool anyControlWith (const juce::Array<juce::var>& controls, const juce::Identifier& key, const juce::String& value)
{
    for (const auto& control : controls)
        if (control[key].toString() == value)
            return true;
    return false;
}
} // namespace

NativeProjectionAdaptation::NativeProjectionAdaptation (NativePageLookup lookup, juce::Point<int> canvasSize)
    : page (std::move (lookup)),
      canvas (canvasSize)
{
}

void NativeProjectionAdaptation::adapt (const juce::var& projection) const
{
    // getArray points into storage that copies of the var share, so the additions reach every
    // holder of this projection although the parameter is const.
    auto* controls = projection["controls"].getArray();
    if (controls == nullptr)
        return;

    addPrefixedAliases (*controls);
    addSettingsMenu (projection, *controls);
    addMeasuredControls (*controls);
}

void NativeProjectionAdaptation::addPrefixedAliases (juce::Array<juce::var>& controls) const
{
    // Icons and glyphs were recorded under a prefixed id of the widget they
    // belong to; the live widget answers to the plain id and its own ref.
    static const juce::StringArray prefixes { "r54-icon-", "r62-glyph-" };

    // Collected separately because growing the array inside the loop would invalidate the
    // iteration. A control "r54-icon-x" gets a twin "x" only if the page has a node of that id.
    juce::Array<juce::var> twins;
    for (const auto& control : controls)
    {
        const auto sourceId = control["sourceId"].toString();
        for (const auto& prefix : prefixes)
        {
            if (! sourceId.startsWith (prefix))
                continue;

            const auto liveId = sourceId.substring (prefix.length());
            if (auto* node = page.sourceNode (liveId))
                twins.add (renamedCopy (control, liveId, node->getProperties()["r73.sourceRef"].toString()));
        }
    }
    controls.addArray (twins);
}

void NativeProjectionAdaptation::addSettingsMenu (const juce::var& projection, juce::Array<juce::var>& controls) const
{
    const auto menu = projection["settingsMenu"];
    const auto source = rectangleOf (menu["sourceRect"]);
    const auto projected = rectangleOf (menu["projectedLogicalRect"]);
    // Writing the test as not greater than zero also rejects NaN, and it keeps the divisions in
    // toPicture defined.
    if (! source || ! projected || ! (source->getWidth() > 0.0) || ! (source->getHeight() > 0.0))
        return;

    const auto logical = projection["logicalCanvas"];
    // These factors turn logical canvas units into picture pixels: a canvas 2000 wide over a
    // logical width of 1000 gives 2.
    const auto sx = canvas.x / canvasEntry (logical, 0, defaultLogicalWidth);
    const auto sy = canvas.y / canvasEntry (logical, 1, defaultLogicalHeight);

    // The menu's buttons are measured on the page and carried from the
    // menu's native rectangle onto where the picture shows it.
    const auto toPicture = [&] (juce::Point<double> corner) {
        // With a source at x 100 and width 200, projected to x 400 and width 100, a corner at 150
        // lands at 400 + 50 * 100 / 200 = 425, which a factor of 2 makes 850.
        const auto x = projected->getX() + (corner.x - source->getX()) * projected->getWidth() / source->getWidth();
        const auto y = projected->getY() + (corner.y - source->getY()) * projected->getHeight() / source->getHeight();
        return juce::Point<double> (x * sx, y * sy);
    };

    for (const auto* ref : { "BU-304", "BU-305", "BU-306" })
    {
        // A projection measured on the live page records the buttons itself;
        // a second entry of one source id would make it unmountable.
        auto* node = page.sourceRef (ref);
        if (node == nullptr || anyControlWith (controls, "sourceId", node->getProperties()["r73.sourceId"].toString()))
            continue;

        const auto bounds = boundsInParent (*node);
        auto corners = cornersOf (bounds);
        for (auto& corner : corners)
            corner = toPicture (corner);

        auto* control = new juce::DynamicObject();
        control->setProperty ("sourceId", node->getProperties()["r73.sourceId"].toString());
        control->setProperty ("ref", ref);
        // The frame stays in the page's coordinates, while the quad below is in picture pixels.
        control->setProperty ("frameNativeDocument", frameObject (bounds));
        control->setProperty ("sourcePlaneQuadFullPixels", quadValue (corners));
        control->setProperty ("derivedFromMeasuredPlane", "settingsMenu");
        controls.add (juce::var (control));
    }
}

void NativeProjectionAdaptation::addMeasuredControls (juce::Array<juce::var>& controls) const
{
    // Held as var copies rather than references into the array, because appendMeasured grows that
    // array. There is no early exit, so the last matching control becomes the template, and one
    // that was not found stays void and fails the isObject checks.
    juce::var header, bank, lfoDestination, glide;
    for (const auto& control : controls)
    {
        const auto ref = control["ref"].toString();
        if (ref == "TXT-130" || ref == "IMG-282")
            header = control;
        else if (ref == "PN-097")
            bank = control;
        else if (ref == "MENU-016")
            lfoDestination = control;
        else if (ref == "MENU-215")
            glide = control;
    }

    const auto hasBankButton = anyControlWith (controls, "ref", "BU-300");
    const auto hasHeader = anyControlWith (controls, "sourceId", "r73-one-note-header");

    if (! hasHeader && header.isObject())
        appendMeasured (controls, header, page.sourceNode ("r73-one-note-header"), "r73-one-note-header",
                        "R73-ONE-NOTE-HEADER");

    // The button's source id is known only from the live node, so an existing entry is recognised
    // by its ref instead.
    if (! hasBankButton && bank.isObject())
        if (auto* node = page.sourceRef ("BU-300"))
            appendMeasured (controls, bank, node, node->getProperties()["r73.sourceId"].toString(), "BU-300");

    if (lfoDestination.isObject() && ! anyControlWith (controls, "sourceId", "r74-lfo-destination"))
        appendMeasured (controls, lfoDestination, page.sourceNode ("r74-lfo-destination"), "r74-lfo-destination",
                        "R74-LFO-DESTINATION");

    // Each bank is checked on its own, so a recording that holds only some of the three is
    // completed without duplicates.
    if (glide.isObject())
        for (int i = 1; i <= 3; ++i)
        {
            const auto id = "r73-glide-bank-" + juce::String (i);
            if (! anyControlWith (controls, "sourceId", id))
                appendMeasured (controls, glide, page.sourceNode (id), id, "R73-GLIDE-" + juce::String (i));
        }
}

void NativeProjectionAdaptation::appendMeasured (juce::Array<juce::var>& controls, const juce::var& templateControl,
                                                 juce::Component* node, const juce::String& sourceId,
                                                 const juce::String& ref) const
{
    if (node != nullptr)
        controls.add (measuredControl (templateControl, sourceId, ref, boundsInParent (*node), canvas));
}

// Places a widget by its position relative to the template's frame, then sends that position
// through the template's perspective.
juce::var NativeProjectionAdaptation::measuredControl (const juce::var& templateControl, const juce::String& sourceId,
                                                       const juce::String& ref, juce::Rectangle<int> bounds,
                                                       juce::Point<int> canvasSize)
{
    const auto plane = planeFor (templateControl, canvasSize);

    const auto frame = templateControl["frameNativeDocument"];
    const auto fx = static_cast<double> (frame["x"]), fy = static_cast<double> (frame["y"]);
    const auto fw = static_cast<double> (frame["width"]), fh = static_cast<double> (frame["height"]);
    // A missing frame reads as zeros and ends up here too. The exception passes through adapt, so
    // its caller has to handle it.
    if (! (fw > 0.0) || ! (fh > 0.0))
        throw std::invalid_argument ("Missing parent plane frame");

    // The node sits at the same relative place within the template's
    // widget as it does in the picture's perspective.
    const auto squareToPicture = invertProjective (plane.inverse);
    auto corners = cornersOf (bounds);
    // The corners are mapped one by one because perspective turns a rectangle into a general quad.
    // With a frame at x 100 and width 200, a corner at 150 becomes 0.25 of the square; a corner
    // outside the frame gives a value below 0 or above 1 and is still mapped.
    for (auto& corner : corners)
        corner = applyProjective (squareToPicture, { (corner.x - fx) / fw, (corner.y - fy) / fh });

    auto control = renamedCopy (templateControl, sourceId, ref);
    // Not null here: a frame with a positive size can only have come from an object, so the copy
    // is one as well. Properties not overwritten below keep the template's values.
    auto* object = control.getDynamicObject();
    object->setProperty ("frameNativeDocument", frameObject (bounds));
    object->setProperty ("sourcePlaneQuadFullPixels", quadValue (corners));
    object->setProperty ("derivedFromMeasuredPlane", templateControl["ref"].toString());
    return control;
}
} // namespace vornith::skin::native
