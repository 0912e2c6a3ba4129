#pragma once

#include "UI/Controls/ControlEnvironment.h"

#include <functional>

namespace vornith::ui044
{
/** Draws `text` in the dark editors' ink (0xffeee9df) into `area`: in the
    printed face when `artwork`, else the menu face (medium weight when
    `medium`). */
void editorText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float size,
                 juce::Justification justification, bool artwork, bool medium);

/** True when the component or one of its parents carries the property
    "quarmelo.dark.editor" set to true: it then draws in the dark look. */
bool isOnDarkEditor (const juce::Component& component);

/** A clickable caption with a pointing-hand cursor: a release inside it while
    it is enabled runs the action. The owner may change the label and then
    repaints it. */
class EditorAction : public juce::Component
{
public:
    EditorAction (ui::ControlEnvironment& environment, juce::String label, std::function<void()> action);
    ~EditorAction() override;

    ui::ControlEnvironment& environment;
    juce::String label;
    std::function<void()> action;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorAction)
};
} // namespace vornith::ui044
