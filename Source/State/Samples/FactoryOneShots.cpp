/*
 * Serves the static factory table as listing entries and by digest lookup.
 */
#include "State/Samples/FactoryOneShots.h"

#include "State/Files/LibraryLocations.h"

namespace vornith::state
{
std::vector<preview::OneShotLibraryEntry> oneShotLibraryEntries()
{
    std::vector<preview::OneShotLibraryEntry> entries;
    entries.reserve (factoryOneShots.size());
    for (const auto& row : factoryOneShots)
        entries.push_back ({ row.digest, row.name, row.category });
    return entries;
}

const FactoryOneShot* findFactoryOneShot (const juce::String& key)
{
    // A linear scan stopping at the first match; the returned pointer refers to the static table
    // itself, so the caller must not free it.
    for (const auto& row : factoryOneShots)
        if (key == juce::String (row.digest))
            return &row;
    return nullptr;
}

juce::File oneShotLibraryRoot()
{
    return LibraryLocations::oneShotLibraryFolder();
}
} // namespace vornith::state
