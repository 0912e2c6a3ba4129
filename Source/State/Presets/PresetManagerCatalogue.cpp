// GCC takes the framework's listener-list iterator, which unregisters itself
// before the call returns, for a dangling pointer; the warning is spurious.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include "State/Presets/PresetManager.h"

#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentReceipts.h"
#include "State/Files/LibraryLocations.h"
#include "State/Presets/PresetCuration.h"
#include "State/Presets/PresetLabels.h"

#include "State/Files/Sha256Hex.h"

#include <algorithm>

namespace vornith::state
{
namespace
{
// Marks identities made from a file's path. The user-visible kinds start with "factory:" or
// "user:" instead, so the three cannot collide.
const juce::String fileIdentityPrefix { "user-file:" };

// True when the environment variable names a folder. Without it scanFolders skips the plain
// factory folder and takes factory presets from the installed library instead.
bool factoryFolderIsSet()
{
    return LibraryLocations::folderFromEnvironment ("QUARMELO_PRESET_FACTORY_FOLDER") != juce::File();
}

/** The installed factory library is listed from its verified index; when the
    factory preset folder is that same library, listing its files as plain
    presets would give them rows without their digests and so bypass the
    check that the installed files are still the shipped ones. */
bool isInstalledFactoryLibrary (const juce::File& folder)
{
    // Both tests are needed: a bundled folder without install.json has no index to list from, so
    // its files are then scanned as plain presets.
    return folder == ContentLibrary::bundledFactoryFolder() && folder.getChildFile ("install.json").existsAsFile();
}

// The recovered folder sits beside the factory folder, not inside it, so the recursive factory
// scan does not reach it. An unset factory folder gives an unset result.
juce::File recoveredFolderFor (const juce::File& factoryFolder)
{
    return factoryFolder == juce::File() ? juce::File() : factoryFolder.getSiblingFile ("Recovered User Presets");
}

// Walks from the file up to the scan root, so one dotted or linked folder on the way rules out
// everything below it. The root itself is not tested. The second loop condition stops at the top
// of the file system, where a folder is its own parent, in case the file is not under the root.
bool linkedOrDotted (const juce::File& file, const juce::File& root)
{
    for (auto f = file; f != root && f != f.getParentDirectory(); f = f.getParentDirectory())
        if (f.isSymbolicLink() || f.getFileName().startsWithChar ('.'))
            return true;

    return false;
}

// Fills only the descriptive fields. The identity, type and sort name are worked out later by
// sourceFromMetadata.
PresetManager::Entry entryFromItem (const ContentLibrary::Item& item)
{
    PresetManager::Entry entry;
    entry.name = item.name;
    entry.bank = item.bank;
    entry.author = item.author;
    entry.category = item.category;
    entry.description = item.comment;
    return entry;
}

// Key for spotting duplicates: a user preset "Deep Sub" in BASS becomes "U:BASS:deep sub". The
// name ignores case but the category does not, and the bank plays no part, so the same name in two
// banks is a duplicate. The prefix lets a factory and a user preset share a name.
juce::String rowKey (bool factory, const juce::String& category, const juce::String& name)
{
    return juce::String (factory ? "F:" : "U:") + category + ":" + name.toLowerCase();
}

// Takes the metadata from the library index without opening the preset file. With a null key set
// nothing is checked for duplicates.
void addFactoryItem (const ContentLibrary::Item& item, const juce::File& userFolder,
                     std::vector<PresetManager::Source>& rows, std::set<juce::String>* keys)
{
    if (keys != nullptr && ! keys->insert (rowKey (true, item.category, item.name)).second)
        return;

    auto row = PresetManager::sourceFromMetadata (item.file, true, entryFromItem (item), userFolder, false);
    // Must follow sourceFromMetadata, which clears the digest. Reading the preset later passes
    // this value on as the digest to expect.
    row.expectedSha256 = item.sha256;
    rows.push_back (std::move (row));
}

// Returns false only when cancelled, so the caller can stop the whole scan. Factory items use
// their index metadata, while other items have their files read and get path-based identities,
// because packages may hold presets with equal names and categories to others.
bool addInstalledItems (const std::vector<ContentLibrary::Item>& items, const juce::File& userFolder,
                        std::vector<PresetManager::Source>& rows, std::set<juce::String>& keys,
                        const PresetManager::CancelTest& cancel, PresetManager::ScanStatistics& statistics,
                        bool reuse)
{
    const auto contentRoot = ContentLibrary::rootForUser (userFolder);

    for (const auto& item : items)
    {
        if (item.kind != content::presetKind)
            continue;

        if (cancel && cancel())
            return false;

        if (item.factory)
        {
            addFactoryItem (item, userFolder, rows, &keys);
            continue;
        }

        const auto key = rowKey (false, item.category, item.name);

        // Tested before the file is read, which saves the reading when a folder scanned earlier
        // already holds this name.
        if (keys.count (key) != 0)
            continue;

        if (auto entry = PresetManager::metadataForFile (item.file, statistics, reuse))
        {
            // The key is claimed only once the metadata could be read, so an unreadable file does
            // not block a readable one of the same name further on.
            keys.insert (key);
            rows.push_back (PresetManager::sourceFromMetadata (item.file, false, *entry, contentRoot, true));
        }
    }

    return true;
}
} // namespace

// The order here is the order of the list, since sortAndIndex ranks rows by position in this
// array. A category not found here ranks as -1 and so comes before YELT. The names also tell
// category folders from bank folders in sourceFromMetadata.
const juce::StringArray PresetManager::categories { "YELT", "ONE NOTE ENGINE", "BASS", "LEAD", "PAD", "PLUCK",
                                                    "KEYS", "ARPS", "FX", "INIT", "PIANO" };
// The same list without YELT, which saveUserPreset refuses as a category.
const juce::StringArray PresetManager::userCategories { "ONE NOTE ENGINE", "BASS", "LEAD", "PAD", "PLUCK",
                                                        "KEYS", "ARPS", "FX", "INIT", "PIANO" };

//==============================================================================
PresetManager::PresetManager (PresetHost& owner)
    : scanState (std::make_shared<ScanState>()), host (owner)
{
    // The factory rows are built before the asynchronous scan starts, so the catalogue can show
    // something at once. They do not set catalogReady, so saving stays refused until a full
    // catalogue has been published.
    bindParameters();
    captureReference();
    buildFactoryLibraryRows();
    restartTimerFor (false);
    ContentLibrary::refreshCatalog (getUserFolder());
    rescanAsync (true);
}

PresetManager::~PresetManager()
{
    stopTimer();
    cancelImport();
    // scanState is held through a shared pointer, so another holder can still read this flag after
    // the manager is gone.
    scanState->shuttingDown = true;
    cancelScan();

    // Mirrors bindParameters. The parameter tree belongs to the host, and a listener left
    // registered would be called after its destruction.
    for (int i = 0; i < parameterCount; ++i)
        host.parameterTree().removeParameterListener (
            juce::String (parameterIds[(size_t) i].data(), parameterIds[(size_t) i].size()), this);
}

// Caches both views of each parameter in parameterIds order, so one index serves the ids, the
// objects, the raw values and the preset arrays. An id the tree does not know leaves a null
// pointer, and applyParsed checks for this before it changes anything.
void PresetManager::bindParameters()
{
    auto& tree = host.parameterTree();

    for (int i = 0; i < parameterCount; ++i)
    {
        const juce::String id (parameterIds[(size_t) i].data(), parameterIds[(size_t) i].size());
        parameterObjects[(size_t) i] = tree.getParameter (id);
        rawParameterValues[(size_t) i] = tree.getRawParameterValue (id);
        tree.addParameterListener (id, this);
    }
}

// Lists the installed factory presets without scanning folders. If the library cannot be read, the
// reason goes to lastError and the catalogue starts empty.
void PresetManager::buildFactoryLibraryRows()
{
    std::vector<Source> rows;

    try
    {
        for (const auto& item : ContentLibrary::factoryInstalled())
            if (item.kind == content::presetKind && item.factory)
                addFactoryItem (item, getUserFolder(), rows, nullptr);
    }
    catch (const std::exception& failure)
    {
        lastError = "Content library: " + juce::String::fromUTF8 (failure.what());
    }

    sortAndIndex (rows);
    // A failure to read the hidden list is dropped here because publishCatalog reads it again and
    // reports it.
    juce::String ignored;
    readCuration (ignored);
    applyHiddenFlags (rows);
    catalog = std::move (rows);
}

//==============================================================================
PresetManager::Entry PresetManager::getPreset (int index) const
{
    if (index < 0 || index >= getNumPresets())
        return {};

    // Copies only the Entry part of the row, so the file path and expected digest are left out. An
    // index outside the catalogue gives a default Entry.
    return static_cast<const Entry&> (catalog[(size_t) index]);
}

juce::File PresetManager::getPresetFile (int index) const
{
    if (index < 0 || index >= getNumPresets())
        return {};

    return juce::File (catalog[(size_t) index].file);
}

// This getter and the two after it first take over a selection changed through the session, so
// they do not answer from stale fields.
int PresetManager::getCurrentIndex() const
{
    syncSessionSelection();
    return currentIndex;
}

juce::String PresetManager::getCurrentName() const
{
    syncSessionSelection();
    return currentName;
}

juce::String PresetManager::getCurrentCategory() const
{
    syncSessionSelection();
    return currentCategory;
}

// Gives an index only when exactly one row carries the identity. If two rows share it, the answer
// is -1 rather than a guess between them.
int PresetManager::findPresetByIdentity (const juce::String& identity) const
{
    if (identity.isEmpty())
        return -1;

    int found = -1;

    for (const auto& row : catalog)
    {
        if (row.identity != identity)
            continue;

        if (found >= 0)
            return -1;

        found = row.index;
    }

    return found;
}

// Matches the name with its exact case. Rows with path-based identities are passed over, since
// they may repeat the name and category of an ordinary preset.
int PresetManager::findIndex (const juce::String& name, const juce::String& category, bool factory) const
{
    for (const auto& row : catalog)
        if (row.name == name && row.category == category && row.factory == factory
            && ! isRecoveredIdentity (row.identity))
            return row.index;

    return -1;
}

// Starts from the fixed user list, so those categories are offered even while they hold no
// presets, then appends custom ones in catalogue order.
juce::StringArray PresetManager::availableCategories() const
{
    auto result = userCategories;

    for (const auto& row : catalog)
        if (row.category != "YELT")
            result.addIfNotAlreadyThere (row.category);

    return result;
}

juce::StringArray PresetManager::availableBanks() const
{
    juce::StringArray result { "User Presets" };

    // A bank name can come from a folder or from file metadata, so labels that saving would refuse
    // are not offered.
    for (const auto& row : catalog)
        if (validLibraryLabel (row.bank))
            result.addIfNotAlreadyThere (row.bank);

    return result;
}

bool PresetManager::validLibraryLabel (const juce::String& label)
{
    return state::validLibraryLabel (label);
}

// Tests the exact form fileIdentity produces: the 10-character prefix and 64 lower-case hex
// digits, 74 characters in all. Presets from installed packages match too, not only those in the
// recovered folder.
bool PresetManager::isRecoveredIdentity (const juce::String& identity)
{
    return identity.length() == fileIdentityPrefix.length() + 64 && identity.startsWith (fileIdentityPrefix)
        && identity.substring (fileIdentityPrefix.length()).containsOnly ("0123456789abcdef");
}

// Hashes the full path, not the contents. Editing the file keeps the identity, while moving or
// renaming it gives a new one, and a hidden mark stored under the old identity no longer applies.
juce::String PresetManager::fileIdentity (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    return fileIdentityPrefix + sha256Hex (path.data(), path.size());
}

juce::File PresetManager::getUserFolder() const { return LibraryLocations::userPresetFolder(); }
juce::File PresetManager::getFactoryFolder() const { return LibraryLocations::factoryPresetFolder(); }
juce::File PresetManager::getLegacyUserFolder() const { return LibraryLocations::legacyUserPresetFolder(); }
juce::File PresetManager::recoveredFolder() { return LibraryLocations::recoveredPresetFolder(); }

//==============================================================================
std::vector<PresetManager::Source> PresetManager::scanFolders (const juce::File& factoryFolder,
                                                               const juce::File& userFolder,
                                                               const juce::File& legacyFolder,
                                                               const CancelTest& cancel, ScanStatistics& statistics,
                                                               juce::String& error, bool reuse)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::vector<Source> rows;
    std::set<juce::String> keys;
    // An empty CancelTest means the scan runs to its end.
    const auto cancelled = [&cancel] { return cancel && cancel(); };

