// Feeds arbitrary bytes to the expansion skin descriptor parser, as a bank's
// "skin" member or an installed "package.json" would reach it: a crash, hang,
// sanitizer report or unbounded allocation is a finding, and so is a parse
// that accepts a listed path that could leave the skin folder.

#include "State/JsonNesting.h"
#include "UI/Skin/ExpansionSkinPackage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using vornith::skin::native::ExpansionSkinPackage;

    const auto text = juce::String::createStringFromData (data, (int) size);

    if (! vornith::state::jsonNestingWithin (text, 256))
        return 0;

    try
    {
        const auto package = ExpansionSkinPackage::parse (juce::JSON::parse (text));
        const juce::File folder ("/quarmelo-fuzz-skin");

        for (const auto& resource : package.files)
            if (! ExpansionSkinPackage::safePath (resource.path) || ! folder.getChildFile (resource.path).isAChildOf (folder))
                __builtin_trap();
    }
    catch (const std::runtime_error&)
    {
    }

    return 0;
}
