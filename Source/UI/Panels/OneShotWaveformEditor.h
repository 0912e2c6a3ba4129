#pragma once

#include "DSP/OneShot/Sample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vornith::preview
{
struct OneShotPreview;
}

namespace vornith::ui
{
/** The zoomable waveform of a one-shot lane with its START, END, LOOP IN and
    LOOP OUT markers. It has no model of its own: the panel hands it the
    preview, the settings and where the sample is playing, and it reports
    marker moves through `onSettingsChange` (committed false while dragging,
    true once on release). Scroll zooms around the pointer, Shift-scroll pans,
    Shift-drag moves a marker at a tenth of the speed, a double click shows
    the whole sample. */
class OneShotWaveformEditor : public juce::Component, public juce::SettableTooltipClient
{
public:
    OneShotWaveformEditor();
    ~OneShotWaveformEditor() override;

    std::function<void (const dsp::oneshot::PlaybackSettings&, bool committed)> onSettingsChange;

    /** Shows a preview with its settings; a preview of another sample (another
        display name) shows the whole sample again. */
    void setPreview (std::shared_ptr<const preview::OneShotPreview> preview,
                     const dsp::oneshot::PlaybackSettings& settings);
    /** Where the lane is playing (negative when nothing plays) and the preview
        of the round-robin sample that plays there. */
    void setPlayback (double position, std::shared_ptr<const preview::OneShotPreview> playing);
    /** Ends a marker drag without reporting it. */
    void cancelDrag();

    const dsp::oneshot::PlaybackSettings& settings() const noexcept { return playback; }
    double viewStart() const noexcept { return shownFrom; }
    double viewEnd() const noexcept { return shownTo; }
    /** -1 when no marker is dragged, else its position index (0 start .. 3 loop end). */
    int draggedMarker() const noexcept { return dragged; }
    /** The x of a sample position in this editor's current view. */
    float xOf (double position) const noexcept;
    /** The preview the waveform is drawn from at the moment. */
    const preview::OneShotPreview* drawnPreview() const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    inline static const juce::String placeholderText { "SELECT OR DROP A ONE-SHOT" };

private:
    bool hasSample() const noexcept;
    float areaWidth() const noexcept;
    float areaHeight() const noexcept;
    int pickMarker (juce::Point<float> pointer) const noexcept;
    void moveDraggedMarker (float pointerX, bool fine);
    void report (bool committed);

    void paintRegion (juce::Graphics&, double from, double to, juce::Colour) const;
    void paintWaveform (juce::Graphics&, const preview::OneShotPreview&) const;
    void paintMarker (juce::Graphics&, double position, juce::Colour, const juce::String& label, bool top) const;

    std::shared_ptr<const preview::OneShotPreview> shown;
    dsp::oneshot::PlaybackSettings playback;
    std::shared_ptr<const preview::OneShotPreview> playingPreview;
    double shownFrom = 0.0;
    double shownTo = 1.0;
    double playPosition = -1.0;
    double dragStartValue = 0.0;
    float dragStartX = 0.0f;
    int dragged = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneShotWaveformEditor)
};
} // namespace vornith::ui
