/*
 * Runs stereo audio through five effects in a changeable order, fading both on/off switches and
 * order changes. Settings go straight to the cores and set the goal of each gate, while process
 * moves the gates sample by sample and blends dry with wet. A new order waits as a request until
 * process picks it up, fades the output out, swaps the order and fades back in. Ramp lengths,
 * their tables and the dry buffers come from prepare, which must succeed before process touches
 * any audio. The delay is not gated here, since its own record carries an enabled flag.
 */
#include "EffectsRack.h"

#include "DSP/Effects/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace vornith::dsp::fx
{
namespace
{
constexpr double halfPi = 1.5707963267948966;

// Rounds up, so 0.005 s at 44100 Hz is 220.5 and gives 221 samples. The floor of 2 also serves a
// product that is not finite.
std::uint32_t rampLength (double seconds, double sampleRate) noexcept
{
    const double samples = std::ceil (seconds * sampleRate);
    return std::isfinite (samples) ? (std::uint32_t) std::max (2.0, samples) : 2u;
}

float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }
} // namespace

// Ids below five with no repeat across five places can only be a permutation, so no separate check
// for a left-out effect is needed. The range test comes first and keeps the shift small.
bool EffectsRack::isValidOrder (const Order& order) noexcept
{
    unsigned seen = 0;
    for (auto id : order)
    {
        if (id >= numEffects || (seen & (1u << id)) != 0)
            return false;
        seen |= 1u << id;
    }
    return true;
}

// Place i of the chain takes bits 4i to 4i + 3, so the order 0,1,2,3,4 becomes 0x43210.
std::uint32_t EffectsRack::packOrder (const Order& order) noexcept
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < numEffects; ++i)
        word |= (std::uint32_t) (order[i] & 0x0f) << (4 * i);
    return word;
}

// Does no checking: a word of 0 unpacks to five zeros, which isValidOrder then rejects as repeats.
EffectsRack::Order EffectsRack::unpackOrder (std::uint32_t word) noexcept
{
    Order order {};
    for (std::size_t i = 0; i < numEffects; ++i)
        order[i] = (std::uint8_t) ((word >> (4 * i)) & 0x0f);
    return order;
}

std::string EffectsRack::orderToText (const Order& order)
{
    std::string text;
    for (std::size_t i = 0; i < numEffects; ++i)
    {
        if (i > 0)
            text += ',';
        // The cap at 9 keeps each id to one character, so the text length stays fixed even for an
        // order that is not valid.
        text += (char) ('0' + std::min<int> (order[i], 9));
    }
    return text;
}

// Takes exactly nine characters, such as "0,1,2,3,4": digits at even positions, commas at odd
// ones, no spaces. Digits 5 to 9 get through the character test and are turned down by
// isValidOrder.
std::optional<EffectsRack::Order> EffectsRack::orderFromText (std::string_view text) noexcept
{
    if (text.size() != 2 * numEffects - 1)
        return std::nullopt;
    Order order {};
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (i % 2 == 1)
        {
            if (c != ',')
                return std::nullopt;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        order[i / 2] = (std::uint8_t) (c - '0');
    }
    if (! isValidOrder (order))
        return std::nullopt;
    return order;
}

EffectsRack::EffectsRack() = default;

bool EffectsRack::prepare (double rate, std::size_t blockSize)
{
    // Cleared first, so after any failure below process returns early and leaves the audio as it
    // came.
    prepared = false;
    if (blockSize == 0 || ! std::isfinite (rate) || rate > 768000.0 || rate < 8000.0)
        return false;

    sampleRate = rate;
    maxBlockSize = blockSize;
    gateRampSamples = rampLength (0.005, rate);
    orderRampSamples = rampLength (0.0025, rate);
    try
    {
        // The gate table has one entry more than its ramp has steps, because a gate position runs
        // from 0 to gateRampSamples inclusive. The order table is indexed from the first faded
        // sample, so it starts one step into the curve.
        std::vector<float> newGate (gateRampSamples + 1), newOrder (orderRampSamples);
        for (std::uint32_t j = 0; j <= gateRampSamples; ++j)
        {
            const double s = std::sin (halfPi * (double) j / (double) gateRampSamples);
            newGate[j] = (float) (s * s);
        }
        // The end points are pinned so that rounding in the sine cannot leave a closed gate
        // leaking or an open one short of full level.
        newGate[gateRampSamples] = 1.0f;
        newGate[0] = 0.0f;
        for (std::uint32_t k = 0; k < orderRampSamples; ++k)
        {
            const double s = std::sin (halfPi * (double) (k + 1) / (double) orderRampSamples);
            newOrder[k] = (float) (s * s);
        }
        newOrder[orderRampSamples - 1] = 1.0f;
        std::vector<float> newLeft (blockSize, 0.0f), newRight (blockSize, 0.0f);
        // Swapped in only once every allocation has succeeded, so a throw leaves the old tables
        // and buffers whole.
        gateTable.swap (newGate);
        orderTable.swap (newOrder);
        dryLeft.swap (newLeft);
        dryRight.swap (newRight);
    }
    catch (...)
    {
        return false;
    }

    // Every core is prepared before any result is looked at, so all of them follow the new rate.
    const bool results[] = { delay.prepare (rate, blockSize), reverb.prepare (rate, blockSize),
                             saturation.prepare (rate, blockSize, SaturationCore::none),
                             loFi.prepare (rate, blockSize), modulation.prepare (rate, blockSize) };
    if (! std::all_of (std::begin (results), std::end (results), [] (bool ok) { return ok; }))
        return false;

    currentOrder = pendingOrder = requestedOrderOrDefault();
    orderPhase = 0;
    orderFadePosition = 0;
    // The gates snap now to the last known record, and the flag makes the next setParameters snap
    // them again instead of ramping.
    snapGatesPending = true;
    snapGates();
    prepared = true;
    return true;
}

