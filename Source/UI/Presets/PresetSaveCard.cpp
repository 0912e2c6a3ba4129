/*
 * Shows a modal card over the whole component, either as a form for saving a preset or as a plain
 * message with an OK button. The editable flag, fixed at construction, decides which controls are
 * added, how large the card is and what confirming sends. Return, Escape, the buttons and a click
 * beside the card all end in onResult or onCancel; the card does not close itself. Layout,
 * painting and the click test share cardBounds(), and a form with a message moves its fields and
 * captions down by the same messageShift.
 */
#include "UI/Presets/PresetSaveCard.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui
{
namespace
{
const juce::Colour fieldBackground { 0xff282726 };
const juce::Colour cardText { 0xffdce0de };
const juce::Colour outline { 0xff3c3b3a };
const juce::Colour cardFill { 0xff121211 };
const juce::Colour placeholder { 0xff949b9c };

// Read from the active palette on each call. The editors and the hint take the colour when the
// form is built and keep that value afterwards.
juce::Colour menuAccent()
{
    return skin::ActiveSkinPalette::storage().palette.menuAccent;
}
} // namespace

// A message card skips buildForm, so its fields never become children, and it gets no Cancel
// button.
PresetBar::ModalCard::ModalCard (wireframe::QuarmeloLookAndFeel& drawingLook, const juce::String& cardTitle,
                                 bool isEditable, const juce::String& cardMessage,
                                 const juce::StringArray& categories, const juce::String& name,
                                 const juce::String& category, const juce::String& author,
                                 const juce::StringArray& banks, const juce::String& bank,
                                 const juce::String& description)
    : message (cardMessage), barLook (drawingLook), title (cardTitle), editable (isEditable)
{
    setComponentID ("preset.dialog");
    look.setColour (juce::TextButton::buttonColourId, fieldBackground);
    look.setColour (juce::TextButton::textColourOffId, cardText);
    look.setColour (juce::TextButton::textColourOnId, cardText);
    look.setColour (juce::ComboBox::outlineColourId, outline);
    // The children inherit this look through their parent. Its colours are filled in first because
    // setting a colour on a look does not notify the components that use it.
    setLookAndFeel (&look);

    if (editable)
        buildForm (categories, name, category, author, banks, bank, description);

    okButton.setButtonText (editable ? "SAVE" : "OK");
    okButton.setComponentID ("preset.dialog.confirm");
    okButton.onClick = [this] { confirm(); };
    addAndMakeVisible (okButton);

    if (editable)
    {
        cancelButton.setButtonText ("CANCEL");
        // The callback is looked up at the click, so it can be set after construction.
        cancelButton.onClick = [this]
        {
            if (onCancel != nullptr)
                onCancel();
        };
        addAndMakeVisible (cancelButton);
    }

    setAlwaysOnTop (true);
    // The card takes no focus itself; key presses reach its keyPressed from the focused child when
    // that child leaves them unused. As a focus container it keeps Tab among its own controls.
    setWantsKeyboardFocus (false);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
}

// The component base outlives the look member, so the card has to let go of the look before its
// members are destroyed.
PresetBar::ModalCard::~ModalCard()
{
    // The children are members declared after the look, so they go before it.
    setLookAndFeel (nullptr);
}

// Must run before an editor gets its text, because a TextEditor applies its font and text colour
// only to text added afterwards.
void PresetBar::ModalCard::styleEditor (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    editor.setColour (juce::TextEditor::textColourId, cardText);
    editor.setColour (juce::TextEditor::highlightColourId, menuAccent().withAlpha (0.35f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, menuAccent());
    editor.setColour (juce::CaretComponent::caretColourId, cardText);
    editor.setFont (menuFont (9.0f, false));
    // Return and Escape go on to the card, which saves or cancels.
    editor.setEscapeAndReturnKeysConsumed (false);
}

// Item ids start at 1 because ComboBox reserves 0 for no selection. A text that matches no item
// remains as free text.
void PresetBar::ModalCard::setUpBox (FormComboBox& box, const juce::StringArray& items, const juce::String& text,
                                     const juce::String& tooltip, const juce::String& componentId)
{
    box.setEditableText (true);
    box.addItemList (items, 1);
    box.setText (text, juce::dontSendNotification);
    box.setTooltip (tooltip);
    box.setComponentID (componentId);
}

void PresetBar::ModalCard::buildForm (const juce::StringArray& categories, const juce::String& name,
                                      const juce::String& category, const juce::String& author,
                                      const juce::StringArray& banks, const juce::String& bank,
                                      const juce::String& description)
{
    for (auto* editor : { &nameEditor, &authorEditor, &descriptionEditor })
        styleEditor (*editor);

    nameEditor.setText (name, false);
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setComponentID ("preset.save.name");

    authorEditor.setText (author, false);
    authorEditor.setJustification (juce::Justification::centredLeft);
    authorEditor.setSelectAllWhenFocused (true);
    authorEditor.setInputRestrictions (authorLimit);
    authorEditor.setTextToShowWhenEmpty ("Your name", placeholder);
    authorEditor.setComponentID ("preset.save.author");

    setUpBox (categoryBox, categories, category, "Choose a category or type a new one", "preset.save.category");
    setUpBox (bankBox, banks, bank, "Choose a bank or type a new one", "preset.save.bank");

    hint.setText ("Type a category or bank, or choose from its menu.", juce::dontSendNotification);
    hint.setFont (menuFont (9.0f, false));
    // A minimum scale of 1 keeps the label from squeezing the text horizontally.
    hint.setMinimumHorizontalScale (1.0f);
    hint.setBorderSize ({});
    hint.setJustificationType (juce::Justification::centredLeft);
    hint.setColour (juce::Label::textColourId, menuAccent());
    hint.setComponentID ("preset.save.hint");

    // The description keeps Return as a line break; its Escape still cancels.
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    // The limit filters typed and pasted input but not setText, so a longer initial description
    // stays whole.
    descriptionEditor.setInputRestrictions (descriptionLimit);
    descriptionEditor.setText (description, false);
    descriptionEditor.setComponentID ("preset.save.description");

    // The list type is spelled out because these pointers have different types, from which no
    // common element type can be deduced.
    for (auto* field : std::initializer_list<juce::Component*> { &nameEditor, &authorEditor, &categoryBox, &bankBox,
                                                                 &hint, &descriptionEditor })
        addAndMakeVisible (field);
}

//==============================================================================
juce::Rectangle<int> PresetBar::ModalCard::cardBounds() const
{
    // The card is centred with whole-number halves: a card 420 wide in a component 800 wide starts
    // at 400 - 210 = 190. Only the form grows for a message; a message card has one fixed height.
    const int w = editable ? width : messageWidth;
    const int h = editable ? formHeight + (message.isNotEmpty() ? messageShift : 0) : messageHeight;
    const auto bounds = getLocalBounds();
    const int cx = bounds.getX() + bounds.getWidth() / 2;
    const int cy = bounds.getY() + bounds.getHeight() / 2;
    return { cx - w / 2, cy - h / 2, w, h };
}

void PresetBar::ModalCard::resized()
{
    const auto card = cardBounds();
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    // OK keeps 108 - 84 = 24 pixels to the card's right edge. In the form, Cancel ends 200 - 84 =
    // 116 from that edge, which leaves 8 between the two buttons.
    okButton.setBounds (x + w - 108, y + h - 52, 84, 30);

    if (! editable)
        return;

    // Must equal the shift that paint() hands to paintCaptions, or the captions part from their
    // fields.
    const int m = message.isNotEmpty() ? messageShift : 0;
    nameEditor.setBounds (x + 24, y + 102 + m, w - 48, 30);
    authorEditor.setBounds (x + 24, y + 158 + m, w - 48, 30);
    categoryBox.setBounds (x + 24, y + 214 + m, 180, 28);
    bankBox.setBounds (x + 220, y + 214 + m, 176, 28);
    hint.setBounds (x + 24, y + 248 + m, w - 48, 20);
    descriptionEditor.setBounds (x + 24, y + 298 + m, w - 48, 66);
    cancelButton.setBounds (x + w - 200, y + h - 52, 84, 30);
}

//==============================================================================
juce::String PresetBar::ModalCard::boxText (juce::ComboBox& box)
{
    // Text typed into the box is still in its label's editor until the label
    // hears Return, which arrives a message later than the key itself.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->isBeingEdited())
                label->hideEditor (false);
    // Passing false to hideEditor keeps the typed text: the label takes it over, and getText()
    // returns it here.
    return box.getText();
}

void PresetBar::ModalCard::confirm()
{
    if (onResult == nullptr)
        return;
    if (! editable)
    {
        // A message card has no fields, so the receiver gets five empty strings.
        onResult ({}, {}, {}, {}, {});
        return;
    }
    // The order is name, category, author, bank, description, which differs from the order on
    // screen; all are strings, so a mix-up would compile. Nothing is validated here: an empty name
    // reaches the receiver as it is.
    onResult (nameEditor.getText().trim(), boxText (categoryBox), authorEditor.getText().trim(), boxText (bankBox),
              descriptionEditor.getText());
}

// Only the key code is compared, so Return with a modifier held confirms too. When the matching
// callback is not set, the key is reported as unused and travels on to the parent.
bool PresetBar::ModalCard::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && onCancel != nullptr)
    {
        onCancel();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::returnKey) && onResult != nullptr)
    {
        confirm();
        return true;
    }
    return false;
}

