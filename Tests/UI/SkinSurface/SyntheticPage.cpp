/*
 * Builds a small component page and the projection JSON that describes it. Widgets carry their
 * identity as component properties; the resolver looks an id up by walking the tree and turns the
 * widget it finds into a Target. The control builders go the other way, from a widget's or a given
 * frame to the recorded JSON, so a test can record a page, change it and resolve it again.
 */
#include "SyntheticPage.h"

namespace quarmelo::test
{
SyntheticPage::SyntheticPage()
    : root (std::make_unique<juce::Component> ("page"))
{
    root->setBounds (0, 0, 1000, 600);
}

juce::Component& SyntheticPage::add (const juce::String& sourceId, const juce::String& ref,
                                     juce::Rectangle<int> bounds, juce::Component* parent)
{
    // A JUCE parent does not own its children, so the page keeps them here. The unique_ptr keeps
    // returned references valid while the vector grows.
    owned.push_back (std::make_unique<juce::Component> (sourceId));
    auto& widget = *owned.back();
    widget.getProperties().set ("r73.sourceId", sourceId);
    widget.getProperties().set ("r73.sourceRef", ref);
    widget.setBounds (bounds);
    (parent != nullptr ? *parent : *root).addAndMakeVisible (widget);
    return widget;
}

juce::Component& SyntheticPage::addPanel (juce::Rectangle<int> bounds)
{
    owned.push_back (std::make_unique<juce::Component> ("panel"));
    auto& panel = *owned.back();
    panel.setBounds (bounds);
    root->addAndMakeVisible (panel);
    return panel;
}

// Searches depth first and returns the first match, so of two widgets with the same id the earlier
// one in the tree wins. The root itself is not tested.
juce::Component* findBySourceId (juce::Component& root, const juce::String& sourceId)
{
    for (auto* child : root.getChildren())
    {
        if (child->getProperties()["r73.sourceId"].toString() == sourceId)
            return child;

        if (auto* found = findBySourceId (*child, sourceId))
            return found;
    }

    return nullptr;
}

vornith::skin::r25::ComponentRoutes::Target sessionTargetFor (juce::Component* widget)
{
    vornith::skin::r25::ComponentRoutes::Target target;

    if (widget == nullptr)
        return target;

    bool self = false, children = false;
    widget->getInterceptsMouseClicks (self, children);
    target.component = widget;
    target.region = widget->getLocalBounds();
    target.stateProvider = "Current native R73 widget";
    target.visible = widget->isVisible();
    target.enabled = widget->isEnabled();
    // Only the widget's own clicks count; one that passes clicks to its children alone is still
    // paint-only.
    target.paintOnly = ! self;
    return target;
}

vornith::skin::native::NativeProjection::Resolver SyntheticPage::resolver()
{
    // The lambda keeps a pointer to the page, which must outlive it. An entry in elsewhere wins
    // even when it holds null, which gives the empty Target. Empty ids are not searched for,
    // because a panel without the property reads as an empty id and would match.
    return [this] (juce::StringRef sourceId, juce::StringRef) {
        const juce::String id (sourceId);
        return sessionTargetFor (elsewhere.count (id) != 0 ? elsewhere[id]
                                 : (root != nullptr && id.isNotEmpty() ? findBySourceId (*root, id) : nullptr));
    };
}

juce::var SyntheticPage::control (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<double> frame)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("sourceId", sourceId);
    object->setProperty ("ref", ref);

    auto* native = new juce::DynamicObject();
    native->setProperty ("x", frame.getX());
    native->setProperty ("y", frame.getY());
    native->setProperty ("width", frame.getWidth());
    native->setProperty ("height", frame.getHeight());
    object->setProperty ("frameNativeDocument", native);

    // Drawn at twice the size, slightly narrower at the bottom.
    const auto x = frame.getX() * 2, y = frame.getY() * 2, w = frame.getWidth() * 2, h = frame.getHeight() * 2;
    juce::Array<juce::var> quad { juce::Array<juce::var> { x, y }, juce::Array<juce::var> { x + w, y },
                                  juce::Array<juce::var> { x + w * 0.95, y + h },
                                  juce::Array<juce::var> { x + w * 0.05, y + h } };
    object->setProperty ("sourcePlaneQuadFullPixels", quad);
    return object;
}

juce::var SyntheticPage::projection (const juce::Array<juce::var>& controls)
{
    auto* framing = new juce::DynamicObject();
    framing->setProperty ("crop", juce::Array<juce::var> { 0, 0, 2000, 1000 });
    framing->setProperty ("fullRenderSize", juce::Array<juce::var> { 2000, 1000 });

    auto* object = new juce::DynamicObject();
    object->setProperty ("framing", framing);
    object->setProperty ("controls", controls);
    return object;
}

juce::var SyntheticPage::controlFor (const juce::Component& widget) const
{
    // The bounds are converted to the root's coordinates, so a widget at (10, 10) in a panel at
    // (100, 50) is recorded at (110, 60).
    return control (widget.getProperties()["r73.sourceId"].toString(), widget.getProperties()["r73.sourceRef"].toString(),
                    root->getLocalArea (&widget, widget.getLocalBounds()).toDouble());
}
} // namespace quarmelo::test
