#include "Plugin/PluginProcessor.h"

#include "DSP/Modulation/DestinationLayers.h"
#include "State/Parameters/ParameterTables.h"

#include <cmath>
#include <string>

// The 24-row modulation matrix lives in host parameters. The sound engine reads
// the rows into slot records every block and publishes what it applied; the
// editor reads that publication and writes routes back into the parameters.

using vornith::preview::ModMatrixSnapshot;
using vornith::preview::ModRouting;

using vornith::engine::destinationLayerSuffixes;

namespace
{
std::string matrixPrefix (int slot)
{
    const int number = slot + 1;
    return std::string ("matrix") + (char) ('0' + number / 10) + (char) ('0' + number % 10);
}

bool endsWith (std::string_view text, std::string_view suffix) noexcept
{
    return text.size() >= suffix.size() && text.substr (text.size() - suffix.size()) == suffix;
}
} // namespace

//==============================================================================
// Message thread: the editor's model of the matrix.

juce::RangedAudioParameter* VornithAudioProcessor::matrixParameter (int slot, int field) const noexcept
{
    if (slot < 0 || slot >= 24 || field < 0 || field > 3)
        return nullptr;
    return parameterForControl (109 + 4 * slot + field);
}

bool VornithAudioProcessor::readMatrixPublication (vornith::engine::MatrixPublication& out) const
{
    // While the audio thread is mid-publication for every attempt, the last
    // record read before stands in: the editor never sees a torn copy and
    // never drops back to "nothing published".
    return engine.getMatrix().readMatrixPublication (out);
}

void VornithAudioProcessor::fillMatrixSnapshotFromParameters (ModMatrixSnapshot& snapshot) const
{
    for (int slot = 0; slot < 24; ++slot)
    {
        const auto record = engine.getMatrix().readMatrixSlot (slot);
        auto& route = snapshot.routes[(size_t) slot];
        route.source = record.source;
        route.destination = (std::int32_t) record.destination;
        route.depth = record.depth;
        route.mode = record.bipolar;
    }
    snapshot.routingRevision = engine.getMatrix().getMatrixGeneration();
}

ModMatrixSnapshot VornithAudioProcessor::getModMatrixSnapshot() const
{
    ModMatrixSnapshot snapshot {};
    vornith::engine::MatrixPublication publication;
    if (readMatrixPublication (publication))
        snapshot.sourceValues = publication.sourceValues;
    // Routes always follow the parameters, even before a block applied them.
    fillMatrixSnapshotFromParameters (snapshot);
    return snapshot;
}

void VornithAudioProcessor::setRouting (int slot, const ModRouting& routing)
{
    if (slot < 0 || slot >= 24)
        return;

    // A route is several parameters; the user changed one thing, so all of
    // them go into one undo step.
    beginEditTransaction();
    if (juce::MessageManager::existsAndIsCurrentThread())
        editHistory.includeParameters (juce::String (matrixPrefix (slot)) + ".route", routeParameterValues (slot));
    writeRouting (slot, routing);
    endEditTransaction();
}

vornith::state::history::ParameterValues VornithAudioProcessor::routeParameterValues (int slot) const
{
    const auto prefix = matrixPrefix (slot);
    std::vector<std::string> suffixes { ".source", ".source.filterB", ".source.extended046", ".depth", ".mode" };
    for (const auto& layer : destinationLayerSuffixes)
        suffixes.emplace_back (layer);

    vornith::state::history::ParameterValues values;
    for (const auto& suffix : suffixes)
    {
        const auto id = juce::String (prefix + suffix);
        if (const auto* cell = parameters.getRawParameterValue (id))
            values.emplace_back (id, cell->load (std::memory_order_relaxed));
    }
    return values;
}

