#pragma once

#include "ReviewRig.h"

#include "State/Content/ContentLibrary.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quarmelo::test
{
using Result = vornith::state::ContentLibrary::Result;

/** A scratch library to review packages into and install them from, with
    the real skin checks and a fake artwork stage. */
class InstallRig : public ReviewRig
{
public:
    using ReviewRig::ReviewRig;

    Result publish (const Plan& plan, unsigned int kinds = 15,
                    const vornith::state::ContentLibrary::CancelTest& cancel = {},
                    const vornith::state::ContentLibrary::Progress& progress = {}) const;

    /** The installation's sentence, or "" when it returned a Result. */
    juce::String publishRefusal (const Plan& plan, unsigned int kinds = 15,
                                 const vornith::state::ContentLibrary::CancelTest& cancel = {}) const;

    /** Package folders of the content root, sorted by name. */
    juce::Array<juce::File> packages() const;

    /** Names of the content root's entries that begin with ".". */
    juce::StringArray hiddenEntries() const;

    /** verifyReceipt's sentence for the package folder, or "" when it passes. */
    static juce::String verification (const juce::File& package);

    /** The package's "install.json" parsed. */
    static juce::var receiptOf (const juce::File& package);

    /** The package folder name of a selection, worked out here from the
        selection keys ("kind:id@sha256") rather than by the library. */
    static juce::String folderNameFor (const Plan& plan, juce::StringArray selectionKeys);

    /** "kind:id@sha256" of a plan item. */
    static juce::String keyOf (const vornith::state::ContentLibrary::Item& item);

    /** The plan item with the id. */
    static const vornith::state::ContentLibrary::Item& itemWithId (const Plan& plan, const juce::String& id);
};
} // namespace quarmelo::test
