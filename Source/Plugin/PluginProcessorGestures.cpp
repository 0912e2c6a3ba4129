// Control gestures: every editor edit of a control is one host automation
// gesture and one undo step. The LFO destination controls write six layered
// parameters; the two filter models and their vintage switches are recorded
// together, because together they decide what each filter plays.

#include "Plugin/PluginProcessor.h"

#include "State/Parameters/ParameterTables.h"

#include <cmath>

namespace
{
using vornith::preview::Control;

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

bool inFilterModeGroup (int control) noexcept
{
    for (const auto member : vornith::preview::filterModeGroup)
        if ((int) member == control)
            return true;
    return false;
}

/** The five layers above the base, lowest first. */
std::array<int, 5> upperLfoLayers (std::size_t lfo) noexcept
{
    const auto& tier = vornith::preview::lfoDestinationTiers[lfo];
    return { (int) tier.extended, (int) tier.filter3,
             (int) vornith::preview::lfoSemitoneLayer (lfo),
             (int) vornith::preview::lfoModulatorLayer (lfo),
             (int) vornith::preview::lfoAftertouchLayer (lfo) };
}

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

vornith::state::history::ParameterValues VornithAudioProcessor::undoGroupMembers (int control) const
{
    std::vector<int> members;
    if (const auto lfo = lfoBankForControl ((Control) control); lfo >= 0)
    {
        members.push_back ((int) vornith::preview::lfoDestinationTiers[(std::size_t) lfo].base);
        for (const auto layer : upperLfoLayers ((std::size_t) lfo))
            members.push_back (layer);
    }
    else if (inFilterModeGroup (control))
    {
        for (const auto member : vornith::preview::filterModeGroup)
            members.push_back ((int) member);
    }
    else
    {
        members.push_back (control);
    }

    vornith::state::history::ParameterValues values;
    for (const auto member : members)
    {
        const auto* cell = rawValueForControl (member);
        const auto& id = vornith::state::parameterIds[(std::size_t) member];
        values.emplace_back (juce::String (id.data(), id.size()),
                             cell != nullptr ? cell->load (std::memory_order_relaxed) : 0.0f);
    }
    return values;
}

void VornithAudioProcessor::beginControlGesture (Control control)
{
    const auto index = (int) control;
    const auto valid = vornith::preview::isValidControl (control);

    if (onMessageThread())
    {
        syncOneShotHistory (false);
        // The ticket pairs this begin with its end: a begin ignored while a
        // step is applied, or forgotten by a load, can never keep the depth up.
        openTransactions.push_back (editHistory.beginTransaction());
        if (valid)
        {
            const auto groupKey = inFilterModeGroup (index)
                                      ? juce::String ("filter-mode-pair")
                                      : juce::String (vornith::preview::controlIds[(std::size_t) index].data(),
                                                      vornith::preview::controlIds[(std::size_t) index].size());
            editHistory.includeParameters (groupKey, undoGroupMembers (index));
        }
    }

    if (auto* parameter = parameterFor (control))
        parameter->beginChangeGesture();
    if (const auto lfo = lfoBankForControl (control); lfo >= 0)
        for (const auto layer : upperLfoLayers ((std::size_t) lfo))
            if (auto* parameter = parameterForControl (layer))
                parameter->beginChangeGesture();
}

void VornithAudioProcessor::setNormalizedValue (Control control, float normalisedValue)
{
    if (const auto lfo = lfoBankForControl (control); lfo >= 0)
    {
        // Clamped before scaling: a huge value would otherwise overflow the
        // rounding.
        const auto v = juce::jlimit (0.0f, 1.0f, finiteOrZero (normalisedValue));
        writeLfoDestinationSelection ((std::size_t) lfo, (int) std::lroundf (v * 109.0f));
        return;
    }

    if (auto* parameter = parameterFor (control))
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, finiteOrZero (normalisedValue)));
}

void VornithAudioProcessor::endControlGesture (Control control)
{
    if (auto* parameter = parameterFor (control))
        parameter->endChangeGesture();
    if (const auto lfo = lfoBankForControl (control); lfo >= 0)
        for (const auto layer : upperLfoLayers ((std::size_t) lfo))
            if (auto* parameter = parameterForControl (layer))
                parameter->endChangeGesture();

    endEditTransaction();
}

void VornithAudioProcessor::writeLfoDestinationSelection (std::size_t lfo, int destination)
{
    lfo = std::min<std::size_t> (lfo, 2);
    const auto d = juce::jlimit (0, 109, destination);
    const auto& tier = vornith::preview::lfoDestinationTiers[lfo];
    const std::array<int, 6> layers { (int) tier.base, (int) tier.extended, (int) tier.filter3,
                                      (int) vornith::preview::lfoSemitoneLayer (lfo),
                                      (int) vornith::preview::lfoModulatorLayer (lfo),
                                      (int) vornith::preview::lfoAftertouchLayer (lfo) };

    // The highest layer that is set wins, so the layer that takes the value
    // is written and every layer above it is cleared; the layers below keep
    // their values and no longer count.
    std::size_t layer = 0;
    float value = (float) d;
    if (d == 109)           { layer = 5; value = 1.0f; }
    else if (d >= 71)       { layer = 4; value = (float) (d - 70); }
    else if (d >= 68)       { layer = 3; value = (float) (d - 67); }
    else if (d >= 64)       { layer = 2; value = (float) (d - 63); }
    else if (d >= 61)       { layer = 1; value = (float) (d - 60); }

    const auto write = [this] (int control, float plain)
    {
        if (auto* parameter = parameterForControl (control))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    write (layers[layer], value);
    for (auto above = layer + 1; above < layers.size(); ++above)
        write (layers[above], 0.0f);
}
