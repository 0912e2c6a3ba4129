// The editor's view of control values: normalised values, the text of
// choices, and the macro names.

#include "Plugin/PluginProcessor.h"

#include "DSP/Modulation/DestinationLayers.h"
#include "DSP/Modulation/ModDestinations.h"
#include "State/Parameters/SinglePolivoksParameter.h"

#include <cmath>

namespace
{
using vornith::preview::Control;

// The same four rows as filterModeGroup in Preview/Control.h; the two must stay in step.
constexpr int filter1ModeControl = 51;
constexpr int filter2ModeControl = 209;
constexpr int filter1VintageControl = 432;
constexpr int filter2VintageControl = 433;

/** The six layer controls of LFO 0..2, lowest first. */
std::array<int, 6> lfoLayerControls (std::size_t lfo) noexcept
{
    // The order is a contract: layeredDestination fills the decoder's layers by position. LFO 0
    // gives 81, 249, 345, 390, 442, 476. The index is not checked and must be 0..2.
    const auto& tier = vornith::preview::lfoDestinationTiers[lfo];
    return { (int) tier.base, (int) tier.extended, (int) tier.filter3,
             (int) vornith::preview::lfoSemitoneLayer (lfo),
             (int) vornith::preview::lfoModulatorLayer (lfo),
             (int) vornith::preview::lfoAftertouchLayer (lfo) };
}

std::string choiceText (const juce::RangedAudioParameter& parameter, float normalised)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = juce::jlimit (0, choice->choices.size() - 1,
                                         (int) std::lround (choice->convertFrom0to1 (normalised)));
        return choice->choices[index].toStdString();
    }
    if (auto* model = dynamic_cast<const vornith::state::SinglePolivoksParameter*> (&parameter))
    {
        // The inverse of the 0.5 * mode in getNormalizedValue: mode 1 arrives as 0.5 and gives
        // index 1, mode 2 arrives as 1.0 and gives index 2.
        const auto index = juce::jlimit (0, model->choices.size() - 1, (int) std::lround (2.0f * normalised));
        return model->choices[index].toStdString();
    }
    // A parameter of neither type has no text here, and the caller falls back on its own.
    return {};
}
} // namespace

int VornithAudioProcessor::lfoBankForControl (Control control) noexcept
{
    // These are the base controls of lfoDestinationTiers. The other layers, such as 249, give -1
    // and are therefore read as ordinary parameters.
    switch ((int) control)
    {
        case 81:  return 0;
        case 87:  return 1;
        case 312: return 2;
        default:  return -1;
    }
}

juce::RangedAudioParameter* VornithAudioProcessor::parameterFor (Control control) const noexcept
{
    return parameterForControl ((int) control);
}

namespace
{
int layeredDestination (const VornithAudioProcessor& processor, std::size_t lfo) noexcept
{
    vornith::dsp::mod::DestinationLayerValues values {};
    const auto controls = lfoLayerControls (lfo);
    for (std::size_t layer = 0; layer < values.size(); ++layer)
    {
        const auto* cell = processor.rawValueForControl (controls[layer]);
        // A layer without a cell counts as 0.
        values[layer] = cell != nullptr ? cell->load (std::memory_order_relaxed) : 0.0f;
    }
    return vornith::dsp::mod::decodeLayeredDestination (values);
}
} // namespace

// A filter mode or an LFO destination is not read from its own parameter alone: the modes are
// resolved as a pair, and a destination is decoded from six layers.
float VornithAudioProcessor::getNormalizedValue (Control control) const
{
    const auto index = (int) control;
    if (index == filter1ModeControl || index == filter2ModeControl)
    {
        const auto modes = resolvedFilterModes();
        // Modes 0, 1 and 2 become 0, 0.5 and 1.
        return 0.5f * (float) (index == filter1ModeControl ? modes.filter1 : modes.filter2);
    }

    // Destinations run 0..109, so dividing by 109 maps the last one to exactly 1.0.
    if (const auto lfo = lfoBankForControl (control); lfo >= 0)
        return (float) layeredDestination (*this, (std::size_t) lfo) / 109.0f;

    if (auto* parameter = parameterFor (control))
        return parameter->getValue();
    return 0.0f;
}

std::string VornithAudioProcessor::getChoiceDisplayName (Control control) const
{
    const auto index = (int) control;
    if (const auto lfo = lfoBankForControl (control); lfo >= 0)
        return std::string (vornith::dsp::mod::destinations[(std::size_t) layeredDestination (*this, (std::size_t) lfo)].label);

    // The rows are three controls apart and their one-shot switches adjacent: 225 gives 473 + 3 /
    // 3 = 474.
    if (index == 222 || index == 225 || index == 228)
    {
        // A row playing a one-shot shows that instead of its oscillator mode.
        const auto* enabled = rawValueForControl (473 + (index - 222) / 3);
        const auto value = enabled != nullptr ? enabled->load (std::memory_order_relaxed) : 0.0f;
        // The finite test keeps an infinite value from counting as switched on; a NaN would fail
        // the comparison anyway.
        if (std::isfinite (value) && value >= 0.5f)
            return "One-Shot";
    }

    if (index == filter1ModeControl || index == filter2ModeControl)
    {
        // The vintage switch is looked at first because it hides the model choice, whatever mode
        // is set.
        const auto* vintage = rawValueForControl (index == filter1ModeControl ? filter1VintageControl
                                                                              : filter2VintageControl);
        if (vintage != nullptr && vintage->load (std::memory_order_relaxed) > 0.5f)
            return "VINTAGE";
        // Takes the resolved mode and not the parameter's own value, so the text agrees with the
        // position getNormalizedValue reports.
        if (auto* parameter = parameterFor (control))
            return choiceText (*parameter, getNormalizedValue (control));
        return {};
    }

    if (auto* choice = choiceForControl (index))
        return choice->choices[juce::jlimit (0, choice->choices.size() - 1, choice->getIndex())].toStdString();
    return {};
}

std::string VornithAudioProcessor::macroName (std::size_t index) const
{
    if (index > 3)
        return {};
    // The copy to a std::string is made under the lock, because storeMacroNames may be replacing
    // the names while a state is applied.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    return macroNames[index].toStdString();
}

vornith::state::MacroNames VornithAudioProcessor::currentMacroNames()
{
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    return { macroNames[0], macroNames[1], macroNames[2], macroNames[3] };
}

void VornithAudioProcessor::storeMacroNames (const vornith::state::MacroNames& names)
{
    // applyStateBlob already holds this lock when it calls here; other callers need it taken.
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    for (std::size_t i = 0; i < names.size(); ++i)
        macroNames[i] = names[i];
}
