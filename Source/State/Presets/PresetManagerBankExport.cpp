/*
 * Exports visible presets as one bank archive, built in a temporary folder beside the target. The
 * public entry points differ in whether factory presets and a single source bank are selected, and
 * all lead to exportBank. Each chosen catalog row is read, parsed and staged, with its path and
 * digest added to a shared list and its size to a running total. A selected bank's skin follows,
 * counted against the same total. The manifest comes last because it lists what was staged, and
 * publishing is attempted only after every earlier step has succeeded.
 */
#include "State/Presets/PresetManager.h"

#include "State/Banks/BankExportArchive.h"
#include "State/Banks/BankFormat.h"
#include "State/Files/Sha256Hex.h"
#include "State/Presets/PresetFileReader.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetMacroRecovery.h"

#include <set>

namespace vornith::state
{
namespace
{
using namespace banks;

// Used both to name new staging folders and to find stale ones, so the cleanup recognises what an
// export creates.
const char* const exportStagingPrefix = ".bank-export-";

/** What an export has staged so far: the archive being assembled, the
    manifest's preset list and the running expanded size. */
struct ExportStaging
{
    explicit ExportStaging (const juce::File& stagingFolder) : folder (stagingFolder), archive (stagingFolder) {}

    juce::File folder;
    BankExportArchive archive;
    juce::Array<juce::var> presets;
    // Counts preset text and skin resources together; the manifest has its own limit and is not
    // included.
    juce::int64 expandedBytes = 0;
};

bool fail (juce::String& error, const juce::String& sentence)
{
    error = sentence;
    return false;
}

/** One preset as it goes into the archive. */
struct ExportedPreset
{
    juce::String text;
    juce::String sha256;
    juce::String category;
    juce::String name;
};

/** The text a preset is exported with: its file's text, or, when its macro
    names were filled in from the caption tables, the text with those names
    written into it. */
bool exportText (const PresetManager::Source& row, const MacroCaptionTables& captions, ExportedPreset& preset,
                 juce::String& error)
{
    PresetManager::Parsed parsed;

    if (! PresetManager::readSourceText (row, preset.text, error))
        return false;

    // The text's digest is both the identity the parser looks captions up
    // by and the one the manifest lists, unless the text is rewritten.
    preset.sha256 = sha256HexOfText (preset.text);
    // A row that carries an expected digest is looked up by it, even if the text just read has a
    // different one.
    const auto identity = row.expectedSha256.isNotEmpty() ? row.expectedSha256 : preset.sha256;

    if (! PresetManager::parsePresetText (preset.text, parsed, error, identity, captions))
        return false;

    preset.category = parsed.category;
    preset.name = parsed.name;

    // Without recovered names the text goes out exactly as read, and the digest already taken
    // still fits it.
    if (! parsed.macroNamesRecovered)
        return true;

    const auto xml = PresetFileReader::parseDocument (preset.text);

    if (xml == nullptr)
        return fail (error, "The factory preset could not be exported.");

    PresetManager::writeRecoveredMacroNames (*xml, parsed);
    preset.text = presetText (*xml);
    // The rewritten text needs a new digest, or the manifest would describe the file as it was
    // before the names were added.
    preset.sha256 = sha256HexOfText (preset.text);
    return true;
}

bool stagePreset (ExportStaging& staging, const ExportedPreset& preset, juce::String& error)
{
    // Limits apply to encoded bytes, not characters: a name with one "é" takes two bytes for that
    // letter. Empty text is refused along with oversized text.
    const auto bytes = (juce::int64) preset.text.getNumBytesAsUTF8();

    if (bytes == 0 || bytes > maximumPresetBytes)
        return fail (error, "A preset exceeds the 76 MiB portable preset limit.");

    staging.expandedBytes += bytes;

    if (staging.expandedBytes > maximumExpandedBytes)
        return fail (error, "The expanded bank exceeds the 1 GiB limit.");

    // The list's current size numbers the entry, so the first preset gets entryName (0). The list
    // grows only after the archive has accepted the text, which keeps both uses of the name equal
    // and leaves no manifest item for a failed entry.
    const auto index = staging.presets.size();

    if (! staging.archive.addPreset (entryName (index), preset.text, preset.sha256, error))
        return false;

    auto* listed = new juce::DynamicObject();
    listed->setProperty ("path", entryName (index));
    listed->setProperty ("sha256", preset.sha256);
    staging.presets.add (juce::var (listed));
    return true;
}

bool stageSkinResource (ExportStaging& staging, const BankSkin& skin, const SkinResource& resource,
                        juce::String& error)
{
    // Comparing with the space left avoids overflowing a sum. With 900 MiB staged, 124 MiB of the
    // 1 GiB remain, so a 200 MiB resource is refused before anything is copied.
    if (resource.bytes > maximumExpandedBytes - staging.expandedBytes)
        return fail (error, "Presets and artwork together exceed the 1 GiB expanded bank limit.");

    const auto installed = skinResourceTarget (skin.folder, resource.path);
    const auto staged = skinResourceTarget (staging.folder.getChildFile ("skin"), resource.path);

    // Both ends of the copy are resolved from the skin's own relative path, and an empty File for
    // either one stops the export.
    if (installed == juce::File() || staged == juce::File())
        return fail (error, "An optional skin resource could not be exported.");

    juce::FileInputStream source (installed);

    if (! source.openedOk())
        return fail (error, "An optional skin resource could not be exported.");

    if (! copySkinResource (source, staged, resource, {}, error))
        return false;

    // A read error can look like the end of the file while copying, so the stream's status is
    // checked before the staged copy joins the archive.
    if (source.getStatus().failed())
        return fail (error, "An optional skin resource could not be exported.");

    staging.archive.addStagedFile (staged, "skin/" + resource.path);
    staging.expandedBytes += resource.bytes;
    return true;
}

/** Reads, checks and stages the bank's skin; `skin` stays empty when the bank
    has none. */
bool stageSkin (ExportStaging& staging, const juce::File& userFolder, const juce::String& sourceBank,
                std::optional<BankSkin>& skin, juce::String& error)
{
    juce::File skinFolder;

    try
    {
        skinFolder = ownedSkinDirectory (userFolder, sourceBank);
    }
    catch (const std::exception& failure)
    {
        return fail (error, juce::String::fromUTF8 (failure.what()));
    }

    // Having no skin is a success, and skin stays empty so that the manifest takes its unskinned
    // form.
    if (skinFolder == juce::File())
        return true;

    if (! validBankName (sourceBank) || skinFolder.getParentDirectory().isSymbolicLink())
        return fail (error, "Invalid or linked source bank for its optional skin.");

    try
    {
        const auto checks = BankSkinChecks::current();
        skin = checks->read (skinFolder);
        checks->validate (*skin, {});

        // A resource that fails returns with the specific message it has already set; the general
        // text below is for exceptions.
        for (const auto& resource : skin->files)
            if (! stageSkinResource (staging, *skin, resource, error))
                return false;
    }
    catch (const std::exception& failure)
    {
        return fail (error, "Optional skin export failed: " + juce::String::fromUTF8 (failure.what()));
    }

    return true;
}

bool addManifest (ExportStaging& staging, const juce::String& name, const std::optional<BankSkin>& skin,
                  juce::String& error)
{
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("format", bankFormat);
    // The version follows the content: a bank without a skin is written as version 1, and one with
    // a skin as version 2 with the extra "skin" property.
    manifest->setProperty ("version", skin ? 2 : 1);

    if (skin)
        manifest->setProperty ("skin", skin->descriptor.clone());

    manifest->setProperty ("name", name);
    manifest->setProperty ("presets", staging.presets);

    const auto bytes = utf8 (juce::JSON::toString (juce::var (manifest), false, 15));

    // The limit also depends on the skin and is measured on the encoded JSON, so a long preset
    // list can fail here although every preset fitted.
    if ((juce::int64) bytes.getSize() > (skin ? maximumManifestBytes : maximumUnskinnedManifestBytes))
        return fail (error, "The bank manifest exceeds its bounded metadata limit.");

    staging.archive.addManifest (bytes);
    return true;
}

} // namespace

bool PresetManager::exportUserBank (const juce::File& target, const juce::String& name, juce::String& error) const
{
    return exportBank (target, name, false, error, {});
}

bool PresetManager::exportCuratedBank (const juce::File& target, const juce::String& name, juce::String& error) const
{
    return exportBank (target, name, true, error, {});
}

bool PresetManager::exportSelectedBank (const juce::File& target, const juce::String& bank, juce::String& error) const
{
    if (bank.isEmpty())
        return fail (error, "Select a bank to export.");

    // The bank serves as both the exported name and the row filter. Factory rows are included, so
    // a factory bank can be exported this way.
    return exportBank (target, bank, true, error, bank);
}

bool PresetManager::exportBank (const juce::File& target, const juce::String& name, bool includeFactory,
                                juce::String& error, const juce::String& sourceBank) const
{
    if (! catalogReady)
        return fail (error, "Wait for the library scan before exporting a bank.");

    error.clear();

    if (! validBankName (name))
        return fail (error, "Use a bank name of 1-64 characters without path separators.");

    // A crash mid-export leaves its staging beside the chosen file; the next
    // export there clears what has been left for a day.
    removeStaleStaging (target.getParentDirectory(), { exportStagingPrefix });
    ExportStaging staging { target.getSiblingFile (stagingName (exportStagingPrefix)) };
    // Declared after staging, so it is destroyed first, and in place before the folder is created
    // so that it covers every early return below.
    const TemporaryBankFolder stagingOwner { staging.folder };

    if (! staging.folder.createDirectory().wasOk() || ! staging.folder.isDirectory())
        return fail (error, "The temporary export folder could not be created.");

    std::set<juce::String> keys;

    for (const auto& row : catalog)
    {
        // An empty sourceBank means no filter by bank. Hidden rows are left out whichever entry
        // point was used.
        if (row.hidden || (row.factory && ! includeFactory) || (sourceBank.isNotEmpty() && row.bank != sourceBank))
            continue;

        if (staging.presets.size() >= maximumPresets)
            return fail (error, "Export supports at most " + juce::String (maximumPresets) + " visible presets per bank.");

        ExportedPreset preset;

        if (! exportText (row, *macroCaptions, preset, error))
            return false;

        // The key uses the category and name parsed from the file, with the name in lower case, so
        // "Warm Pad" and "warm pad" clash within one category but may coexist in two.
        if (! keys.insert (preset.category + ":" + preset.name.toLowerCase()).second)
            return fail (error, "Rename or hide the duplicate preset '" + preset.name + "' in " + preset.category
                                    + " before exporting.");

        if (! stagePreset (staging, preset, error))
            return false;
    }

    if (staging.presets.isEmpty())
        return fail (error, "No visible presets are available for this export.");

    std::optional<BankSkin> skin;

    // A skin belongs to one bank, so exports that gather presets from several banks carry none.
    if (sourceBank.isNotEmpty() && ! stageSkin (staging, getUserFolder(), sourceBank, skin, error))
        return false;

    return addManifest (staging, name, skin, error) && staging.archive.publish (target, error);
}
} // namespace vornith::state
