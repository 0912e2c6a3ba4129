#pragma once

// A small effects board for the display composition: a package with a
// chassis and five pedals (no pictures, only what composition reads), live
// widgets on a plain component standing in for the page, and a resolver by
// source id. The worker is marked busy so posted requests wait in it for
// the test to inspect and run.

#include "ControlRig.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/SkinSession/Effects/EffectsDisplayComposition.h"

#include <map>
#include <memory>

namespace quarmelo::test
{
struct DisplayCompositionRig
{
    using Composition = vornith::skin::native::EffectsDisplayComposition;
    using Worker = vornith::skin::native::NativeEffectsSkinWorker;

    static constexpr int canvasWidth = 400;
    static constexpr int canvasHeight = 200;

    DisplayCompositionRig();
    ~DisplayCompositionRig();

    /** Places `widget` on the board under `sourceId` with a projected quad
        `quad` (an axis-aligned rectangle in canvas pixels) and, when given,
        an "r17Presentation". */
    void add (juce::Component& widget, const juce::String& sourceId, const juce::String& ref,
              juce::Rectangle<int> bounds, juce::Rectangle<int> quad, const juce::var& presentation = {});

    /** A projected control whose widget is not on the board. */
    void addControl (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> quad,
                     const juce::var& presentation = {});

    /** Adopts the package with the controls added so far as its measured
        projection: a new generation with nothing captured. */
    void adopt();

    /** A new measured projection with the controls added so far, as a
        rebuilt input layer gives, without a new generation. */
    void remeasure();

    /** One tick at `positions` (the default order unless given), with the
        output taken from the worker as the session does; the failure text. */
    juce::String tick (std::optional<Worker::Output> taken = std::nullopt);
    juce::String tickAt (const vornith::skin::native::EffectsPositions& positions,
                         std::optional<Worker::Output> taken = std::nullopt);

    /** The request waiting in the worker, taken out. */
    std::optional<Worker::Request> takeRequest();

    /** Runs the composition job here on whatever waits and takes what it
        published. */
    std::optional<Worker::Output> runJob();

    /** The source ids of a request's inputs, in order. */
    static juce::StringArray inputIds (const Worker::Request& request);

    /** The package, editable before `adopt`. */
    vornith::skin::native::EffectsSkinPackage& board() { return *package; }

    ControlRig controls;
    juce::AudioProcessorValueTreeState& parameters = controls.model.tree();
    std::shared_ptr<Worker> worker = std::make_shared<Worker>();
    Composition composition { worker, parameters };
    std::shared_ptr<vornith::skin::native::EffectsSkinPackage> package;
    std::shared_ptr<const vornith::skin::native::EffectsSkinPackage> adopted;
    juce::Component page;
    std::map<juce::String, juce::Component*> widgets;
    juce::Array<juce::var> projectedControls;
    juce::var projection;
    std::map<juce::String, int> slots;
    std::vector<juce::Rectangle<int>> repainted;
    vornith::skin::native::EffectsPositions positions = vornith::skin::native::EffectsSkinPackage::defaultPositions;
};

/** A "r17Presentation" object of the given mode with optional extras. */
juce::var presentationOf (const juce::String& mode, const juce::NamedValueSet& extra = {});
} // namespace quarmelo::test
