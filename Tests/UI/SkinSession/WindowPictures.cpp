/*
 * Reads the screenshot folder from the environment at each call, lets an empty answer shrink the
 * skins, and leaves comparing pictures to the shared tool.
 */
#include "WindowPictures.h"

#include "../../../Tools/Common/PictureDifference.h"

namespace quarmelo::test
{
juce::String screenshotFolder()
{
    return juce::SystemStats::getEnvironmentVariable ("QUARMELO_SCREENSHOT_DIR", {});
}

double windowTestSkinScale()
{
    return screenshotFolder().isEmpty() ? 0.25 : 1.0;
}

double differingShare (const juce::Image& a, const juce::Image& b, int tolerance)
{
    return tools::differingShare (a, b, tolerance);
}
} // namespace quarmelo::test
