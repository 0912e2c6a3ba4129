#pragma once

#include <array>

namespace vornith::state
{
/** One preset the instrument presents as its own signature sound: a factory
    preset with exactly these name, author and bank (compared ignoring case). */
struct SignaturePreset
{
    const char* name;
    const char* author;
    const char* bank;
};

/** The signature presets, in the order the factory library lists them. */
extern const std::array<SignaturePreset, 41> signaturePresets;
} // namespace vornith::state
