#pragma once

#include "Plugin/Editor/PluginEditor.h"
#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vornith::plugin
{
/** The editor's own projected-input layer: a route table from a rendered
    surface inventory to the artboard's live components, and the interaction
    layer over the artboard that hands pointer input on the picture to them.
    It also keeps copies of the inventory and projection it was installed
    with, so a rebuilt artboard can get the same layer again.

    The layer is a child of the artboard whose transform undoes the
    artboard's own, so the layer's coordinates are the editor's and it
    covers the whole window. Message thread only. */
class EditorProjectedInput
{
public:
    using Artboard = VornithAudioProcessorEditor::Artboard;
    using Layer = vornith::skin::r27::ProjectedInteraction;

    EditorProjectedInput() = default;
    ~EditorProjectedInput();

    /** Builds the route table and the layer over `artboard`, replacing the
        previous layer. Fails with the text of whatever refused the
        inventory or projection; the previous layer then stays. */
    juce::Result install (juce::Component& editor, Artboard& artboard, juce::AudioProcessorValueTreeState& parameters,
                          const juce::var& inventory, const juce::var& projection);

    /** Removes the popup anchor from `artboard`, ends the gesture in
        progress, destroys the layer and forgets the saved copies. */
    void clear (Artboard& artboard);

    /** Ends the gesture in progress and destroys the layer, keeping the
        saved copies (for replacing the artboard the layer sits on). */
    void dropLayer();

    /** Keeps the layer over the whole editor after the editor or the
        artboard's transform changed. */
    void layOut (juce::Component& editor, Artboard& artboard);

    Layer* getLayer() const noexcept { return layer.get(); }
    const juce::var& getSavedInventory() const noexcept { return savedInventory; }
    const juce::var& getSavedProjection() const noexcept { return savedProjection; }

private:
    static std::unique_ptr<Layer> makeLayer (Artboard& artboard, juce::AudioProcessorValueTreeState& parameters,
                                             const juce::var& inventory, const juce::var& projection);
    void installCallbacks (Artboard& artboard);

    std::unique_ptr<Layer> layer;
    juce::var savedInventory;
    juce::var savedProjection;

    JUCE_DECLARE_NON_COPYABLE (EditorProjectedInput)
};
} // namespace vornith::plugin
