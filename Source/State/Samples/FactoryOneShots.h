#pragma once

#include "Preview/ModMatrixTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <vector>

namespace vornith::state
{
/** One factory one-shot: the SHA-256 of its file (its library key and the
    factory id its sample carries), its display name, its category and its
    path below the factory folder. */
struct FactoryOneShot
{
    const char* digest;
    const char* name;
    const char* category;
    const char* path;
};

inline constexpr std::size_t factoryOneShotCount = 105;

/** The factory one-shots, grouped by category in alphabetical order
    (FactoryOneShotTable.cpp, written by Tools/FactoryOneShots). */
extern const std::array<FactoryOneShot, factoryOneShotCount> factoryOneShots;

/** One listing entry per factory row, in table order. */
std::vector<preview::OneShotLibraryEntry> oneShotLibraryEntries();

/** The row whose digest is exactly the key (letter case included), or null. */
const FactoryOneShot* findFactoryOneShot (const juce::String& key);

/** The folder holding the factory files; none when it is not usable. */
juce::File oneShotLibraryRoot();
} // namespace vornith::state
