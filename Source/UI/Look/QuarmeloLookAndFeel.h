#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::wireframe
{
/** The instrument's look: how knobs, rings, panels, switches, tabs, keys,
    captions and read-outs are drawn. */
class QuarmeloLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The outline of `text` on a baseline that depends only on the font and
        the rectangle, never on the text, so a changing read-out does not jump
        up and down. The text keeps the font's proportions and is condensed
        horizontally only when wider than the rectangle; it is placed by the
        justification's horizontal flags. */
    static juce::Path fixedCapTextPath (const juce::String& text, const juce::Font& font,
                                        juce::Rectangle<float> area, juce::Justification justification);
};
} // namespace vornith::wireframe
