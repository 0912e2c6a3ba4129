#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>

namespace quarmelo::test
{
/** Writes, at test time, an installed factory skin layout into a folder of
    the test's own: a fake plug-in bundle whose resources hold the reference
    file "shared-artwork.json", and a stores folder with one shared artwork
    store, named by the SHA-256 of its "inventory.json", whose "skins" folder
    holds the given files. Every listed file goes into the inventory with its
    size and digest unless a knob says otherwise.

    The knobs edit the reference and the inventory just before they are
    written, so one fixture can show each way a store fails. */
class SharedStoreFixture
{
public:
    explicit SharedStoreFixture (juce::File base);

    /** Adds or replaces a file below the store's "skins" folder; listed in
        the inventory unless `listed` is false. */
    SharedStoreFixture& withSkinFile (const juce::String& path, const juce::String& content, bool listed = true);

    /** Writes the bundle, the store and the inventory. */
    SharedStoreFixture& write();

    /** Edits applied to the reference object and the inventory object just
        before they are written. */
    std::function<void (juce::DynamicObject&)> editReference;
    std::function<void (juce::DynamicObject&)> editInventory;

    /** When set, written as the inventory in place of the generated text
        (the store is still named by its digest). */
    std::optional<juce::MemoryBlock> rawInventory;

    juce::File bundleImage() const;  // <bundle>/Contents/x86_64-linux/QUARMELO.so
    juce::File resources() const;    // <bundle>/Contents/Resources/QUARMELO
    juce::File reference() const { return resources().getChildFile ("shared-artwork.json"); }
    juce::File storesFolder() const { return base.getChildFile ("stores"); }
    juce::File store() const { return storesFolder().getChildFile (storeId); }
    juce::File skinRoot() const { return store().getChildFile ("skins"); }
    juce::File inventory() const { return store().getChildFile ("inventory.json"); }

    juce::String storeId;

    /** The text of a minimal manifest with the given keys; a void proofOnly
        leaves the key out. */
    static juce::String manifest (const juce::String& schema, const juce::String& id, const juce::var& proofOnly);

    /** A file of `size` zero bytes that takes no disk space, for size caps. */
    static void writeSparse (const juce::File& file, juce::int64 size);

private:
    juce::MemoryBlock inventoryBytes() const;

    juce::File base;
    std::map<juce::String, std::pair<juce::String, bool>> skinFiles;
};
} // namespace quarmelo::test
