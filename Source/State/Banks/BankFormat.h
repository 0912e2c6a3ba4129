#pragma once

#include "State/Banks/BankSkin.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace vornith::state::banks
{
/** Bounds of a preset bank archive (".quarmelobank"): a ZIP of presets
    "presets/NNNN.quarmelopreset", an optional skin under "skin/" and the
    manifest "bank.json". Export stays inside them; import refuses anything
    outside them. */
inline constexpr int maximumPresets = 1024;
inline constexpr juce::int64 maximumPresetBytes = 79691776;
inline constexpr juce::int64 maximumExpandedBytes = juce::int64 { 1 } << 30;
inline constexpr juce::int64 maximumArchiveBytes = 1207959552;
inline constexpr int maximumArchiveEntries = 9217;
inline constexpr juce::int64 maximumManifestBytes = 4194304;
inline constexpr juce::int64 maximumUnskinnedManifestBytes = 262144;
inline constexpr juce::int64 maximumSkinEntryBytes = 536870912;
inline constexpr int maximumBankFolders = 4096;

inline const juce::String bankFormat { "QUARMELO preset bank" };
inline const juce::String skinFolderName { ".quarmelo-skin" };

using CancelTest = std::function<bool()>;

/** A bank name is also the name of the bank's folder: 1 to 64 characters,
    trimmed, not hidden, a legal file name, without "/", "\" or ":". */
bool validBankName (const juce::String& name);

/** "presets/" + the index zero-filled to four digits + ".quarmelopreset". */
juce::String entryName (int index);

/** The ".quarmelo-skin" folder of the user bank named `bankName` (ignoring
    case), or the empty File. Throws std::runtime_error when the user folder
    has more than 4096 sub-folders, or when the owner is a link or two
    folders of that name carry a skin. */
juce::File ownedSkinDirectory (const juce::File& userFolder, const juce::String& bankName);

/** Copies exactly the declared size of one skin file into a new file, then
    proves the copy's size and digest; false with one sentence in `error`. */
bool copySkinResource (juce::InputStream& source, const juce::File& target, const SkinResource& resource,
                       const CancelTest& cancel, juce::String& error);

/** True when the copy has the resource's declared size and SHA-256. */
bool copyMatchesDeclaration (const juce::File& copy, const SkinResource& resource);

/** Where a listed skin file goes below `skinFolder`; the empty File when its
    path could leave the folder or mean different things on different
    systems. Outside text never decides where a file is written. */
juce::File skinResourceTarget (const juce::File& skinFolder, const juce::String& path);

/** The UTF-8 bytes of the text. */
juce::MemoryBlock utf8 (const juce::String& text);

/** True when the file lies below `root` as a regular file and neither `root`
    nor any folder between them is a symbolic link. */
bool containedRegularFile (const juce::File& file, const juce::File& root);

/** A fresh name for a staging folder: the prefix and a random UUID. */
juce::String stagingName (const juce::String& prefix);

/** Deletes the staging folders and files directly inside `folder` whose
    names start with one of the prefixes and that were last changed over a
    day ago: what a process that ended mid-way left behind. Anything younger
    may belong to work still running; symbolic links are left alone. */
void removeStaleStaging (const juce::File& folder, const juce::StringArray& prefixes);

/** Moves a file or folder to a path that must not exist, in one step that
    never replaces anything (a concurrent creator of the target wins). With
    `durable`, the moved content is flushed to disk before the move and the
    target's folder after it, so power loss leaves the old or the new state. */
bool moveWithoutReplacing (const juce::File& from, const juce::File& to, bool durable);

/** Flushes a folder's own entries (names added or removed), so a rename
    into it survives power loss. */
void syncFolder (const juce::File& folder);

/** Flushes the file system that holds the folder, then the folder's own
    entries, so moves into it survive power loss. */
void flushFolder (const juce::File& folder);

/** Owns a staging folder: deletes what is still at its path, with its
    content, when destroyed; a folder moved into place is no longer there. */
class TemporaryBankFolder
{
public:
    TemporaryBankFolder() = default;
    explicit TemporaryBankFolder (juce::File path) : folder (std::move (path)) {}
    ~TemporaryBankFolder();

    TemporaryBankFolder (const TemporaryBankFolder&) = delete;
    TemporaryBankFolder& operator= (const TemporaryBankFolder&) = delete;

    juce::File folder;
};
} // namespace vornith::state::banks
