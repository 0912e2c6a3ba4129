#pragma once

#include "DSP/Effects/DelayBlock.h"
#include "DSP/Effects/EffectParameters.h"
#include "DSP/Effects/LoFi/LoFiCore.h"
#include "DSP/Effects/Modulation/ModulationCore.h"
#include "DSP/Effects/Reverb/ReverbCore.h"
#include "DSP/Effects/Saturation/SaturationCore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornith::dsp::fx
{
/** One stereo effects chain of five reorderable slots: delay, reverb, saturation,
    lo-fi and modulation. A slot switched on or off fades over 5 ms; a switched-off
    slot keeps ringing down on silence in the background until its core is quiet; an
    order change fades the whole chain out, switches on a silent sample and fades in. */
class EffectsRack
{
public:
    using Order = std::array<std::uint8_t, numEffects>;

    struct SlotGate
    {
        std::uint32_t position = 0;
        std::uint32_t drainedSamples = 0;
        bool open = false;
        bool idle = true;
    };

    static bool isValidOrder (const Order& order) noexcept;
    static Order defaultOrder() noexcept { return { 2, 3, 4, 0, 1 }; }
    static std::uint32_t packOrder (const Order& order) noexcept;
    static Order unpackOrder (std::uint32_t word) noexcept;
    /** The nine-character form stored under "rackOrder", e.g. "2,3,4,0,1". */
    static std::string orderToText (const Order& order);
    static std::optional<Order> orderFromText (std::string_view text) noexcept;

    EffectsRack();

    bool prepare (double sampleRate, std::size_t maxBlockSize);
    void setParameters (const RackParameters& record) noexcept;
    void process (float* left, float* right, std::size_t n) noexcept;
    void observeHostBpm (double bpm) noexcept;
    void setTransport (double bpm, double positionInBeats, bool playing) noexcept;

    void requestOrder (const Order& order) noexcept;
    Order getRequestedOrder() const noexcept { return unpackOrder (requestedOrderWord); }
    Order requestedOrderOrDefault() const noexcept;
    void consumeOrderRequest() noexcept;

    void reset() noexcept;
    void hardReset() noexcept;
    void releaseResources() noexcept;

    double tailSeconds() const noexcept;
    bool isSilent() const noexcept;

private:
    friend struct EffectsRackInspector;

    /** How long a closed slot may ring out before it is reset: its tail (at most a
        minute) and a quarter second more. */
    std::size_t drainLimitSamples (double tail) const noexcept;
    void snapGates() noexcept;
    void processDelaySlot (float* left, float* right, std::size_t n) noexcept;
    void processChain (const Order& order, float* left, float* right, std::size_t n) noexcept;
    template <typename Core>
    void processGatedSlot (Core& core, SlotGate& gate, float* left, float* right, std::size_t n) noexcept;
    void applyOrderFade (float* left, float* right, std::size_t n) noexcept;

    DelayBlock delay;
    ReverbCore reverb;
    SaturationCore saturation;
    LoFiCore loFi;
    ModulationCore modulation;
    RackParameters parameters;

    Order currentOrder = defaultOrder();
    Order pendingOrder = defaultOrder();
    std::uint32_t requestedOrderWord = packOrder (defaultOrder());
    std::array<SlotGate, numEffects> gates {};
    std::vector<float> gateTable, orderTable;
    std::vector<float> dryLeft, dryRight;
    std::size_t maxBlockSize = 0;
    double sampleRate = 0.0;
    std::uint32_t gateRampSamples = 2, orderRampSamples = 2;
    std::uint32_t orderFadePosition = 0;
    int orderPhase = 0;
    bool snapGatesPending = true;
    bool prepared = false;
};
} // namespace vornith::dsp::fx
