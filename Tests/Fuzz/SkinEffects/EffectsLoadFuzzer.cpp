// Feeds effects skin descriptors (and composite source manifests) to the
// effects reader and the order selection. The art of three small skins is
// written once (EffectsFuzzInput.h); each input replaces only the
// descriptor and the composite manifest, and the harness gives every file
// reference the true digest of the file it names, and the call the
// descriptor's own digest, so the fuzzer reaches the checks behind the
// digests. A crash, hang, sanitizer report or unbounded allocation is a
// finding; so is a package that breaks the rules the reader promises.

#include "EffectsFuzzInput.h"
#include "SkinPackageFuzzInput.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/SkinFileReads.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace
{
using vornith::skin::native::EffectsPositions;
using vornith::skin::native::EffectsSkinPackage;

juce::String writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
    return kembrot::ui::runtime::artworkFileSha256 (file);
}

void requireSelected (const EffectsSkinPackage& package, const EffectsPositions& positions)
{
    const auto budget = package.selectsDestinations ? EffectsSkinPackage::selectionDecodedBudget
                                                    : EffectsSkinPackage::version1DecodedBudget;
    bool broken = package.decodedBytes > budget || package.chassis == nullptr;

    if (package.selectsDestinations)
        broken = broken || ! package.hasDestinations (positions) || package.residentPositions() != positions;

    for (const auto& pedal : package.pedals)
        broken = broken || pedal.view == nullptr;

    if (broken)
        __builtin_trap();
}

void requireProjection (const EffectsSkinPackage& package, const EffectsPositions& positions)
{
    const auto projection = package.projectionFor (positions);
    const auto& size = projection["framing"]["fullRenderSize"];

    if (projection["controls"].getArray() == nullptr || (int) size[0] != package.canvas.x || (int) size[1] != package.canvas.y)
        __builtin_trap();
}

/** The skins' art is written once and never changes, so each file is
    digested once; the files an input writes are digested every time. */
juce::String digestOf (const juce::File& file, const juce::File& folder)
{
    static std::map<juce::String, juce::String> digests;

    if (file == folder.getChildFile ("effects.json") || file == folder.getChildFile ("composite/source.json"))
        return kembrot::ui::runtime::artworkFileSha256 (file);

    auto& digest = digests[file.getFullPathName()];

    if (digest.isEmpty())
        digest = kembrot::ui::runtime::artworkFileSha256 (file);

    return digest;
}

/** The last package lives on, so the next input finds the chassis and
    views it shares in the Package cache instead of decoding them again. */
std::shared_ptr<const EffectsSkinPackage>& lastPackage()
{
    static std::shared_ptr<const EffectsSkinPackage> kept;
    return kept;
}
} // namespace

// The three skins take tens of seconds to write under the sanitizers. They
// are written before fuzzing starts, where libFuzzer does not time them:
// written on first use, that time fell to whatever input came first, and
// every fork of a long campaign reported that input as a timeout.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    quarmelo::test::effectsFuzzSkin (0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = quarmelo::test::decodeEffectsLoadInput (data, size);

    if (! input)
        return 0;

    const auto folder = quarmelo::test::effectsFuzzSkin (input->skin);

    if (input->composite)
        writeText (folder.getChildFile ("composite/source.json"), *input->composite);

    auto descriptorText = input->descriptor;
    const juce::MemoryBlock descriptorBytes (descriptorText.toRawUTF8(), descriptorText.getNumBytesAsUTF8());
    const auto parsed = vornith::skin::native::parseSkinJson (descriptorBytes);

    if (parsed.getDynamicObject() != nullptr)
    {
        quarmelo::test::recomputeFileDigests (parsed, folder, { "manifest", "path" },
                                              [&folder] (const juce::File& file) { return digestOf (file, folder); });
        descriptorText = juce::JSON::toString (parsed, true);
    }

    const auto descriptor = folder.getChildFile ("effects.json");
    const auto sha256 = writeText (descriptor, descriptorText);

    try
    {
        auto package = EffectsSkinPackage::loadImpl (descriptor, sha256, input->loadPositions, {}, true);
        requireSelected (*package, input->loadPositions);
        requireProjection (*package, input->loadPositions);
        lastPackage() = package;

        const auto selected = package->selectDestinations (input->selectPositions, {});
        requireSelected (*selected, package->selectsDestinations ? input->selectPositions : package->residentPositions());
        requireProjection (*selected, input->selectPositions);
    }
    catch (const std::runtime_error&)
    {
    }

    return 0;
}
