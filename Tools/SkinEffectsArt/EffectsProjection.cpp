/*
 * Turns measured controls into the JSON entries of a skin part. Each control passes through
 * projectionEntry, which writes its page frame, its corners in picture pixels and its parameters,
 * then asks presentationOf for a live mode if the caller wants one. Nothing is kept between calls,
 * so the same controls, grid and flag give the same projection.
 */
#include "EffectsProjection.h"

#include "EffectsFolderWriter.h"

namespace quarmelo::skinart::effects
{
namespace
{
juce::var rectangle (juce::Rectangle<int> r)
{
    return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

/** How the editor shows a control of a version 3 skin live over the
    picture: lights and selectors are composed from the live widgets; the
    pedal titles are engraved. */
juce::var presentationOf (const LiveControl& control)
{
    auto presentation = jsonObject();
    // A light needs exactly one parameter to follow; with none or several it falls through and
    // gets no presentation.
    if (control.ref.startsWith ("LED-") && control.parameterIds.size() == 1)
    {
        setKey (presentation, "mode", "live-led");
        setKey (presentation, "parameterId", control.parameterIds[0]);
        setKey (presentation, "offOpacity", 0.35);
        return presentation;
    }
    if (juce::StringArray { "TAB-021", "MENU-155", "TAB-022", "MENU-156" }.contains (control.ref))
    {
        setKey (presentation, "mode", "live-selector");
        return presentation;
    }
    if (juce::StringArray { "MENU-157", "MENU-158", "MENU-159", "MENU-160", "MENU-161" }.contains (control.ref))
    {
        setKey (presentation, "mode", "baked-static");
        return presentation;
    }
    // A void value means no presentation, and projectionEntry then leaves the key out altogether.
    return {};
}

juce::var projectionEntry (const LiveControl& control, const PixelGrid& grid, bool withPresentation)
{
    auto entry = jsonObject();
    setKey (entry, "sourceId", control.sourceId);
    setKey (entry, "ref", control.ref);

    auto frame = jsonObject();
    setKey (frame, "x", control.frame.getX());
    setKey (frame, "y", control.frame.getY());
    setKey (frame, "width", control.frame.getWidth());
    setKey (frame, "height", control.frame.getHeight());
    setKey (entry, "frameNativeDocument", frame);

    // The corners are whole pixels, since toPixels rounds outwards. At scale 1.5 a frame from x =
    // 101 to 134 covers 151.5 to 201, and the quad runs from 151 to 201.
    const auto pixels = grid.toPixels (control.frame).toDouble();
    const auto corner = [] (double x, double y) { return juce::var (juce::Array<juce::var> { x, y }); };
    // Corner order is top left, top right, bottom right, bottom left.
    setKey (entry, "sourcePlaneQuadFullPixels",
         juce::Array<juce::var> { corner (pixels.getX(), pixels.getY()), corner (pixels.getRight(), pixels.getY()),
                                  corner (pixels.getRight(), pixels.getBottom()), corner (pixels.getX(), pixels.getBottom()) });

    // Written even when empty, so each entry has a parameterIds array.
    juce::Array<juce::var> parameters;
    for (const auto& id : control.parameterIds)
        parameters.add (id);
    setKey (entry, "parameterIds", parameters);

    if (control.ref.startsWith ("PN-"))
        setKey (entry, "visibleBoundsPixels", rectangle (grid.toPixels (control.frame)));

    if (withPresentation)
        if (const auto presentation = presentationOf (control); presentation.isObject())
            setKey (entry, "r17Presentation", presentation);

    return entry;
}

} // namespace

// Entries keep the order of the controls, which lets repaintedFrames pass one control and read
// entry 0.
juce::var projectionOf (const std::vector<LiveControl>& controls, const PixelGrid& grid, bool withPresentation)
{
    juce::Array<juce::var> entries;
    for (const auto& control : controls)
        entries.add (projectionEntry (control, grid, withPresentation));
    auto projection = jsonObject();
    setKey (projection, "controls", entries);
    return projection;
}

} // namespace quarmelo::skinart::effects
