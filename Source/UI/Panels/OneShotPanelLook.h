#pragma once

#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui
{
/** The dark look of the one-shot panel: its buttons (with the close cross
    and the audition speaker drawn as icons), its sliders, list colours and
    call-out boxes. Whatever is on, selected or dragged takes the active
    skin's accent colour, read at every paint so that a skin change shows at
    the next repaint. */
class OneShotPanelLook : public wireframe::QuarmeloLookAndFeel
{
public:
    OneShotPanelLook();

    /** The one instance of the process, made on first use. */
    static OneShotPanelLook& shared();

    /** The active skin's accent colour, as it is now. */
    static juce::Colour accent();

    static constexpr juce::uint32 bodyColour = 0xFF121211u;
    static constexpr juce::uint32 lineColour = 0xFF3C3B3Au;
    static constexpr juce::uint32 textColour = 0xFFDCE0DEu;
    static constexpr juce::uint32 secondaryTextColour = 0xFF949B9Cu;
    static constexpr juce::uint32 hoverColour = 0xFF282726u;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float minimumPosition, float maximumPosition, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path& outline,
                                   juce::Image& cache) override;

    /** The close button's cross and the audition button's speaker, centred
        on a point; also what the tests compare the drawing with. */
    static juce::Path closeCross (juce::Point<float> centre);
    static juce::Path speakerBody (juce::Point<float> centre);
    static juce::Path speakerArc (juce::Point<float> centre);
};
} // namespace vornith::ui
