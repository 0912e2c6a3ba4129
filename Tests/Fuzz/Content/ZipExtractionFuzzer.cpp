// Feeds arbitrary bytes to the ZIP expansion of content review as the archive
// itself: the end record, the raw central-directory walk, then the expansion
// of every entry into a staging folder. A crash, hang, sanitizer report or
// unbounded allocation is a finding; so is a refusal without a sentence, an
// expansion past its budget or larger than it counted, and anything written
// beside the staging folder.

#include "State/Files/ZipExtraction.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace
{
using namespace vornith::state::content;

juce::int64 bytesBelow (const juce::File& folder)
{
    juce::int64 total = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        total += entry.getFileSize();

    return total;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (child.getFileName());

    names.sort (false);
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("quarmelo-zip-fuzz-" + juce::String ((int) ::getpid()));
    work.deleteRecursively (false);
    const auto archive = work.getChildFile ("input.zip");
    const auto staging = work.getChildFile ("staging");
    const auto destination = staging.getChildFile ("expanded");
    destination.createDirectory();
    archive.replaceWithData (data, size);

    Budget budget;

    try
    {
        extractZip (archive, destination, budget, {});

        if (budget.expandedBytes > maximumExpandedBytes || budget.entryCount > maximumArchiveEntries
            || bytesBelow (destination) > budget.expandedBytes)
            __builtin_trap();
    }
    catch (const std::exception& refusal)
    {
        if (juce::String::fromUTF8 (refusal.what()).trim().isEmpty())
            __builtin_trap();
    }

    // Whatever the archive names, nothing lands beside the staging folder.
    // (An empty input leaves no input.zip: writing no bytes deletes the file.)
    auto besideStaging = namesIn (work);
    besideStaging.removeString ("input.zip");
    if (besideStaging != juce::StringArray { "staging" } || namesIn (staging) != juce::StringArray { "expanded" })
        __builtin_trap();

    return 0;
}
