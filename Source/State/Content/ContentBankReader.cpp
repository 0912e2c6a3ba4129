/*
 * Reads an unpacked legacy bank folder into the review plan. The manifest is checked first, then
 * each listed preset, then an optional skin, and the paths they account for collect in one shared
 * set. A final sweep compares the files that filesBelow lists with that set, so it has to run
 * last. Nothing is returned: presets and skin are appended to the context's plan.
 */
#include "State/Content/ContentReview.h"

#include "State/Content/ContentLibrary.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/PathSafety.h"
#include "State/Files/ProgressScope.h"
#include "State/Files/Sha256Hex.h"

#include <set>

namespace vornith::state::content
{
namespace
{
bool isInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

int bankVersion (const juce::var& manifest)
{
    // A version that is missing, a string or a floating-point number becomes 0 and is refused with
    // the other bad fields.
    const auto& version = manifest["version"];
    const auto number = isInteger (version) ? static_cast<juce::int64> (version) : 0;

    if (manifest["format"].toString() != "QUARMELO preset bank" || ! manifest["format"].isString()
        || (number != 1 && number != 2) || ! manifest["name"].isString() || ! validName (manifest["name"].toString()))
        reject ("Unsupported legacy bank descriptor.");

    return static_cast<int> (number);
}

void readBankPreset (ReviewContext& context, const juce::File& folder, const juce::var& entry,
                     const juce::String& bankName, std::set<juce::String>& declared)
{
    throwIfCancelled (context.cancel);
    const auto path = entry["path"].toString();
    safePath (path);
    const auto file = folder.getChildFile (path);
    const auto sha256 = entry["sha256"].toString();

    // The order matters: a path that leaves the folder or is not a plain file is refused before
    // digestFile opens it.
    if (! isContainedPlainFile (folder, file) || ! isSha256Hex (sha256) || digestFile (file) != sha256)
        reject ("A legacy bank preset failed checksum validation.");

    if (! declared.insert (path).second)
        reject ("Duplicate legacy preset entry.");

    context.plan.items.push_back (ContentLibrary::inspectPreset (file, bankName));
    ProgressScope::advance (1);
}

/** The bank carries its skin's descriptor in the manifest; the staged skin
    folder gets it back as "package.json" before the skin is checked. */
void readBankSkin (ReviewContext& context, const juce::File& folder, const juce::var& descriptor,
                   std::set<juce::String>& declared)
{
    const auto parsed = context.skins->parse (descriptor);
    const auto skinFolder = folder.getChildFile ("skin");
    writeText (skinFolder.getChildFile ("package.json"), juce::JSON::toString (parsed.descriptor, false, 15));
    inspectSkin (context, skinFolder, {});

    // Listed after package.json has been written, so the generated file counts as declared too and
    // the sweep in readBank accepts it.
    for (const auto& file : filesBelow (skinFolder))
        declared.insert (relativePath (file, folder));
}
} // namespace

void readBank (ReviewContext& context, const juce::File& folder)
{
    const auto manifest = readJson (folder.getChildFile ("bank.json"));
    const auto version = bankVersion (manifest);
    const auto bankName = manifest["name"].toString();
    const auto* presets = manifest["presets"].getArray();

    if (presets == nullptr || presets->isEmpty() || presets->size() > maximumListEntries)
        reject ("The legacy bank has no valid preset list.");

    std::set<juce::String> declared { "bank.json" };
    ProgressScope::setPhase ("Checking presets", presets->size());

    for (const auto& entry : *presets)
        readBankPreset (context, folder, entry, bankName, declared);

    // bankVersion has required string members of the manifest, so it is an object and
    // getDynamicObject is not null here.
    if (manifest.getDynamicObject()->hasProperty ("skin"))
    {
        if (version != 2)
            reject ("A version 1 bank cannot declare a skin.");

        readBankSkin (context, folder, manifest["skin"], declared);
    }

    // Paths are compared exactly: an entry 'a/Lead' does not cover a file 'a/lead', even where the
    // file system would open it.
    for (const auto& file : filesBelow (folder))
        if (declared.count (relativePath (file, folder)) == 0)
            reject ("The legacy bank contains an undeclared file.");
}
} // namespace vornith::state::content
