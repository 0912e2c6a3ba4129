/*
 * Builds the small skin packages, and the projections that go with them, for session tests.
 * Controls come from the page's own geometry table by ref, so recorded frames agree with the live
 * page until a test alters them. Each control carries its frame twice, in page units and as a quad
 * in picture pixels. The projection's framing and the package's canvas use the same size
 * constants, which keeps the two in step.
 */
#include "SessionSkin.h"

#include <stdexcept>

namespace quarmelo::test
{
namespace sessionskin
{
namespace geometry = vornith::ui::r73::geometry;

const geometry::ControlRow& row (const char* ref)
{
    for (const auto& control : geometry::controls)
        if (juce::String (control.sourceRef) == ref)
            return control;
    throw std::logic_error ("no control row for the ref");
}

juce::var scaledControl (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<double> frame,
                         double scale)
{
    // A var holds a counted reference to its DynamicObject, so the raw pointers made here need no
    // delete.
    auto* native = new juce::DynamicObject();
    native->setProperty ("x", frame.getX());
    native->setProperty ("y", frame.getY());
    native->setProperty ("width", frame.getWidth());
    native->setProperty ("height", frame.getHeight());

    // Position and size both scale, and the corners run clockwise from the top left. At 0.5, a
    // frame at (100, 40) sized 60 by 20 gives (50, 20), (80, 20), (80, 30), (50, 30).
    const auto r = frame * scale;
    auto* control = new juce::DynamicObject();
    control->setProperty ("sourceId", sourceId);
    control->setProperty ("ref", ref);
    control->setProperty ("frameNativeDocument", native);
    control->setProperty (
        "sourcePlaneQuadFullPixels",
        juce::Array<juce::var> { juce::Array<juce::var> { r.getX(), r.getY() }, juce::Array<juce::var> { r.getRight(), r.getY() },
                                 juce::Array<juce::var> { r.getRight(), r.getBottom() },
                                 juce::Array<juce::var> { r.getX(), r.getBottom() } });
    return control;
}

juce::var controlOf (const geometry::ControlRow& control)
{
    return scaledControl (control.sourceId, control.sourceRef,
                          { (double) control.frame.x, (double) control.frame.y, (double) control.frame.w,
                            (double) control.frame.h });
}

juce::var projection (juce::Array<juce::var> extra)
{
    // Tests index into this order: the tab is control 0, the knob is control 1 and `extra` starts
    // at 2.
    juce::Array<juce::var> controls { controlOf (row ("TAB-007")), controlOf (row ("KN-063")) };
    controls.addArray (extra);

    auto* framing = new juce::DynamicObject();
    framing->setProperty ("crop", juce::Array<juce::var> { 0, 0, canvasWidth, canvasHeight });
    framing->setProperty ("fullRenderSize", juce::Array<juce::var> { canvasWidth, canvasHeight });
    auto* object = new juce::DynamicObject();
    object->setProperty ("framing", framing);
    object->setProperty ("controls", controls);
    return object;
}
} // namespace sessionskin

HalfSizeSkin::HalfSizeSkin (bool proof, std::uint32_t seed)
{
    using namespace sessionskin;
    SkinPackageFixture::set (fixture.manifest, "canvas", numbers ({ canvasWidth, canvasHeight }));
    SkinPackageFixture::set (fixture.manifest, "background",
                             fixture.pngFile ("pictures/background.png", { canvasWidth, canvasHeight, seed }));
    SkinPackageFixture::set (fixture.manifest, "proofOnly", proof);
    fixture.write();
}
} // namespace quarmelo::test
