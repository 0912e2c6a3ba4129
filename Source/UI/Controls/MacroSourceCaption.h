#pragma once

#include "UI/Controls/ControlEnvironment.h"

#include <functional>

namespace vornith::ui044
{
/** The name plate under a macro knob. It shows the macro's name; dragging it
    routes the macro like any modulation source; a double-click opens an
    inline field to rename it (Return or leaving the field stores the name,
    Escape discards it). */
class MacroSourceCaption : public juce::Component,
                           public ui::RegisteredControl,
                           public juce::SettableTooltipClient
{
public:
    /** A name is at most this many characters. */
    static constexpr int maximumNameLength = 12;

    MacroSourceCaption (const ui::ControlEnvironment& environment, int macroIndex, float textHeight);

    /** A click that started no drag; may be empty. */
    std::function<void()> onClick;

    void refreshFromModel() override;

    const juce::String& getName() const noexcept { return name; }
    bool isRenaming() const noexcept { return editing; }
    juce::TextEditor& renameField() noexcept { return editor; }

    /** Closes the rename field; stores what was typed when `store`. */
    void finish (bool store);

    /** Filled behind the name when not transparent. */
    void setBackground (juce::Colour colour);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::String readName() const;
    void discardRename();
    void setUpEditor();

    int macroIndex;
    float textHeight;
    bool dragStarted = false;
    bool editing = false;
    juce::String name;
    juce::String nameAtEditStart;
    juce::Colour background { juce::Colours::transparentBlack };
    juce::TextEditor editor;
};
} // namespace vornith::ui044
