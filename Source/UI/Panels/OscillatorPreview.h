#pragma once

#include "UI/Controls/ControlEnvironment.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vornith::ui044
{
/** What one oscillator row plays. In one-shot mode it is also a button (a
    click runs `onClick`) and takes one to four dropped audio files.

    Interim: it shows the name of what plays (the analog wave, the wavetable
    or the one-shot sample); the waveform trace comes with the oscillator
    preview of the editor panels. */
class OscillatorPreview : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    OscillatorPreview (ui::ControlEnvironment& environment, int oscillator);
    ~OscillatorPreview() override;

    /** Run on a click in one-shot mode. */
    std::function<void()> onClick;

    /** Reads the model; repaints only when something changed. */
    void refresh();
    /** The caption shown. */
    juce::String getPreviewText() const { return text; }
    int getOscillator() const noexcept { return oscillator; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    /** What the caption is made from; it is composed again only when one of
        these moved, so an idle refresh builds no text. */
    struct Inputs
    {
        bool oneShot = false;
        bool wavetable = false;
        float choiceValue = -1.0f;
        std::string modelName;
        const void* preview = nullptr;
        std::uint64_t previewRevision = 0;
        bool previewBusy = false;
        bool previewHasSample = false;

        bool operator== (const Inputs&) const = default;
    };

    bool oneShotMode() const;
    preview::Control shownChoice (bool wavetable) const;
    Inputs readInputs() const;
    juce::String readText() const;

    ui::ControlEnvironment& environment;
    const int oscillator;
    juce::String text;
    Inputs shownInputs;
    bool textComposed = false;
    bool shownOneShot = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorPreview)
};
} // namespace vornith::ui044
