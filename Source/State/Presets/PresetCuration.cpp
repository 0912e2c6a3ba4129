/*
 * Keeps the list of hidden presets in memory and in a JSON file in the user folder. read checks
 * the whole file before it replaces the list in memory. write takes the inter-process lock, calls
 * read, applies the change to a copy and saves it, and only then adopts the copy, so a failed save
 * leaves the list as it was read.
 */
#include "State/Presets/PresetCuration.h"

#include "Text/OutsideJson.h"
#include "State/Presets/PresetFileWriter.h"

namespace vornith::state
{
namespace
{
bool isIntegerOne (const juce::var& value)
{
    // A version of 1.0, true or "1" is refused, as only the two integer types pass.
    return (value.isInt() || value.isInt64()) && static_cast<juce::int64> (value) == 1;
}
} // namespace

PresetCuration::PresetCuration (juce::File folder)
    : userFolder (std::move (folder))
{
}

juce::File PresetCuration::file() const
{
    return userFolder.getChildFile (".library-curation.json");
}

juce::String PresetCuration::lockNameFor (const juce::File& folder)
{
    // The name depends only on the folder's path, so instances that use the same path meet at the
    // same lock.
    const auto hash = static_cast<juce::uint64> (folder.getFullPathName().hashCode64());
    return "QUARMELO-curation-" + juce::String::toHexString (static_cast<juce::int64> (hash));
}

bool PresetCuration::read (juce::String& error)
{
    const auto curationFile = file();

    if (! curationFile.existsAsFile())
    {
        hidden.clear();
        return true;
    }

    // Checked before loading, so that an oversized file is never brought into memory.
    if (curationFile.getSize() > maximumFileBytes)
    {
        error = "The curation file exceeds its size limit.";
        return false;
    }

    const auto text = curationFile.loadFileAsString();
    const auto parsed = text::parseOutsideJson (text);
    // Indexing something that is not an object yields a void value, whose array is null, so this
    // line may come before the isObject check.
    const auto* list = parsed["hidden"].getArray();

    if (! parsed.isObject() || ! isIntegerOne (parsed["version"]) || list == nullptr)
    {
        error = "The curation file is unreadable. It has been retained unchanged.";
        return false;
    }

    // Gathered aside, so that one bad entry halfway through leaves `hidden` untouched.
    juce::StringArray identities;

    for (const auto& element : *list)
    {
        const auto identity = element.toString();

        // toString would turn the number 5 into "5", so the type has to be checked as well as the
        // length.
        if (! element.isString() || identity.isEmpty() || identity.length() > maximumIdentityLength)
        {
            error = "The curation file contains an invalid preset identity.";
            return false;
        }

        identities.addIfNotAlreadyThere (identity);
    }

    hidden = identities;
    return true;
}

bool PresetCuration::write (const juce::String& identity, bool hide, bool restoreAll, juce::String& error,
                            const juce::StringArray& furtherHidden)
{
    // read leaves `error` alone when it succeeds, so an old message would otherwise survive.
    error.clear();
    juce::InterProcessLock lock (lockNameFor (userFolder));

    if (! lock.enter (lockWaitMs))
    {
        error = "Another instance is updating this preset library. Try again.";
        return false;
    }

    // The lambda lets each early return still reach the single lock.exit below.
    const auto succeeded = [&]
    {
        // Reading again under the lock picks up other instances' changes: if this one knows A and
        // another has since saved A and B, hiding C stores A, B and C.
        if (! read (error))
            return false;

        auto updated = hidden;

        if (restoreAll)
            updated.clear();
        else if (hide)
            updated.addIfNotAlreadyThere (identity);
        else
            updated.removeString (identity);

        // Added after the branch above, so restoreAll with one further identity leaves just that
        // one hidden.
        for (const auto& further : furtherHidden)
            updated.addIfNotAlreadyThere (further);

        const auto text = textFor (updated);

        // The same byte limit as in read: a larger file could be saved but never read back.
        if (text.getNumBytesAsUTF8() > static_cast<size_t> (maximumFileBytes)
            || ! userFolder.createDirectory().wasOk())
        {
            error = "The curation settings could not be saved.";
            return false;
        }

        if (const auto written = writeVerifiedFile (file(), text); written.failed())
        {
            error = written.getErrorMessage();
            return false;
        }

        hidden = updated;
        return true;
    }();

    lock.exit();
    return succeeded;
}

juce::String PresetCuration::textFor (const juce::StringArray& identities)
{
    juce::Array<juce::var> list;

    for (const auto& identity : identities)
        list.add (identity);

    // The var made below takes shared ownership of this object and frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("version", 1);
    object->setProperty ("hidden", list);
    return juce::JSON::toString (juce::var (object), false);
}
} // namespace vornith::state
