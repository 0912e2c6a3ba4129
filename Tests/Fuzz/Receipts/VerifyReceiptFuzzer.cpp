// Feeds arbitrary bytes, read as a receipt, to the check that proves an
// installed package folder holds exactly what the receipt's ledger lists.
// Beyond a crash, hang or sanitizer report, a finding is: a refusal that is
// not one of the check's sentences, a pass for a ledger that does not name
// exactly the folder's files, or any change to the folder.

#include "ReceiptFuzzPackage.h"
#include "../ScratchFolder.h"

#include "State/Content/ContentReceiptCheck.h"
#include "Text/OutsideJson.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace
{
const juce::StringArray sentences { "Invalid installed file ledger.",
                                    "Installed content changed or is incomplete. Existing files were retained.",
                                    "Installed content has unexpected files. Existing files were retained." };

/** Relative path and size of every file below the folder. */
std::set<juce::String> treeOf (const juce::File& folder)
{
    std::set<juce::String> tree;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        tree.insert (entry.getFile().getRelativePathFrom (folder) + " " + juce::String (entry.getFileSize()));

    return tree;
}

/** The ledger's paths, or nothing when "files" is not an array. */
std::set<juce::String> ledgerPaths (const juce::var& receipt)
{
    std::set<juce::String> paths;

    if (const auto* files = receipt["files"].getArray())
        for (const auto& file : *files)
            paths.insert (file["path"].toString());

    return paths;
}

std::set<juce::String> packagePaths (const juce::File& folder)
{
    std::set<juce::String> paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (const auto path = entry.getFile().getRelativePathFrom (folder); path != "install.json")
            paths.insert (path);

    return paths;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto package = []
    {
        const auto folder = quarmelo::fuzz::scratchFolder().getChildFile ("package");
        quarmelo::fuzz::ReceiptFuzzPackage::writeFiles (folder);
        folder.getChildFile ("install.json").replaceWithText (quarmelo::fuzz::ReceiptFuzzPackage::receiptText());
        return folder;
    }();
    static const auto tree = treeOf (package);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto receipt = vornith::text::parseOutsideJson (text);

    try
    {
        vornith::state::content::verifyReceipt (package, receipt, {});

        if (ledgerPaths (receipt) != packagePaths (package))
            __builtin_trap();
    }
    catch (const std::exception& failure)
    {
        if (! sentences.contains (juce::String::fromUTF8 (failure.what())))
            __builtin_trap();
    }

    if (treeOf (package) != tree)
        __builtin_trap();

    return 0;
}
