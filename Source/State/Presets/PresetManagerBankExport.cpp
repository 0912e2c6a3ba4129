#include "State/Presets/PresetManager.h"

#include "State/Banks/BankFormat.h"
#include "State/Files/Sha256Hex.h"
#include "State/Presets/PresetFileWriter.h"

#include <cstdio>
#include <set>

namespace vornith::state
{
namespace
{
using namespace banks;

/** What an export has staged so far: the archive being assembled, the
    manifest's preset list and the running expanded size. */
struct ExportStaging
{
    juce::File folder;
    juce::ZipFile::Builder archive;
    juce::Array<juce::var> presets;
    juce::int64 expandedBytes = 0;
};

bool fail (juce::String& error, const juce::String& sentence)
{
    error = sentence;
    return false;
}

/** The text a preset is exported with: its file's text, or, when its macro
    names were filled in from the built-in captions, the text with those
    names written into it. */
bool exportText (const PresetManager::Source& row, juce::String& text, juce::String& category, juce::String& name,
                 juce::String& error)
{
    PresetManager::Parsed parsed;

    if (! PresetManager::readSourceText (row, text, error)
        || ! PresetManager::parsePresetText (text, parsed, error, row.expectedSha256))
        return false;

    category = parsed.category;
    name = parsed.name;

    if (! parsed.macroNamesRecovered)
        return true;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return fail (error, "The factory preset could not be exported.");

    PresetManager::writeRecoveredMacroNames (*xml, parsed);
    text = presetText (*xml);
    return true;
}

bool stagePreset (ExportStaging& staging, const juce::String& text, juce::String& error)
{
    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();

    if (bytes == 0 || bytes > maximumPresetBytes)
        return fail (error, "A preset exceeds the 76 MiB portable preset limit.");

    staging.expandedBytes += bytes;

    if (staging.expandedBytes > maximumExpandedBytes)
        return fail (error, "The expanded bank exceeds the 1 GiB limit.");

    const auto index = staging.presets.size();
    const auto staged = staging.folder.getChildFile (juce::String (index) + ".quarmelopreset");

    if (const auto written = writeVerifiedFile (staged, text); written.failed())
        return fail (error, written.getErrorMessage());

    auto* listed = new juce::DynamicObject();
    listed->setProperty ("path", entryName (index));
    listed->setProperty ("sha256", sha256HexOfText (text));
    staging.presets.add (juce::var (listed));
    staging.archive.addFile (staged, 6, entryName (index));
    return true;
}

bool stageSkinResource (ExportStaging& staging, const BankSkin& skin, const SkinResource& resource,
                        juce::String& error)
{
    if (resource.bytes > maximumExpandedBytes - staging.expandedBytes)
        return fail (error, "Presets and artwork together exceed the 1 GiB expanded bank limit.");

    const auto installed = skinResourceTarget (skin.folder, resource.path);
    const auto staged = skinResourceTarget (staging.folder.getChildFile ("skin"), resource.path);

    if (installed == juce::File() || staged == juce::File())
        return fail (error, "An optional skin resource could not be exported.");

    juce::FileInputStream source (installed);

    if (! source.openedOk())
        return fail (error, "An optional skin resource could not be exported.");

    if (! copySkinResource (source, staged, resource, {}, error))
        return false;

    if (source.getStatus().failed())
        return fail (error, "An optional skin resource could not be exported.");

    staging.archive.addFile (staged, 6, "skin/" + resource.path);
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

    if (skinFolder == juce::File())
        return true;

    if (! validBankName (sourceBank) || skinFolder.getParentDirectory().isSymbolicLink())
        return fail (error, "Invalid or linked source bank for its optional skin.");

    try
    {
        const auto checks = BankSkinChecks::current();
        skin = checks->read (skinFolder);
        checks->validate (*skin, {});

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
    manifest->setProperty ("version", skin ? 2 : 1);

    if (skin)
        manifest->setProperty ("skin", skin->descriptor.clone());

    manifest->setProperty ("name", name);
    manifest->setProperty ("presets", staging.presets);

    const auto bytes = utf8 (juce::JSON::toString (juce::var (manifest), false, 15));

    if ((juce::int64) bytes.getSize() > (skin ? maximumManifestBytes : maximumUnskinnedManifestBytes))
        return fail (error, "The bank manifest exceeds its bounded metadata limit.");

    staging.archive.addEntry (new juce::MemoryInputStream (bytes, true), 6, "bank.json", juce::Time::getCurrentTime());
    return true;
}

/** Writes the archive beside the target and only then replaces the target,
    so a failed export leaves an existing target as it was. */
bool writeArchive (ExportStaging& staging, const juce::File& target, juce::String& error)
{
    juce::TemporaryFile temporary (target);
    juce::int64 writtenBytes = 0;

    {
        juce::FileOutputStream output (temporary.getFile(), 32768);

        if (! output.openedOk() || ! staging.archive.writeToStream (output, nullptr))
            return fail (error, "The bank could not be written.");

        output.flush();

        if (output.getStatus().failed())
            return fail (error, output.getStatus().getErrorMessage());

        writtenBytes = output.getPosition();
    }

    // The framework's stream drops the rest of a short write (a full disk)
    // without reporting it; a cut archive must never replace the target.
    if (temporary.getFile().getSize() != writtenBytes)
        return fail (error, "The bank could not be written.");

    if (temporary.getFile().getSize() > maximumArchiveBytes)
        return fail (error, "The completed bank exceeds the 1152 MiB archive limit.");

    // A plain rename replaces a file atomically and refuses to replace a
    // folder, which the framework's move would delete when it is empty.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return fail (error, "The completed bank could not replace the selected file.");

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

    ExportStaging staging;
    staging.folder = target.getSiblingFile (stagingName (".bank-export-"));
    const TemporaryBankFolder stagingOwner { staging.folder };

    if (! staging.folder.createDirectory().wasOk() || ! staging.folder.isDirectory())
        return fail (error, "The temporary export folder could not be created.");

    std::set<juce::String> keys;

    for (const auto& row : catalog)
    {
        if (row.hidden || (row.factory && ! includeFactory) || (sourceBank.isNotEmpty() && row.bank != sourceBank))
            continue;

        if (staging.presets.size() >= maximumPresets)
            return fail (error, "Export supports at most " + juce::String (maximumPresets) + " visible presets per bank.");

        juce::String text, category, presetName;

        if (! exportText (row, text, category, presetName, error))
            return false;

        if (! keys.insert (category + ":" + presetName.toLowerCase()).second)
            return fail (error, "Rename or hide the duplicate preset '" + presetName + "' in " + category
                                    + " before exporting.");

        if (! stagePreset (staging, text, error))
            return false;
    }

    if (staging.presets.isEmpty())
        return fail (error, "No visible presets are available for this export.");

    std::optional<BankSkin> skin;

    if (sourceBank.isNotEmpty() && ! stageSkin (staging, getUserFolder(), sourceBank, skin, error))
        return false;

    return addManifest (staging, name, skin, error) && writeArchive (staging, target, error);
}
} // namespace vornith::state
