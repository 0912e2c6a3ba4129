/*
 * Builds a fake installed plug-in and the artwork store it refers to, named by content. Skin files
 * are gathered in memory; write() turns them into inventory bytes, hashes those for the store's
 * folder name, then writes the inventory, the skin files and lastly the reference holding that
 * hash. Store paths are made from storeId, so they are meaningful only after write(). A file that
 * does not end up with the intended size throws instead of leaving a half-built layout to be
 * tested.
 */
#include "SharedStoreFixture.h"

#include "State/Files/Sha256Hex.h"

#include <unistd.h>

#include <stdexcept>

namespace quarmelo::test
{
namespace
{
juce::MemoryBlock utf8Of (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // replaceWithData deletes the file when given nothing, so an empty file
    // is created instead.
    const auto written = bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                         : file.getParentDirectory().createDirectory().wasOk()
                                               && file.replaceWithData (bytes.getData(), bytes.getSize());

    if (! written || file.getSize() != static_cast<juce::int64> (bytes.getSize()))
        throw std::runtime_error ("fixture: cannot write " + file.getFullPathName().toStdString());
}
} // namespace

SharedStoreFixture::SharedStoreFixture (juce::File baseFolder) : base (std::move (baseFolder)) {}

SharedStoreFixture& SharedStoreFixture::withSkinFile (const juce::String& path, const juce::String& content, bool listed)
{
    skinFiles[path] = { content, listed };
    return *this;
}

juce::MemoryBlock SharedStoreFixture::inventoryBytes() const
{
    if (rawInventory.has_value())
        return *rawInventory;

    juce::DynamicObject::Ptr files (new juce::DynamicObject());

    for (const auto& [path, file] : skinFiles)
    {
        // Unlisted files are skipped here but still written by write(), so a store can hold a file
        // its inventory does not name.
        if (! file.second)
            continue;

        juce::DynamicObject::Ptr entry (new juce::DynamicObject());
        entry->setProperty ("bytes", static_cast<juce::int64> (file.first.getNumBytesAsUTF8()));
        entry->setProperty ("sha256", vornith::state::sha256HexOfText (file.first));
        files->setProperty (path, entry.get());
    }

    juce::DynamicObject::Ptr inventory (new juce::DynamicObject());
    inventory->setProperty ("schema", "quarmelo-shared-artwork-inventory/v1");
    inventory->setProperty ("files", files.get());

    // Runs before the bytes are hashed, so an edited inventory still matches its store's name and
    // just its content is at fault.
    if (editInventory)
        editInventory (*inventory);

    return utf8Of (juce::JSON::toString (inventory.get()));
}

SharedStoreFixture& SharedStoreFixture::write()
{
    const auto inventoryData = inventoryBytes();
    // Must come before the writes below, whose paths contain it.
    storeId = vornith::state::sha256Hex (inventoryData);

    writeBytes (bundleImage(), {});
    writeBytes (inventory(), inventoryData);
    skinRoot().createDirectory();

    for (const auto& [path, file] : skinFiles)
        writeBytes (skinRoot().getChildFile (path), utf8Of (file.first));

    juce::DynamicObject::Ptr referenceObject (new juce::DynamicObject());
    referenceObject->setProperty ("schema", "quarmelo-shared-artwork-reference/v1");
    referenceObject->setProperty ("storeId", storeId);

    // Runs after hashing, so an edit to storeId changes the reference alone; the folder keeps the
    // name of the real digest.
    if (editReference)
        editReference (*referenceObject);

    writeBytes (reference(), utf8Of (juce::JSON::toString (referenceObject.get())));
    return *this;
}

juce::File SharedStoreFixture::bundleImage() const
{
    return base.getChildFile ("QUARMELO.vst3/Contents/x86_64-linux/QUARMELO.so");
}

juce::File SharedStoreFixture::resources() const
{
    return base.getChildFile ("QUARMELO.vst3/Contents/Resources/QUARMELO");
}

juce::String SharedStoreFixture::manifest (const juce::String& schema, const juce::String& id, const juce::var& proofOnly)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("schema", schema);
    object->setProperty ("id", id);

    if (! proofOnly.isVoid())
        object->setProperty ("proofOnly", proofOnly);

    return juce::JSON::toString (object.get(), true);
}

void SharedStoreFixture::writeSparse (const juce::File& file, juce::int64 size)
{
    // truncate() needs an existing file. Growing an empty one leaves a hole that reads as zeros.
    writeBytes (file, {});

    if (::truncate (file.getFullPathName().toRawUTF8(), static_cast<off_t> (size)) != 0)
        throw std::runtime_error ("fixture: cannot size " + file.getFullPathName().toStdString());
}
} // namespace quarmelo::test
