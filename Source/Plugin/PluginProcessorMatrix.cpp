#include "Plugin/PluginProcessor.h"

#include "DSP/Modulation/DestinationLayers.h"
#include "State/Parameters/ParameterTables.h"

#include <cmath>
#include <cstring>
#include <string>

// The 24-row modulation matrix lives in host parameters. The audio thread reads
// the rows into slot records every block and publishes what it applied; the
// editor reads that publication and writes routes back into the parameters.

using vornith::dsp::mod::MatrixSlot;
using vornith::preview::ModMatrixSnapshot;
using vornith::preview::ModRouting;

namespace
{
constexpr std::array<std::string_view, 6> destinationLayerSuffixes {
    ".dest", ".dest.extended", ".dest.filter3", ".dest.semitone", ".dest.modulator", ".dest.aftertouch"
};

std::string matrixPrefix (int slot)
{
    const int number = slot + 1;
    return std::string ("matrix") + (char) ('0' + number / 10) + (char) ('0' + number % 10);
}

float load (const std::atomic<float>* cell) noexcept
{
    return cell != nullptr ? cell->load (std::memory_order_relaxed) : NAN;
}

bool layerSet (float v) noexcept
{
    return std::isfinite (v) && v >= 0.5f;
}

/** Source 0..18 from the base source and its two layers (the highest set wins). */
int decodeMatrixSource (float base, float filterB, float extended046) noexcept
{
    if (layerSet (extended046))
        return extended046 <= 1.0f ? 16 : (extended046 >= 3.0f ? 18 : 15 + (int) (extended046 + 0.5f));
    if (layerSet (filterB))
        return 15;
    if (! std::isfinite (base) || base <= 0.0f)
        return 0;
    return base >= 14.0f ? 14 : (int) (base + 0.5f);
}

bool endsWith (std::string_view text, std::string_view suffix) noexcept
{
    return text.size() >= suffix.size() && text.substr (text.size() - suffix.size()) == suffix;
}
} // namespace

//==============================================================================
void VornithAudioProcessor::cacheModulationCells()
{
    for (int slot = 0; slot < 24; ++slot)
    {
        const auto prefix = matrixPrefix (slot);
        auto& cells = matrixCells[(size_t) slot];
        cells.source = rawValueForId (prefix + ".source");
        cells.filterB = rawValueForId (prefix + ".source.filterB");
        cells.extended046 = rawValueForId (prefix + ".source.extended046");
        for (size_t layer = 0; layer < 6; ++layer)
            cells.destination[layer] = rawValueForId (prefix + std::string (destinationLayerSuffixes[layer]));
        cells.depth = rawValueForId (prefix + ".depth");
        cells.mode = rawValueForId (prefix + ".mode");
    }

    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const auto prefix = "lfo" + std::to_string (lfo + 1);
        auto& cells = lfoCells[(size_t) lfo];
        cells.rate = rawValueForId (prefix + ".rate");
        cells.depth = rawValueForId (prefix + ".depth");
        cells.shape = rawValueForId (prefix + ".shape");
        cells.sync = rawValueForId (prefix + ".sync");
        cells.division = rawValueForId (prefix + ".division");
        cells.phaseMode = rawValueForId (prefix + ".phase.mode");
        cells.phasePosition = rawValueForId (prefix + ".phase.position");
        for (size_t layer = 0; layer < 6; ++layer)
            cells.destination[layer] = rawValueForId (prefix + std::string (destinationLayerSuffixes[layer]));
        cells.editable = rawValueForId (prefix + ".shape.editable");
        cells.pitchSnap = rawValueForId (prefix + ".pitch.snap");
    }

    for (int m = 0; m < 4; ++m)
        macroValueCells[(size_t) m] = rawValueForId ("macro" + std::to_string (m + 1) + ".value");
    arpRateCell = rawValueForId ("arp.rateHz");
    aftertouchAmountCell = rawValueForId ("aftertouch.amount");
    keytrackCentreCell = rawValueForId ("keytrack.center");
}

//==============================================================================
// Audio thread: the rows as slot records.

bool VornithAudioProcessor::MatrixRowValues::sameBitsAs (const MatrixRowValues& other) const noexcept
{
    // Bits rather than values: a NaN must compare equal to itself here.
    return std::memcmp (values.data(), other.values.data(), sizeof (values)) == 0;
}

VornithAudioProcessor::MatrixRowValues VornithAudioProcessor::loadMatrixRow (int slot) const noexcept
{
    const auto& cells = matrixCells[(size_t) slot];
    // A missing destination layer reads as unset (0), any other missing cell as NaN.
    const auto layer = [] (const std::atomic<float>* cell) noexcept
    { return cell != nullptr ? cell->load (std::memory_order_relaxed) : 0.0f; };
    const auto& d = cells.destination;
    return { { load (cells.source), load (cells.filterB), load (cells.extended046), layer (d[0]), layer (d[1]),
               layer (d[2]), layer (d[3]), layer (d[4]), layer (d[5]), load (cells.depth), load (cells.mode) } };
}

