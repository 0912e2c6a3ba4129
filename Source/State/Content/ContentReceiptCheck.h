#pragma once

#include "State/Files/ContentRefusal.h"

#include <juce_core/juce_core.h>

namespace vornith::state::content
{
inline constexpr int maximumReceiptFiles = 9216;

/** Proves that the package folder holds exactly what the receipt's file
    ledger lists: every listed path safe and listed once, a plain file with
    no link on the way, of the listed size and SHA-256, and nothing else but
    the receipt itself. Reads only; throws one sentence on any difference. */
void verifyReceipt (const juce::File& folder, const juce::var& receipt, const CancelTest& cancel);
} // namespace vornith::state::content
