#include "UI/Dialogs/PresetDialog.h"

#include <vector>

namespace vornith::ui
{
PresetDialog::PresetDialog (const juce::String& title, const juce::String& message, juce::Component* parent)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, parent),
      shownFor (parent)
{
    setComponentID (componentId);
    // The card draws its own rounded edge and shadow, which need the window
    // around it to be clear.
    setOpaque (false);
    setLookAndFeel (&look);
}

PresetDialog::~PresetDialog()
{
    setLookAndFeel (nullptr);
}

void PresetDialog::showMessage (const juce::String& title, const juce::String& message, juce::Component* parent)
{
    auto* dialog = new PresetDialog (title, message, parent);
    dialog->addButton (closeLabel, 0, juce::KeyPress (juce::KeyPress::escapeKey),
                       juce::KeyPress (juce::KeyPress::returnKey));
    dialog->showModal (nullptr);
}

void PresetDialog::showConfirmation (const juce::String& title, const juce::String& message,
                                     const juce::String& confirmLabel, juce::Component* parent, Answer answer)
{
    auto* dialog = new PresetDialog (title, message, parent);
    dialog->addButton (confirmLabel, confirmResult);
    dialog->addButton (cancelLabel, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->showModal ([answer = std::move (answer)] (int result)
                       {
                           if (answer)
                               answer (result == confirmResult);
                       });
}

void PresetDialog::showModal (std::function<void (int)> finished)
{
    enterModalState (true, finished ? juce::ModalCallbackFunction::create (std::move (finished)) : nullptr, true);
}

void PresetDialog::inputAttemptWhenModal()
{
    exitModalState (0);
}

void PresetDialog::dismissAllFor (juce::Component& owner)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    std::vector<juce::Component::SafePointer<PresetDialog>> ending;

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* dialog = dynamic_cast<PresetDialog*> (modal.getModalComponent (i)))
            if (auto* shown = dialog->shownFor.getComponent(); shown == &owner || owner.isParentOf (shown))
                ending.emplace_back (dialog);

    for (auto& dialog : ending)
    {
        if (dialog == nullptr)
            continue;
        dialog->exitModalState (0);
        // Deleting it now, rather than on the next message-loop turn, keeps it
        // from ever laying itself out against a parent that is gone; the
        // modal manager still delivers the result.
        delete dialog.getComponent();
    }
}
} // namespace vornith::ui
