#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quarmelo::skinart
{
/** The inventory of a skin root: every file below it, by its path relative
    to the root with "/" between folders, with its size and SHA-256, plus a
    "generator" text that names the tool and settings that wrote the root.
    Members are written in sorted order and nothing depends on the clock, so
    one tree always gives the same bytes and the same store id. */
juce::MemoryBlock inventoryFor (const juce::File& skinRoot, const juce::String& generator);

/** The store id of an inventory: the lower-case hex SHA-256 of its bytes. */
juce::String storeIdOf (const juce::MemoryBlock& inventory);

/** The reference file a bundle carries: names the store by its id. */
juce::String referenceText (const juce::String& storeId);

/** Where an installation goes and how a new store is made. */
struct ArtworkInstallRequest
{
    /** The folder holding one sub-folder per store ("QUARMELO Artwork"). */
    juce::File storesFolder;
    /** The installed plug-in bundle (".../QUARMELO.vst3"): only its
        "Contents/Resources/QUARMELO/shared-artwork.json" is written. */
    juce::File bundle;
    /** Folders whose ".vst3" bundles count as installed when deciding which
        older stores are still referenced; the bundle's own folder is always
        one of them. */
    juce::Array<juce::File> bundleFolders;
    /** Names the generator and its settings; a store whose inventory carries
        the same text and whose files are all intact is reused unwritten. */
    juce::String generator;
    /** Writes a complete skin root into the folder it is given. */
    std::function<void (const juce::File& skinRoot)> writeRoot;
    /** Checks a store's skin root once it lies at its final place; a text
        that is not empty refuses the store (it is removed again). */
    std::function<juce::String (const juce::File& skinRoot)> checkRoot;
};

struct ArtworkInstallResult
{
    juce::String storeId;
    juce::File store;
    bool reused = false;
    /** Store folders removed because no installed bundle names them. */
    juce::StringArray removedStores;
};

/** Installs the shared artwork store and points the bundle at it: reuses an
    intact store of the same generator, else writes a new one into a hidden
    staging folder beside the stores and renames it to its id; writes the
    bundle's reference file; then removes every store that no installed
    bundle references and any staging folder left behind. Throws
    std::runtime_error when a step fails; a store that fails its check is
    never referenced. */
ArtworkInstallResult installSharedArtwork (const ArtworkInstallRequest& request);

/** True when every file the store's inventory lists is present below its
    skin root with the listed size and digest, and the inventory hashes to
    the store's name. */
bool storeIsIntact (const juce::File& store);
} // namespace quarmelo::skinart
