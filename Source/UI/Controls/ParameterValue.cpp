/*
 * Lets the user read and change one parameter in a small text field by vertical dragging, by
 * typing, or by dropping a modulation source on it. Drags and typed edits finish in
 * showStoredValue, which copies the stored value into `shown`, the value paint turns into text. A
 * drag runs from mouseDown through mouseDrag to endDrag, and two flags keep the begin and end of
 * its gesture paired. The editor's visibility is the record of whether typing is in progress, so
 * hiding it before commitText runs discards the text.
 */
#include "UI/Controls/ParameterValue.h"

#include "UI/Controls/ModDragPayload.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ValueFieldText.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/Hairline.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"

#include <bit>
#include <cmath>

namespace vornith::ui044
{
namespace
{
constexpr float editorTextHeight = 8.0f;
constexpr float coarseDragPixels = 240.0f;
constexpr float fineDragPixels = 1600.0f;
const juce::Colour darkEditorInk { 0xFFEEE9DFu };

bool isEnvelopeTime (const juce::String& caption)
{
    return caption == "A" || caption == "D" || caption == "R";
}
} // namespace

ParameterValue::ParameterValue (const vornith::ui::ControlEnvironment& environment, vornith::preview::Control controlToBind,
                                juce::String captionText)
    : RegisteredControl (environment),
      control (controlToBind),
      caption (std::move (captionText))
{
    setComponentID (vornith::ui::controlIdText (control));
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    editor.setMultiLine (false);
    editor.setPasswordCharacter (0);
    editor.setJustification (juce::Justification::centred);
    editor.setFont (vornith::ui::menuFont (editorTextHeight, false));
    editor.onReturnKey = [this] { commitText(); };
    editor.onFocusLost = [this] { commitText(); };
    // Hiding the editor takes its focus away; commitText then finds it
    // closed, so Escape discards what was typed.
    editor.onEscapeKey = [this] { editor.setVisible (false); };
    // Added hidden, because a visible editor means that typing is in progress.
    addChildComponent (editor);

    if (isEnvelopeTime (caption))
        setTooltip ("Requested time: type seconds or a value such as 80 ms. The graph shows effective audio timing.");
    // Read straight from the store so that the first paint already has the current value.
    shown = vornith::ui::storedValue (environment, control);
}

ParameterValue::~ParameterValue()
{
    // Closes a gesture left open by a drag. The focus callback is then cleared because the editor,
    // a member, is destroyed after this body and must not call commitText on a partly destroyed
    // field.
    endDrag();
    editor.onFocusLost = nullptr;
}

juce::RangedAudioParameter* ParameterValue::parameter() const
{
    // A tree holds the same parameters for its whole life.
    if (const auto* tree = environment().parameters; tree != parameterTree)
    {
        parameterTree = tree;
        foundParameter = vornith::ui::parameterFor (environment(), control);
    }
    return foundParameter;
}

juce::String ParameterValue::displayText (float value) const
{
    const auto* found = parameter();
    if (found == nullptr)
        return {};

    // Compared bit for bit: -0 and 0 may read differently, and a NaN is
    // made again each time rather than never.
    const auto bits = std::bit_cast<std::uint32_t> (value);
    // Holds one entry, so asking for another value replaces the text kept for the last one.
    if (madeText.parameter != found || madeText.valueBits != bits || std::isnan (value))
        madeText = { found, bits, ValueFieldText::display (caption, *found, value) };
    return madeText.text;
}

void ParameterValue::showStoredValue()
{
    const auto stored = vornith::ui::storedValue (environment(), control);
    if (stored == shown)
        return;
    shown = stored;
    repaint();
}

void ParameterValue::refreshFromModel()
{
    showStoredValue();
}

void ParameterValue::endDrag()
{
    // Can be called repeatedly: the end is sent only while a gesture is open, and both flags are
    // cleared even when there is no model.
    if (gestureOpen && environment().model != nullptr)
        environment().model->endControlGesture (control);
    gestureOpen = false;
    dragging = false;
}

void ParameterValue::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled() || environment().model == nullptr)
        return;
    // Starts from the stored value rather than `shown`, which may lag behind it until the next
    // refresh.
    dragStart = vornith::ui::storedValue (environment(), control);
    dragging = true;
}

