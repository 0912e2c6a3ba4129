/*
 * Draws a macro's name as a clickable plate and lays a text field over it for renaming. The name
 * is a cached copy of the model's, renewed by refreshFromModel(). The editing flag steers the
 * rest: a double-click sets it, it hands mouse events to the field and hides the drawn name, and
 * both ways out of a rename clear it before they hide the field and read the model again.
 */
#include "UI/Controls/MacroSourceCaption.h"

#include "DSP/Modulation/ModDestinations.h"
#include "UI/Controls/ModSourceDrag.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

namespace vornith::ui044
{
namespace
{
const juce::Colour nameColour { 0xFFF4EFE5u };
const juce::Colour fieldColour { 0xFF202020u };
constexpr float dragThreshold = 3.0f;
} // namespace

MacroSourceCaption::MacroSourceCaption (const ui::ControlEnvironment& environment, int index, float height)
    : RegisteredControl (environment), macroIndex (index), textHeight (height)
{
    // Indexes count from 0 but component ids from 1, so index 0 becomes macro1.source.
    setComponentID ("macro" + juce::String (macroIndex + 1) + ".source");
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setUpEditor();
    addChildComponent (editor);
    refreshFromModel();
}

void MacroSourceCaption::setUpEditor()
{
    editor.setComponentID ("macro" + juce::String (macroIndex + 1) + ".rename");
    editor.setInputRestrictions (maximumNameLength);
    editor.setMultiLine (false);
    editor.setFont (ui::artworkFont (textHeight, ui::printedFace));
    editor.setColour (juce::TextEditor::backgroundColourId, fieldColour);
    editor.setColour (juce::TextEditor::textColourId, nameColour);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setJustification (juce::Justification::centred);
    // Hiding the field after Return can also report lost focus, which calls finish() again; the
    // editing check there makes the second call do nothing.
    editor.onReturnKey = [this] { finish (true); };
    editor.onFocusLost = [this] { finish (true); };
    editor.onEscapeKey = [this] { discardRename(); };
}

juce::String MacroSourceCaption::readName() const
{
    if (auto* model = environment().model)
        return juce::String::fromUTF8 (model->macroName ((std::size_t) macroIndex).c_str());
    return "MACRO " + juce::String (macroIndex + 1);
}

void MacroSourceCaption::refreshFromModel()
{
    const auto current = readName();

    // A rename made elsewhere, or a preset load, wins over the open field.
    if (editing && current != nameAtEditStart)
    {
        // discardRename() clears editing and calls this method again, and that inner call takes
        // over the new name, so nothing is left to do here.
        discardRename();
        return;
    }

    if (current == name)
        return;
    name = current;
    setTooltip (name);
    setTitle (name);
    repaint();
}

void MacroSourceCaption::discardRename()
{
    if (! editing)
        return;
    // Cleared before the field is hidden: losing focus would otherwise reach finish (true) and
    // store the text that is being thrown away.
    editing = false;
    editor.setVisible (false);
    refreshFromModel();
    repaint();
}

void MacroSourceCaption::finish (bool store)
{
    if (! editing)
        return;
    editing = false;
    const auto typed = editor.getText();
    editor.setVisible (false);
    if (auto* model = environment().model; store && model != nullptr)
        model->setMacroName ((std::size_t) macroIndex, typed.toStdString());
    // The name is read back from the model and not taken from the typed text, so the plate shows
    // what the model holds.
    refreshFromModel();
    repaint();
}

void MacroSourceCaption::setBackground (juce::Colour colour)
{
    background = colour;
    repaint();
}

void MacroSourceCaption::mouseDown (const juce::MouseEvent& event)
{
    dragStarted = false;
    if (editing)
        editor.mouseDown (event.getEventRelativeTo (&editor));
}

void MacroSourceCaption::mouseDrag (const juce::MouseEvent& event)
{
    if (editing)
    {
        editor.mouseDrag (event.getEventRelativeTo (&editor));
        return;
    }
    if (dragStarted || event.position.getDistanceFrom (event.mouseDownPosition) <= dragThreshold)
        return;

    // Set even when there is no look and no drag can begin, so that the release after this
    // movement does not count as a click.
    dragStarted = true;
    if (auto* look = environment().lookAndFeel)
        ui::moddrag::beginSourceDrag (*this, *look, dsp::mod::firstMacroSource + macroIndex, -1);
}

void MacroSourceCaption::mouseUp (const juce::MouseEvent& event)
{
    if (editing)
    {
        editor.mouseUp (event.getEventRelativeTo (&editor));
        return;
    }
    // JUCE reports a double-click after the second release, so onClick has already run when the
    // rename field opens.
    if (! dragStarted && onClick)
        onClick();
}

void MacroSourceCaption::mouseDoubleClick (const juce::MouseEvent&)
{
    if (environment().model == nullptr || editing)
        return;
    // refreshFromModel() compares the model's name with this copy to notice a change made during
    // the rename.
    nameAtEditStart = name;
    editing = true;
    editor.setText (name, juce::dontSendNotification);
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.selectAll();
    repaint();
}

void MacroSourceCaption::resized()
{
    editor.setBounds (getLocalBounds());
}

void MacroSourceCaption::paint (juce::Graphics& g)
{
    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    }
    if (editing)
        return;

    g.setColour (nameColour);
    const auto area = getLocalBounds().toFloat().translated (0.0f, -3.0f);
    g.fillPath (ui::menuTextPath (name, ui::artworkFont (textHeight, ui::printedFace), area,
                                  juce::Justification::centred));
}
} // namespace vornith::ui044
