// What the editor's knobs draw while macros move the sound: a macro knob shows
// its modulated position, and a control that only macros modulate shows where
// they have taken it. Message thread only; the audio thread's values arrive
// through atomic words and the matrix publication, so nothing here waits.

#include "Plugin/PluginProcessor.h"

#include "State/Parameters/ParameterTables.h"

#include <cmath>

namespace
{
using vornith::preview::Control;

constexpr int firstMacroControl = 104;
constexpr int lastMacroControl = 107;
constexpr std::uint32_t viewRefreshMilliseconds = 12;
constexpr std::uint32_t stalePublicationMilliseconds = 499;

bool isMacroSource (std::int32_t source) noexcept { return source >= 11 && source <= 14; }

/** The target a control drives within its destination row: for a pattern row
    ("osc*.pan") the control's digit at the '*' picks the first, second or third
    target; a missing one falls back to the first. */
std::int64_t targetForControl (const vornith::dsp::mod::ModulationDestination& row, std::string_view controlId) noexcept
{
    const auto star = row.parameterId.find ('*');
    if (star == std::string_view::npos || star >= controlId.size())
        return row.targets[0];

    const char digit = controlId[star];
    const std::size_t which = digit == '1' ? 0 : digit == '2' ? 1 : (digit >= '3' && digit <= '9') ? 2 : 0;
    return row.targets[which] >= 0 ? row.targets[which] : row.targets[0];
}
} // namespace

float VornithAudioProcessor::getDisplayNormalizedValue (Control control) const
{
    const float value = getNormalizedValue (control);
    const int index = (int) control;

    if (index >= firstMacroControl && index <= lastMacroControl)
    {
        // Until the audio thread has seen a value just set from the editor, the
        // knob shows that value rather than a modulated one made from the old.
        const auto macro = (std::size_t) (index - firstMacroControl);
        if (engine.areMacroValuesCurrent() && std::abs (value - engine.getMacroDisplayBase (macro)) < 1.0e-5f)
            return engine.getMacroDisplayValue (macro);
        return value;
    }

    float mapped = value;
    return macroMappedDisplayValue (control, value, mapped) ? mapped : value;
}

bool VornithAudioProcessor::macroMappedDisplayValue (Control control, float current, float& out) const
{
    const int index = (int) control;
    const int row = cachedDestinationForControl (index);
    if (index < 0 || index >= numControls || row < 0 || row >= (int) vornith::dsp::mod::destinationCount)
        return false;
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;

    auto& view = macroRoutingView;
    const auto now = juce::Time::getMillisecondCounter();
    if (view.refreshedAt == 0 || now - view.refreshedAt >= viewRefreshMilliseconds)
        refreshMacroRoutingView();

    if (! view.valid || ! view.macroTargeted[(std::size_t) row] || view.otherTargeted[(std::size_t) row])
        return false;

    const auto& destination = vornith::dsp::mod::destinations[(std::size_t) row];
    const auto target = targetForControl (destination, vornith::state::parameterIds[(std::size_t) index]);
    if (target < 0 || target >= (std::int64_t) vornith::dsp::mod::modulationTargetCount)
        return false;

    const float modulated = view.publication.targets[(std::size_t) target];
    auto* parameter = parameterForControl (index);
    if (! std::isfinite (modulated) || parameter == nullptr)
        return false;

    const float position = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (hostUnitsForDestination (row, modulated)));
    if (std::abs (position - current) < 1.0e-4f)
        return false;

    out = position;
    return true;
}

void VornithAudioProcessor::refreshMacroRoutingView() const
{
    auto& view = macroRoutingView;
    const auto now = juce::Time::getMillisecondCounter();
    view.refreshedAt = now == 0 ? 1 : now;
    view.macroTargeted.fill (false);
    view.otherTargeted.fill (false);

    // A matrix the audio thread stopped publishing (no blocks are running)
    // says nothing about what the sound does now.
    const auto sequence = engine.getMatrix().getMatrixPublicationSequence();
    if (sequence != view.lastSequence)
    {
        view.lastSequence = sequence;
        view.sequenceChangedAt = now;
    }
    else if (now - view.sequenceChangedAt > stalePublicationMilliseconds)
    {
        view.valid = false;
        return;
    }

    if (! readMatrixPublication (view.publication))
    {
        view.valid = false;
        return;
    }

    view.valid = true;
    const auto rows = (std::int32_t) vornith::dsp::mod::destinationCount;
    for (std::size_t slot = 0; slot < view.publication.sources.size(); ++slot)
    {
        const auto source = view.publication.sources[slot];
        const auto destination = view.publication.destinations[slot];
        if (source <= 0 || destination < 0 || destination >= rows)
            continue;
        (isMacroSource (source) ? view.macroTargeted : view.otherTargeted)[(std::size_t) destination] = true;
    }

    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const int destination = engine.getLfoDestination (lfo);
        const auto* depthCell = lfoDepthCells[(std::size_t) lfo];
        const float depth = depthCell != nullptr ? depthCell->load (std::memory_order_relaxed) : 0.0f;
        if (destination >= 0 && destination < rows && std::isfinite (depth) && std::abs (depth) > 0.001f)
            view.otherTargeted[(std::size_t) destination] = true;
    }
}
