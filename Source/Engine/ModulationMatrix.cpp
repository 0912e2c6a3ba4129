#include "Engine/ModulationMatrix.h"

#include "DSP/Modulation/DestinationLayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// The 24-row modulation matrix lives in host parameters. The audio thread reads
// the rows into slot records every block and publishes what it applied for
// the editor to read.

namespace vornith::engine
{
using dsp::mod::MatrixSlot;

namespace
{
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
} // namespace

ModulationMatrix::ModulationMatrix (const RuntimeParameterReader::CellLookup& cellFor, const ParameterChangeCount& changes)
    : parameterChanges (changes)
{
    for (int slot = 0; slot < 24; ++slot)
    {
        const auto prefix = matrixPrefix (slot);
        auto& cells = matrixCells[(size_t) slot];
        cells.source = cellFor (prefix + ".source");
        cells.filterB = cellFor (prefix + ".source.filterB");
        cells.extended046 = cellFor (prefix + ".source.extended046");
        for (size_t layer = 0; layer < 6; ++layer)
            cells.destination[layer] = cellFor (prefix + std::string (destinationLayerSuffixes[layer]));
        cells.depth = cellFor (prefix + ".depth");
        cells.mode = cellFor (prefix + ".mode");
    }
}

bool ModulationMatrix::MatrixRowValues::sameBitsAs (const MatrixRowValues& other) const noexcept
{
    // Bits rather than values: a NaN must compare equal to itself here.
    return std::memcmp (values.data(), other.values.data(), sizeof (values)) == 0;
}

ModulationMatrix::MatrixRowValues ModulationMatrix::loadMatrixRow (int slot) const noexcept
{
    const auto& cells = matrixCells[(size_t) slot];
    // A missing destination layer reads as unset (0), any other missing cell as NaN.
    const auto layer = [] (const std::atomic<float>* cell) noexcept
    { return cell != nullptr ? cell->load (std::memory_order_relaxed) : 0.0f; };
    const auto& d = cells.destination;
    return { { load (cells.source), load (cells.filterB), load (cells.extended046), layer (d[0]), layer (d[1]),
               layer (d[2]), layer (d[3]), layer (d[4]), layer (d[5]), load (cells.depth), load (cells.mode) } };
}

MatrixSlot ModulationMatrix::decodeMatrixRow (const MatrixRowValues& row) noexcept
{
    const auto& v = row.values;
    MatrixSlot record;
    record.source = decodeMatrixSource (v[0], v[1], v[2]);
    record.destination = (std::uint32_t) vornith::dsp::mod::decodeLayeredDestination ({ v[3], v[4], v[5], v[6], v[7], v[8] });
    const float depth = v[9];
    record.depth = std::isfinite (depth) ? std::clamp (depth, -100.0f, 100.0f) : 0.0f;
    record.bipolar = layerSet (v[10]);
    return record;
}

MatrixSlot ModulationMatrix::readMatrixSlot (int slot) const noexcept
{
    return decodeMatrixRow (loadMatrixRow (slot));
}

bool ModulationMatrix::updateMatrixSlots() noexcept
{
    // With no parameter changed since the rows were last read, every row and
    // everything derived from the rows is still as it was.
    const auto now = parameterChanges.count();
    if (matrixRowsRead.isCurrent (now))
        return false;
    matrixRowsRead.mark (now);

    matrixUsesEnv1 = matrixUsesEnv2 = matrixUsesFilterEnv3 = false;
    activeSlotCount = voiceSlotCount = 0;
    globalRoute = false;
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
            globalRoute = true;
    }
    decodedMatrixRowsValid = true;

    if (routingChanged)
        matrixGeneration.fetch_add (1, std::memory_order_acq_rel);
    return routingChanged;
}

void ModulationMatrix::publishMatrixSnapshot (const dsp::mod::ModulationTargets& targets,
                                              const dsp::mod::SourceValues& sourceValues) noexcept
{
    MatrixPublication record;
    for (size_t k = 0; k < 24; ++k)
    {
        record.sources[k] = matrixSlots[k].source;
        record.destinations[k] = (std::int32_t) matrixSlots[k].destination;
        record.depths[k] = matrixSlots[k].depth;
        record.bipolar[k] = matrixSlots[k].bipolar ? 1 : 0;
    }
    record.sourceValues = sourceValues;
    record.generation = matrixGeneration.load (std::memory_order_relaxed);
    record.targets = targets;
    matrixPublication.publish (record);
}

bool ModulationMatrix::isMatrixSlotEmpty (int slot) const noexcept
{
    if (slot < 0 || slot >= 24)
        return false;
    const auto& cells = matrixCells[(size_t) slot];
    const float base = load (cells.source);
    const bool baseEmpty = ! std::isfinite (base) || std::lround (base) == 0;
    return baseEmpty && ! layerSet (load (cells.filterB)) && ! layerSet (load (cells.extended046));
}
} // namespace vornith::engine
