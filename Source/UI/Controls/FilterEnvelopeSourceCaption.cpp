/*
 * Shows the stored envelope source of filter 3 as one of six engraved captions. Each refresh turns
 * the normalised value into an index and asks for a repaint when that index changes, and painting
 * looks the caption up by it. Without a look in the environment nothing is drawn.
 */
#include "UI/Controls/FilterEnvelopeSourceCaption.h"

#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui044
{
namespace
{
const auto sourceControl = preview::controlAt (388); // filter3.env.source
constexpr int sourceCount = 6;
} // namespace

FilterEnvelopeSourceCaption::FilterEnvelopeSourceCaption (const ui::ControlEnvironment& environment)
    : RegisteredControl (environment)
{
    setComponentID ("filter3.env.source.caption");
    setInterceptsMouseClicks (false, false);
    // The index starts at -1, which no choice yields, so this first refresh always stores a real
    // one.
    refreshFromModel();
}

juce::String FilterEnvelopeSourceCaption::captionFor (int sourceIndex)
{
    static const juce::String captions[sourceCount] { "ENV OFF", "FILTER ENV 1", "FILTER ENV 2",
                                                      "FILTER ENV 3", "ENV1", "ENV2" };
    return captions[juce::jlimit (0, sourceCount - 1, sourceIndex)];
}

void FilterEnvelopeSourceCaption::refreshFromModel()
{
    // A stored 0.4 gives 0.4 * 5 = 2, "FILTER ENV 2".
    const auto now = ui::choiceIndexFor (ui::storedValue (environment(), sourceControl), sourceCount);
    if (now == index)
        return;
    index = now;
    repaint();
}

void FilterEnvelopeSourceCaption::paint (juce::Graphics& g)
{
    if (auto* look = environment().lookAndFeel)
        look->drawEngravedText (g, captionFor (index), getLocalBounds(), 7.0f, 0.8f, 1.0f,
                                juce::Justification::centred);
}
} // namespace vornith::ui044
