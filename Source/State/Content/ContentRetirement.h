#pragma once

#include "State/Files/ContentRefusal.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace vornith::state::content
{
/** Chooses skin items of installed receipts by their "id" and "sha256". */
using SkinPredicate = std::function<bool (const juce::String& id, const juce::String& sha256)>;

/** The two kinds of rename the library's publishing and retirement make.
    Publishing and moving folders away never replace anything; replacing a
    receipt is the one intended replacement. Tests put failing renames here
    to show what each failure leaves behind. */
struct LibraryRenames
{
    using Rename = std::function<bool (const juce::File& from, const juce::File& to)>;

    Rename withoutReplacing;
    Rename replacing;

    /** The renames in force for the process. */
    static LibraryRenames& current();

    /** The operating system's renames (no-replace: renameat2). */
    static LibraryRenames system();
};

/** Moves a folder of the library out of sight by one rename into a
    ".retired-" folder of the content root, then deletes it without following
    links (the outcome of the deletion is not examined). When the folder
    cannot be moved nothing changed, and it throws "The skin is in use right
    now. Choose another skin, then try again; nothing was removed." */
void discard (const juce::File& folder, const juce::File& contentRoot);

/** Takes the skin items the predicate chooses out of every installed
    package, one package at a time, newest receipt first; the caller holds
    the library lock. A package left with no item is discarded whole.
    Otherwise its receipt is replaced first, so a receipt never lists a
    folder that is gone, and then its chosen skin folders are moved away;
    when one cannot be moved, the folders already moved come back and the
    original receipt is put back before the call throws "…nothing was
    removed.", so the sentence stays true for that package.

    Stops at the first failure. `retired` counts the skin items taken out
    so far, also when the call throws, so a caller can say that copies in
    earlier packages were already removed. Damaged packages are passed over.
    Returns the number of skin items taken out. */
int retireInstalledSkins (const juce::File& userFolder, const SkinPredicate& chosen, int& retired);
} // namespace vornith::state::content
