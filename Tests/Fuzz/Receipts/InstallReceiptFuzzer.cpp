// Feeds arbitrary bytes to the installed-content readers as the
// "install.json" of one package beside the package's real files. Beyond a
// crash, hang or sanitizer report, a finding is: a refusal without a
// sentence, an item that points outside its package folder, or the listing
// failing as a whole or disagreeing with the strict reading about whether
// the receipt is sound.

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

void requireSentence (const std::exception& failure)
{
    if (juce::String (failure.what()).isEmpty())
        __builtin_trap();
}

/** The strict reading: every receipt and every item sound, each item inside
    its package, or one sentence. */
bool strictReadingAccepts (const juce::File& userFolder, const juce::File& package)
{
    try
    {
        for (const auto& [folder, receipt] : vornith::state::content::receipts (userFolder))
            for (const auto& item : vornith::state::content::readInstalledItems (folder, receipt, {}))
                if (! item.file.isAChildOf (package))
                    __builtin_trap();

        return true;
    }
    catch (const std::exception& failure)
    {
        requireSentence (failure);
        return false;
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
    static const bool noFactoryLibrary = []
    {
        // An absolute folder that holds nothing: no factory items join in.
        ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER",
                  quarmelo::fuzz::scratchFolder().getChildFile ("NoFactory").getFullPathName().toRawUTF8(), 1);
        return true;
    }();
    juce::ignoreUnused (noFactoryLibrary);

    const auto work = quarmelo::fuzz::scratchFolder().getChildFile ("receipt");
    work.deleteRecursively (false);
    const auto userFolder = work.getChildFile ("Presets/User");
    userFolder.createDirectory();

    const auto package = ContentLibrary::rootForUser (userFolder)
                             .getChildFile (quarmelo::fuzz::ReceiptFuzzPackage::folderName());
    quarmelo::fuzz::ReceiptFuzzPackage::writeFiles (package);
    package.getChildFile ("install.json").replaceWithData (data, size);

    if (strictReadingAccepts (userFolder, package) != listingAccepts (userFolder, package))
        __builtin_trap();

    return 0;
}
