// Lays arbitrary descriptors out as the skins of preset banks in a user
// folder and lists them: the input's parts, separated by lines "====", are
// the "package.json" texts of up to eight bank skins (the listed files
// written with their listed sizes), and the first byte's lowest bit admits
// proof artwork.
//
// A crash, hang, sanitizer report or an exception escaping discovery is a
// finding, and so is a list that breaks what discovery promises: at most 64
// skins, each with a valid id of its own, sorted by name, every one a skin
// folder of a bank; or an admission check that fails without a sentence.

#include "ExpansionSkinFuzzLayout.h"
#include "../ScratchFolder.h"
#include "Text/TextFromBytes.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace
{
using vornith::skin::native::ExpansionSkinPackage;

constexpr int largestBankCount = 8;

void requireAListDiscoveryMayGive (const std::vector<ExpansionSkinPackage>& listed, const juce::File& userFolder)
{
    if ((int) listed.size() > ExpansionSkinPackage::maximumListed)
        __builtin_trap();

    std::set<juce::String> ids;

    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& package = listed[i];

        if (! ExpansionSkinPackage::validId (package.id) || ! ids.insert (package.id).second
            || package.folder.getFileName() != ".quarmelo-skin"
            || package.folder.getParentDirectory().getParentDirectory() != userFolder)
            __builtin_trap();

        if (i > 0 && listed[i - 1].name.compareIgnoreCase (package.name) > 0)
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    quarmelo::fuzz::useEmptyFactoryLibrary();

    if (size < 1)
        return 0;

    const bool proofAllowed = (data[0] & 1) != 0;
    // Copied as a file read gives them: the framework reads UTF-16 text
    // through 16-bit loads, and the input past its first byte lies at an odd
    // address that no file read hands out.
    const juce::MemoryBlock descriptorBytes (data + 1, size - 1);
    const auto text = vornith::text::textFromBytes (descriptorBytes.getData(), descriptorBytes.getSize());

    juce::StringArray descriptors { juce::String() };

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line == "====")
        {
            if (descriptors.size() == largestBankCount)
                break;

            descriptors.add ({});
        }
        else
        {
            descriptors.getReference (descriptors.size() - 1) << line << "\n";
        }
    }

    const auto work = quarmelo::fuzz::scratchFolder().getChildFile ("discovery");
    work.deleteRecursively (false);
    const auto userFolder = work.getChildFile ("Presets/User");
    userFolder.createDirectory();

    for (int i = 0; i < descriptors.size(); ++i)
        quarmelo::fuzz::layOutExpansionSkin (userFolder.getChildFile ("Bank" + juce::String (i) + "/.quarmelo-skin"),
                                             descriptors[i]);

    requireAListDiscoveryMayGive (ExpansionSkinPackage::discover (userFolder, proofAllowed), userFolder);

    try
    {
        ExpansionSkinPackage::requireAvailableId (userFolder, "expansion.fuzz");
    }
    catch (const std::runtime_error& refusal)
    {
        if (juce::String (refusal.what()).isEmpty())
            __builtin_trap();
    }

    return 0;
}
