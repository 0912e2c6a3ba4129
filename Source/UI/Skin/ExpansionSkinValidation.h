#pragma once

#include "UI/Skin/ExpansionSkinPackage.h"

namespace vornith::skin::native
{
/** The artwork stage of ExpansionSkinPackage::validate, run once the folder
    is proven to hold exactly the listed bytes: the expansion's main page,
    keyboard, projection and effects descriptions must match the built-in
    "silver-console" layout below `layoutRoot` in every piece of geometry the
    live pages rely on, and its artwork must decode and, unless proofs are
    admitted, be finished. With `checkAllOrders` every pedal order is
    selected and every order background decoded. The decoded main package
    goes to `mainOut` when given and at most 256 MiB (else an empty pointer).
    Every refusal is a std::runtime_error with one sentence for the user. */
void validateExpansionArtwork (const ExpansionSkinPackage& package, const juce::File& layoutRoot, bool proofAllowed,
                               const ExpansionSkinPackage::CancelTest& cancel, std::shared_ptr<const Package>* mainOut,
                               bool checkAllOrders);
} // namespace vornith::skin::native
