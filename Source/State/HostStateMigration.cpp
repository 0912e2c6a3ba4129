// Bringing the parameters of an older stored sound up to date.

#include "State/HostStateValidator.h"

#include "DSP/Modulation/ModDestinations.h"
#include "State/Parameters/ParameterTables.h"
#include "State/HostStateSchema.h"

#include <cmath>
#include <string>

namespace vornith::state
{
namespace
{
    // Rows count from zero, so a sound that stored N values lacks row N and those after it. Schema
    // 7 stored 221 values and lacks this row; schema 8 stored 222 and has it.
    constexpr int polyGlideRow = 221;
    constexpr int filter3EnvelopeSourceRow = 388;

    // A view of the values that treats rows at or past `count` as absent, since those hold
    // filled-in defaults and say nothing about the old sound. It keeps a reference to the array,
    // so it must not outlive it.
    struct StoredSound
    {
        const StoredParameterValues& values;
        int count;

        /** Row of `id` when the sound stored it, else -1. */
        int stored (std::string_view id) const noexcept
        {
            const auto row = parameterIndexOf (id);
            return row >= 0 && row < count ? row : -1;
        }

        bool storedAbove (std::string_view id, float threshold) const noexcept
        {
            const auto row = stored (id);
            return row >= 0 && values[(std::size_t) row] > threshold;
        }
    };

    bool namesGlideDestination (float value) noexcept
    {
        // Rounded to the nearest index, so 12.6 means entry 13, and checked against 0 to 109
        // before it is used to read the table.
        const auto rounded = std::lround (value);
        if (rounded < 0 || rounded > 109)
            return false;
        const auto id = dsp::mod::destinations[(std::size_t) rounded].parameterId;
        return id.size() >= 6 && id.ends_with (".glide");
    }

    bool lfoDrivesGlide (const StoredSound& sound, int lfo)
    {
        const auto prefix = "lfo" + std::to_string (lfo);
        const auto dest = sound.stored (prefix + ".dest");
        // A negative LFO depth does not count here, while a matrix slot counts with a depth of
        // either sign.
        return sound.storedAbove (prefix + ".depth", 0.0f) && dest >= 0
               && namesGlideDestination (sound.values[(std::size_t) dest]);
    }

    bool matrixDrivesGlide (const StoredSound& sound)
    {
        for (int slot = 1; slot <= 24; ++slot)
        {
            const auto prefix = juce::String ("matrix") + juce::String (slot).paddedLeft ('0', 2);
            const auto source = sound.stored ((prefix + ".source").toStdString());
            const auto dest = sound.stored ((prefix + ".dest").toStdString());
            const auto depth = sound.stored ((prefix + ".depth").toStdString());
            // A slot counts only when the sound stored all three of its parameters.
            if (source < 0 || dest < 0 || depth < 0)
                continue;
            if (sound.values[(std::size_t) source] > 0.0f && sound.values[(std::size_t) depth] != 0.0f
                && namesGlideDestination (sound.values[(std::size_t) dest]))
                return true;
        }
        return false;
    }

    /** Sounds from before the POLY glide switch glided in POLY whenever any
        glide was set up; the switch keeps them sounding as they did. */
    bool polyGlideWasOn (const StoredSound& sound)
    {
        const auto glideMode = sound.stored ("voice.glide.mode");
        // With the mode at 0.5 or above, the three oscillator glides decide and `voice.glide` is
        // ignored; below that, or when the mode was not stored, `voice.glide` is looked at
        // instead.
        if (glideMode >= 0 && sound.values[(std::size_t) glideMode] >= 0.5f)
        {
            if (sound.storedAbove ("osc1.glide", 0.0f) || sound.storedAbove ("osc2.glide", 0.0f)
                || sound.storedAbove ("osc3.glide", 0.0f))
                return true;
        }
        else if (sound.storedAbove ("voice.glide", 0.0f))
        {
            return true;
        }
        // Modulation aimed at a glide counts even when the glide settings themselves are zero.
        return lfoDrivesGlide (sound, 1) || lfoDrivesGlide (sound, 2) || matrixDrivesGlide (sound);
    }
} // namespace

void migrateStoredParameters (StoredParameterValues& values, int storedCount, int schemaVersion)
{
    // Defaults go in first, because the steps below overwrite some of these rows.
    for (auto row = (std::size_t) std::max (storedCount, 0); row < values.size(); ++row)
        values[row] = parameterDefaults[row];
    // Older sounds had no choice of source for the third filter's envelope;
    // they followed the first one.
    if (storedCount <= filter3EnvelopeSourceRow)
        values[(std::size_t) filter3EnvelopeSourceRow] = 1.0f;

    if (schemaVersion == 1)
    {
        values[(std::size_t) parameterIndexOf ("filter.env.amount")] = 100.0f;
        values[(std::size_t) parameterIndexOf ("voice.mode")] = 1.0f;
    }

    // Read after the schema 1 step, which has just set it to 1.
    const auto voiceMode = values[(std::size_t) parameterIndexOf ("voice.mode")];
    // Applies to sounds with at most 221 stored values; when the voice mode is below 0.5 the row
    // keeps its default.
    if (storedCount <= polyGlideRow && (schemaVersion == 1 || voiceMode >= 0.5f))
        values[(std::size_t) polyGlideRow] = polyGlideWasOn ({ values, storedCount }) ? 1.0f : 0.0f;
}
} // namespace vornith::state