    const auto finish = [&]
    {
        sortAndIndex (rows);
        statistics.elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
        return rows;
    };

    if (factoryFolderIsSet() && ! isInstalledFactoryLibrary (factoryFolder))
        addFolder (factoryFolder, true, rows, keys, cancel, statistics, reuse, false, false);

    if (cancelled())
        return finish();

    // A failure here is only recorded. addFolder returns at once for a folder that does not exist,
    // and the remaining sources are still listed.
    if (const auto created = userFolder.createDirectory(); created.failed())
        error = "Cannot create user preset folder: " + userFolder.getFullPathName() + "\n" + created.getErrorMessage();

    addFolder (userFolder, false, rows, keys, cancel, statistics, reuse, false, false);

    try
    {
        // Packages are read one by one: a damaged one is named and left
        // out, and every other package and the factory library stay listed.
        const auto installed = content::readInstalledContent (userFolder);

        if (! installed.notices.isEmpty())
            error = "Content library: " + installed.notices.joinIntoString (" ");

        if (! addInstalledItems (installed.items, userFolder, rows, keys, cancel, statistics, reuse))
            return rows;
    }
    catch (const std::exception& failure)
    {
        error = "Content library: " + juce::String::fromUTF8 (failure.what());

        // A content root that cannot be read must not take the verified
        // factory library down with it: its presets are listed on their own.
        try
        {
            if (! addInstalledItems (ContentLibrary::factoryInstalled(), userFolder, rows, keys, cancel, statistics,
                                     reuse))
                return rows;
        }
        catch (const std::exception&)
        {
        }
    }

