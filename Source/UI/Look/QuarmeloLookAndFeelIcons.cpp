/*
 * Builds icon line work as paths in each icon's own coordinates, leaving size and stroke to the
 * code that draws them, such as drawIcon.
 */
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::wireframe
{
namespace
{
void addOpenLine (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    auto point = points.begin();
    // The list needs at least one point, because the first is read before the loop tests for the
    // end.
    path.startNewSubPath (*point);
    for (++point; point != points.end(); ++point)
        path.lineTo (*point);
}
} // namespace

juce::Path QuarmeloLookAndFeel::floppyIconPath()
{
    auto icon = juce::Drawable::parseSVGPath ("M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2z");
    addOpenLine (icon, { { 17.0f, 21.0f }, { 17.0f, 13.0f }, { 7.0f, 13.0f }, { 7.0f, 21.0f } });
    addOpenLine (icon, { { 7.0f, 3.0f }, { 7.0f, 8.0f }, { 15.0f, 8.0f } });
    return icon;
}

juce::Path QuarmeloLookAndFeel::hamburgerIconPath()
{
    juce::Path icon;
    for (const float y : { 6.0f, 12.0f, 18.0f })
        addOpenLine (icon, { { 3.0f, y }, { 21.0f, y } });
    return icon;
}
} // namespace vornith::wireframe
