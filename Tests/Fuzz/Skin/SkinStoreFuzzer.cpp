// Lays arbitrary text out as an installed skin layout and resolves it: a
// bundle reference file, a shared store's inventory and a manifest inside the
// store. The input's parts are separated by a line "====". To let the fuzzer
// reach the digest checks, "@STORE@" in the reference becomes the
// inventory's SHA-256, and "@SHA@" and "@BYTES@" in the inventory become the
// manifest's digest and size.
//
// A crash, hang or sanitizer report is a finding, and so is an exception
// escaping the never-throwing functions, or a root that is neither none nor
// the store's own "skins" folder.

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinLocation.h"
#include "UI/Skin/SkinManifests.h"
#include "Text/TextFromBytes.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace
{
using namespace vornith::skin::native;
using vornith::skin::SkinId;

juce::File scratchFolder()
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("quarmelo-fuzz-store-" + juce::String (::getpid()));
    return folder;
}

void write (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void exercise (const juce::File& resources, const juce::File& stores, const juce::File& storeRoot)
{
    const auto root = resolveArtworkResources (resources, stores);

    if (root != juce::File() && root != storeRoot)
        __builtin_trap();

    verifySharedArtworkMetadata (storeRoot);

    for (const auto skin : { SkinId::silverConsole, SkinId::emberWalnut, SkinId::blackConsole })
        for (const auto proof : { false, true })
        {
            availableSkinManifest (storeRoot, skin, proof);
            availableEffectsSkinManifest (storeRoot, skin, proof);
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto parts = juce::StringArray::fromTokens (vornith::text::textFromBytes (data, size), "\n", {});
    juce::StringArray sections { "", "", "" };
    int section = 0;

    for (const auto& line : parts)
    {
        if (line == "====" && section < 2)
            ++section;
        else
            sections.getReference (section) << line << "\n";
    }

    const auto manifest = sections[2];
    const auto inventory = sections[1].replace ("@SHA@", vornith::state::sha256HexOfText (manifest))
                               .replace ("@BYTES@", juce::String (manifest.getNumBytesAsUTF8()));
    const auto storeId = vornith::state::sha256HexOfText (inventory);
    const auto reference = sections[0].replace ("@STORE@", storeId);

    const auto base = scratchFolder();
    const auto resources = base.getChildFile ("QUARMELO.vst3/Contents/Resources/QUARMELO");
    const auto stores = base.getChildFile ("stores");
    const auto storeRoot = stores.getChildFile (storeId).getChildFile ("skins");

    if (reference.trim().isNotEmpty())
        write (resources.getChildFile ("shared-artwork.json"), reference);

    write (stores.getChildFile (storeId).getChildFile ("inventory.json"), inventory);
    write (storeRoot.getChildFile ("silver-console/skin.json"), manifest);
    write (storeRoot.getChildFile ("silver-console/effects/effects.json"), manifest);

    try
    {
        exercise (resources, stores, storeRoot);
    }
    catch (...)
    {
        __builtin_trap();
    }

    base.deleteRecursively();
    return 0;
}
