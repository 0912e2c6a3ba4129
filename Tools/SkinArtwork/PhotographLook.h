#pragma once

// The editor's look as the artwork photographs it. The skin session
// re-renders the content of many widgets (texts, lamps, the selected tab)
// over the photograph at run time; where it does, the photograph must show
// only the widget's chrome, or the session's text lands on a stale copy of
// itself. With its content hidden this look draws the same chrome and
// leaves out what changes with the widget's state; shown, it is the
// editor's look unchanged. The session's light ink needs a dark ground, so
// with the content hidden a widget's glass photographs as a dark display
// window rather than the vector page's light field.

#include "UI/Look/QuarmeloLookAndFeel.h"

namespace quarmelo::skinart
{
class PhotographLook : public vornith::wireframe::QuarmeloLookAndFeel
{
public:
    void setContentShown (bool shown) { contentShown = shown; }
    bool isContentShown() const { return contentShown; }

    void drawDisplayText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, float size,
                          float tracking, float alpha, juce::Justification) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool over,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool over, bool down) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawTab (juce::Graphics&, juce::Rectangle<float> area, const juce::StringArray& names, int selectedIndex,
                  bool enabled) override;
    void drawGlassPanel (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius, bool enabled) override;
    void drawSwitch (juce::Graphics&, juce::Rectangle<float> area, bool on, bool enabled) override;
    void drawBypassButton (juce::Graphics&, juce::Rectangle<float> area, bool on, bool enabled, bool pressed) override;

private:
    bool contentShown = true;
};

/** Whether the skin session's own painting of the widget's content (under
    its content ref) leaves any ink: only then does a photograph of the
    widget carry content the session paints again. */
bool sessionPaintsContentInk (juce::Component& widget, const juce::String& contentRef);
} // namespace quarmelo::skinart