// Puts each gate at the end of its travel with no ramp. A closed slot starts out idle, so nothing
// is drained for it.
void EffectsRack::snapGates() noexcept
{
    for (std::size_t id = 0; id < numEffects; ++id)
    {
        const bool active = parameters.active[id];
        gates[id] = { active ? gateRampSamples : 0u, 0u, active, ! active };
    }
}

void EffectsRack::setParameters (const RackParameters& record) noexcept
{
    parameters = record;
    delay.setParameters (record.delay);
    reverb.setParameters (record.reverb);
    saturation.setParameters (record.saturation);
    loFi.setParameters (record.loFi);
    modulation.setParameters (record.modulation);

    if (snapGatesPending)
    {
        snapGates();
        snapGatesPending = false;
        return;
    }
    for (std::size_t id = 0; id < numEffects; ++id)
    {
        auto& gate = gates[id];
        // A slot that opens again must leave idle and restart its drain count. The position is
        // left alone, so a gate reopened halfway through closing rises from where it stands.
        if (record.active[id] && ! gate.open)
        {
            gate.idle = false;
            gate.drainedSamples = 0;
        }
        gate.open = record.active[id];
    }
}

void EffectsRack::observeHostBpm (double bpm) noexcept
{
    delay.observeHostBpm (bpm);
    modulation.observeHostBpm (bpm);
}

void EffectsRack::setTransport (double bpm, double positionInBeats, bool playing) noexcept
{
    modulation.setTransport (bpm, positionInBeats, playing);
}

void EffectsRack::requestOrder (const Order& order) noexcept
{
    // An invalid order is dropped and the earlier request stays in force.
    if (isValidOrder (order))
        requestedOrderWord = packOrder (order);
}

EffectsRack::Order EffectsRack::requestedOrderOrDefault() const noexcept
{
    const auto order = unpackOrder (requestedOrderWord);
    return isValidOrder (order) ? order : defaultOrder();
}

void EffectsRack::consumeOrderRequest() noexcept
{
    const auto wanted = requestedOrderOrDefault();
    // A request made during a fade stays stored and is taken by a process call that begins after
    // the fade has ended.
    if (orderPhase != 0 || wanted == currentOrder)
        return;
    pendingOrder = wanted;
    orderPhase = 1;
    orderFadePosition = 0;
}

// Clears the cores only; gate positions and a running order fade carry on.
void EffectsRack::reset() noexcept
{
    delay.reset();
    reverb.reset();
    saturation.reset();
    loFi.reset();
    modulation.reset();
}

// Unlike reset, this also drops the delay's host tempo, jumps to the requested order without a
// fade and snaps the gates.
void EffectsRack::hardReset() noexcept
{
    delay.hardReset();
    reverb.reset();
    saturation.reset();
    loFi.reset();
    modulation.reset();
    currentOrder = pendingOrder = requestedOrderOrDefault();
    orderPhase = 0;
    orderFadePosition = 0;
    snapGates();
    snapGatesPending = true;
}

void EffectsRack::releaseResources() noexcept
{
    prepared = false;
    delay.releaseResources();
    reverb.reset();
    saturation.reset();
    loFi.reset();
    modulation.reset();
    orderPhase = 0;
    orderFadePosition = 0;
    snapGatesPending = true;
}

// The wait before a closed slot is reset by force: its tail, at most 60 s, plus a quarter second.
// A 2 s tail at 48000 Hz gives 108000 samples; a negative or non-finite tail counts as 0 and gives
// 12000.
std::size_t EffectsRack::drainLimitSamples (double tail) const noexcept
{
    const double seconds = (std::isfinite (tail) && tail >= 0.0) ? std::min (tail, 60.0) : 0.0;
    return (std::size_t) std::max (1.0, (seconds + 0.25) * sampleRate);
}

// Gives the longest single tail, not the sum along the chain. A fully closed gate adds nothing,
// because what still rings behind it is not heard.
double EffectsRack::tailSeconds() const noexcept
{
    double tail = delay.tailSeconds();
    const double others[] = { reverb.tailSeconds(), saturation.tailSeconds(), loFi.tailSeconds(), modulation.tailSeconds() };
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& gate = gates[i + 1];
        if ((gate.open || gate.position != 0) && std::isfinite (others[i]) && others[i] > tail)
            tail = others[i];
    }
    return tail;
}

