#pragma once

#include "BankArchiveBuilder.h"
#include "BankTestSupport.h"
#include "PresetRig.h"
#include "SkinFixture.h"
#include "TestFolders.h"
#include "ZipFixture.h"

#include "State/Content/ContentLibrary.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>

namespace quarmelo::test
{
using Plan = vornith::state::ContentLibrary::Plan;

/** A mono 48 kHz WAV of `frames` samples of a sine, whose bytes differ with
    `seed`. */
juce::MemoryBlock wavBytes (int frames, int seed = 1);

/** Writes the file, creating its folder; returns it. Text goes out as its
    UTF-8 bytes, line ends untouched. */
juce::File writeFile (const juce::File& file, const juce::MemoryBlock& bytes);
juce::File writeFile (const juce::File& file, const juce::String& text);

/** The lower-case SHA-256 hex of bytes and of a text's UTF-8. */
juce::String sha256Of (const juce::MemoryBlock& bytes);
juce::String sha256OfText (const juce::String& text);

/** Every file below the folder as a stored ZIP, under its relative path. */
ZipFixture zipOf (const juce::File& folder);

/** Writes a content library folder: its files, and a "library.json" whose
    ledger lists every file with its real size and digest. Tests break the
    manifest through `manifest` before writing, or replace its text. */
class LibraryWriter
{
public:
    LibraryWriter (juce::String id = "test.library", juce::String version = "1.0", juce::String name = "Test Library");

    LibraryWriter& file (const juce::String& path, const juce::MemoryBlock& bytes);
    LibraryWriter& file (const juce::String& path, const juce::String& text);
    LibraryWriter& preset (const juce::String& id, const juce::String& name, const juce::String& path,
                           const juce::String& presetText, const juce::var& dependencies = {});
    LibraryWriter& oneShot (const juce::String& id, const juce::String& path, const juce::MemoryBlock& wav,
                            int rootNote = -1);
    LibraryWriter& wavetable (const juce::String& id, const juce::String& path, const juce::MemoryBlock& wav,
                              int frameCount);
    LibraryWriter& skin (const juce::String& id, const juce::String& path, const SkinFixture& skin);
    /** A skin item of any artwork bytes, with its descriptor text. */
    LibraryWriter& skin (const juce::String& id, const juce::String& name, const juce::String& path,
                         const std::map<juce::String, juce::MemoryBlock>& artwork, const juce::String& descriptor);

    /** The manifest with a ledger of the files added so far. */
    juce::var buildManifest() const;
    /** Writes the files and the manifest (or `manifestText` when given). */
    juce::File writeTo (const juce::File& folder, const juce::String& manifestText = {}) const;

    juce::var manifest;
    std::map<juce::String, juce::MemoryBlock> files;

private:
    juce::var& list (const char* key);
};

/** A dependency object of a library preset. */
juce::var dependency (const juce::String& kind, const juce::String& id, const juce::String& sha256, juce::var lane);

/** A scratch preset library with a content root, the real skin checks and
    a fake artwork stage, and a free-space probe that says "unknown". */
class ReviewRig : public PresetLibraryRig
{
public:
    explicit ReviewRig (ScopedSkinArtwork::Mode artwork = ScopedSkinArtwork::Mode::accept);
    ~ReviewRig();

    juce::File sources() const { return scratch.child ("Sources"); }
    juce::File source (const juce::String& relativePath) const { return sources().getChildFile (relativePath); }

    std::shared_ptr<Plan> review (const juce::File& source, unsigned int audioKind = 0,
                                  const vornith::state::ContentLibrary::CancelTest& cancel = {},
                                  const vornith::state::ContentLibrary::Progress& progress = {}) const;

    /** The review's sentence, or "" when it returned a plan. */
    juce::String refusal (const juce::File& source, unsigned int audioKind = 0,
                          const vornith::state::ContentLibrary::CancelTest& cancel = {}) const;

    /** Waits until the content workers have run every queued job. */
    static void drainContentPool();

    /** Review staging folders still in the content root. */
    juce::StringArray stagingLeft() const;

    /** Every entry of the content root but review staging, with sizes. */
    juce::StringArray contentTree() const;

    /** Writes an installed package folder with its receipt; items name files
        written beside it. Returns the package folder. */
    juce::File installPackage (const juce::String& folderName, const juce::var& receipt,
                               const std::map<juce::String, juce::MemoryBlock>& files = {}) const;

    /** Installs a package "drums" holding the WAV as the one-shot "kick". */
    void installKick (const juce::MemoryBlock& wav) const;

    /** A receipt object of an installed package. */
    static juce::var receipt (const juce::String& id, const juce::String& version, const juce::String& digest,
                              const juce::Array<juce::var>& items = {});
    static juce::var receiptItem (int kind, const juce::String& id, const juce::String& name, const juce::String& path,
                                  const juce::String& sha256, const juce::String& category = {});

private:
    ScopedSkinArtwork artworkStage;
    std::function<juce::int64 (const juce::File&)> savedProbe;
};
} // namespace quarmelo::test