// The base class would open its menu on Return. Returning false lets both keys climb to the card,
// which confirms or cancels.
bool PresetBar::ModalCard::FormComboBox::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey))
        return false;
    return juce::ComboBox::keyPressed (key);
}

void PresetBar::ModalCard::FormComboBox::lookAndFeelChanged()
{
    // The base call comes first because it replaces the label; a hook installed before it would be
    // lost with the old one. ComboBox also calls this when its parents change, so adding the box
    // to the card installs the hook.
    juce::ComboBox::lookAndFeelChanged();
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            textLabel->onEditorShow = [textLabel]
            {
                // Each edit makes a new editor, so the setting is applied every time one is shown.
                if (auto* editor = textLabel->getCurrentTextEditor())
                    editor->setEscapeAndReturnKeysConsumed (false);
            };
}

// The point of release counts, not the point of the press. Clicks on the buttons and fields go to
// those children instead.
void PresetBar::ModalCard::mouseUp (const juce::MouseEvent& event)
{
    if (! cardBounds().contains (event.getPosition()) && onCancel != nullptr)
        onCancel();
}

//==============================================================================
void PresetBar::ModalCard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.55f));

    const auto card = cardBounds();
    const auto c = card.toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    // The shadow reaches 2.968 past the card on the left and right. It starts 1.484 below the
    // card's top and ends 1.484 + 5.936 = 7.42 below its bottom.
    g.fillRoundedRectangle (c.getX() - 2.968f, c.getY() + 1.484f, c.getWidth() + 5.936f, c.getHeight() + 5.936f,
                            11.872f);
    g.setColour (cardFill);
    g.fillRoundedRectangle (c, 10.388f);
    g.setColour (outline);
    // The stroke is centred on its path, so insetting by half its width, 0.742, keeps the outline
    // within the card.
    g.drawRoundedRectangle (c.getX() + 0.742f, c.getY() + 0.742f, c.getWidth() - 1.484f, c.getHeight() - 1.484f,
                            10.388f, 1.484f);

    g.setColour (cardText);
    drawArtworkText (g, title, artworkFont (13.0f, printedFace),
                     juce::Rectangle<int> (card.getX() + 24, card.getY() + 16, card.getWidth() - 48, 20).toFloat(),
                     juce::Justification::centredLeft, 1.0f);

    if (message.isNotEmpty())
    {
        g.setFont (menuFont (9.0f, false));
        // In a form the message may reach down to 56 + 76 = 132. The NAME caption starts at 84 +
        // messageShift, so a shift under 48 would let the two overlap.
        g.drawFittedText (message, card.getX() + 24, card.getY() + 56, card.getWidth() - 48, editable ? 76 : 60,
                          juce::Justification::topLeft, 4, 0.9f);
    }

    if (editable)
        paintCaptions (g, card, message.isNotEmpty() ? messageShift : 0);
}

void PresetBar::ModalCard::paintCaptions (juce::Graphics& g, juce::Rectangle<int> card, int m)
{
    // Positions are relative to the card's top left corner, before the message shift.
    struct Caption
    {
        const char* text;
        int x, y, w;
    };
    // Each caption is 16 high and ends 2 above its field in resized(): NAME ends at 84 + 16 = 100
    // and its editor starts at 102. Moving a field means moving its caption here as well.
    static constexpr Caption captions[] { { "NAME", 24, 84, 184 },     { "AUTHOR", 24, 140, 184 },
                                          { "CATEGORY", 24, 196, 184 }, { "BANK", 220, 196, 176 },
                                          { "DESCRIPTION", 24, 280, 184 } };
    const auto font = artworkFont (10.0f, printedFace);
    g.setColour (cardText);

    for (const auto& caption : captions)
        drawArtworkText (g, caption.text, font,
                         juce::Rectangle<int> (card.getX() + caption.x, card.getY() + caption.y + m, caption.w, 16)
                             .toFloat(),
                         juce::Justification::centredLeft, 1.0f);
}
} // namespace vornith::ui
