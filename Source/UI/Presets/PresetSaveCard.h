#pragma once

#include "UI/Dialogs/PresetDialogLook.h"
#include "UI/Presets/PresetBar.h"

namespace vornith::ui
{
/** The modal card the preset bar lays over the whole editor: the
    "SAVE PRESET" form (name, author, category, bank, description, SAVE and
    CANCEL) or, when not editable, a message with an OK button. The component
    covers the whole overlay parent; the card itself is centred in it and the
    rest is a dimmed backdrop whose click cancels. */
class PresetBar::ModalCard : public juce::Component
{
public:
    using ResultCallback = std::function<void (const juce::String& name, const juce::String& category,
                                               const juce::String& author, const juce::String& bank,
                                               const juce::String& description)>;

    ModalCard (wireframe::QuarmeloLookAndFeel& look, const juce::String& title, bool editable,
               const juce::String& message, const juce::StringArray& categories, const juce::String& name,
               const juce::String& category, const juce::String& author, const juce::StringArray& banks,
               const juce::String& bank, const juce::String& description);
    ~ModalCard() override;

    ResultCallback onResult;
    std::function<void()> onCancel;

    /** Shown under the title; the owner calls resized() and repaint() after
        changing it (the form grows by `messageShift` while it shows one). */
    juce::String message;

    /** Passes the fields' values to `onResult`: name and author trimmed, the
        rest as typed. */
    void confirm();

    /** The card's rectangle, centred in the component. */
    juce::Rectangle<int> cardBounds() const;
    bool isEditable() const noexcept { return editable; }
    const juce::String& getTitle() const noexcept { return title; }

    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::TextEditor& getAuthorEditor() noexcept { return authorEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return descriptionEditor; }
    juce::ComboBox& getCategoryBox() noexcept { return categoryBox; }
    juce::ComboBox& getBankBox() noexcept { return bankBox; }
    juce::Label& getHint() noexcept { return hint; }
    juce::TextButton& getOkButton() noexcept { return okButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    static constexpr int width = 420;
    static constexpr int formHeight = 434;
    static constexpr int messageShift = 64;
    static constexpr int messageWidth = 460;
    static constexpr int messageHeight = 190;
    static constexpr int authorLimit = 128;
    static constexpr int descriptionLimit = 2048;

    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    /** A text box whose Return and Escape go on to the card: an editable
        combo box's text editor would keep both, and the box itself would open
        its list on Return. */
    class FormComboBox : public juce::ComboBox
    {
    public:
        bool keyPressed (const juce::KeyPress&) override;
        /** The box makes a new text label whenever its look changes. */
        void lookAndFeelChanged() override;
    };

    void buildForm (const juce::StringArray& categories, const juce::String& name, const juce::String& category,
                    const juce::String& author, const juce::StringArray& banks, const juce::String& bank,
                    const juce::String& description);
    void styleEditor (juce::TextEditor& editor);
    static void setUpBox (FormComboBox& box, const juce::StringArray& items, const juce::String& text,
                          const juce::String& tooltip, const juce::String& componentId);
    /** The box's text, including what is still being typed into it. */
    static juce::String boxText (juce::ComboBox& box);
    void paintCaptions (juce::Graphics&, juce::Rectangle<int> card, int shift);

    wireframe::QuarmeloLookAndFeel& barLook;
    juce::String title;
    const bool editable;
    PresetDialogLook look;
    juce::TextEditor nameEditor, authorEditor, descriptionEditor;
    FormComboBox categoryBox, bankBox;
    juce::Label hint;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalCard)
};
} // namespace vornith::ui
