#pragma once

#include "UI/Skin/EffectsSkinPackage.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace quarmelo::test
{
/** One input of the effects load target: which of the three written skins
    it reads (version 1; version 2 with PNG backgrounds; version 3 with a
    tile archive), the positions it loads for and re-selects for, the
    descriptor text and, after a zero byte, the composite source manifest. */
struct EffectsLoadInput
{
    int skin = 0;
    vornith::skin::native::EffectsPositions loadPositions {};
    vornith::skin::native::EffectsPositions selectPositions {};
    juce::String descriptor;
    std::optional<juce::String> composite;
};

std::optional<EffectsLoadInput> decodeEffectsLoadInput (const void* data, size_t size);
juce::MemoryBlock encodeEffectsLoadInput (int skin, int loadOrder, int selectOrder, const juce::String& descriptor,
                                          const std::optional<juce::String>& composite);

/** Positions 0..119 are the pedal orders; numbers above stand for invalid
    positions (a slot twice, an origin off the grid). */
vornith::skin::native::EffectsPositions fuzzPositions (int number);

/** The three skins an input may read, written once per process below a
    scratch folder (removed at exit). Their art never changes; the harness
    writes only the descriptor and the composite manifest. */
juce::File effectsFuzzSkin (int skin);

/** The descriptor and composite manifest texts of the written skins. */
std::pair<juce::String, std::optional<juce::String>> writtenEffectsTexts (int skin);

using EffectsSeeds = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

/** Seeds of the load target: each skin for the default order and a swap,
    and a few single faults. */
EffectsSeeds effectsLoadSeeds();

/** Seeds of the projection target: chassis and pedal projections of the
    written skins, grounded ones with their housing planes. */
EffectsSeeds effectsProjectionSeeds();
} // namespace quarmelo::test
