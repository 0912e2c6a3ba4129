#pragma once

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
    float timeMs = 375.0f;
    float feedbackPercent = 35.0f;
    float mixPercent = 20.0f;
    bool enabled = true;
    bool sync = false;
    std::int32_t division = 2;
    float driftPercent = 0.0f;
    float driftRatePercent = 60.0f;
    float driftColourPercent = 0.0f;
};

/** The reverb slot's settings ("reverb.*"). */
struct ReverbParameters
{
    std::int32_t mode = 0;
    float mix = 30.0f;
    float decaySeconds = 3.0f;
    float preDelayMs = 20.0f;
    float size = 75.0f;
    float toneHz = 8000.0f;
    float drift = 0.0f;
    float dampingHz = 6000.0f;
};

/** The saturation slot's settings ("sat.*"). */
struct SaturationParameters
{
    std::int32_t type = 0;
    float drive = 30.0f;
    float tone = 0.0f;
    float mix = 100.0f;
    float outputDb = 0.0f;
};

/** The lo-fi slot's settings ("lofi.*"), in percent. */
struct LoFiParameters
{
    float drift = 0.0f;
    float rate = 80.0f;
    float mix = 100.0f;
    float spread = 0.0f;
    float colour = 0.0f;
};

/** The modulation slot's settings ("mod.*"). */
struct ModulationParameters
{
    std::int32_t type = 0;
    float rateHz = 0.5f;
    float depth = 50.0f;
    float feedback = 0.0f;
    float mix = 50.0f;
    std::int32_t fluxRange = 1;
    float fluxTime = 50.0f;
    std::int32_t fluxShape = 0;
    float fluxDrive = 0.0f;
    std::int32_t fluxStereo = 1;
    std::int32_t fluxSync = 0;
    std::int32_t fluxDivision = 3;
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
    std::array<bool, numEffects> active { true, false, false, false, false };
};
} // namespace vornith::dsp::fx
