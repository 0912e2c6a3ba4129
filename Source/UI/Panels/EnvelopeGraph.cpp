#include "UI/Panels/EnvelopeGraph.h"

#include "UI/Controls/FallbackLook.h"

namespace vornith::ui044
{
namespace
{
// Attack, decay, sustain and release of each envelope, in bank order.
constexpr std::array<std::array<const char*, 4>, 6> stageIds {{
    { "amp.attack", "amp.decay", "amp.sustain", "amp.release" },
    { "filter.env.attack", "filter.env.decay", "filter.env.sustain", "filter.env.release" },
    { "filter2.env.attack", "filter2.env.decay", "filter2.env.sustain", "filter2.env.release" },
    { "aux.env.attack", "aux.env.decay", "aux.env.sustain", "aux.env.release" },
    { "filter3.env.attack", "filter3.env.decay", "filter3.env.sustain", "filter3.env.release" },
    { "aux2.env.attack", "aux2.env.decay", "aux2.env.sustain", "aux2.env.release" },
}};

} // namespace

EnvelopeGraph::EnvelopeGraph (ui::ControlEnvironment& environmentToUse) : environment (environmentToUse)
{
    setComponentID ("envelope.graph");
}

EnvelopeGraph::~EnvelopeGraph()
{
    finish();
}

void EnvelopeGraph::refresh()
{
    const auto& ids = stageIds[(std::size_t) std::clamp (bank, 0, 5)];
    std::array<float, 4> read {};
    for (std::size_t i = 0; i < 4; ++i)
        read[i] = ui::storedValue (environment, ui::controlForId (ids[i]));

    if (read == shown)
        return;
    shown = read;
    repaint();
}

void EnvelopeGraph::finish()
{
    dragging = false;
}

void EnvelopeGraph::enablementChanged()
{
    finish();
}

void EnvelopeGraph::paint (juce::Graphics& g)
{
    auto& look = ui::lookFor<EnvelopeGraph> (environment);
    const auto bounds = getLocalBounds().toFloat();
    look.drawGlassPanel (g, bounds, 3.0f, isEnabled());

    // Attack, decay and release share the width by their values; the sustain
    // plateau keeps a fixed share so a short envelope still reads.
    const auto area = bounds.reduced (8.0f, 10.0f);
    const auto at = [] (float v) { return std::max (0.0f, v); };
    const float attack = 0.05f + at (shown[0]), decay = 0.05f + at (shown[1]), release = 0.05f + at (shown[3]);
    const float hold = 0.6f;
    const float unit = area.getWidth() / (attack + decay + hold + release);
    const float sustain = std::clamp (shown[2], 0.0f, 1.0f);

    const auto yFor = [&] (float level) { return area.getBottom() - level * area.getHeight(); };
    juce::Path outline;
    float x = area.getX();
    outline.startNewSubPath (x, yFor (0.0f));
    outline.lineTo (x += attack * unit, yFor (1.0f));
    outline.lineTo (x += decay * unit, yFor (sustain));
    outline.lineTo (x += hold * unit, yFor (sustain));
    outline.lineTo (x + release * unit, yFor (0.0f));

    g.setColour (juce::Colour (0xFF181818u).withAlpha (isEnabled() ? 1.0f : 0.45f));
    g.strokePath (outline, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace vornith::ui044
