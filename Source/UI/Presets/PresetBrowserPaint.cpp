/*
 * Dims the area behind the browser's panel by filling the component with black at 45% opacity, so
 * what lies beneath stays visible; the other paint methods defined here add no drawing.
 */
#include "UI/Presets/PresetBrowser.h"

namespace vornith::ui
{
void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.45f));
}

void PresetBrowser::paintContent (juce::Graphics&) {}

void PresetBrowser::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

void PresetBrowser::drawStar (juce::Graphics&, juce::Rectangle<float>, bool) {}

void PresetBrowser::drawBrowserLabel (juce::Graphics&, const juce::String&, juce::Rectangle<float>, bool) {}

void PresetBrowser::StarButton::paintButton (juce::Graphics&, bool, bool) {}

void PresetBrowser::PencilButton::paintButton (juce::Graphics&, bool, bool) {}
} // namespace vornith::ui
