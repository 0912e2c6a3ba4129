/*
 * Builds the dialogs for editing a preset's details and for confirming a deletion, reads the
 * edited values back, and words the texts about deleting a bank. A caller gets an unshown dialog
 * from a make function, shows it, and passes the answered edit dialog to readEditDetails while it
 * still exists. Builder and reader meet only through the field names, so a name changed in one
 * must change in the other. Most of the remaining code deals with editable combo boxes, whose
 * typed text sits in an inner label and editor.
 */
#include "UI/Presets/PresetLibraryDialogs.h"

#include <vector>

namespace vornith::ui
{
namespace
{
    // ComboBox has no accessor for its inner label, so it is searched for among the direct
    // children. The pointer is good only until the box replaces its label, so callers look it up
    // again each time instead of storing it. Null when the box has no label at that moment.
    juce::Label* textLabelOf (juce::ComboBox& box)
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    // Gives the text as the user sees it, whether or not the edit has been committed. A name that
    // matches no combo box gives an empty string.
    juce::String comboTextAsItStands (const PresetDialog& dialog, const juce::String& name)
    {
        auto* box = dialog.getComboBoxComponent (name);

        if (box == nullptr)
            return {};
        // A text still being typed has not reached the box yet.
        if (auto* label = textLabelOf (*box))
            return label->getText (true);
        return box->getText();
    }

    /** The edit-details dialog. The alert window's own text fields already
        pass Return and Escape on; the text field of an editable combo box
        keeps them for itself, so the dialog listens to that field and hands
        them on. A combo box makes a new text label whenever its look or
        parents change, so the dialog follows its children. */
    class EditDetailsDialog final : public PresetDialog,
                                    private juce::TextEditor::Listener,
                                    private juce::ComponentListener
    {
    public:
        using PresetDialog::PresetDialog;

        ~EditDetailsDialog() override
        {
            // The boxes outlive this part of the dialog.
            for (auto* box : editableBoxes)
                box->removeComponentListener (this);
        }

        // The box already has a label when it is created, before the component listener is added,
        // so that label is hooked by the direct call at the end. Labels made later are reached
        // through componentChildrenChanged.
        void addEditableCombo (const juce::String& name, const juce::StringArray& items, const juce::String& initialText,
                               const juce::String& onScreenLabel)
        {
            addComboBox (name, items, onScreenLabel);
            auto* box = getComboBoxComponent (name);
            box->setEditableText (true);
            // A text equal to one of the items selects that item; another text stays in the box as
            // free text, so a category or bank outside the list is still shown.
            box->setText (initialText, juce::dontSendNotification);
            box->addComponentListener (this);
            editableBoxes.push_back (box);
            listenToTextFieldOf (*box);
        }

    private:
        // The label makes a new editor for each edit, so the listener is added whenever an editor
        // appears. Assigning onEditorShow replaces the earlier callback, so hooking the same label
        // twice still adds the listener once per editor.
        void listenToTextFieldOf (juce::ComboBox& box)
        {
            if (auto* label = textLabelOf (box))
                label->onEditorShow = [this, label]
                {
                    // Added after the label's own listener, so it hears the
                    // key first (listeners are called newest first).
                    if (auto* editor = label->getCurrentTextEditor())
                        editor->addListener (this);
                };
        }

        // Runs on each child added or removed. When a change leaves the box without a label,
        // nothing is hooked until the next change brings one.
        void componentChildrenChanged (juce::Component& component) override
        {
            if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
                listenToTextFieldOf (*box);
        }

        // This runs before the label has taken over the typed text. A dialog answered from here
        // can therefore be read while the edit is still open, which is why comboTextAsItStands
        // asks for the live editor's contents.
        void textEditorReturnKeyPressed (juce::TextEditor&) override
        {
            keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

        void textEditorEscapeKeyPressed (juce::TextEditor&) override
        {
            keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }

        // Not owned: the dialog's base class deletes the boxes. The pointers are kept so that the
        // destructor can unregister from them.
        std::vector<juce::ComboBox*> editableBoxes;
    };
} // namespace

std::unique_ptr<PresetDialog> makeEditDetailsDialog (const state::PresetManager& manager,
                                                     const state::PresetManager::Entry& entry, juce::Component* parent)
{
    const juce::String message {
        "Edit the selected preset without changing its sound. Type a new category or bank to create one."
    };
    auto dialog = std::make_unique<EditDetailsDialog> ("Edit preset details", message, parent);
    dialog->setDescription (message);

    dialog->addTextEditor ("name", entry.name, "Name");
    dialog->addTextEditor ("author", entry.author, "Author");
    dialog->addEditableCombo ("category", manager.availableCategories(), entry.category, "Category (type or choose)");
    dialog->addEditableCombo ("bank", manager.availableBanks(), entry.bank, "Bank (type or choose)");
    dialog->addTextEditor ("comment", entry.description, "Description");

    auto* description = dialog->getTextEditor ("comment");
    description->setMultiLine (true);
    description->setReturnKeyStartsNewLine (true);
    // Limits what is typed or pasted from here on. The text already placed by addTextEditor is not
    // cut, even when it is longer.
    description->setInputRestrictions (maximumDescriptionLength);

    dialog->addButton ("Save changes", PresetDialog::confirmResult);
    dialog->addButton (PresetDialog::cancelLabel, 0);
    return dialog;
}

// The values must follow the member order of EditDetailsFields. All five are strings, so a swapped
// pair would still compile. The field named "comment" fills the description.
EditDetailsFields readEditDetails (const PresetDialog& dialog)
{
    return { dialog.getTextEditorContents ("name").trim(), dialog.getTextEditorContents ("author"),
             comboTextAsItStands (dialog, "category"), comboTextAsItStands (dialog, "bank"),
             dialog.getTextEditorContents ("comment") };
}

std::unique_ptr<PresetDialog> makeConfirmationDialog (const juce::String& title, const juce::String& message,
                                                      const juce::String& confirmLabel, juce::Component* parent)
{
    auto dialog = std::make_unique<PresetDialog> (title, message, parent);
    // Screen readers read the question along with the title.
    dialog->setDescription (message);
    dialog->addButton (confirmLabel, PresetDialog::confirmResult);
    dialog->addButton (PresetDialog::cancelLabel, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

juce::String deleteBankQuestion (const state::PresetManager::UserBankDeletionPlan& plan)
{
    // These sentences promise what remains after the deletion, so they have to agree with what the
    // manager does and with bankRemovedStatus. The installedLibrary flag picks the wording in both
    // functions.
    const auto consequence =
        plan.installedLibrary
            ? "The package and its shared sounds/skins stay installed. Restore hidden presets brings this bank back."
            : "Recoverable files are kept in Deleted QUARMELO Banks beside your user folder.";
    // A plan for bank 'Keys' with 12 presets starts "Remove 'Keys' and its 12 presets from the
    // library?", followed by the consequence.
    return "Remove '" + plan.bank + "' and its " + juce::String (plan.presetCount) + " presets from the library? "
           + consequence + " Your currently playing sound stays loaded.";
}

juce::String bankRemovedStatus (const state::PresetManager::UserBankDeletionPlan& plan)
{
    return plan.installedLibrary
               ? "Bank removed from the browser. Shared content was retained; Restore hidden presets brings it back."
               : "Bank removed. Recoverable preset files were retained in Deleted QUARMELO Banks.";
}
} // namespace vornith::ui
