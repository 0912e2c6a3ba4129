#pragma once

#include "DSP/AmpEnvelope.h"
#include "UI/Controls/ControlEnvironment.h"

#include <array>

namespace vornith::ui044
{
/** One envelope drawn as attack, decay, a fixed-width hold and release, with
    the segment lengths the voice engine will play, and edited by dragging its
    four handles: the attack peak, the decay end (decay time and sustain level
    together), the hold end (sustain level) and the release end. With Alt held
    a vertical drag on a segment bends its curve instead. Every drag is one
    gesture per control it touches.

    The owner sets `bank` and `sampleRate`, then calls `refresh`; it calls
    `finish` before it changes the bank. */
class EnvelopeGraph : public juce::Component
{
public:
    /** The seven controls of each envelope: attack, decay, sustain, release,
        attack curve, decay curve, release curve. Banks: 0 amp, 1..2 filter
        envelopes 1 and 2, 3 utility envelope 1, 4 filter envelope 3, 5 utility
        envelope 2. */
    static const std::array<std::array<preview::Control, 7>, 6> banks;

    /** Handle and curve numbers, which are also the controls' places in a bank. */
    enum Part
    {
        attackHandle = 0,
        decayHandle = 1,
        sustainHandle = 2,
        releaseHandle = 3,
        attackCurve = 4,
        decayCurve = 5,
        releaseCurve = 6,
    };

    /** The trace's corners in component coordinates. */
    struct Positions
    {
        juce::Point<float> start, peak, sustainStart, sustainEnd, end;
    };

    explicit EnvelopeGraph (ui::ControlEnvironment& environment);
    ~EnvelopeGraph() override;

    /** Re-reads the bank's values; recomputes the timing and the display span
        and repaints only when a value, the sample rate or the bank changed. */
    void refresh();
    /** Ends a running drag and the gestures it began, then widens the span to
        fit what was drawn; nothing without a drag. */
    void finish();

    /** The plain value of the bank's control `index` (0..6); the parameter's
        minimum without a model, 0 without the parameter. */
    float raw (int index) const;
    /** Writes a plain value, clamped and snapped to the parameter's range, to
        the bank's control `index` within the running gesture. */
    void setRaw (int index, float plain);

    Positions positions() const;
    juce::Path getTracePath() const;

    /** "5.00ms" below 10 ms, "250.0ms" below 1 s, else "2.00s". */
    static juce::String timeText (double seconds);
    /** The span that shows `length` seconds with room to spare: 1.4 times the
        length, at least 5 ms, rounded up at its first digit. */
    static double roundedSpan (double length);
    /** Where a segment from `from` to `to` bent by `curve` is at `t` (0..1). */
    static juce::Point<float> curvePoint (juce::Point<float> from, juce::Point<float> to, float curve, float t);

    ui::ControlEnvironment& environment;
    double sampleRate = 48000.0; ///< of the timing; set by the owner
    double displaySpan = 0.1;    ///< seconds the plot's width stands for
    int bank = 0;                ///< 0..5; set by the owner
    int dragHandle = -1;         ///< the dragged Part, -1 when idle
    float dragStartValue = 0.0f; ///< the dragged control's normalised value at the press
    float grabOffset = 0.0f;     ///< pointer x minus the grabbed handle's x at the press
    bool curveDrag = false;      ///< the drag bends a curve

    /** The attack, decay and release lengths last computed, in seconds. */
    const dsp::AmpEnvelope::Timing& timing() const noexcept { return lengths; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;

private:
    struct Plot
    {
        float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    };

    using Values = std::array<float, 7>;

    Plot plot() const;
    preview::Control controlAt (int index) const;
    juce::RangedAudioParameter* parameterAt (int index) const;
    Values readValues() const;
    void computeTiming (const Values& values);
    void chooseSpan();
    int pickPart (juce::Point<float> at, const Positions& corners) const;
    void beginDrag (int part, juce::Point<float> at, const Positions& corners);
    void dragCurve (const juce::MouseEvent& event);
    void dragSustain (float y);
    void dragTime (float x);

    // Painting (EnvelopeGraphPainting.cpp).
    void paintTimeGrid (juce::Graphics& g, const juce::Font& font, bool dark) const;
    void paintLevelGrid (juce::Graphics& g, bool dark) const;
    void paintTrace (juce::Graphics& g, const juce::Font& font, juce::Colour accent, bool dark) const;
    void paintHandles (juce::Graphics& g, juce::Colour accent) const;

    Values cached {};
    double cachedSampleRate = 0.0;
    int cachedBank = -1;
    int spanBank = -1;
    dsp::AmpEnvelope::Timing lengths;

    // The bank's parameters, looked up once per bank and tree.
    mutable std::array<juce::RangedAudioParameter*, 7> parameters {};
    mutable int parametersBank = -1;
    mutable const juce::AudioProcessorValueTreeState* parametersTree = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeGraph)
};
} // namespace vornith::ui044
