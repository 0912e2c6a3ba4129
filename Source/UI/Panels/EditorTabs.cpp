/*
 * Paints a strip of tabs and reports which one the mouse is released over. Painting and hit
 * testing both take their rectangles from tabArea, so a tab reacts exactly where it is drawn. The
 * chosen tab follows `selected`, which a click leaves untouched.
 */
#include "UI/Panels/EditorTabs.h"

#include "UI/Controls/FallbackLook.h"
#include "UI/Look/Hairline.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui044
{
namespace
{
constexpr juce::uint32 darkUnderline = 0xffff6255u;
constexpr juce::uint32 lightUnderline = 0xff646464u;
} // namespace

EditorTabs::EditorTabs (ui::ControlEnvironment& environmentToUse, juce::StringArray tabLabels,
                        std::function<void (int)> select)
    : environment (environmentToUse), labels (std::move (tabLabels)), onSelect (std::move (select))
{
}

EditorTabs::~EditorTabs() = default;

juce::Rectangle<int> EditorTabs::tabArea (int index) const
{
    // The owner may place fewer areas than there are labels; the remaining tabs fall back to the
    // even spread.
    if (index >= 0 && (size_t) index < tabAreas.size())
        return tabAreas[(size_t) index];

    // At least 1, so that a strip without labels does not divide by zero.
    const int count = std::max (labels.size(), 1);
    const int width = getWidth();
    // Each tab gives up 2 px on either side. At width 300 with three labels, tab 1 starts at 102
    // and is 96 wide, leaving 4 px between neighbours.
    return { width * index / count + 2, 0, std::max (width / count - 4, 0), getHeight() };
}

void EditorTabs::mouseUp (const juce::MouseEvent& event)
{
    if (! isEnabled() || ! onSelect)
        return;

    for (int i = 0; i < labels.size(); ++i)
    {
        if (! tabArea (i).contains (event.getPosition()))
            continue;
        // The owner may destroy this strip while it handles the choice, so
        // the call runs from a copy and nothing of the strip is touched after.
        const auto select = onSelect;
        select (i);
        return;
    }
}

void EditorTabs::paint (juce::Graphics& g)
{
    const bool dark = isOnDarkEditor (*this);
    for (int i = 0; i < labels.size(); ++i)
        paintTab (g, i, dark);
}

void EditorTabs::paintTab (juce::Graphics& g, int index, bool dark)
{
    const auto area = tabArea (index);
    const bool chosen = index == selected;

    if (dark)
    {
        paintDarkEditorBox (g, area.toFloat());
        editorText (g, labels[index], area.reduced (4, 0), 9.0f, juce::Justification::centred, false, chosen);
    }
    else
    {
        auto& look = ui::lookFor<EditorTabs> (environment);
        look.drawGlassPanel (g, area.toFloat(), 2.0f, isEnabled());
        look.drawDisplayText (g, labels[index], wireframe::textAreaInFrame (g, area, {}), 9.0f, 0.4f, chosen ? 1.0f : 0.5f, juce::Justification::centred);
    }

    if (chosen)
    {
        g.setColour (juce::Colour (dark ? darkUnderline : lightUnderline));
        g.fillRect (area.getX() + 6, area.getBottom() - 3, area.getWidth() - 12, 1);
    }
}
} // namespace vornith::ui044