    // When the legacy path is the user folder itself, a second pass would only read every file
    // again to reject it as a duplicate. The comparison ignores case for file systems that do.
    if (legacyFolder != juce::File()
        && ! legacyFolder.getFullPathName().equalsIgnoreCase (userFolder.getFullPathName()))
        addFolder (legacyFolder, false, rows, keys, cancel, statistics, reuse, false, false);

    // Duplicates are allowed here, so a recovered preset stays visible beside one of the same
    // name. Path-based identities then keep the two apart.
    addFolder (recoveredFolderFor (factoryFolder), false, rows, keys, cancel, statistics, reuse, true, true);
    return finish();
}

void PresetManager::addFolder (const juce::File& folder, bool factory, std::vector<Source>& rows,
                               std::set<juce::String>& keys, const CancelTest& cancel, ScanStatistics& statistics,
                               bool reuse, bool allowDuplicates, bool fileIdentities)
{
    if (! folder.isDirectory())
        return;

    juce::Array<juce::File> files;

    // Links are not followed, which keeps the recursive walk inside the folder and out of link
    // loops.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.quarmelopreset",
                                                            juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
    {
        if (cancel && cancel())
            return;

        const auto file = entry.getFile();
        const auto size = entry.getFileSize();

        // Empty and oversized files are dropped by the size from the directory entry, before any
        // of them is opened.
        if (linkedOrDotted (file, folder) || size <= 0 || size > maximumPresetBytes)
            continue;

        files.add (file);
    }

    // Directory order differs between systems. Sorting by path first makes the winner among
    // duplicate names the same on every scan.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    for (const auto& file : files)
    {
        if (cancel && cancel())
            return;

        const auto entry = metadataForFile (file, statistics, reuse);

        if (! entry)
            continue;

        // With duplicates allowed the insertion is skipped altogether, so such rows also leave no
        // keys behind.
        if (! allowDuplicates && ! keys.insert (rowKey (factory, entry->category, entry->name)).second)
            continue;

        rows.push_back (sourceFromMetadata (file, factory, *entry, folder, fileIdentities));
    }
}

