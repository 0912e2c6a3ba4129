/*
 * Carries out what a user does with presets: loading, stepping, saving, editing, copying and
 * deleting. A load parses the whole preset before it changes the sound. Changes to files take the
 * library lock first and the host's state lock, where needed, after it; keep that order. New text
 * is parsed again before it is written, and the catalogue is then updated through upsertUserFiles,
 * which renumbers the rows, so indexes must be looked up again afterwards.
 */
#include "State/Presets/PresetManager.h"

#include "State/Content/ContentLibrary.h"
#include "State/Presets/PresetFileReader.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetLibraryMutationLock.h"

#include <cmath>

namespace vornith::state
{
namespace
{
// Positions of the two filter modes in the parameter arrays. They must follow if the order of
// parameterIds changes.
constexpr int filterModeIndex = 51;
constexpr int filter2ModeIndex = 209;

const juce::String libraryBusy { "Another QUARMELO instance is changing this library. Please try again." };
const juce::String noLongerAvailable { "The selected preset is no longer available. Select it again." };

/** Resets a flag to what it was when the scope began, on every way out. */
struct FlagRestorer
{
    // Held by reference, so the flag must outlive this object.
    bool& flag;
    bool saved;
    explicit FlagRestorer (bool& f) : flag (f), saved (f) {}
    ~FlagRestorer() { flag = saved; }
};

// Rounds before limiting, so 1.6 becomes 2 and -3 becomes 0.
int filterModeChoice (float value)
{
    return juce::jlimit (0, 2, (int) std::round (value));
}

// A name is legal if JUCE would not have to change it. A leading dot is refused because the folder
// scan skips dotted files, and the saved preset would vanish from the list.
bool legalFileName (const juce::String& name)
{
    return ! name.startsWithChar ('.') && name == juce::File::createLegalFileName (name);
}
} // namespace

//==============================================================================
void PresetManager::setParametersFrom (const std::array<float, parameterCount>& values)
{
    const auto setPlain = [this] (int index, float value)
    {
        auto* parameter = parameterObjects[(size_t) index];
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    // Clears the mode that will end at zero before the loop writes the rest, so the two filters
    // are not both on midway. Going from filter 2 on to filter 1 on, the loop alone would set the
    // first at index 51 while the second at 209 still held its old value.
    setPlain (values[(size_t) filter2ModeIndex] == 0.0f ? filter2ModeIndex : filterModeIndex, 0.0f);

    for (int i = 0; i < parameterCount; ++i)
        setPlain (i, values[(size_t) i]);
}

// Returns false only before the first change, so a refusal leaves the current sound whole.
bool PresetManager::applyParsed (const Parsed& parsed)
{
    const std::lock_guard<std::recursive_mutex> lock (host.stateLock());

    // All pointers are checked up front, since a missing parameter found halfway through would
    // leave a mixture of two sounds.
    for (int i = 0; i < parameterCount; ++i)
        if (parameterObjects[(size_t) i] == nullptr || rawParameterValues[(size_t) i] == nullptr)
            return false;

    // Declared before the flag is set, so the old value returns on every way out, even if a host
    // call throws.
    const FlagRestorer restore (applyingPreset);
    applyingPreset = true;

    host.restoreSampleSets (parsed.oneShots, parsed.customWavetables);
    host.setMacroNames (parsed.macroNames);

    auto values = parsed.values;
    const auto m1 = filterModeChoice (values[(size_t) filterModeIndex]);
    auto m2 = filterModeChoice (values[(size_t) filter2ModeIndex]);

    // Only one of the two filter modes may be active, and the first wins: modes 2 and 1 become 2
    // and 0.
    if (m1 > 0 && m2 > 0)
        m2 = 0;

    values[(size_t) filterModeIndex] = (float) m1;
    values[(size_t) filter2ModeIndex] = (float) m2;
    setParametersFrom (values);

    host.setRoleRouting (parsed.oneNoteRoleRouting);

    // A preset whose arpeggiator text is missing or unreadable starts from the
    // default settings, never from whatever the previous sound left behind.
    host.setArpeggiatorWord (midi::Arpeggiator::wordForPreset (parsed.arpeggiator));

    for (int slot = 0; slot < 3; ++slot)
        host.publishShape (slot, dsp::mod::sanitizeShape (parsed.editableShapes[(size_t) slot]));

    host.setRackOrder (parsed.rackOrder);
    host.invalidateEditHistory();
    host.requestLoadReset();
    return true;
}

// Reads, parses and applies, in that order. The current selection changes only after all three
// have worked, so a damaged preset leaves both the sound and the selection alone.
bool PresetManager::loadPreset (int index)
{
    const std::lock_guard<std::recursive_mutex> lock (host.stateLock());

    if (index < 0 || index >= getNumPresets())
    {
        lastError = "That preset does not exist.";
        return false;
    }

    // A copy, not a reference, so the row stays valid even if the catalogue is replaced while the
    // preset is applied.
    const auto row = catalog[(size_t) index];
    juce::String text, error;
    Parsed parsed;

    if (! readSourceText (row, text, error) || ! parsePresetText (text, parsed, error, row.expectedSha256))
    {
        lastError = error;
        return false;
    }

    if (! applyParsed (parsed))
    {
        lastError = "The plugin could not apply the preset.";
        return false;
    }

    lastError.clear();
    currentIndex = index;
    // Name and category come from the parsed file rather than from the row, which may have been
    // built from index metadata.
    currentName = parsed.name;
    currentCategory = parsed.category;
    currentFactory = row.factory;
    captureReference();
    notifyChange();
    return true;
}

// Steps forward past hidden presets and wraps at the end. If the preset it finds fails to load, it
// returns false and does not try the next one.
bool PresetManager::loadNext()
{
    syncSessionSelection();
    const auto n = getNumPresets();

    if (n == 0)
        return false;

    for (int step = 1; step <= n; ++step)
    {
        // With nothing selected the index is -1, so the first step gives 0, the first preset. With
        // 5 presets and index 4 it wraps to 0. After n steps every row has been tried once, the
        // current one last.
        const auto candidate = ((currentIndex + step) % n + n) % n;

        if (! catalog[(size_t) candidate].hidden)
            return loadPreset (candidate);
    }

    return false;
}

bool PresetManager::loadPrevious()
{
    syncSessionSelection();
    const auto n = getNumPresets();

    if (n == 0)
        return false;

    // Treats no selection as index 0, so the first step back lands on the last preset. Starting
    // from -1 would pass over it.
    const auto start = std::max (currentIndex, 0);

    for (int step = 1; step <= n; ++step)
    {
        // The remainder of a negative number is negative in C++, hence the added n: with 5 presets
        // and start 0, -1 becomes 4.
        const auto candidate = ((start - step) % n + n) % n;

        if (! catalog[(size_t) candidate].hidden)
            return loadPreset (candidate);
    }

    return false;
}

//==============================================================================
bool PresetManager::beginLibraryChange (std::optional<PresetLibraryMutationLock>& libraryLock,
                                        const char* importMessage, juce::String& error, bool setLastError)
{
    const auto refuse = [&] (const juce::String& reason)
    {
        error = reason;

        if (setLastError)
            lastError = reason;

        return false;
    };

    // Checked before the lock is attempted, so the user is told about this instance's own import
    // and not about another instance.
    if (importing)
        return refuse (importMessage);

    libraryLock.emplace (getUserFolder());
    return libraryLock->locked || refuse (libraryBusy);
}

// Builds the path from bank, category and name. The default bank gets no folder, so its presets
// lie in "BASS/Deep Sub.quarmelopreset", while those of bank "Curated" lie in "Curated/BASS".
// sourceFromMetadata reads banks back from the same layout.
juce::File PresetManager::userLibraryFile (const juce::String& bank, const juce::String& category,
                                           const juce::String& name) const
{
    auto folder = getUserFolder();

    if (bank.isNotEmpty() && bank != "User Presets")
        folder = folder.getChildFile (bank);

    return folder.getChildFile (category).getChildFile (name + ".quarmelopreset");
}

// Everything is checked before the first folder or file is created. Each failure goes to both
// error and lastError.
bool PresetManager::saveUserPreset (const juce::String& name, const juce::String& category, bool overwrite,
                                    juce::String& error, const juce::String& author, const juce::String& bank,
                                    const juce::String& description)
{
    const auto fail = [this, &error] (const juce::String& message)
    {
        error = message;
        lastError = message;
        return false;
    };

    std::optional<PresetLibraryMutationLock> libraryLock;

    if (! beginLibraryChange (libraryLock, "Wait for the bank import to finish before saving presets.", error, true))
        return false;

    const std::lock_guard<std::recursive_mutex> lock (host.stateLock());
    // Polled before catalogReady is tested, so the checks below work on the newest catalogue there
    // is.
    pollScan();

    if (! catalogReady)
        return fail ("The preset library is still loading. Please try again shortly.");

    syncSessionSelection();
    error.clear();

    const auto trimmedName = name.trim();
    // Categories are stored in upper case, so " bass" is saved as "BASS" and lands with the
    // existing ones.
    const auto upperCategory = category.trim().toUpperCase();
    const auto trimmedBank = bank.trim();
    const auto trimmedAuthor = author.trim();

    if (trimmedName.isEmpty())
        return fail ("Give the preset a name.");

    if (trimmedName.length() > 64)
        return fail ("That name is too long.");

    if (! legalFileName (trimmedName))
        return fail ("That name uses characters a file name cannot hold.");

    if (! validLibraryLabel (upperCategory) || upperCategory == "YELT")
        return fail (juce::CharPointer_UTF8 ("Use a category of 1\xe2\x80\x93" "64 characters without path separators."));

    // Tests the untrimmed bank for emptiness, so a bank of spaces alone goes through the label
    // check, while an empty one means the default bank.
    if (bank.isNotEmpty() && ! validLibraryLabel (trimmedBank))
        return fail (juce::CharPointer_UTF8 ("Use a bank name of 1\xe2\x80\x93" "64 characters without path separators."));

    if (description.length() > 2048)
        return fail ("Keep the description under 2049 characters.");

    if (trimmedAuthor.length() > 128)
        return fail ("Keep the author name under 129 characters.");

    auto target = userLibraryFile (trimmedBank, upperCategory, trimmedName);
    // Points into the catalogue, so it must not be used once upsertUserFiles has replaced the
    // rows.
    const Source* matching = nullptr;

    for (const auto& row : catalog)
        if (! row.factory && row.category == upperCategory && row.name.equalsIgnoreCase (trimmedName))
        {
            matching = &row;
            break;
        }

    // The file and the catalogue are both checked, as a preset of this name may lie in another
    // bank's folder, and a file may exist that is not listed.
    if (! overwrite && (target.exists() || matching != nullptr))
        return fail ("A preset called " + trimmedName + " is already in " + upperCategory + ".");

    // Overwriting goes to the file that already holds the preset, even if its bank folder differs
    // from the one asked for. A match outside the user folder, such as a legacy preset, is left as
    // it is and the new file is written to the library.
    if (overwrite && matching != nullptr && juce::File (matching->file).isAChildOf (getUserFolder()))
        target = juce::File (matching->file);

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return fail ("Cannot create preset folder: " + folder.getFullPathName() + "\n"
                         + created.getErrorMessage());

    // Overwriting without naming a bank keeps the bank of the preset being replaced.
    const auto writtenBank = trimmedBank.isNotEmpty() ? trimmedBank
                                                      : (matching != nullptr ? matching->bank : juce::String());
    const auto text = buildPresetXml (trimmedName, upperCategory, trimmedAuthor, writtenBank, description);
    Parsed check;
    juce::String parseError;

    // Parses its own output before writing, so a sound that could not be loaded again is refused
    // while the old file is still intact.
    if (! parsePresetText (text, check, parseError))
        return fail (parseError);

    if (const auto written = writeVerifiedFile (target, text); written.failed())
        return fail ("Cannot write preset: " + target.getFullPathName() + "\n" + written.getErrorMessage()
                     + "\nCheck that your account can write to this folder and the disk has free space.");

    lastError.clear();
    upsertUserFiles ({ target });
    // Looked up after the upsert, because sorting in the new row may have moved the others.
    currentIndex = findIndex (trimmedName, upperCategory, false);
    currentName = trimmedName;
    currentCategory = upperCategory;
    currentFactory = false;
    captureReference();
    notifyChange();
    return true;
}

//==============================================================================
bool PresetManager::rewrittenText (const Source& row, const juce::String& name, const juce::String& category,
                                   const juce::String& bank, const juce::String* author,
                                   const juce::String* comment, const char* unreadableMessage, juce::String& text,
                                   juce::String& error) const
{
    juce::String original;

    if (! readSourceText (row, original, error))
        return false;

    const auto root = PresetFileReader::parseDocument (original);

    if (root == nullptr)
    {
        error = unreadableMessage;
        return false;
    }

    Parsed parsed;

    // Parses the original text under its own digest. This must happen before the attributes
    // change, since macro names are recovered by that digest.
    if (! parsePresetText (original, parsed, error, row.expectedSha256))
        return false;

    writeRecoveredMacroNames (*root, parsed);
    root->setAttribute ("name", name);
    root->setAttribute ("category", category);
    root->setAttribute ("bank", bank);

    if (author != nullptr)
        root->setAttribute ("author", *author);

    if (comment != nullptr)
        root->setAttribute ("comment", *comment);

    // The one line-feed text format keeps an edited preset's bytes, and so its
    // identity, the same as a freshly saved preset with the same content.
    text = presetText (*root);
    Parsed check;
    return parsePresetText (text, check, error);
}

// Edits a preset in the user folder in place; any other preset is left alone and gets an edited
// copy, with the original hidden. A false result does not always mean that nothing was saved, as
// hiding the original can fail after the copy is written.
bool PresetManager::editPresetMetadata (int index, const juce::String& name, const juce::String& category,
                                        const juce::String& bank, const juce::String& author,
                                        const juce::String& comment, juce::String& error)
{
    std::optional<PresetLibraryMutationLock> libraryLock;

    if (! beginLibraryChange (libraryLock, "Wait for the bank import to finish before editing presets.", error, false))
        return false;

    error.clear();

    if (! catalogReady || index < 0 || index >= getNumPresets())
    {
        error = noLongerAvailable;
        return false;
    }

    // The index may stop being right when pollScan brings in a new catalogue, so the row is
    // remembered by identity and found again after the poll.
    const auto identity = catalog[(size_t) index].identity;
    pollScan();
    const auto found = findPresetByIdentity (identity);

    if (identity.isEmpty() || found < 0)
    {
        error = noLongerAvailable;
        return false;
    }

    const auto row = catalog[(size_t) found];
    const auto newName = name.trim();
    const auto upperCategory = category.trim().toUpperCase();
    auto newBank = bank.trim();

    if (newBank.isEmpty())
        newBank = "User Presets";

    const auto trimmedAuthor = author.trim();

    if (! validLibraryLabel (newName) || ! validLibraryLabel (upperCategory) || ! validLibraryLabel (newBank)
        || trimmedAuthor.length() > 128 || comment.length() > 2048)
    {
        error = juce::CharPointer_UTF8 ("Use names of 1\xe2\x80\x93" "64 characters without path separators, an author "
                                        "under 129 characters and a description under 2049.");
        return false;
    }

    // The row's own identity is left out, so a preset can keep its name or change only its case.
    for (const auto& other : catalog)
        if (other.identity != row.identity && ! other.factory && other.category == upperCategory
            && other.name.equalsIgnoreCase (newName))
        {
            error = "A user preset with this name already exists in this category.";
            return false;
        }

    juce::String text;

    if (! rewrittenText (row, newName, upperCategory, newBank, &trimmedAuthor, &comment,
                         "The preset could not be read.", text, error))
        return false;

    const juce::File original (row.file);
    // An edit in place keeps the file where it is, even when the name, category or bank changes;
    // those are then read from its contents.
    const bool inPlace = ! row.factory && original.isAChildOf (getUserFolder());
    const auto target = inPlace ? original
                                : getUserFolder().getChildFile ("Edited Factory").getChildFile (upperCategory)
                                      .getChildFile (newName + ".quarmelopreset");

    if (! inPlace && target.exists())
    {
        error = "The edit could not be saved without replacing another preset.";
        return false;
    }

    if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
    {
        error = "The edit could not be saved without replacing another preset.";
        return false;
    }

    // Taken before the upsert, which works out currentIndex anew. It tells whether the edited
    // preset was the selected one.
    const auto selectedBefore = currentIndex;

    if (const auto written = writeVerifiedFile (target, text); written.failed())
    {
        error = written.getErrorMessage();
        return false;
    }

    juce::String curationError;
    bool hideFailed = false;

    // The original is hidden only if the copy has another identity. A legacy preset edited without
    // a new name or category keeps "user:BASS:Deep Sub", and hiding that would hide the copy as
    // well. A factory identity starts differently, so it is always hidden.
    if (! inPlace && "user:" + upperCategory + ":" + newName != row.identity)
        hideFailed = ! writeCuration (row.identity, true, curationError);

    upsertUserFiles ({ target });

    if (selectedBefore == found)
    {
        const std::lock_guard<std::recursive_mutex> lock (host.stateLock());
        auto selection = host.getPresetSelection();
        selection.name = newName;
        selection.category = upperCategory;
        selection.factory = false;
        // The old identity no longer names this preset. Once it is cleared, the selection is found
        // by name and category instead.
        selection.sourceIdentity.clear();
        host.setPresetSelection (selection);
        // Notes the revision that this very change produced, so it is not taken for a new
        // selection from outside.
        seenSelectionRevision = host.presetSelectionRevision();
        currentIndex = findIndex (newName, upperCategory, false);
        currentName = newName;
        currentCategory = upperCategory;
        currentFactory = false;
    }

    notifyChange();

    if (hideFailed)
    {
        error = "The edit was saved, but the original is still visible: " + curationError;
        return false;
    }

    return true;
}

// Writes a copy into the "Curated" bank, hides the original and loads the copy. Unlike an edit it
// works for any row without replacing a file, and it keeps the author and description.
bool PresetManager::saveEditableCopy (int index, const juce::String& name, const juce::String& category,
                                      juce::String& error)
{
    std::optional<PresetLibraryMutationLock> libraryLock;

    if (! beginLibraryChange (libraryLock, "Wait for the bank import to finish before editing presets.", error, false))
        return false;

    error.clear();

    if (index < 0 || index >= getNumPresets())
    {
        error = "That preset no longer exists.";
        return false;
    }

    // The name is refused rather than trimmed, so the caller must pass it exactly as it should be
    // stored. The category is not turned into upper case either.
    if (! validLibraryLabel (category) || name.isEmpty() || name != name.trim() || name.length() > 64
        || name.startsWithChar ('.') || name.containsAnyOf ("/\\:") || name != juce::File::createLegalFileName (name))
    {
        error = "Choose a valid name and category for the editable copy.";
        return false;
    }

    for (const auto& other : catalog)
        if (! other.factory && other.category == category && other.name.equalsIgnoreCase (name))
        {
            error = "A user preset with that name already exists in this category.";
            return false;
        }

    const auto row = catalog[(size_t) index];
    juce::String text;

    if (! rewrittenText (row, name, category, "Curated", nullptr, nullptr, "The original preset could not be read.",
                         text, error))
        return false;

    const auto target = getUserFolder().getChildFile ("Curated").getChildFile (category)
                            .getChildFile (name + ".quarmelopreset");

    // The folder is created only if no file is in the way, as the second test runs only when the
    // first is false.
    if (target.exists() || target.getParentDirectory().createDirectory().failed())
    {
        error = "The copy could not be created without replacing an existing file.";
        return false;
    }

    if (const auto written = writeVerifiedFile (target, text); written.failed())
    {
        error = written.getErrorMessage();
        return false;
    }

    juce::String curationError;
    // A failure to hide is kept for the end, because the copy is already written and should still
    // be listed and loaded.
    const bool hidden = writeCuration (row.identity, true, curationError);
    upsertUserFiles ({ target });

    if (const auto copy = findIndex (name, category, false); copy >= 0)
        loadPreset (copy);

    if (! hidden)
    {
        error = "The editable copy was saved, but the original is still visible: " + curationError;
        return false;
    }

    return true;
}

// Reports only through lastError. Deleting removes the file itself, but a preset of an installed
// package is merely hidden.
bool PresetManager::deleteUserPreset (int index)
{
    juce::String error;

    std::optional<PresetLibraryMutationLock> libraryLock;

    if (! beginLibraryChange (libraryLock, "Wait for the bank import to finish before deleting presets.", error, true))
        return false;

    if (index < 0 || index >= getNumPresets())
    {
        lastError = "That preset does not exist.";
        return false;
    }

    const auto row = catalog[(size_t) index];

    if (row.factory || row.file.isEmpty())
    {
        lastError = "Factory presets cannot be deleted.";
        return false;
    }

    if (juce::File (row.file).isAChildOf (ContentLibrary::rootForUser (getUserFolder())))
    {
        // Installed content belongs to its package: it is hidden, and the
        // caller learns from lastError that nothing was deleted.
        if (! writeCuration (row.identity, true, error))
        {
            lastError = error;
            return false;
        }

        lastError = "Installed presets are hidden, not deleted.";
        return true;
    }

    // JUCE also reports success when the file is already gone, so a row left over from a vanished
    // file can still be removed.
    if (! juce::File (row.file).deleteFile())
    {
        lastError = "The preset file could not be deleted.";
        return false;
    }

    lastError.clear();
    // A scan already running may have read the file before it was deleted and would list it again.
    cancelScan();
    auto rows = catalog;
    // The index still fits, since nothing has reordered the catalogue since it was checked.
    rows.erase (rows.begin() + index);
    sortAndIndex (rows);
    publishCatalog (std::move (rows));
    rescanAsync (false);
    return true;
}
} // namespace vornith::state
