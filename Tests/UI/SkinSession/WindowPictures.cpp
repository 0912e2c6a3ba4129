#include "WindowPictures.h"

#include <cstdlib>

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
    if (a.getBounds() != b.getBounds() || a.getWidth() * a.getHeight() == 0)
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto distance = std::abs ((int) p.getRed() - q.getRed()) + std::abs ((int) p.getGreen() - q.getGreen())
                                + std::abs ((int) p.getBlue() - q.getBlue());
            differing += distance > tolerance ? 1 : 0;
        }
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}
} // namespace quarmelo::test
