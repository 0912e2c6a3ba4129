// Feeds arbitrary bytes to the installed-content readers as the
// "install.json" of one package beside the package's real files. Beyond a
// crash, hang or sanitizer report, a finding is: a damaged package named
// without a sentence, an item that points outside its package folder, or a
// listing that fails as a whole or disagrees with the receipt listing about
// whether the receipt is sound.

#include "ReceiptFuzzPackage.h"
#include "../ScratchFolder.h"

#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentReceipts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
using vornith::state::ContentLibrary;

/** The receipt listing agrees with the installed listing: it holds the
    package exactly when the package was listed, and every item it then
    reads lies inside the package. */
void requireReceiptsAgree (const juce::File& userFolder, const juce::File& package, bool listed)
{
    try
    {
        const auto found = vornith::state::content::receipts (userFolder);

        if (found.size() != (listed ? 1u : 0u))
            __builtin_trap();

        for (const auto& [folder, receipt] : found)
            for (const auto& item : vornith::state::content::readInstalledItems (folder, receipt, {}))
                if (! item.file.isAChildOf (package))
                    __builtin_trap();
    }
    catch (const std::exception&)
    {
        __builtin_trap();
    }
}

/** The listing the library shows never fails on a package: it lists the
    package's items, all inside it, or names the package as damaged. */
bool listingAccepts (const juce::File& userFolder, const juce::File& package)
{
    try
    {
        const auto content = vornith::state::content::readInstalledContent (userFolder);

        if (content.receipts.size() + (size_t) content.notices.size() != 1)
            __builtin_trap();

        // A damaged package is named with the sentence of what is wrong.
        for (const auto& notice : content.notices)
            if (notice.fromLastOccurrenceOf (": ", false, false).trim().isEmpty())
                __builtin_trap();

        for (const auto& item : ContentLibrary::installed (userFolder))
            if (! item.file.isAChildOf (package))
                __builtin_trap();

        return content.receipts.size() == 1;
    }
    catch (const std::exception&)
    {
        __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    quarmelo::fuzz::useEmptyFactoryLibrary();

    const auto work = quarmelo::fuzz::scratchFolder().getChildFile ("receipt");
    work.deleteRecursively (false);
    const auto userFolder = work.getChildFile ("Presets/User");
    userFolder.createDirectory();

    const auto package = ContentLibrary::rootForUser (userFolder)
                             .getChildFile (quarmelo::fuzz::ReceiptFuzzPackage::folderName());
    quarmelo::fuzz::ReceiptFuzzPackage::writeFiles (package);
    package.getChildFile ("install.json").replaceWithData (data, size);

    requireReceiptsAgree (userFolder, package, listingAccepts (userFolder, package));

    return 0;
}