void ParameterValue::mouseDrag (const juce::MouseEvent& e)
{
    auto* model = environment().model;
    if (! dragging || model == nullptr)
        return;
    const auto pixels = e.mods.isShiftDown() ? fineDragPixels : coarseDragPixels;
    // Measured from the press, not from the last move, so rounding does not build up. Upward
    // distance is negative and raises the value: from 0.5, 60 pixels up gives 0.5 + 60/240 = 0.75,
    // or 0.5375 with Shift (60/1600).
    auto value = juce::jlimit (0.0f, 1.0f, dragStart - (float) e.getDistanceFromDragStartY() / pixels);
    if (const auto* found = parameter())
        value = ValueFieldText::legalNormalised (*found, found->convertFrom0to1 (value));
    // The gesture must begin before its first value is sent, and later moves reuse it.
    if (! gestureOpen)
    {
        gestureOpen = true;
        model->beginControlGesture (control);
    }
    model->setNormalizedValue (control, value);
    showStoredValue();
}

void ParameterValue::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void ParameterValue::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    endDrag();
    const auto* found = parameter();
    if (found == nullptr)
        return;
    // A caption with its own display opens with the same text the field paints; the others open
    // with the parameter's own text, limited to 24 characters.
    const auto text = ValueFieldText::hasOwnDisplay (caption) ? displayText (shown) : found->getText (shown, 24);
    editor.setText (text, false);
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void ParameterValue::commitText()
{
    if (! editor.isVisible())
        return;
    // Hidden before the edit, since losing focus calls this method again; that second call finds
    // the editor closed and returns, so the text is applied once.
    editor.setVisible (false);
    if (const auto* found = parameter())
        vornith::ui::editAsOneGesture (environment(), control, ValueFieldText::parse (caption, *found, editor.getText()));
    showStoredValue();
}

void ParameterValue::enablementChanged()
{
    if (isEnabled())
        return;
    endDrag();
    // Hiding also discards unfinished typing, as commitText ignores a closed editor.
    editor.setVisible (false);
}

void ParameterValue::resized()
{
    editor.setBounds (getLocalBounds().reduced (1));
}

bool ParameterValue::onDarkEditor() const
{
    return vornith::ui::isOnDarkEditor (*this);
}

juce::String ParameterValue::shownText() const
{
    if (parameter() == nullptr)
        return caption;
    // A caption "A" with the value text "80 ms" reads "A 80 ms"; without a caption the value
    // stands alone.
    return caption.isEmpty() ? displayText (shown) : caption + " " + displayText (shown);
}

void ParameterValue::paint (juce::Graphics& g)
{
    auto* look = environment().lookAndFeel;
    if (look == nullptr)
        return;
    const auto enabled = isEnabled();
    look->drawGlassPanel (g, getLocalBounds().toFloat(), 2.0f, enabled);
    const auto text = shownText();
    const auto area = vornith::wireframe::textAreaInFrame (g, getLocalBounds(), { 3, 3 });
    if (onDarkEditor())
    {
        const auto font = vornith::ui::menuFont (editorTextHeight, false);
        g.setColour (darkEditorInk.withMultipliedAlpha (enabled ? 1.0f : 0.35f));
        g.fillPath (vornith::ui::menuTextPath (text, font, area.toFloat(), juce::Justification::centred));
        return;
    }
    look->drawDisplayText (g, text, area, 9.0f, 0.4f, enabled ? 1.0f : 0.35f, juce::Justification::centred);
}

bool ParameterValue::isInterestedInDragSource (const SourceDetails& details)
{
    return vornith::ui::acceptsSourceDrop (environment(), *this, control, details.description);
}

void ParameterValue::itemDropped (const SourceDetails& details)
{
    const auto& env = environment();
    auto* matrix = env.matrix;
    const auto dropped = vornith::ui::moddrag::readPayload (details.description);
    if (matrix == nullptr || ! dropped)
        return;
    const auto plan = vornith::ui::moddrag::planKnobDrop (*matrix, matrix->getModMatrixSnapshot(), control, shown,
                                                          dropped->source, dropped->slot);
    // A refused drop changes no route. It opens the matrix only when the plan names an existing
    // slot, and otherwise does nothing.
    if (plan.ok)
        matrix->setRouting (plan.targetSlot, plan.route);
    else if (plan.existingSlot >= 0 && env.openModMatrix)
        env.openModMatrix (plan.existingSlot);
}
} // namespace vornith::ui044
