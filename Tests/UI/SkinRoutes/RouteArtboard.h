#pragma once

// A synthetic artboard holding one live component of each kind a route can
// lead to, placed where the test inventory's surfaces were rendered, plus
// plain panels to give the tree the size of the real editor.

#include "ControlRig.h"
#include "RouteInventory.h"

#include "UI/Controls/PianoKey.h"
#include "UI/Panels/EditorTabs.h"
#include "UI/Panels/EffectStrip.h"

#include <memory>
#include <vector>

namespace quarmelo::test
{
struct RouteArtboard
{
    /** `paddingComponents` plain components fill the tree, as the editor's
        few hundred widgets do. */
    explicit RouteArtboard (int paddingComponents = 0);
    ~RouteArtboard();

    /** A plain component with `id` at `bounds` inside `parent` (the root when null). */
    juce::Component& add (const juce::String& id, juce::Rectangle<int> bounds, juce::Component* parent = nullptr);

    /** The surfaces standing on this artboard's live components, with the
        ids the tests use. */
    void describeSurfaces (RouteInventory& inventory);

    /** The strip's first control with a parameter id, and where the
        artboard's design puts it. */
    std::pair<juce::Component*, juce::Rectangle<int>> stripKnob();

    ControlRig rig;
    juce::Component root;
    std::vector<std::unique_ptr<juce::Component>> owned;
    juce::Component* oscPanel = nullptr;
    juce::Component* glide = nullptr;
    juce::Component* titleBar = nullptr;
    juce::Component* rackRow = nullptr;
    vornith::ui::EffectStrip* strip = nullptr;
    vornith::ui044::EditorTabs* lfoBank = nullptr;
    vornith::ui::PianoKey* key = nullptr;
    juce::Component* preview = nullptr;
};
} // namespace quarmelo::test
