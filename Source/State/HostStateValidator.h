#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <memory>

namespace vornith::state
{
struct OneShotBundle;

using StoredParameterValues = std::array<float, 506>;

/** The one check of a stored sound, shared by host states, preset files and
    the reference sound of a preset selection. A tree is accepted as a whole
    or not at all: its schema, root properties, every stored parameter (id in
    row order, value in range and on its step grid) and its embedded texts are
    all checked before anything may be applied.

    On success `values` holds all 506 parameters, older schemas brought up to
    date, and `rackOrder` the stored effect order (the default before schema
    3). `preset` selects the rules of preset files. The outputs, the bundles
    included, are written as the check goes and mean something only on true. */
bool validateStateTree (const juce::ValueTree& tree, StoredParameterValues& values,
                        std::array<std::uint8_t, 5>& rackOrder, bool preset,
                        std::shared_ptr<const OneShotBundle>* oneShots,
                        std::shared_ptr<const OneShotBundle>* wavetables);

/** Fills the parameters an older schema did not store and brings the ones
    whose meaning changed up to date. `storedCount` values were read. */
void migrateStoredParameters (StoredParameterValues& values, int storedCount, int schemaVersion);

//==============================================================================
// Root properties owned by other parts of the instrument, checked in
// HostStateOptional.cpp.

/** "presetSelection": the encoded session selection of a host state. */
bool presetSelectionAcceptable (const juce::var& value);

/** "oneShotsV1" and "customWavetablesV1": decodes the payloads (a missing
    property is the empty bundle) into the outputs that are given. */
bool decodeSamplePayloads (const juce::ValueTree& tree,
                           std::shared_ptr<const OneShotBundle>* oneShots,
                           std::shared_ptr<const OneShotBundle>* wavetables);
} // namespace vornith::state