// Completes the metadata into a catalogue row. The root matters only when the metadata names no
// bank, as the bank is then taken from the first folder below it.
PresetManager::Source PresetManager::sourceFromMetadata (const juce::File& file, bool factory, Entry metadata,
                                                         const juce::File& root, bool fileIdentity)
{
    Source row;
    static_cast<Entry&> (row) = std::move (metadata);
    row.file = file.getFullPathName();
    row.factory = factory;
    row.expectedSha256 = {};
    row.embeddedIndex = -1;

    if (row.bank.isEmpty())
    {
        row.bank = ! factory ? "User Presets" : (row.category == "YELT" ? "YELT" : "Factory");
        const auto relative = file.getParentDirectory().getRelativePathFrom (root);
        // For "Curated/BASS" below the root the first part is "Curated", which becomes the bank.
        // For "BASS" alone the folder is a known category, so the default bank stays. A file
        // directly in the root gives ".", which is ignored too.
        const auto first = relative.upToFirstOccurrenceOf (juce::File::getSeparatorString(), false, false);

        if (first.isNotEmpty() && first != "." && first != ".." && ! categories.contains (first.toUpperCase()))
            row.bank = first;
    }

    if (factory && row.bank == "Factory (Draft)")
        row.bank = "Factory";

    row.type = row.category;

    // YELT presets take their type from the start of the name, so "Bass - Round" gets type BASS. A
    // name without such a prefix and " -" keeps the type YELT.
    if (row.category == "YELT")
        for (const auto* prefix : { "BASS", "CHORDS", "ARP", "LEAD", "SYNTH" })
            if (row.name.startsWithIgnoreCase (juce::String (prefix) + " -"))
            {
                row.type = prefix;
                break;
            }

    // A factory row never gets a path-based identity, even when one is asked for. Otherwise the
    // identity holds the category and the name, as in "user:BASS:Deep Sub", so renaming a preset
    // changes it.
    row.identity = fileIdentity && ! factory ? PresetManager::fileIdentity (file)
                                             : juce::String (factory ? "factory:" : "user:") + row.category + ":"
                                                   + row.name;
    // Factory rows sort by file name, so the files can set an order of their own that differs from
    // the displayed names.
    row.sortName = factory ? file.getFileNameWithoutExtension() : row.name;
    return row;
}

