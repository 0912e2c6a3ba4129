/*
 * Builds a 2000 by 1000 component tree for the route tests and describes the same tree as a list
 * of surfaces. The constructor mixes plain components with a real effect strip, tab bar and piano
 * key; all of them are kept alive by the owned list, while the tree only links them.
 * describeSurfaces repeats their positions in artboard coordinates, so a component moved in the
 * constructor needs its frame changed there too.
 */
#include "RouteArtboard.h"

#include "UI/Panels/RackStripTables.h"

namespace quarmelo::test
{
// The padding count makes the tree larger without adding any surface.
RouteArtboard::RouteArtboard (int paddingComponents)
{
    root.setComponentID ("artboard");
    root.setBounds (0, 0, 2000, 1000);

    // The pointers kept from add stay valid as the owned list grows, because each component has
    // its own heap allocation.
    oscPanel = &add ("osc.panel", { 700, 200, 300, 100 });
    glide = &add ("osc1.glide", { 96, 34, 28, 28 }, oscPanel);   // (796, 234) on the artboard
    add ("osc2.glide", { 1872, 206, 20, 220 });                    // stands on a meter frame
    titleBar = &add ("title.bar", { 0, 940, 2000, 60 });
    add ("preset.previous", { 500, 10, 30, 30 }, titleBar);        // (500, 950)
    add ("output.scope", { 1500, 100, 200, 80 });
    preview = &add ("osc1.source.preview", { 200, 120, 128, 60 }); // narrowed: wavetable mode

    // Covers the artboard from its origin, so a strip's position in the row is also its artboard
    // position.
    rackRow = &add ("rack.row", { 0, 0, 2000, 1000 });
    auto stripComponent = std::make_unique<vornith::ui::EffectStrip> (rig.environment, vornith::ui044::rackStrips[0], nullptr);
    // Taken before the unique_ptr is moved into the owned list, which empties it.
    strip = stripComponent.get();
    rackRow->addAndMakeVisible (*strip);
    strip->setTopLeftPosition (vornith::ui044::rackStrips[0].x, vornith::ui044::rackStrips[0].y);
    owned.push_back (std::move (stripComponent));

    auto tabs = std::make_unique<vornith::ui044::EditorTabs> (rig.environment, juce::StringArray { "LFO1", "LFO2", "LFO3" },
                                                             [] (int) {});
    lfoBank = tabs.get();
    lfoBank->setComponentID ("lfo.bank");
    lfoBank->setBounds (400, 300, 300, 20);
    root.addAndMakeVisible (*lfoBank);
    owned.push_back (std::move (tabs));

    auto pianoKey = std::make_unique<vornith::ui::PianoKey> (&rig.environment, (std::uint8_t) 60, false, false,
                                                            [] (std::uint8_t, bool) {});
    key = pianoKey.get();
    key->setBounds (50, 800, 20, 100);
    root.addAndMakeVisible (*key);
    owned.push_back (std::move (pianoKey));

    auto& padding = add ("padding", { 0, 0, 10, 10 });
    // Ten to a row: pad 37 goes to (7, 3). From pad 100 on they fall below the parent's bounds but
    // are still in the tree.
    for (int i = 0; i < paddingComponents; ++i)
        add ("pad." + juce::String (i), { i % 10, i / 10, 1, 1 }, &padding);
}

RouteArtboard::~RouteArtboard()
{
    // Children first: the owned list holds parents before their children.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (auto* parent = (*it)->getParentComponent())
            parent->removeChildComponent (it->get());
}

// Bounds are relative to the parent, or to the root when none is given. The component is owned
// before it is linked.
juce::Component& RouteArtboard::add (const juce::String& id, juce::Rectangle<int> bounds, juce::Component* parent)
{
    auto& component = *owned.emplace_back (std::make_unique<juce::Component>());
    component.setComponentID (id);
    component.setBounds (bounds);
    (parent != nullptr ? *parent : root).addAndMakeVisible (component);
    return component;
}

// Finds the first child whose id names a parameter. Its frame is offset by the strip's design
// geometry, so the result does not change when the strip is moved.
std::pair<juce::Component*, juce::Rectangle<int>> RouteArtboard::stripKnob()
{
    const auto& geometry = strip->getGeometry();
    for (auto* child : strip->getChildren())
        if (rig.model.tree().getParameter (child->getComponentID()) != nullptr)
            return { child, child->getBounds().translated (geometry.x, geometry.y) };
    return { nullptr, {} };
}

void RouteArtboard::describeSurfaces (RouteInventory& inventory)
{
    inventory.add ({ "glide-1", "KN-300", "knob", { 796, 234, 28, 28 } })
        .add ({ "meter-left", "MTR-001", "meter", { 1872, 206, 20, 220 } })
        .add ({ "meter-right", "MTR-002", "meter", { 1908, 206, 20, 220 } })
        .add ({ "preset-glass", "DSP-001", "glass", { 10, 950, 300, 40 } })
        .add ({ "preset-previous", "BU-005", "button", { 500, 950, 30, 30 } })
        .add ({ "scope", "DSP-009", "display", { 1500, 100, 200, 80 } })
        .add ({ "sat-grip", "BU-100", "handle", { 85, 509, 12, 24 } })
        .add ({ "lfo-bank-2", "TAB-002", "tab", { 502, 300, 96, 20 } })
        .add ({ "key-c4", "KEY-060", "drum-pad", { 50, 800, 20, 100 } })
        .add ({ "nowhere", "KN-999", "knob", { 3000, 3000, 10, 10 } });

    // A strip without a parameter knob simply adds no "sat-knob" surface.
    if (auto [knob, designFrame] = stripKnob(); knob != nullptr)
        inventory.add ({ "sat-knob", "KN-400", "knob", designFrame });
}
} // namespace quarmelo::test