void VornithAudioProcessor::writeRouting (int slot, const ModRouting& routing)
{
    const auto prefix = matrixPrefix (slot);
    const auto write = [this, &prefix] (std::string_view suffix, float plain)
    {
        if (auto* parameter = parameters.getParameter (prefix + std::string (suffix)))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };

    const int s = routing.source;
    if (s >= 16)
        write (".source.extended046", (float) std::min (s - 15, 3));
    else if (s == 15)
    {
        write (".source.filterB", 1.0f);
        write (".source.extended046", 0.0f);
    }
    else
    {
        write (".source", (float) std::max (s, 0));
        write (".source.filterB", 0.0f);
        write (".source.extended046", 0.0f);
    }

    // The layer that holds the destination is set and every layer above it
    // cleared, so the highest set layer reads back as this destination.
    const int d = routing.destination;
    int layer = 0;
    float value = (float) std::max (d, 0);
    if (d == 109)
        layer = 5, value = 1.0f;
    else if (d >= 71)
        layer = 4, value = (float) std::min (d - 70, 38);
    else if (d >= 68)
        layer = 3, value = (float) (d - 67);
    else if (d >= 64)
        layer = 2, value = (float) (d - 63);
    else if (d >= 61)
        layer = 1, value = (float) (d - 60);
    write (destinationLayerSuffixes[(size_t) layer], value);
    if (layer < 5)
        for (int above = layer + 1; above < 6; ++above)
            write (destinationLayerSuffixes[(size_t) above], 0.0f);

    write (".depth", std::isfinite (routing.depth) ? juce::jlimit (-100.0f, 100.0f, routing.depth) : 0.0f);
    write (".mode", routing.mode ? 1.0f : 0.0f);
}

void VornithAudioProcessor::clearSlot (int slot)
{
    setRouting (slot, ModRouting {});
}

// A depth drag is one control gesture on the slot's depth: one host gesture
// and one undo step.
void VornithAudioProcessor::beginDepthGesture (int slot)
{
    if (matrixParameter (slot, 2) != nullptr)
        beginControlGesture ((vornith::preview::Control) (111 + 4 * slot));
}

void VornithAudioProcessor::setDepthPercent (int slot, float percent)
{
    if (auto* parameter = matrixParameter (slot, 2))
    {
        const float plain = std::isfinite (percent) ? juce::jlimit (-100.0f, 100.0f, percent) : 0.0f;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
}

void VornithAudioProcessor::endDepthGesture (int slot)
{
    if (matrixParameter (slot, 2) != nullptr)
        endControlGesture ((vornith::preview::Control) (111 + 4 * slot));
}

int VornithAudioProcessor::firstFreeSlot() const
{
    for (int slot = 0; slot < 24; ++slot)
        if (engine.getMatrix().isMatrixSlotEmpty (slot))
            return slot;
    return -1;
}

float VornithAudioProcessor::hostUnitsForDestination (int row, float x) noexcept
{
    if (row < 0 || row >= (int) vornith::dsp::mod::destinationCount)
        return x;
    const auto id = vornith::dsp::mod::destinations[(size_t) row].parameterId;
    if (endsWith (id, ".glide"))
        return x < 0.0f ? 0.0f : 100.0f * std::sqrt (std::min (x, 2.0f) * 0.5f);
    // Wavetable positions run 0..1 in the engine but 0..100 on their knobs.
    if (id == "engine.drift.rate" || id == "filter3.resonance" || endsWith (id, ".pan") || endsWith (id, ".unison")
        || endsWith (id, ".wavetable.position"))
        return x * 100.0f;
    return x;
}

float VornithAudioProcessor::livePositionForControl (vornith::preview::Control control) const
{
    auto* parameter = parameterForControl ((int) control);
    if (parameter == nullptr)
        return 0.0f;

    const float stored = parameter->getValue();
    const int row = destinationIndexForControl (control);
    if (row < 0)
        return stored;

    vornith::engine::MatrixPublication publication;
    const auto field = vornith::dsp::mod::destinations[(size_t) row].targets[0];
    if (field < 0 || ! readMatrixPublication (publication))
        return stored;
    const float target = publication.targets[(size_t) field];
    if (! std::isfinite (target))
        return stored;
    return juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (hostUnitsForDestination (row, target)));
}