// Orders by category, then factory before user, then name without case. Afterwards each row's
// index equals its position, which the index-based methods rely on, so any change to the rows must
// be followed by this call.
void PresetManager::sortAndIndex (std::vector<Source>& rows)
{
    std::stable_sort (rows.begin(), rows.end(), [] (const Source& a, const Source& b)
    {
        const auto ca = categories.indexOf (a.category);
        const auto cb = categories.indexOf (b.category);

        if (ca != cb)
            return ca < cb;

        if (a.factory != b.factory)
            return a.factory;

        return a.sortName.compareIgnoreCase (b.sortName) < 0;
    });

    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].index = (int) i;
}

//==============================================================================
void PresetManager::notifyChange()
{
    if (onChange)
        onChange();
}

// On failure the previous hidden identities stay in place, so an unreadable list does not bring
// every hidden preset back.
bool PresetManager::readCuration (juce::String& error)
{
    PresetCuration curation { getUserFolder() };

    if (! curation.read (error))
        return false;

    hiddenIdentities = curation.hiddenIdentities();
    return true;
}

void PresetManager::applyHiddenFlags (std::vector<Source>& rows) const
{
    for (auto& row : rows)
        row.hidden = hiddenIdentities.contains (row.identity);
}

// Expects rows already sorted and indexed. The selected index is worked out anew from the
// session's selection, because the old number may now point to another preset. Listeners are told
// last, when the catalogue, flags and index agree.
void PresetManager::publishCatalog (std::vector<Source> rows)
{
    syncSessionSelection();

    if (juce::String error; ! readCuration (error))
        lastError = error;

    applyHiddenFlags (rows);
    catalog = std::move (rows);
    catalogReady = true;
    currentIndex = indexForSelection (host.getPresetSelection());
    listeners.call ([] (Listener& l) { l.presetCatalogChanged(); });
    notifyChange();
}

