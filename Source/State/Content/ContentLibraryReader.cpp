/*
 * Reads a package described by library.json into the review's plan and refuses it by exception at
 * the first thing that does not fit. read() fixes the order: identity, which also proves that the
 * manifest is an object, then the file ledger with its checksums, then the content lists, whose
 * entries may use only files the ledger has verified. The sets filled on the way let the last step
 * compare what the ledger declares with what the lists use. readLibrary() is the way in, and the
 * results stay in the ReviewContext.
 */
#include "State/Content/ContentReview.h"

#include "Build/ProductVersion.h"
#include "State/Content/ContentLibrary.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/PathSafety.h"
#include "State/Files/ProgressScope.h"
#include "State/Files/Sha256Hex.h"

#include <map>
#include <set>

namespace vornith::state::content
{
namespace
{
constexpr int maximumDependencies = 6;

bool isInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

/** The file ledger: every package file but the manifest, with its digest. */
using Ledger = std::map<juce::String, juce::String>;

/** One "library.json" package, read into the review's plan. */
class LibraryReader
{
public:
    LibraryReader (ReviewContext& reviewContext, const juce::File& packageFolder)
        : context (reviewContext), folder (packageFolder), manifest (readJson (folder.getChildFile ("library.json")))
    {
    }

    void read()
    {
        readIdentity();
        requireProductVersion();
        readLedger();
        requireNoUnlistedFiles();
        readList ("presets", presetKind);
        readList ("skins", skinKind);
        readList ("oneShots", oneShotKind);
        readList ("wavetables", wavetableKind);

        // A path enters used only after it was found in the ledger, so equal sizes mean equal
        // sets: with 5 ledger files and 4 of them used, the package is refused. Two items may
        // share a file, which then counts once.
        if (used.size() != ledger.size())
            reject ("The library declares files that no supported content item uses.");
    }

private:
    void readIdentity()
    {
        const auto& version = manifest["version"];

        // A manifest that is not an object yields void values here and is refused, so later steps
        // can use manifest.getDynamicObject() without a null check.
        if (manifest["format"].toString() != "QUARMELO content library" || ! manifest["format"].isString()
            || ! isInteger (version) || static_cast<juce::int64> (version) != 1)
            reject ("Unsupported QUARMELO content-library format.");

        auto& plan = context.plan;
        plan.id = manifest["id"].toString();
        plan.packageVersion = manifest["packageVersion"].toString();
        plan.name = manifest["name"].toString();

        if (! manifest["id"].isString() || ! manifest["packageVersion"].isString() || ! manifest["name"].isString()
            || ! validIdentity (plan.id) || ! validIdentity (plan.packageVersion) || ! validName (plan.name))
            reject ("Invalid package identity, version or display name.");
    }

    // Accepts a manifest that names no minimum. Otherwise exactly three dotted numbers are needed:
    // "1.4.2" gives {1, 4, 2}, while "1.4" is refused.
    void requireProductVersion() const
    {
        const auto* object = manifest.getDynamicObject();

        if (! object->hasProperty ("minimumProductVersion"))
            return;

        juce::StringArray parts;
        parts.addTokens (manifest["minimumProductVersion"].toString(), ".", {});
        std::array<int, 3> minimum {};

        if (parts.size() != 3)
            reject ("Invalid minimum product version.");

        for (int i = 0; i < 3; ++i)
        {
            // Four digits at most keep each part within 9999, far inside the range of int. The
            // empty test is separate because containsOnly() holds for an empty string.
            if (parts[i].isEmpty() || parts[i].length() > 4 || ! parts[i].containsOnly ("0123456789"))
                reject ("Invalid minimum product version.");

            minimum[static_cast<size_t> (i)] = parts[i].getIntValue();
        }

        // Arrays compare part by part from the left, so a minimum of 1.10.0 is newer than a
        // product at 1.9.5, which a text comparison would get wrong.
        if (minimum > build::productVersion)
            reject ("This library requires a newer QUARMELO version.");
    }

    void readLedger()
    {
        const auto* entries = manifest["files"].getArray();

        if (entries == nullptr || entries->isEmpty() || entries->size() > maximumFolderEntries)
            reject ("A library needs a bounded complete file ledger.");

        ProgressScope::setPhase ("Checking file checksums", 0);
        std::set<juce::String> lowerCasePaths;

        for (const auto& entry : *entries)
        {
            throwIfCancelled (context.cancel);
            const auto path = entry["path"].toString();
            safePath (path);
            const auto sha256 = entry["sha256"].toString();

            // Paths that differ only in case are refused too, since Kick.wav and kick.wav would be
            // one file on a case-insensitive file system. The manifest may not be listed, as it
            // would have to contain its own digest.
            if (! entry["path"].isString() || path == "library.json" || ! entry["sha256"].isString()
                || ! isSha256Hex (sha256) || ! isInteger (entry["bytes"]) || ledger.count (path) != 0
                || ! lowerCasePaths.insert (path.toLowerCase()).second)
                reject ("Invalid or duplicate ledger entry.");

            ledger[path] = sha256;
            const auto file = folder.getChildFile (path);

            // The digest comes last, so a file of the wrong size is refused without being hashed.
            if (! isContainedPlainFile (folder, file) || file.getSize() != static_cast<juce::int64> (entry["bytes"])
                || digestFile (file) != sha256)
                reject ("Missing or changed library file: " + path);

            ProgressScope::advance (1);
        }
    }

