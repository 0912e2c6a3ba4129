/*
 * Helpers for bank tests: reading back a written archive, swapping the artwork stage of skin
 * validation, snapshotting folders and filling a user bank. ScopedSkinArtwork works on one shared
 * stage reached through ExpansionSkinPackage::artworkStage(), saving it on construction and
 * restoring it on destruction, so nested scopes must end in reverse order. The folder helpers
 * return plain string lists that a test can compare before and after an operation.
 */
#include "BankTestSupport.h"

#include "UI/Skin/ExpansionBankSkinChecks.h"

namespace quarmelo::test
{
using vornith::skin::native::ExpansionSkinPackage;

ArchiveContents::ArchiveContents (const juce::File& archive)
    : file (archive)
{
    juce::ZipFile zip (archive);

    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);
}

juce::String ArchiveContents::text (const juce::String& entry) const
{
    // The archive is reopened on each call, so the text comes from the file as it is now, while
    // names keeps the entries seen at construction.
    juce::ZipFile zip (file);
    // A missing entry gives index -1 and a null stream, which ends up as an empty string.
    const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (zip.getIndexOfFileName (entry)));
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
}

ScopedSkinArtwork::ScopedSkinArtwork (Mode mode)
    : saved (ExpansionSkinPackage::artworkStage())
{
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();

    // Real mode leaves the current stage in place; the destructor still writes the saved one back.
    if (mode == Mode::real)
        return;

    ExpansionSkinPackage::artworkStage() = [mode] (const ExpansionSkinPackage& package, const juce::File&, bool,
                                                   const ExpansionSkinPackage::CancelTest&,
                                                   std::shared_ptr<const vornith::skin::native::Package>* mainOut,
                                                   bool)
    {
        if (mode == Mode::refuse)
            throw std::runtime_error ("Expansion main layout differs from the supported contract");

        if (mode == Mode::cancel)
            throw std::runtime_error ("Expansion skin operation cancelled");

        // Accepted artwork is handed back as the decoded main page would be.
        if (mainOut != nullptr)
        {
            // Only the manifest hash is carried over; the other fields keep their defaults.
            auto decoded = std::make_shared<vornith::skin::native::Package>();
            decoded->manifestSha256 = package.manifestSha256;
            *mainOut = std::move (decoded);
        }
    };
}

ScopedSkinArtwork::~ScopedSkinArtwork()
{
    ExpansionSkinPackage::artworkStage() = saved;
}

juce::StringArray leftovers (const juce::File& folder, const juce::String& prefix)
{
    juce::StringArray found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().startsWith (prefix))
            found.add (entry.getFile().getFullPathName());

    return found;
}

juce::StringArray treeOf (const juce::File& folder)
{
    juce::StringArray tree;

    // Folders are listed too, so an empty one left behind shows up, as in "Mine/BASS dir"; files
    // end with their size in bytes.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        tree.add (entry.getFile().getRelativePathFrom (folder) + " "
                  + (entry.isDirectory() ? juce::String ("dir") : juce::String (entry.getFileSize())));

    // Directory iteration order is not guaranteed, so sorting makes two snapshots comparable.
    tree.sort (false);
    return tree;
}

BankRig::BankRig()
{
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
}

void BankRig::writeBankPreset (const juce::String& bank, const juce::String& name, const juce::String& category,
                               float cutoff)
{
    // Bank "Mine", category "BASS" and name "Sub" give Presets/User/Mine/BASS/Sub.quarmelopreset.
    writePreset ("Presets/User/" + bank + "/" + category + "/" + name + ".quarmelopreset", name, category, bank, cutoff);
}

int BankRig::userRowCount() const
{
    int count = 0;

    for (int i = 0; i < manager->getNumPresets(); ++i)
        count += manager->getPreset (i).factory ? 0 : 1;

    return count;
}
} // namespace quarmelo::test