int PresetManager::indexForSelection (const SessionSelection& selection) const
{
    if (! selection.valid)
        return -1;

    // A stored identity that matches no row, or more than one, gives -1. The search by name is
    // used only for selections that carry no identity.
    if (selection.sourceIdentity.isNotEmpty())
        return findPresetByIdentity (selection.sourceIdentity);

    return findIndex (currentName, currentCategory, currentFactory);
}

// Puts freshly written files into the catalogue at once instead of waiting for a scan. The running
// scan is cancelled first, since it may have listed the folders before the files were written, and
// a new one is started at the end.
void PresetManager::upsertUserFiles (const std::vector<juce::File>& files)
{
    cancelScan();
    auto rows = catalog;

    for (const auto& file : files)
    {
        juce::String text, error;
        Parsed parsed;
        Source probe;
        probe.file = file.getFullPathName();

        // A file that cannot be read or parsed is skipped and its existing row, if there is one,
        // stays.
        if (! readSourceText (probe, text, error) || ! parsePresetText (text, parsed, error))
            continue;

        Entry entry;
        entry.name = parsed.name;
        entry.category = parsed.category;
        entry.author = parsed.author;
        entry.bank = parsed.bank;
        entry.description = parsed.comment;

        // Removes the row for the same file and any user row of the same category and name,
        // ignoring case: saving "deep sub" in BASS replaces "Deep Sub". Rows with path-based
        // identities go only if they are the same file.
        rows.erase (std::remove_if (rows.begin(), rows.end(), [&] (const Source& row)
        {
            return ! row.factory
                && (juce::File (row.file) == file
                    || (! isRecoveredIdentity (row.identity) && row.category == entry.category
                        && row.name.equalsIgnoreCase (entry.name)));
        }), rows.end());

        rows.push_back (sourceFromMetadata (file, false, entry, getUserFolder(), false));
    }

    sortAndIndex (rows);
    publishCatalog (std::move (rows));
    rescanAsync (false);
}

// Stores the change first and alters memory only if that worked. The flags are set on the existing
// rows without reordering, so indexes held by callers stay valid.
bool PresetManager::writeCuration (const juce::String& identity, bool hide, bool restoreAll, juce::String& error,
                                   const juce::StringArray& furtherHidden)
{
    PresetCuration curation { getUserFolder() };

    if (! curation.write (identity, hide, restoreAll, error, furtherHidden))
        return false;

    hiddenIdentities = curation.hiddenIdentities();
    applyHiddenFlags (catalog);
    listeners.call ([] (Listener& l) { l.presetCatalogChanged(); });
    notifyChange();
    return true;
}

bool PresetManager::setPresetHidden (int index, bool hidden, juce::String& error)
{
    if (index < 0 || index >= getNumPresets())
    {
        error = "That preset no longer exists.";
        return false;
    }

    return writeCuration (catalog[(size_t) index].identity, hidden, false, error);
}

bool PresetManager::restoreHiddenPresets (juce::String& error)
{
    // With restoreAll set there is no single preset to name, so the identity is empty.
    return writeCuration ({}, false, true, error);
}
} // namespace vornith::state