    void requireNoUnlistedFiles() const
    {
        const auto listed = filesBelow (folder);

        // The extra one is library.json, which the ledger leaves out: 3 ledger entries require 4
        // files on disk.
        if (listed.size() != ledger.size() + 1)
            reject ("The library contains unlisted files or missing ledger entries.");

        for (const auto& file : listed)
        {
            const auto path = relativePath (file, folder);

            if (path != "library.json" && ledger.count (path) == 0)
                reject ("An unlisted file is present in the library.");
        }
    }

    void readList (const juce::String& key, int kind)
    {
        const auto& list = manifest[juce::Identifier (key)];

        // A missing list is allowed and adds nothing, but a key that is present must hold an
        // array.
        if (! manifest.getDynamicObject()->hasProperty (key))
            return;

        const auto* entries = list.getArray();

        if (entries == nullptr || entries->size() > maximumListEntries)
            reject ("Invalid content list.");

        // Skin entries leave readEntry() before its advance() call, so that call would not count
        // up a total set here for them.
        if (! entries->isEmpty() && kind != skinKind)
            ProgressScope::setPhase ("Checking " + key, entries->size());

        for (const auto& entry : *entries)
            readEntry (key, kind, entry);
    }

    void readEntry (const juce::String& key, int kind, const juce::var& entry)
    {
        throwIfCancelled (context.cancel);
        Item item;
        item.kind = kind;
        item.id = entry["id"].toString();
        item.name = entry["name"].toString();
        const auto path = entry["path"].toString();
        safePath (path);

        // The list key is part of the identity, so a preset and a skin may share an id, but two
        // presets may not.
        if (! validIdentity (item.id) || ! validName (item.name) || ! identities.insert (key + ":" + item.id).second)
            reject ("Invalid or duplicate content identity.");

        item.file = folder.getChildFile (path);

        // A skin's path names a folder, while the ledger holds files, so the skin's files are
        // looked up one by one instead.
        if (kind == skinKind)
            return readSkinEntry (item);

        if (ledger.count (path) == 0)
            reject ("A content item is absent from the file ledger.");

        used.insert (path);

        if (kind == presetKind)
            item = presetItem (item, entry);
        else
            readAudioEntry (item, entry);

        context.plan.items.push_back (std::move (item));
        ProgressScope::advance (1);
    }

    void readSkinEntry (const Item& declared)
    {
        inspectSkin (context, declared.file, declared.id);

        for (const auto& file : filesBelow (declared.file))
        {
            const auto path = relativePath (file, folder);

            if (ledger.count (path) == 0)
                reject ("An undeclared skin resource is present.");

            used.insert (path);
        }
    }

    // Builds the item from the preset file itself and takes only the id and dependencies from the
    // manifest, whose name for the preset must equal the one in the file.
    static Item presetItem (const Item& declared, const juce::var& entry)
    {
        auto item = ContentLibrary::inspectPreset (declared.file, {});

        if (declared.name != item.name)
            reject ("Preset display name disagrees with the authored preset.");

        item.id = declared.id;
        item.dependencies = entry["dependencies"];

        if (! item.dependencies.isVoid()
            && (! item.dependencies.isArray() || item.dependencies.size() > maximumDependencies))
            reject ("A preset has invalid or excessive sound dependencies.");

        return item;
    }

    static void readAudioEntry (Item& item, const juce::var& entry)
    {
        if (entry.getDynamicObject() != nullptr && entry.getDynamicObject()->hasProperty ("rootNote"))
        {
            const auto& rootNote = entry["rootNote"];

            // The range is tested in 64 bits before narrowing; as an int, 4294967356 would turn
            // into 60 and pass. An entry without rootNote keeps the item's default.
            if (! isInteger (rootNote) || static_cast<juce::int64> (rootNote) < 0
                || static_cast<juce::int64> (rootNote) > 127)
                reject ("Invalid sample root note.");

            item.rootNote = static_cast<int> (rootNote);
        }

        item.category = entry["category"].toString().substring (0, 128);
        // The list an entry came from decides the audio kind passed on.
        inspectAudio (item, static_cast<unsigned int> (item.kind), entry);
    }

    ReviewContext& context;
    const juce::File folder;
    const juce::var manifest;
    Ledger ledger;
    std::set<juce::String> used;
    std::set<juce::String> identities;
};
} // namespace

void readLibrary (ReviewContext& context, const juce::File& folder, int depth)
{
    if (depth > 0)
        reject ("A nested unified library must be imported separately.");

    LibraryReader (context, folder).read();
}
} // namespace vornith::state::content
