/*
 * Lays an effects skin session over the pedal board of an open editor, loads skins into it and
 * tells where the picture shows the board's controls. Loading is asynchronous, so messages have to
 * run until the status is quiet; the input layer must exist before a grip can be located. Points
 * go from the board to a drag face, through the layer's projection and on to the editor. After
 * destroySession the loading and locating methods must not be called.
 */
#include "EffectsSessionOverEditor.h"

#include "PedalBoardInWindow.h"
#include "SessionOverEditor.h"

#include "Plugin/Editor/Artboard.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"

#include <stdexcept>

namespace quarmelo::test
{
EffectsSessionOverEditor::EffectsSessionOverEditor (VornithAudioProcessor& processor,
                                                    VornithAudioProcessorEditor& shownEditor)
    : editor (shownEditor),
      board (&openPedalBoard (shownEditor))
{
    skinSession = std::make_unique<Session> (*board, processor.getParameterTree(), &editor.getArtboard());
    skinSession->onStatusChanged = [this] { ++statusChanges; };
    // The session becomes a sibling above the board with the same transform and bounds, so both
    // share one coordinate space within their parent.
    board->getParentComponent()->addAndMakeVisible (*skinSession);
    skinSession->setTransform (board->getTransform());
    skinSession->setBounds (board->getBounds());
}

EffectsSessionOverEditor::~EffectsSessionOverEditor()
{
    destroySession();
}

void EffectsSessionOverEditor::destroySession()
{
    skinSession.reset();
}

void EffectsSessionOverEditor::startLoad (const EffectsSessionSkin& skin, bool proofAllowed,
                                          std::shared_ptr<const vornith::skin::native::EffectsSkinPackage> previous)
{
    skinSession->loadAsync (skin.descriptor, skin.sha256, proofAllowed, std::move (previous));
}

// True means that loading has ended, not that it succeeded; a refused or failed load also settles.
bool EffectsSessionOverEditor::load (const EffectsSessionSkin& skin, bool proofAllowed,
                                     std::shared_ptr<const vornith::skin::native::EffectsSkinPackage> previous)
{
    startLoad (skin, proofAllowed, std::move (previous));
    return waitUntilSettled();
}

bool EffectsSessionOverEditor::waitUntilSettled (int timeoutMs)
{
    // The tick after an adoption may ask for the live order's snapshot, so
    // a quiet status has to hold for a few ticks.
    const auto notLoading = [this] { return ! skinSession->status.loading; };
    if (! runMessagesUntil (notLoading, timeoutMs))
        return false;
    // Waits about three ticks: at 30 ticks a second this would be 100 ms. The second wait has the
    // full timeout again, so the call can take longer than timeoutMs.
    runMessagesFor (3 * 1000 / Session::ticksPerSecond);
    return runMessagesUntil (notLoading, timeoutMs);
}

juce::Rectangle<float> EffectsSessionOverEditor::pictured (const juce::String& sourceId) const
{
    auto* layer = skinSession->interactionLayer();
    if (layer == nullptr)
        return {};
    const auto inLayer = layer->projectedBounds (sourceId);
    // An empty result is returned as it is, since mapping it would give it a position in the
    // editor.
    return inLayer.isEmpty() ? juce::Rectangle<float>() : editor.getLocalArea (layer, inLayer);
}

juce::Point<float> EffectsSessionOverEditor::picturedGrip (std::uint8_t effectId) const
{
    const auto sourceId = dragFaceSourceId (*board, effectId);
    // Located first because this throws when there is no layer, so the lines below can use it
    // unchecked.
    const auto inLayer = gripInLayer (effectId, 0.0f);
    if (skinSession->interactionLayer()->hitAt (inLayer).sourceId != sourceId)
        throw std::logic_error (("The picture routes no press to " + sourceId).toStdString());
    return editor.getLocalPoint (skinSession->interactionLayer(), inLayer);
}

// No hit test here: a moved point may lie outside the face, as the later points of a drag do.
juce::Point<float> EffectsSessionOverEditor::picturedGripMovedBy (std::uint8_t effectId, float alongBoard) const
{
    return editor.getLocalPoint (skinSession->interactionLayer(), gripInLayer (effectId, alongBoard));
}

juce::Point<float> EffectsSessionOverEditor::gripInLayer (std::uint8_t effectId, float alongBoard) const
{
    auto* layer = skinSession->interactionLayer();
    if (layer == nullptr)
        throw std::logic_error ("The session has no input layer yet");
    const auto sourceId = dragFaceSourceId (*board, effectId);
    const auto face = board->findSourceNode (sourceId);
    if (face == nullptr)
        throw std::logic_error (("The board has no widget for " + sourceId).toStdString());

    // The shift is applied in the face's own units before projecting, so the picture's scale and
    // slant apply to it too.
    const auto onFace = face->getLocalPoint (board, liveGrip (*board, effectId)).translated (alongBoard, 0.0f);
    const auto inLayer = layer->projectNativePoint (sourceId, onFace);
    if (! inLayer)
        throw std::logic_error (("The picture does not show " + sourceId).toStdString());
    return *inLayer;
}
} // namespace quarmelo::test
