#pragma once

#include "UI/Controls/ControlEnvironment.h"

namespace vornith::ui044
{
/** The envelope display: the outline of the shown envelope's attack, decay,
    sustain and release. The owner sets which envelope (0 amp, 1 filter 1,
    2 filter 2, 3 modulation 1, 4 filter 3, 5 modulation 2) and the preview
    sample rate, then calls `refresh`.

    Interim: it draws the outline only; point editing comes with the envelope
    editor. */
class EnvelopeGraph : public juce::Component
{
public:
    explicit EnvelopeGraph (ui::ControlEnvironment& environment);
    ~EnvelopeGraph() override;

    /** Re-reads the shown envelope; repaints only when it changed. */
    void refresh();
    /** Ends a drag in progress. */
    void finish();

    int bank = 0;                ///< 0..5
    double sampleRate = 48000.0; ///< of the time axis

    /** The shown stage values, normalised: attack, decay, sustain, release. */
    const std::array<float, 4>& stages() const noexcept { return shown; }

    void paint (juce::Graphics&) override;
    void enablementChanged() override;

private:
    ui::ControlEnvironment& environment;
    std::array<float, 4> shown { -1.0f, -1.0f, -1.0f, -1.0f };
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeGraph)
};
} // namespace vornith::ui044
