#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Panels/EditorText.h"

#include <functional>

namespace vornith::ui044
{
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
