#pragma once

#include "UI/Controls/ControlEnvironment.h"

namespace vornith::ui044
{
/** The compact value field of the envelope and LFO editors and the source
    palette: a caption and the value, changed by dragging up and down (finer
    with Shift) or typed after a double-click. The caption chooses how the
    value reads and what typed text means (see ValueFieldText). A
    modulation source dropped onto the field makes a route, or opens the
    matrix at the route that already exists. */
class ParameterValue : public juce::Component,
                       public vornith::ui::RegisteredControl,
                       public juce::DragAndDropTarget,
                       public juce::SettableTooltipClient
{
public:
    ParameterValue (const vornith::ui::ControlEnvironment& environment, vornith::preview::Control control,
                    juce::String caption);
    ~ParameterValue() override;

    /** The value text for normalised `value` by the field's caption; empty
        without the parameter. */
    juce::String displayText (float value) const;

    /** Takes what was typed (Return or focus leaving the editor) as one
        gesture; nothing unless the editor is open. */
    void commitText();

    /** True while the inline editor is open. */
    bool isEditing() const noexcept { return editor.isVisible(); }
    juce::TextEditor& textEditor() noexcept { return editor; }

    float shownValue() const noexcept { return shown; }

    void refreshFromModel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    juce::RangedAudioParameter* parameter() const;
    void endDrag();
    void showStoredValue();
    bool onDarkEditor() const;
    juce::String shownText() const;

    const vornith::preview::Control control;
    const juce::String caption;
    juce::TextEditor editor;
    float shown = 0.0f;
    float dragStart = 0.0f;
    // The drag gesture: armed by the press, opened by the first value it
    // sends, so a click or a double-click leaves no empty gesture behind.
    bool dragging = false;
    bool gestureOpen = false;
    // The parameter found in `parameterTree`: a lookup by id text allocates
    // and compares strings, and a skin reads the field's text on every tick.
    mutable const juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    mutable juce::RangedAudioParameter* foundParameter = nullptr;
    // The text last made and what it was made from. A parameter's text
    // depends on nothing but its value, and a skin asks for the shown
    // value's text on every tick, where it has seldom changed.
    struct MadeText
    {
        const juce::RangedAudioParameter* parameter = nullptr;
        std::uint32_t valueBits = 0;
        juce::String text;
    };
    mutable MadeText madeText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterValue)
};
} // namespace vornith::ui044