MatrixSlot VornithAudioProcessor::decodeMatrixRow (const MatrixRowValues& row) noexcept
{
    const auto& v = row.values;
    MatrixSlot record;
    record.source = decodeMatrixSource (v[0], v[1], v[2]);
    record.destination = (std::uint32_t) vornith::dsp::mod::decodeLayeredDestination ({ v[3], v[4], v[5], v[6], v[7], v[8] });
    const float depth = v[9];
    record.depth = std::isfinite (depth) ? juce::jlimit (-100.0f, 100.0f, depth) : 0.0f;
    record.bipolar = layerSet (v[10]);
    return record;
}

MatrixSlot VornithAudioProcessor::readMatrixSlot (int slot) const noexcept
{
    return decodeMatrixRow (loadMatrixRow (slot));
}

void VornithAudioProcessor::updateMatrixSlots() noexcept
{
    // With no parameter changed since the rows were last read, every row and
    // everything derived from the rows is still as it was.
    const auto now = parameterChanges.count();
    if (matrixRowsRead.isCurrent (now))
        return;
    matrixRowsRead.mark (now);

    matrixUsesEnv1 = matrixUsesEnv2 = matrixUsesFilterEnv3 = false;
    activeSlotCount = voiceSlotCount = 0;
    hasGlobalRoute = false;
    bool routingChanged = false;

    for (int i = 0; i < 24; ++i)
    {
        // Rows rarely move between blocks: only a row whose values changed is decoded.
        const auto row = loadMatrixRow (i);
        auto& decoded = decodedMatrixRows[(size_t) i];
        auto& stored = matrixSlots[(size_t) i];
        if (! decodedMatrixRowsValid || ! row.sameBitsAs (decoded))
        {
            const auto record = decodeMatrixRow (row);
            // A depth change alone keeps the routing (and the interpolators) as they are.
            routingChanged = routingChanged || record.source != stored.source || record.destination != stored.destination
                          || record.bipolar != stored.bipolar;
            stored = record;
            decoded = row;
        }

        const auto& record = stored;
        if (record.source <= 0)
            continue;
        matrixUsesFilterEnv3 = matrixUsesFilterEnv3 || record.source == 18;
        matrixUsesEnv2 = matrixUsesEnv2 || record.source == 16;
        matrixUsesEnv1 = matrixUsesEnv1 || record.source == 5;
        activeSlots[activeSlotCount++] = (std::uint8_t) i;
        if (record.destination < vornith::dsp::mod::destinationCount
            && vornith::dsp::mod::destinations[record.destination].perVoice)
            voiceSlots[voiceSlotCount++] = (std::uint8_t) i;
        else
            hasGlobalRoute = true;
    }
    decodedMatrixRowsValid = true;

    if (routingChanged)
    {
        matrixGeneration.fetch_add (1, std::memory_order_acq_rel);
        for (auto& interpolator : slowTargets)
            interpolator.invalidate();
    }
}

bool VornithAudioProcessor::routesTouch (int first, int last, bool voiceRowsOnly) const noexcept
{
    for (std::size_t n = 0; n < 3; ++n)
    {
        const int d = lfoEngine.destination (n);
        if (lfoEngine.depth (n) > 0.0f && d >= first && d <= last)
            return true;
    }
    const auto* rows = voiceRowsOnly ? voiceSlots.data() : activeSlots.data();
    const auto count = voiceRowsOnly ? voiceSlotCount : activeSlotCount;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& slot = matrixSlots[rows[i]];
        if (slot.depth != 0.0f && (int) slot.destination >= first && (int) slot.destination <= last)
            return true;
    }
    return false;
}

bool VornithAudioProcessor::hasActiveEnvelopeModulation (bool releaseOnly) const noexcept
{
    return releaseOnly ? routesTouch (80, 80, false) : routesTouch (77, 100, false);
}

void VornithAudioProcessor::publishMatrixSnapshot (const vornith::dsp::mod::ModulationTargets& targets) noexcept
{
    vornith::engine::MatrixPublication record;
    for (size_t k = 0; k < 24; ++k)
    {
        record.sources[k] = matrixSlots[k].source;
        record.destinations[k] = (std::int32_t) matrixSlots[k].destination;
        record.depths[k] = matrixSlots[k].depth;
        record.bipolar[k] = matrixSlots[k].bipolar ? 1 : 0;
    }
    record.sourceValues = globalBank.values;
    record.generation = matrixGeneration.load (std::memory_order_relaxed);
    record.targets = targets;
    matrixPublication.publish (record);
}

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
    return matrixPublication.readLatest (out);
}

void VornithAudioProcessor::fillMatrixSnapshotFromParameters (ModMatrixSnapshot& snapshot) const
{
    for (int slot = 0; slot < 24; ++slot)
    {
        const auto record = readMatrixSlot (slot);
        auto& route = snapshot.routes[(size_t) slot];
        route.source = record.source;
        route.destination = (std::int32_t) record.destination;
        route.depth = record.depth;
        route.mode = record.bipolar;
    }
    snapshot.routingRevision = matrixGeneration.load (std::memory_order_acquire);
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
    {
        const auto& cells = matrixCells[(size_t) slot];
        const float base = load (cells.source);
        const bool baseEmpty = ! std::isfinite (base) || std::lround (base) == 0;
        if (baseEmpty && ! layerSet (load (cells.filterB)) && ! layerSet (load (cells.extended046)))
            return slot;
    }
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
