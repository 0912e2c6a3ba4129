#pragma once

#include "State/Presets/PresetManager.h"
#include "UI/Dialogs/PresetDialog.h"

#include <memory>

namespace vornith::ui
{
/** The dialogs of the preset library actions, built but not shown: the
    caller keeps the one open dialog, shows it and destroys it when its
    answer arrives. */

/** "Edit preset details": fields "name", "author", "category", "bank" and
    "comment" filled from `entry`, with "Save changes" (result 1) and
    "Cancel" (result 0). Return and Escape typed into the name, author,
    category or bank go to the dialog; the description keeps Return as a
    line break. */
std::unique_ptr<PresetDialog> makeEditDetailsDialog (const state::PresetManager& manager,
                                                     const state::PresetManager::Entry& entry, juce::Component* parent);

/** What the edit-details dialog holds: the name trimmed, the rest as they
    stand (a category or bank being typed included). */
struct EditDetailsFields
{
    juce::String name, author, category, bank, description;
};

EditDetailsFields readEditDetails (const PresetDialog& dialog);

/** A question with `confirmLabel` (result 1, no key) and "Cancel" (result 0,
    Escape). */
std::unique_ptr<PresetDialog> makeConfirmationDialog (const juce::String& title, const juce::String& message,
                                                      const juce::String& confirmLabel, juce::Component* parent);

/** The delete-bank question for a plan: its bank, its preset count and
    what happens to its files. */
juce::String deleteBankQuestion (const state::PresetManager::UserBankDeletionPlan& plan);

/** The status text after a bank was deleted. */
juce::String bankRemovedStatus (const state::PresetManager::UserBankDeletionPlan& plan);

/** The most characters the description field takes. */
constexpr int maximumDescriptionLength = 2048;
} // namespace vornith::ui
