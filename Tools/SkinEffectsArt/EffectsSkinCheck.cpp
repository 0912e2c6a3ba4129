/*
 * Loads each skin found below a root in every pedal order and measures what it decodes. Each order
 * is turned into engine positions, loaded with the package before it at hand, and checked for
 * proof artwork and for the budget that fits its kind. The first failure throws and ends the whole
 * check, so a returned line means that skin passed in all its orders.
 */
#include "EffectsSkinCheck.h"

#include "EffectsLiveBoard.h"
#include "PedalBoardArt.h"
#include "State/Files/Sha256Hex.h"
#include "UI/Skin/EffectsSkinPackage.h"

#include <map>
#include <stdexcept>

namespace quarmelo::skinart::effects
{
juce::StringArray checkEffectsSkins (const juce::File& skinRoot)
{
    using vornith::skin::native::EffectsSkinPackage;
    juce::StringArray lines;

    for (const auto* skin : { "silver-console", "ember-walnut", "black-console" })
    {
        // A skin without a descriptor is passed over without a line, so an empty result means none
        // was found.
        const auto descriptor = skinRoot.getChildFile (juce::String (skin) + "/effects/effects.json");
        if (! descriptor.existsAsFile())
            continue;

        juce::MemoryBlock bytes;
        descriptor.loadFileAsData (bytes);
        // The hash is taken from the descriptor's own bytes, once per skin, and handed to every
        // load.
        const auto sha256 = vornith::state::sha256Hex (bytes);
        std::shared_ptr<const EffectsSkinPackage> previous;
        // Every pedal view stays loaded until the skin is done, so a view
        // that comes back in a later order is decoded once.
        std::map<std::pair<int, int>, std::shared_ptr<const vornith::skin::native::Package>> views;
        std::uint64_t largest = 0;
        int orders = 0;

        for (const auto& order : allEngineOrders())
        {
            // Inverts the order: it lists engines by slot, while positions are indexed by engine.
            // For { 2, 3, 4, 0, 1 }, positions[2] is 128 and positions[0] is 128 + 260 * 3 = 908.
            vornith::skin::native::EffectsPositions positions {};
            for (int slot = 0; slot < 5; ++slot)
                positions[(size_t) order[(size_t) slot]] = slotOriginX (slot);

            auto package = EffectsSkinPackage::loadShared (descriptor, sha256, positions, {}, previous);
            if (package->proofOnly)
                throw std::runtime_error (std::string (skin) + " effects artwork is still a proof");
            const auto budget = package->selectsDestinations ? EffectsSkinPackage::selectionDecodedBudget
                                                             : EffectsSkinPackage::version1DecodedBudget;
            if (package->decodedBytes > budget)
                throw std::runtime_error (std::string (skin) + " effects exceed their decoded-memory budget");
            largest = std::max (largest, package->decodedBytes);
            // emplace keeps the first view for an engine and origin, so repeats add nothing to the
            // map.
            for (const auto& pedal : package->pedals)
                views.emplace (std::make_pair (pedal.engineSlot, pedal.nativeOriginX), pedal.view);
            previous = std::move (package);
            ++orders;
        }

        lines.add (juce::String (skin) + " effects: " + juce::String (orders) + " orders load, at most "
                   + juce::String ((double) largest / (1024.0 * 1024.0), 1) + " MiB decoded");
    }
    return lines;
}
} // namespace quarmelo::skinart::effects
