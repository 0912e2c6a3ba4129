// The sound randomiser: new values for the oscillators, filter cutoffs,
// envelope times and levels, LFO rates and depths; everything else stays.

#include "Plugin/PluginProcessor.h"

#include "State/Parameters/ParameterTables.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace
{
bool hasTextAround (std::string_view id, std::string_view middle) noexcept
{
    // Just the first occurrence counts, and it needs text on both sides: "filter.env.attack"
    // matches ".env.", while an id that begins or ends with the searched text does not.
    const auto at = id.find (middle);
    return at != std::string_view::npos && at > 0 && at + middle.size() < id.size();
}

bool isEnvelopeParameter (std::string_view id) noexcept
{
    // Curve ids are shut out because they can end like the times do: an id such as
    // "amp.curve.attack" would otherwise be given an attack time.
    return (id.starts_with ("amp.") || hasTextAround (id, ".env.")) && ! hasTextAround (id, ".curve.");
}

bool isOscillatorParameter (std::string_view id) noexcept
{
    return id.starts_with ("osc1.") || id.starts_with ("osc2.") || id.starts_with ("osc3.");
}

bool isFilterParameter (std::string_view id) noexcept
{
    return id.starts_with ("filter.") || id.starts_with ("filter2.") || id.starts_with ("filter3.");
}

/** The new plain value of the parameter, or nothing when the randomiser
    leaves it alone (and then draws nothing for it). */
std::optional<float> drawFor (std::string_view id, juce::Random& random)
{
    if (isOscillatorParameter (id))
    {
        // The integer draws exclude their upper bound: the type is 0 to 7, the octave -1, 0 or 1.
        if (id.ends_with (".type"))                return (float) random.nextInt (8);
        if (id.ends_with (".octave"))              return (float) (random.nextInt (3) - 1);
        if (id.ends_with (".fine"))                return 24.0f * random.nextFloat() - 12.0f;
        if (id.ends_with (".pan"))                 return 60.0f * random.nextFloat() - 30.0f;
        // The level runs from 0.25 to about 0.65, so a drawn oscillator is neither silent nor at
        // full level.
        if (id.ends_with (".level"))               return 0.39999998f * random.nextFloat() + 0.25f;
        if (id.ends_with (".unison"))              return 45.0f * random.nextFloat();
        if (id.ends_with (".spread"))              return 15.0f * random.nextFloat();
        // The position runs 0..100 %: the whole table is reachable.
        if (id.ends_with (".wavetable.position"))  return 100.0f * random.nextFloat();
    }
    // Drawing the exponent spreads the cutoff evenly over octaves, from about 180 to 12000; a draw
    // of 0.5 gives roughly 1470, not the arithmetic middle.
    if (isFilterParameter (id) && id.ends_with (".frequency"))
        return std::exp2 (6.0588937f * random.nextFloat() + 7.4918532f);
    if (isEnvelopeParameter (id))
    {
        // Each offset is the shortest or lowest value: attack 0.003 to 0.8, decay 0.05 to 1.5,
        // sustain 0.2 to 0.9, release 0.08 to 1.6.
        if (id.ends_with (".attack"))   return 0.797f * random.nextFloat() + 0.003f;
        if (id.ends_with (".decay"))    return 1.45f * random.nextFloat() + 0.05f;
        if (id.ends_with (".sustain"))  return 0.7f * random.nextFloat() + 0.2f;
        if (id.ends_with (".release"))  return 1.52f * random.nextFloat() + 0.08f;
    }
    if (id.starts_with ("lfo"))
    {
        // The rate is spread by octaves too, from 0.25 to 8, with 1.41 at the middle draw.
        if (id.ends_with (".rate"))     return std::exp2 (5.0f * random.nextFloat() - 2.0f);
        if (id.ends_with (".depth"))    return 35.0f * random.nextFloat();
    }
    return std::nullopt;
}
} // namespace

void VornithAudioProcessor::randomizeSynthSound (std::int64_t seed)
{
    // One generator serves all rows in table order, so a seed gives the same sound again only
    // while the order of the ids and the number of draws stay the same.
    juce::Random random (seed);
    beginEditTransaction();

    // Phrase parts would otherwise keep playing their own sounds.
    if (! getOneNote().midiOnlySounds())
        getOneNote().useMidiOnlySounds();

    for (int row = 0; row < numControls; ++row)
    {
        // The draw comes before the parameter lookup, so a row without a parameter still uses up
        // its number and the later rows keep theirs.
        const auto drawn = drawFor (vornith::state::parameterIds[(std::size_t) row], random);
        if (! drawn.has_value())
            continue;

        const auto control = vornith::preview::controlAt ((std::size_t) row);
        beginControlGesture (control);
        if (auto* parameter = parameterForControl (row))
        {
            const auto normalised = parameter->convertTo0to1 (*drawn);
            // A value that is not finite becomes 0, since clamping alone would not reliably catch
            // NaN; anything else is held within 0 to 1.
            parameter->setValueNotifyingHost (std::isfinite (normalised) ? juce::jlimit (0.0f, 1.0f, normalised) : 0.0f);
        }
        endControlGesture (control);
    }

    endEditTransaction();
}
