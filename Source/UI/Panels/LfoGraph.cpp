#include "UI/Panels/LfoGraph.h"

namespace vornith::ui044
{
namespace
{
constexpr int tracePoints = 128;
}

LfoGraph::LfoGraph()
{
    setComponentID ("lfo.curve");
}

LfoGraph::~LfoGraph() = default;

void LfoGraph::setPitchGrid (PitchGrid grid)
{
    if (grid.span == pitchGrid.span && grid.offset == pitchGrid.offset && grid.step == pitchGrid.step
        && grid.text == pitchGrid.text)
        return;
    pitchGrid = std::move (grid);
    repaint();
}

void LfoGraph::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float alpha = isEnabled() ? 1.0f : 0.45f;

    g.setColour (juce::Colour (0xFFFFFFFFu));
    g.fillRoundedRectangle (bounds.reduced (0.5f), 3.0f);
    g.setColour (juce::Colour (0xFF8A8A8Au).withAlpha (alpha));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    const auto area = bounds.reduced (8.0f, 10.0f);
    g.setColour (juce::Colour (0xFFBCBCBCu).withAlpha (alpha));
    g.drawHorizontalLine (juce::roundToInt (area.getCentreY()), area.getX(), area.getRight());

    juce::Path trace;
    for (int i = 0; i <= tracePoints; ++i)
    {
        const double phase = (double) i / tracePoints;
        const float value = dsp::mod::evaluateShape (shape, phase);
        const juce::Point<float> point (area.getX() + (float) phase * area.getWidth(),
                                        area.getCentreY() - value * area.getHeight() * 0.5f);
        if (i == 0)
            trace.startNewSubPath (point);
        else
            trace.lineTo (point);
    }

    g.setColour (juce::Colour (0xFF181818u).withAlpha (alpha));
    g.strokePath (trace, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace vornith::ui044
