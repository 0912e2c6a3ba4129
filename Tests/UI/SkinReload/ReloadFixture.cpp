/*
 * Prepares the ground for skin reload tests: a temporary swap of the process-wide artwork stage,
 * reload requests, generated expansions and edited or padded files. An expansion from expansion()
 * goes through installExpansion() into the same user folder that request() passes on.
 */
#include "ReloadFixture.h"

#include "UI/Skin/ExpansionBankSkinChecks.h"
#include "UI/Skin/SkinLocation.h"

namespace quarmelo::test
{
using vornith::skin::native::ExpansionSkinPackage;

ScopedArtworkStage::ScopedArtworkStage (ExpansionSkinPackage::ArtworkStage stage)
    : previous (ExpansionSkinPackage::artworkStage())
{
    ExpansionSkinPackage::artworkStage() = std::move (stage);
}

ScopedArtworkStage::~ScopedArtworkStage()
{
    // Nested stages must end in reverse order, as scopes do, or an outer stage's saved value is
    // overwritten.
    ExpansionSkinPackage::artworkStage() = std::move (previous);
}

ReloadFixture::ReloadFixture()
{
    // The library finds bank skins through the checks the plug-in installs.
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
}

vornith::skin::SkinReloadRequest ReloadFixture::request (const juce::String& selected, bool effectsPage) const
{
    vornith::skin::SkinReloadRequest made;
    // Generation and token start at the same number.
    made.generation = 1;
    made.token = std::make_shared<std::atomic<std::uint64_t>> (1);
    made.skinRoot = vornith::skin::native::resolveNativeSkinRoot().getFullPathName();
    made.userFolder = user();
    made.selectedSkinId = selected;
    made.effectsPage = effectsPage;
    return made;
}

GeneratedExpansion& ReloadFixture::expansion (const juce::String& id)
{
    // Only one expansion is kept, so a second call destroys the first and references to it dangle.
    derived = std::make_unique<GeneratedExpansion> (root, id, "Derived");
    return *derived;
}

juce::File ReloadFixture::installExpansion (const GeneratedExpansion& skin) const
{
    return skin.writeAsBankSkin (user(), "Bank");
}

void ReloadFixture::editJson (const juce::File& file, const std::function<void (juce::var&)>& edit)
{
    auto value = juce::JSON::parse (file);
    edit (value);
    file.replaceWithText (juce::JSON::toString (value, true));
}

juce::MemoryBlock paddedTo (const juce::String& text, size_t size)
{
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The text must fit, because size - used is unsigned and would wrap round.
    jassert (bytes.getSize() <= size);
    const auto used = bytes.getSize();
    bytes.setSize (size, false);
    std::memset (static_cast<char*> (bytes.getData()) + used, ' ', size - used);
    return bytes;
}
} // namespace quarmelo::test
