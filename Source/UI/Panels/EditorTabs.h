#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Panels/EditorText.h"

#include <functional>
#include <vector>

namespace vornith::ui044
{
/** A row of tabs, one per label. A release over a tab while the strip is
    enabled reports the tab's index; the strip never selects by itself: the
    owner sets `selected` and repaints.

    The report is the last thing a release does, so the owner may destroy the
    strip from inside `onSelect`. */
class EditorTabs : public juce::Component
{
public:
    EditorTabs (ui::ControlEnvironment& environment, juce::StringArray labels, std::function<void (int)> onSelect);
    ~EditorTabs() override;

    ui::ControlEnvironment& environment;
    juce::StringArray labels;
    std::function<void (int)> onSelect;
    /** The tab shown as chosen. */
    int selected = 0;
    /** Where each tab sits, when the owner places them; empty spreads them
        evenly over the width. */
    std::vector<juce::Rectangle<int>> tabAreas;

    /** Where tab `index` sits in the strip. */
    juce::Rectangle<int> tabArea (int index) const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void paintTab (juce::Graphics& g, int index, bool dark);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorTabs)
};
} // namespace vornith::ui044
