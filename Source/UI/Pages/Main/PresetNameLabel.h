#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui::r73
{
/** The preset name display; a click on it opens the preset browser. The
    label takes the clicks itself, never its editor or other children. */
class PresetNameLabel : public juce::Label
{
public:
    PresetNameLabel();

    std::function<void()> onLabelClick;

    void mouseUp (const juce::MouseEvent&) override;
};
} // namespace vornith::ui::r73
