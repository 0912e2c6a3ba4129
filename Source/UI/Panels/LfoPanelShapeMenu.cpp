// The SHAPE menu of the LFO panel: the LFO's own waveforms, the factory
// shapes, and loading and saving shape files.

#include "UI/Panels/LfoPanel.h"
#include "UI/Panels/LfoExpandedEditor.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "UI/Controls/MenuEntries.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Panels/LfoShapeMenu.h"

namespace vornith::ui044
{
// A given anchor takes precedence over the shape buttons. The id is passed on unfiltered, unlike
// in showMenu(): shapeMenuAnswer() interprets it, and its kind none ends without a change.
void LfoPanel::openPresetMenu (juce::Component* anchor)
{
    const auto waveforms = ui::choiceNamesOf (ui::parameterFor (environment, lfoControl ("shape")));
    auto* target = anchor != nullptr ? anchor : menuTarget (&shapeAction, &Expanded::shapeAction);
    const auto options = ui::popupOptionsFor (environment, target, juce::PopupMenu::Options().withMaximumNumColumns (1));
    ui::showMenuEntriesAsync (shapeMenuEntries (waveforms), environment.lookAndFeel, options,
                              [safe = juce::Component::SafePointer<LfoPanel> (this), context = menuContext()] (int id)
    {
        if (safe != nullptr)
            safe->applyPresetMenu (context, id);
    });
}

void LfoPanel::applyPresetMenu (MenuContext context, int id)
{
    if (context.bank != bank || context.generation != lastGeneration || ! reconcileBeforeEdit())
        return;
    // The ids can only be interpreted with the number of waveforms, so it is read from the same
    // parameter the menu entries were built from.
    const auto waveformCount = ui::choiceNamesOf (ui::parameterFor (environment, lfoControl ("shape"))).size();
    const auto answer = shapeMenuAnswer (id, waveformCount);
    switch (answer.kind)
    {
        case ShapeMenuAnswer::Kind::waveform:
        {
            const TryStateLock lock (processor);
            // The checks are repeated once the lock is held, since another writer may have changed
            // the slot after the first round. If the lock is not free, the choice is dropped and
            // nothing is written.
            if (! lock.owns() || context.bank != bank || context.generation != lastGeneration || ! reconcileBeforeEdit())
                return;
            // The waveform and the switch change together: one undo step.
            const ScopedLfoShapeEdit step (&processor);
            setControlInOneGesture (lfoControl ("shape"), answer.waveformNormalised);
            // Clearing the switch makes the LFO play the chosen waveform; the points of the stored
            // shape are not written here.
            setControlInOneGesture (lfoControl ("shape.editable"), 0.0f);
            refresh();
            return;
        }
        case ShapeMenuAnswer::Kind::factoryShape:
        {
            // publish() hands lastGeneration to the processor as the generation its write is based
            // on, so it is brought up to date first.
            refresh();
            const ScopedLfoShapeEdit step (&processor);
            // With no source graph given, publish() shows the new shape in both graphs.
            publish (dsp::mod::makeFactoryShape (answer.factoryIndex), nullptr);
            return;
        }
        case ShapeMenuAnswer::Kind::loadFile: chooseShapeFile (false); return;
        case ShapeMenuAnswer::Kind::saveFile: chooseShapeFile (true); return;
        case ShapeMenuAnswer::Kind::none: return;
    }
}

// Takes ownership of the chooser and replaces the current dialog object. A dialog set here is kept
// by chooseShapeFile(), which creates the native one only when there is none.
void LfoPanel::setShapeFileChooser (std::unique_ptr<ShapeFileChooser> chooser)
{
    shapeFiles = std::make_unique<LfoShapeFileDialog> (std::move (chooser));
}

void LfoPanel::chooseShapeFile (bool save)
{
    if (isChooserOpen())
        return;
    // Runs before either branch: saving hands over the graph's shape, and loading records the
    // generation the panel holds at this point.
    refresh();
    if (shapeFiles == nullptr)
        shapeFiles = std::make_unique<LfoShapeFileDialog> (makeNativeShapeFileChooser());

    // Called when the dialog is finished, by which time the panel may be gone. A loaded shape is
    // published as one edit step; another outcome changes the caption only if it has text.
    auto done = [safe = juce::Component::SafePointer<LfoPanel> (this)] (const ShapeFileOutcome& outcome)
    {
        if (safe == nullptr)
            return;
        if (outcome.kind == ShapeFileOutcome::Kind::loaded)
        {
            const ScopedLfoShapeEdit step (&safe->processor);
            safe->publish (outcome.shape, nullptr);
        }
        else if (const auto caption = outcome.caption(); caption.isNotEmpty())
            safe->setShapeCaption (caption);
    };

    if (save)
    {
        // This is the shape on display, so for an LFO playing a factory waveform it is the
        // two-point preview.
        shapeFiles->chooseSaveFile (graph.shape, std::move (done));
        return;
    }
    // The predicate tells the dialog whether the panel still shows the bank and generation it had
    // when the chooser was opened, so that a file is not loaded over a newer edit.
    shapeFiles->chooseLoadFile (
        [safe = juce::Component::SafePointer<LfoPanel> (this), context = menuContext()]
        {
            return safe != nullptr && safe->bank == context.bank && safe->lastGeneration == context.generation
                && safe->reconcileBeforeEdit();
        },
        std::move (done));
}
} // namespace vornith::ui044
