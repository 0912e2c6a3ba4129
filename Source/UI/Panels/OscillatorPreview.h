#pragma once

#include "DSP/Wavetable/CustomWavetable.h"
#include "DSP/Wavetable/WavetableBank.h"
#include "State/Samples/OneShotPreview.h"
#include "UI/Controls/ControlEnvironment.h"

#include <functional>
#include <memory>

namespace vornith::ui044
{
/** What one oscillator row plays: one cycle of its analog wave, one cycle of
    its wavetable at the current position, the overview of its one-shot
    sample, or a caption. In one-shot mode it is also a button (a click runs
    `onClick`) and takes one to four dropped audio files. */
class OscillatorPreview : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    static constexpr int height = 34;
    static constexpr int wavetableWidth = 128;
    static constexpr int wideWidth = 208;

    enum SourceKind
    {
        analogSource = 0,
        wavetableSource = 1,
        oneShotSource = 2,
    };

    OscillatorPreview (ui::ControlEnvironment& environment, int oscillator);
    ~OscillatorPreview() override;

    /** Run on a click in one-shot mode. */
    std::function<void()> onClick;

    /** Reads the model; resizes and repaints only when something changed. */
    void refresh();

    /** The caption shown; empty when a trace is drawn. */
    juce::String getPreviewText() const;
    /** The trace in local coordinates; empty when a caption is shown. */
    juce::Path getTracePath() const;

    int getOscillator() const noexcept { return oscillator; }
    int getSourceKind() const noexcept { return sourceKind; }
    /** The wavetable position the picture was last drawn for. */
    float getShownPosition() const noexcept { return position; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The wave value (-1..1) at phase 0..1 of what the preview shows outside
        a one-shot overview. */
    float cycleValue (double phase) const;

private:
    void addOverview (juce::Path& path, juce::Rectangle<float> plot) const;
    juce::RectangleList<float> overviewColumns() const;
    float customTableValue (double phase) const;
    float builtInTableValue (double phase) const;

    ui::ControlEnvironment& environment;
    const int oscillator;
    const dsp::WavetableBank* wavetableBank;
    int sourceKind = analogSource;
    int shape = -1;
    int table = -1;
    float position = -1.0f;
    std::shared_ptr<const preview::OneShotPreview> oneShot;
    std::shared_ptr<const dsp::CustomWavetable> customTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorPreview)
};
} // namespace vornith::ui044
