#include "UI/Panels/OutputScopeView.h"

#include <cmath>

namespace vornith::ui044
{
namespace
{
/** The first upward zero crossing of the left channel in its first half, so
    at least half of the frame is always shown; 0 when there is none. */
std::size_t triggerOf (const dsp::OutputScopeSnapshot& frame, std::size_t count)
{
    if (count < 4)
        return 0;
    for (std::size_t t = 1; t < count / 2; ++t)
        if (frame.left[t - 1] <= 0.0f && frame.left[t] > 0.0f)
            return t;
    return 0;
}

void drawChannel (juce::Graphics& g, const std::array<float, dsp::OutputScopeSnapshot::capacity>& samples,
                  std::size_t trigger, std::size_t count, juce::Rectangle<float> area, float amp, juce::Colour colour)
{
    const float mid = area.getY() + area.getHeight() / 2.0f;
    const auto shown = count - trigger;
    const int columns = std::max (1, juce::roundToInt (area.getWidth()));

    g.setColour (colour);
    juce::Path path;
    for (int c = 0; c < columns; ++c)
    {
        const auto a = trigger + (std::size_t) std::floor ((double) shown * c / columns);
        const auto b = std::min (count, std::max (a + 1, trigger + (std::size_t) std::floor ((double) shown * (c + 1) / columns)));
        const float x = area.getX() + (float) c;

        if (c == 0)
            path.startNewSubPath (x, mid - samples[a] * amp);
        else
            path.lineTo (x, mid - samples[a] * amp);

        auto [lowest, highest] = std::minmax_element (samples.begin() + (std::ptrdiff_t) a, samples.begin() + (std::ptrdiff_t) b);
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
}

OutputScopeView::~OutputScopeView() = default;

void OutputScopeView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> inner (bounds.getX() + 8.0f, bounds.getY() + 8.0f, std::max (0.0f, bounds.getWidth() - 16.0f),
                                        std::max (0.0f, bounds.getHeight() - 16.0f));

    g.fillAll (juce::Colour (0xfff5f5f5u));
    g.setColour (juce::Colour (0xffb6b6b6u));
    g.drawRect (getLocalBounds(), 1);

    const float half = inner.getHeight() / 2.0f;
    g.setColour (juce::Colour (0xffbcbcbcu));
    g.drawHorizontalLine (juce::roundToInt (inner.getY() + half), inner.getX(), inner.getRight());

    const auto count = (std::size_t) std::min<std::uint64_t> (frame.count, dsp::OutputScopeSnapshot::capacity);
    if (count < 2)
        return;

    const auto trigger = triggerOf (frame, count);
    const float amp = gain * half * 0.88f;
    drawChannel (g, frame.left, trigger, count, inner, amp, juce::Colour (0xff4b4b4bu));
    drawChannel (g, frame.right, trigger, count, inner, amp, juce::Colour (0xff828282u));
}
} // namespace vornith::ui044
