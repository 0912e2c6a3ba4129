/*
 * Runs installs into the scratch user folder and turns their exceptions into strings, so that a
 * test can compare outcomes with one equality check. It also lists what an install left in the
 * content root, splitting visible packages from dot-named entries, and recomputes package folder
 * names from a plan without asking the library.
 */
#include "InstallRig.h"

#include "State/Content/ContentReceiptCheck.h"

#include <algorithm>
#include <stdexcept>

namespace quarmelo::test
{
using vornith::state::ContentLibrary;

Result InstallRig::publish (const Plan& plan, unsigned int kinds, const ContentLibrary::CancelTest& cancel,
                            const ContentLibrary::Progress& progress) const
{
    return ContentLibrary::publish (plan, kinds, userFolder(), cancel, progress);
}

juce::String InstallRig::publishRefusal (const Plan& plan, unsigned int kinds,
                                         const ContentLibrary::CancelTest& cancel) const
{
    try
    {
        publish (plan, kinds, cancel);
        return {};
    }
    catch (const std::exception& failure)
    {
        // what() returns raw bytes, so they are decoded as UTF-8 explicitly. Exceptions not
        // derived from std::exception pass through to the test.
        return juce::String::fromUTF8 (failure.what());
    }
}

juce::Array<juce::File> InstallRig::packages() const
{
    juce::Array<juce::File> found;

    // Files are listed as well as folders, and links are not followed, so a stray visible file
    // counts as a package and upsets the expected number.
    for (const auto& entry : contentRoot().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                           juce::File::FollowSymlinks::no))
        if (! entry.getFileName().startsWithChar ('.'))
            found.add (entry);

    found.sort();
    return found;
}

juce::StringArray InstallRig::hiddenEntries() const
{
    juce::StringArray found;

    for (const auto& entry : contentRoot().findChildFiles (juce::File::findFilesAndDirectories, false, ".*",
                                                           juce::File::FollowSymlinks::no))
        found.add (entry.getFileName());

    found.sort (false);
    return found;
}

juce::String InstallRig::verification (const juce::File& package)
{
    try
    {
        vornith::state::content::verifyReceipt (package, receiptOf (package), {});
        return {};
    }
    catch (const std::exception& failure)
    {
        return juce::String::fromUTF8 (failure.what());
    }
}

juce::var InstallRig::receiptOf (const juce::File& package)
{
    return juce::JSON::parse (package.getChildFile ("install.json"));
}

juce::String InstallRig::folderNameFor (const Plan& plan, juce::StringArray selectionKeys)
{
    // The folder name must not depend on the order in which keys were collected, so they are
    // sorted case-sensitively before being joined and hashed.
    std::sort (selectionKeys.begin(), selectionKeys.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    const auto selection = sha256OfText (selectionKeys.joinIntoString ("\n"));
    return sha256OfText (plan.id + ":" + plan.packageVersion + ":" + plan.digest + ":" + selection);
}

juce::String InstallRig::keyOf (const ContentLibrary::Item& item)
{
    return juce::String (item.kind) + ":" + item.id + "@" + item.sha256;
}

const ContentLibrary::Item& InstallRig::itemWithId (const Plan& plan, const juce::String& id)
{
    for (const auto& item : plan.items)
        if (item.id == id)
            return item;

    // A mistyped ID fails loudly here. The reference returned above points into the plan and is
    // valid no longer than its items.
    throw std::logic_error ("no plan item " + id.toStdString());
}
} // namespace quarmelo::test
