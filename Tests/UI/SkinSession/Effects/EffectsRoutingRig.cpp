/*
 * Sets up a live pedal board, a host component and the routing between them, and builds the
 * control records and packages that the routing tests feed in. The routing reaches the rig through
 * callbacks, so it sees whatever package and positions the rig holds at the moment of the call. A
 * test therefore changes the board or the rig's fields first and then asks for a rebuild; adopt
 * does both steps for a package. The free functions write control records and read them back out
 * of a measured projection.
 */
#include "EffectsRoutingRig.h"

#include "UI/Pages/Effects/EffectsGeometry.h"

namespace quarmelo::test
{
namespace fx = vornith::ui::r73::effectsGeometry;

juce::var routingControl (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> frame,
                          juce::Rectangle<double> quad)
{
    // Without a quad the control is drawn exactly where its frame lies, at full size. A quad given
    // by the caller is kept even if the frame is empty.
    if (quad.isEmpty())
        quad = frame.toDouble();

    auto* native = new juce::DynamicObject();
    native->setProperty ("x", frame.getX());
    native->setProperty ("y", frame.getY());
    native->setProperty ("width", frame.getWidth());
    native->setProperty ("height", frame.getHeight());

    juce::Array<juce::var> corners;
    // The corners run clockwise from the top left. quadCorners keeps this order, and the tests
    // count on corners 0 and 2 being opposite.
    for (const auto& corner : { quad.getTopLeft(), quad.getTopRight(), quad.getBottomRight(), quad.getBottomLeft() })
        corners.add (juce::Array<juce::var> { corner.x, corner.y });

    auto* control = new juce::DynamicObject();
    control->setProperty ("sourceId", sourceId);
    control->setProperty ("ref", ref);
    control->setProperty ("frameNativeDocument", native);
    control->setProperty ("sourcePlaneQuadFullPixels", corners);
    return control;
}

std::array<juce::Point<double>, 4> quadCorners (const juce::var& control)
{
    std::array<juce::Point<double>, 4> corners {};
    const auto& quad = control["sourcePlaneQuadFullPixels"];
    for (int i = 0; i < 4; ++i)
        corners[(std::size_t) i] = { (double) quad[i][0], (double) quad[i][1] };
    return corners;
}

// Returns the first match, or a void value when the id or the whole controls array is absent.
// Check that a control was found before passing it to quadCorners, which expects four corners.
juce::var controlWithId (const juce::var& projection, const juce::String& sourceId)
{
    if (const auto* controls = projection["controls"].getArray())
        for (const auto& control : *controls)
            if (control["sourceId"].toString() == sourceId)
                return control;
    return {};
}

int countControlsWith (const juce::var& projection, const juce::Identifier& key, const juce::String& value)
{
    int count = 0;
    if (const auto* controls = projection["controls"].getArray())
        for (const auto& control : *controls)
            count += control[key].toString() == value ? 1 : 0;
    return count;
}

EffectsRoutingRig::EffectsRoutingRig()
{
    // Page and host have the same size and origin, so a point on the page and a point on the layer
    // have the same coordinates.
    board.page->setBounds (0, 0, fx::pageWidth, fx::pageHeight);
    host.setBounds (0, 0, fx::pageWidth, fx::pageHeight);

    Routing::SessionView view;
    // The callbacks capture this and read the members on each call, so the rig has to stay at one
    // address while the routing lives.
    view.package = [this] { return package; };
    view.modulePositions = [this] { return livePositions(); };
    view.presentationPositions = [this] { return presented; };
    view.afterDispatch = [this] { ++dispatches; };
    routing = std::make_unique<Routing> (host, *board.page, board.rig.model.tree(), nullptr, view);
}

EffectsPositions EffectsRoutingRig::livePositions() const
{
    EffectsPositions positions {};
    for (std::uint8_t engine = 0; engine < 5; ++engine)
        positions[engine] = board.page->getModule (engine)->getX();
    return positions;
}

juce::Component& EffectsRoutingRig::widget (const juce::String& sourceId) const
{
    if (auto* found = board.page->findSourceNode (sourceId))
        return *found;
    throw std::runtime_error ("no widget " + sourceId.toStdString());
}

juce::Rectangle<int> EffectsRoutingRig::boundsOnPage (const juce::String& sourceId) const
{
    auto& node = widget (sourceId);
    return board.page->getLocalArea (&node, node.getLocalBounds());
}

// Describes the widgets as they would lie if the pedals stood at shape.resident, whatever their
// live order is. Controls and titles go to their pedal's slot, the synth tab to the chassis.
std::shared_ptr<EffectsSkinPackage> EffectsRoutingRig::makePackage (const PackageShape& shape) const
{
    auto made = std::make_shared<EffectsSkinPackage>();
    made->id = "routing-test";
    made->proofOnly = false;
    made->selectsDestinations = shape.selectsDestinations;
    made->presentation = shape.presentation;
    made->canvas = { fx::pageWidth, fx::pageHeight };
    made->translationPerNativeX = { 1.0, 0.0 };

    juce::Array<juce::var> chassis (shape.extraChassis);
    chassis.add (routingControl (board::synthTab, "BU-312", boundsOnPage (board::synthTab)));
    auto* chassisObject = new juce::DynamicObject();
    chassisObject->setProperty ("controls", chassis);
    made->chassisProjection = chassisObject;

    const auto live = livePositions();
    std::array<juce::Array<juce::var>, 5> pedalControls;
    const auto addPedalControl = [&] (const char* sourceId, const char* ref, int engine) {
        // Moves the measured frame from the live place to the resident one: a pedal now at 388
        // with resident 128 has its frames shifted by 128 - 388 = -260.
        const auto frame = boundsOnPage (sourceId).translated (shape.resident[(std::size_t) engine]
                                                                   - live[(std::size_t) engine], 0);
        pedalControls[(std::size_t) engine].add (routingControl (sourceId, ref, frame));
    };
    for (const auto& row : fx::controls)
        addPedalControl (row.sourceId, row.sourceRef, row.slot);
    for (const auto& row : fx::titles)
        addPedalControl (row.sourceId, row.sourceRef, row.slot);

    for (std::size_t engine = 0; engine < 5; ++engine)
    {
        auto& pedal = made->pedals[engine];
        pedal.engineSlot = (int) engine;
        pedal.nativeOriginX = shape.resident[engine];
        pedal.view = std::make_shared<vornith::skin::native::Package>();
        auto* projection = new juce::DynamicObject();
        projection->setProperty ("controls", pedalControls[engine]);
        pedal.projection = projection;
    }
    return made;
}

// The package is stored first, since both rebuilds fetch it through the view callback and would
// otherwise work on the previous one.
void EffectsRoutingRig::adopt (std::shared_ptr<const EffectsSkinPackage> adopted)
{
    package = std::move (adopted);
    routing->rebuildModuleIndex();
    routing->rebuildProjection();
}
} // namespace quarmelo::test
