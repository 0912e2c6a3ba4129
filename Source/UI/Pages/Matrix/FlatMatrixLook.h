#pragma once

#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui
{
/** The dark colours the matrix page, its rows and its palette share. */
namespace matrixcolours
{
    inline const juce::Colour ground { 0xFF121211u };
    inline const juce::Colour raised { 0xFF282726u };
    inline const juce::Colour edge { 0xFF3C3B3Au };
    inline const juce::Colour ink { 0xFFDCE0DEu };
    inline const juce::Colour coolGrey { 0xFF949B9Cu };

    /** The mounted skin's menu accent, read when painting so a skin change
        recolours the page with its next repaint. */
    juce::Colour accent();
} // namespace matrixcolours

/** The matrix page's flat dark restyling of the instrument's look: glass
    panels, tabs and engraved text in light ink on dark wells. */
class FlatMatrixLook : public wireframe::QuarmeloLookAndFeel
{
public:
    void drawGlassPanel (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius, bool active) override;
    void drawTab (juce::Graphics&, juce::Rectangle<float> area, const juce::StringArray& names, int selectedIndex,
                  bool enabled) override;
    void drawEngravedText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, float size,
                           float tracking, float alpha, juce::Justification) override;
    void drawDisplayText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, float size,
                          float tracking, float alpha, juce::Justification) override;
};

/** The 64 x 64 grain every matrix plate is dusted with: made once, from a
    fixed seed, so it is the same picture on every run. */
const juce::Image& nativeMatrixGrain();

/** The grain for a given seed, as nativeMatrixGrain makes it. */
juce::Image makeMatrixGrain (std::uint32_t seed);

inline constexpr std::uint32_t matrixGrainSeed = 0x68BC21EBu;

/** The brushed plate under the page (`palette` false) or the palette. */
void paintNativeMatrixPlate (juce::Graphics&, juce::Rectangle<float> area, float corner, bool palette);
} // namespace vornith::ui