bool EffectsRack::isSilent() const noexcept
{
    return delay.isSilent() && reverb.isSilent() && saturation.isSilent() && loFi.isSilent() && modulation.isSilent();
}

void EffectsRack::processDelaySlot (float* left, float* right, std::size_t n) noexcept
{
    delay.process (left, right, n);
}

// Needs n no larger than maxBlockSize, the size of the dry buffers. A closed slot drains or idles
// and leaves the audio untouched, a fully open one runs in place, and a moving gate blends the
// two.
template <typename Core>
void EffectsRack::processGatedSlot (Core& core, SlotGate& gate, float* left, float* right, std::size_t n) noexcept
{
    if (gate.position == 0 && ! gate.open)
    {
        if (gate.idle)
            return;
        if (core.isSilent())
        {
            gate.idle = true;
            return;
        }
        // Feed the closed slot silence so its tail dies in the background, unheard.
        std::fill_n (dryLeft.begin(), n, 0.0f);
        std::fill_n (dryRight.begin(), n, 0.0f);
        core.process (dryLeft.data(), dryRight.data(), n);
        gate.drainedSamples += (std::uint32_t) n;
        // Some cores may not report silence in time; the limit ends the drain anyway, so a closed
        // slot cannot cost processing for ever.
        if (gate.drainedSamples >= drainLimitSamples (core.tailSeconds()))
        {
            core.reset();
            gate.idle = true;
        }
        return;
    }

    gate.idle = false;
    gate.drainedSamples = 0;
    if (gate.open && gate.position == gateRampSamples)
    {
        core.process (left, right, n);
        for (std::size_t i = 0; i < n; ++i)
        {
            left[i] = finiteOrZero (left[i]);
            right[i] = finiteOrZero (right[i]);
        }
        return;
    }

    // The core overwrites its input, so the dry signal has to be saved before it runs.
    std::copy_n (left, n, dryLeft.begin());
    std::copy_n (right, n, dryRight.begin());
    core.process (left, right, n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The position moves before the lookup. With a 240-sample ramp, opening from 0 uses entry
        // 1 first and reaches entry 240, full wet, on the 240th sample. A gate that arrives
        // mid-block holds there for the rest.
        if (gate.open && gate.position < gateRampSamples)
            ++gate.position;
        else if (! gate.open && gate.position > 0)
            --gate.position;
        const float g = gateTable[gate.position];
        const float outL = dryLeft[i] + (finiteOrZero (left[i]) - dryLeft[i]) * g;
        const float outR = dryRight[i] + (finiteOrZero (right[i]) - dryRight[i]) * g;
        left[i] = finiteOrZero (outL);
        right[i] = finiteOrZero (outR);
    }
}

void EffectsRack::processChain (const Order& order, float* left, float* right, std::size_t n) noexcept
{
    for (auto id : order)
    {
        switch (id)
        {
            case delayEffect: processDelaySlot (left, right, n); break;
            case reverbEffect: processGatedSlot (reverb, gates[1], left, right, n); break;
            case saturationEffect: processGatedSlot (saturation, gates[2], left, right, n); break;
            case loFiEffect: processGatedSlot (loFi, gates[3], left, right, n); break;
            case modulationEffect: processGatedSlot (modulation, gates[4], left, right, n); break;
            default: break;
        }
    }
}

// Phase 1 fades the old order out and phase 2 fades the new one in. The caller must keep n within
// what is left of the ramp, or the table is read past its end.
void EffectsRack::applyOrderFade (float* left, float* right, std::size_t n) noexcept
{
    if (orderPhase == 0)
        return;
    const bool fadingIn = orderPhase == 2;
    for (std::size_t j = 0; j < n; ++j)
    {
        const float entry = orderTable[orderFadePosition + j];
        const float g = fadingIn ? entry : 1.0f - entry;
        left[j] *= g;
        right[j] *= g;
    }
    orderFadePosition += (std::uint32_t) n;
    if (orderFadePosition < orderRampSamples)
        return;
    orderFadePosition = 0;
    if (fadingIn)
    {
        orderPhase = 0;
    }
    else
    {
        // The last table entry is exactly 1, so the gain has just reached 0 and the swap happens
        // at silence.
        currentOrder = pendingOrder;
        orderPhase = 2;
    }
}

void EffectsRack::process (float* left, float* right, std::size_t n) noexcept
{
    if (n == 0 || left == nullptr || right == nullptr || ! prepared)
        return;

    const ScopedFlushDenormals noDenormals;
    consumeOrderRequest();
    for (std::size_t offset = 0; offset < n;)
    {
        std::size_t length = std::min (maxBlockSize, n - offset);
        // Pieces end where a fade ends, so one order holds throughout each piece. With blocks of
        // 512 and a 120-sample ramp, an order change splits 512 samples into 120, 120 and 272.
        if (orderPhase != 0)
            length = std::min<std::size_t> (length, orderRampSamples - orderFadePosition);
        processChain (currentOrder, left + offset, right + offset, length);
        applyOrderFade (left + offset, right + offset, length);
        offset += length;
    }
}
} // namespace vornith::dsp::fx
