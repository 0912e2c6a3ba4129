/*
 * Computes the panel's scaling and the sidebar positions that depend on the bank count.
 */
#include "UI/Presets/PresetBrowserLayout.h"

#include <algorithm>

namespace vornith::ui::presetBrowserLayout
{
juce::AffineTransform panelTransform (int browserWidth, int browserHeight)
{
    // The tighter side sets the scale; 1130 x 600 gives 1, with offsets 37 and 37.8.
    const auto scale = std::min ((float) browserWidth / fittedWidth, (float) browserHeight / fittedHeight);
    return juce::AffineTransform::scale (scale).translated (((float) browserWidth - panelWidth * scale) * 0.5f,
                                                            ((float) browserHeight - panelHeight * scale) * 0.42f);
}

int sidebarHeight (int bankButtons)
{
    // Four banks give 394, raised to 410; five give 426.
    return std::max (std::max (bankButtons, 3) * 32 + 266, 410);
}

int bankButtonY (int k)
{
    constexpr int fixedBankY[3] { 234, 266, 298 };
    return k < 3 ? fixedBankY[k] : 362 + 32 * (k - 3);
}
} // namespace vornith::ui::presetBrowserLayout
