#pragma once

#include "DSP/Modulation/ModDestinations.h"
#include "DSP/Modulation/ModSourceBank.h"
#include "Engine/MatrixPublication.h"
#include "Engine/ParameterReads.h"
#include "Engine/RuntimeParameterReader.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

namespace vornith::engine
{
/** The six parameters that each hold part of a route's destination, by suffix. */
inline constexpr std::array<std::string_view, 6> destinationLayerSuffixes {
    ".dest", ".dest.extended", ".dest.filter3", ".dest.semitone", ".dest.modulator", ".dest.aftertouch"
};

/** The 24-row modulation matrix as the audio thread applies it: the rows read
    from their parameters into slot records (again only once a parameter
    changed), the rows in use, and the record published for the editor. The
    rows themselves can be read from any thread. */
class ModulationMatrix
{
public:
    ModulationMatrix (const RuntimeParameterReader::CellLookup& cells, const ParameterChangeCount& changes);

    /** Audio thread: reads the rows again when some parameter changed. True
        when a route's source, destination or mode moved. */
    bool updateMatrixSlots() noexcept;
    /** Audio thread: what was applied, with the global source values. */
    void publishMatrixSnapshot (const dsp::mod::ModulationTargets& targets,
                                const dsp::mod::SourceValues& sourceValues) noexcept;

    const std::array<dsp::mod::MatrixSlot, 24>& slots() const noexcept { return matrixSlots; }
    /** The rows with a source, and among them the rows with a per-voice destination. */
    std::span<const std::uint8_t> activeRows() const noexcept { return { activeSlots.data(), activeSlotCount }; }
    std::span<const std::uint8_t> voiceRows() const noexcept { return { voiceSlots.data(), voiceSlotCount }; }
    bool hasGlobalRoute() const noexcept { return globalRoute; }
    bool usesEnv1() const noexcept { return matrixUsesEnv1; }
    bool usesEnv2() const noexcept { return matrixUsesEnv2; }
    bool usesFilterEnv3() const noexcept { return matrixUsesFilterEnv3; }

    // Any thread.
    dsp::mod::MatrixSlot readMatrixSlot (int slot) const noexcept;
    /** True when row 0..23 has no source in any of its layers. */
    bool isMatrixSlotEmpty (int slot) const noexcept;
    /** The audio thread's last publication; false when none can be read. */
    bool readMatrixPublication (MatrixPublication& out) const { return matrixPublication.readLatest (out); }
    std::uint32_t getMatrixPublicationSequence() const noexcept { return matrixPublication.sequence(); }
    std::uint32_t getMatrixGeneration() const noexcept { return matrixGeneration.load (std::memory_order_acquire); }

private:
    using Cell = RuntimeParameterReader::Cell;
    struct MatrixCells
    {
        Cell source = nullptr;
        Cell filterB = nullptr;
        Cell extended046 = nullptr;
        std::array<Cell, 6> destination {};
        Cell depth = nullptr;
        Cell mode = nullptr;
    };
    /** One matrix row's host values as read, before decoding: the source and
        its two layers, the six destination layers, depth and mode. */
    struct MatrixRowValues
    {
        std::array<float, 11> values {};
        bool sameBitsAs (const MatrixRowValues& other) const noexcept;
    };
    MatrixRowValues loadMatrixRow (int slot) const noexcept;
    static dsp::mod::MatrixSlot decodeMatrixRow (const MatrixRowValues& row) noexcept;

    const ParameterChangeCount& parameterChanges;
    std::array<MatrixCells, 24> matrixCells {};
    std::array<dsp::mod::MatrixSlot, 24> matrixSlots {};
    // The values each row was last decoded from (audio thread): a row whose
    // values kept their bits keeps its slot record without decoding again.
    std::array<MatrixRowValues, 24> decodedMatrixRows {};
    bool decodedMatrixRowsValid = false;
    std::array<std::uint8_t, 24> activeSlots {}, voiceSlots {};
    std::size_t activeSlotCount = 0, voiceSlotCount = 0;
    bool globalRoute = false;
    bool matrixUsesEnv1 = false, matrixUsesEnv2 = false, matrixUsesFilterEnv3 = false;
    std::atomic<std::uint32_t> matrixGeneration { 0 };
    MatrixPublicationExchange matrixPublication;
    ParameterReadStamp matrixRowsRead;
};
} // namespace vornith::engine
