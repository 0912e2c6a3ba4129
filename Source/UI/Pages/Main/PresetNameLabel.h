#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui::r73
{
/** The preset name display; a click on it opens the preset browser. */
class PresetNameLabel : public juce::Label
{
public:
    std::function<void()> onClick;

    void mouseUp (const juce::MouseEvent&) override;
};
} // namespace vornith::ui::r73
