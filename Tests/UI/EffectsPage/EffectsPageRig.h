/*
 * Builds an effects page over a ControlRig and keeps what its order and navigation callbacks
 * deliver, in arrival order, so a test can drive the page and then compare the lists. Lookups by
 * component id walk the page's children depth first, while modules are fetched by effect id.
 */
#pragma once

// A pedal board over the recording model, with every order it reports and
// every screen it asks for written down.

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "UI/Pages/Effects/EffectsGeometry.h"
#include "UI/Pages/Effects/EffectsPage.h"

#include <memory>
#include <vector>

namespace quarmelo::test
{
struct EffectsPageRig
{
    using Order = vornith::ui::r73::EffectsPage::Order;

    EffectsPageRig()
    {
        page = std::make_unique<vornith::ui::r73::EffectsPage> (rig.environment);
        // Both callbacks capture this, so a rig has to stay at the address where it was built.
        page->onOrderChanged = [this] (const Order& order) { reported.push_back (order); };
        page->onNavigate = [this] (const juce::String& screen) { screens.push_back (screen); };
    }

    // The effect must be 0 to 4: getModule gives null for 5, and the result is dereferenced
    // unchecked.
    juce::Component& module (int effect) { return *page->getModule ((std::uint8_t) effect); }

    juce::Component& child (const juce::String& componentId)
    {
        for (auto* component : page->getChildren())
            if (auto* found = find (*component, componentId))
                return *found;
        throw std::runtime_error ("no component " + componentId.toStdString());
    }

    // The root itself counts as a match, and the first hit in child order wins.
    static juce::Component* find (juce::Component& root, const juce::String& componentId)
    {
        if (root.getComponentID() == componentId)
            return &root;
        for (auto* component : root.getChildren())
            if (auto* found = find (*component, componentId))
                return found;
        return nullptr;
    }

    // Indexed by effect id, not by place on the board, so the default order reads 908 first.
    std::vector<int> moduleXs()
    {
        std::vector<int> xs;
        for (int effect = 0; effect < 5; ++effect)
            xs.push_back (module (effect).getX());
        return xs;
    }

    // Declared before the page, so it is destroyed after the page that was built on its
    // environment.
    ControlRig rig;
    std::unique_ptr<vornith::ui::r73::EffectsPage> page;
    std::vector<Order> reported;
    std::vector<juce::String> screens;
};
} // namespace quarmelo::test
