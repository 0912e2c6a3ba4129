#pragma once

#include "Parameters/ParameterTable.h"

#include <array>
#include <cstdint>

namespace vornith::dsp::fx
{
/** Effect ids: the slot numbers used in the rack order, the active flags and the gates. */
enum EffectId : std::uint8_t
{
    delayEffect = 0,
    reverbEffect = 1,
    saturationEffect = 2,
    loFiEffect = 3,
    modulationEffect = 4
};

constexpr std::size_t numEffects = 5;

/** The delay slot's settings as the processor fills them from "delay.*" and "stability.*". */
struct DelayParameters
{
    float timeMs = parameters::defaultOf ("delay.time");
    float feedbackPercent = parameters::defaultOf ("delay.feedback");
    float mixPercent = parameters::defaultOf ("delay.mix");
    bool enabled = parameters::isOnByDefault ("delay.active");
    bool sync = parameters::isOnByDefault ("delay.sync");
    std::int32_t division = parameters::defaultIndexOf ("delay.division");
    float driftPercent = parameters::defaultOf ("stability.drift");
    float driftRatePercent = parameters::defaultOf ("stability.rate");
    float driftColourPercent = parameters::defaultOf ("stability.color");
};

/** The reverb slot's settings ("reverb.*"). */
struct ReverbParameters
{
    std::int32_t mode = 0; // the first mode; the host parameter starts on another
    float mix = parameters::defaultOf ("reverb.mix");
    float decaySeconds = parameters::defaultOf ("reverb.decay");
    float preDelayMs = parameters::defaultOf ("reverb.predelay");
    float size = parameters::defaultOf ("reverb.size");
    float toneHz = parameters::defaultOf ("reverb.tone");
    float drift = parameters::defaultOf ("reverb.drift");
    float dampingHz = parameters::defaultOf ("reverb.damp");
};

/** The saturation slot's settings ("sat.*"). */
struct SaturationParameters
{
    std::int32_t type = parameters::defaultIndexOf ("sat.type");
    float drive = parameters::defaultOf ("sat.drive");
    float tone = parameters::defaultOf ("sat.tone");
    float mix = parameters::defaultOf ("sat.mix");
    float outputDb = parameters::defaultOf ("sat.output");
};

/** The lo-fi slot's settings ("lofi.*"), in percent. */
struct LoFiParameters
{
    float drift = parameters::defaultOf ("lofi.drift");
    float rate = parameters::defaultOf ("lofi.rate");
    float mix = parameters::defaultOf ("lofi.mix");
    float spread = parameters::defaultOf ("lofi.spread");
    float colour = parameters::defaultOf ("lofi.color");
};

/** The modulation slot's settings ("mod.*"). */
struct ModulationParameters
{
    std::int32_t type = parameters::defaultIndexOf ("mod.type");
    float rateHz = parameters::defaultOf ("mod.rate");
    float depth = parameters::defaultOf ("mod.depth");
    float feedback = parameters::defaultOf ("mod.feedback");
    float mix = parameters::defaultOf ("mod.mix");
    std::int32_t fluxRange = parameters::defaultIndexOf ("mod.flux.range");
    float fluxTime = parameters::defaultOf ("mod.flux.time");
    std::int32_t fluxShape = parameters::defaultIndexOf ("mod.flux.shape");
    float fluxDrive = parameters::defaultOf ("mod.flux.drive");
    std::int32_t fluxStereo = parameters::defaultIndexOf ("mod.flux.stereo");
    std::int32_t fluxSync = parameters::defaultIndexOf ("mod.flux.sync");
    std::int32_t fluxDivision = parameters::defaultIndexOf ("mod.flux.division");
};

/** Everything one rack needs for a block, built by the processor before each `process`.
    The active flags are indexed by effect id and already combine the effect's on/off
    switch with the routing of the rack's voice group. */
struct RackParameters
{
    DelayParameters delay;
    ReverbParameters reverb;
    SaturationParameters saturation;
    LoFiParameters loFi;
    ModulationParameters modulation;
    std::array<bool, numEffects> active { parameters::isOnByDefault ("delay.active"), parameters::isOnByDefault ("reverb.active"),
                                          parameters::isOnByDefault ("sat.active"), parameters::isOnByDefault ("lofi.active"),
                                          parameters::isOnByDefault ("mod.active") };
};
} // namespace vornith::dsp::fx
