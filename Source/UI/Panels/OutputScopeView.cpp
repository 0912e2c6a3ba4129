/*
 * Shows the latest output snapshot either as a two-channel waveform or as a rendered picture, as
 * the view preference selects. New snapshots, clearing after silence and view changes all pass
 * through one step that counts the frame, updates the gain and requests a repaint. Painting uses
 * the stored frame: the picture gets the first try, and the waveform is drawn only when that
 * declines.
 */
#include "UI/Panels/OutputScopeView.h"

#include <cmath>

namespace vornith::ui044
{
namespace
{
const juce::Colour visualiserColour { 0xffef8b61u };
const juce::Colour traceBackground { 0xfff5f5f5u };
const juce::Colour traceBorder { 0xffb6b6b6u };
const juce::Colour traceCentreLine { 0xffbcbcbcu };
const juce::Colour leftTrace { 0xff4b4b4bu };
const juce::Colour rightTrace { 0xff828282u };

using Samples = std::array<float, dsp::OutputScopeSnapshot::capacity>;

/** One path point and at most one vertical min-max line per pixel column,
    however many samples fall into it. */
void drawChannel (juce::Graphics& g, const Samples& samples, std::size_t trigger, std::size_t count,
                  juce::Rectangle<float> area, float amp, juce::Colour colour)
{
    const float mid = area.getY() + area.getHeight() / 2.0f;
    // Needs trigger below count, which triggerIndex ensures for the counts that reach this point.
    const auto shown = count - trigger;
    const int columns = std::max (1, juce::roundToInt (area.getWidth()));

    g.setColour (colour);
    juce::Path path;
    path.preallocateSpace (3 * columns + 3);
    for (int c = 0; c < columns; ++c)
    {
        const auto a = trigger + (std::size_t) std::floor ((double) shown * c / columns);
        // With 1000 samples over 100 columns, column 3 covers samples 30 to 39. When there are
        // fewer samples than columns, a + 1 keeps the range from being empty, so the minimum and
        // maximum can be dereferenced.
        const auto b = std::min (count, std::max (a + 1, trigger + (std::size_t) std::floor ((double) shown * (c + 1) / columns)));
        const float x = area.getX() + (float) c;

        if (c == 0)
            path.startNewSubPath (x, mid - samples[a] * amp);
        else
            path.lineTo (x, mid - samples[a] * amp);

        auto [lowest, highest] = std::minmax_element (samples.begin() + (std::ptrdiff_t) a, samples.begin() + (std::ptrdiff_t) b);
        // The path alone is enough where all samples of the column are equal.
        if (*highest != *lowest)
        {
            const float column = (float) juce::roundToInt (x);
            g.drawLine (column, mid - *highest * amp, column, mid - *lowest * amp);
        }
    }
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
} // namespace

OutputScopeView::OutputScopeView()
{
    setComponentID ("output.scope");
    setInterceptsMouseClicks (false, false);
    display.setView (preference->getView());
    preference->addChangeListener (this);
}

OutputScopeView::~OutputScopeView()
{
    // A registration left behind would call into a destroyed view.
    preference->removeChangeListener (this);
}

void OutputScopeView::pushSnapshot (const dsp::OutputScopeSnapshot& snapshot)
{
    if (snapshot.count > 0)
    {
        emptyFrames = 0;
        frame = snapshot;
        advanceFrame();
        return;
    }

    const int before = emptyFrames;
    // The count stops at the limit, so a long silence cannot overflow it.
    emptyFrames = std::min (before, emptyFramesBeforeClearing - 1) + 1;
    // Brief gaps keep the last picture; it clears on the empty snapshot that reaches the limit.
    // The check on frame.count makes that happen once, without further repaints during silence.
    if (before >= emptyFramesBeforeClearing - 1 && frame.count != 0)
    {
        frame = dsp::OutputScopeSnapshot {};
        advanceFrame();
    }
}

void OutputScopeView::setVisualizerView (ui::orbelisk::View view)
{
    if (view == display.getView())
        return;
    display.setView (view);
    advanceFrame();
}

void OutputScopeView::advanceFrame()
{
    ++frameCounter;
    gain = display.levelGain (frame, frameCounter, clock()).gain;
    repaint();
}

void OutputScopeView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &preference.get())
        setVisualizerView (preference->getView());
}

std::size_t OutputScopeView::triggerIndex (const dsp::OutputScopeSnapshot& snapshot, std::size_t count) noexcept
{
    if (count < 4)
        return 0;
    // Looks for the first upward zero crossing of the left channel, which keeps a steady wave from
    // jumping sideways. Samples -0.2, -0.1, 0.3 trigger at index 2. Searching only the first half
    // leaves at least half the samples to draw.
    for (std::size_t t = 1; t < count / 2; ++t)
        if (snapshot.left[t - 1] <= 0.0f && snapshot.left[t] > 0.0f)
            return t;
    return 0;
}

void OutputScopeView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> inner (bounds.getX() + 8.0f, bounds.getY() + 8.0f, std::max (0.0f, bounds.getWidth() - 16.0f),
                                        std::max (0.0f, bounds.getHeight() - 16.0f));
    if (paintOrbelisk (g, inner, visualiserColour))
        return;
    paintTrace (g, inner);
}

void OutputScopeView::paintTrace (juce::Graphics& g, juce::Rectangle<float> inner)
{
    g.fillAll (traceBackground);
    g.setColour (traceBorder);
    g.drawRect (getLocalBounds(), 1);

    const float half = inner.getHeight() / 2.0f;
    g.setColour (traceCentreLine);
    g.drawHorizontalLine (juce::roundToInt (inner.getY() + half), inner.getX(), inner.getRight());

    // The snapshot's count may exceed what its arrays hold, so it is limited to their capacity
    // before indexing.
    const auto count = (std::size_t) std::min<std::uint64_t> (frame.count, dsp::OutputScopeSnapshot::capacity);
    if (count < 2)
        return;

    // Both channels start at the left channel's trigger, which preserves their offset in time.
    const auto trigger = triggerIndex (frame, count);
    const float amp = gain * half * 0.88f;
    drawChannel (g, frame.left, trigger, count, inner, amp, leftTrace);
    drawChannel (g, frame.right, trigger, count, inner, amp, rightTrace);
}

bool OutputScopeView::paintOrbelisk (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (display.getView() == ui::orbelisk::waveformView)
        return false;
    // Returns true although nothing is drawn, so that the waveform does not appear in place of the
    // selected view.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return true;

    const auto& picture = display.render (frame, frameCounter, juce::roundToInt (area.getWidth()),
                                          juce::roundToInt (area.getHeight()), colour, clock());
    // Restores the caller's clip region on return.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    // The picture has whole-pixel dimensions, so it is stretched to fit an area of fractional
    // size.
    g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit);
    return true;
}
} // namespace vornith::ui044
