#pragma once

#include "GeneratedSkinRoot.h"
#include "TestFolders.h"

#include "UI/Skin/ExpansionSkinPackage.h"
#include "UI/SkinReload/SkinReloadRequest.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarmelo::test
{
/** Puts a fake in place of expansion validation's artwork stage for the
    life of the object, then puts the previous stage back. */
class ScopedArtworkStage
{
public:
    explicit ScopedArtworkStage (vornith::skin::native::ExpansionSkinPackage::ArtworkStage stage);
    ~ScopedArtworkStage();

private:
    vornith::skin::native::ExpansionSkinPackage::ArtworkStage previous;
};

/** A generated built-in skin root named by QUARMELO_SKIN_ROOT and a user
    preset folder of the test's own, with requests over both. */
class ReloadFixture : public testing::Test
{
public:
    /** Rewrites a JSON file through `edit`. */
    static void editJson (const juce::File& file, const std::function<void (juce::var&)>& edit);

protected:
    ReloadFixture();

    juce::File user() const { return scratch.child ("Presets/User"); }
    juce::File silver() const { return root.silverConsole(); }

    /** A request of generation 1 whose token still holds 1. */
    vornith::skin::SkinReloadRequest request (const juce::String& selected, bool effectsPage = false) const;

    /** Writes an expansion derived from the root as the skin of a bank. */
    GeneratedExpansion& expansion (const juce::String& id = "expansion.generated");
    juce::File installExpansion (const GeneratedExpansion& skin) const;

    ScratchFolder scratch;
    GeneratedSkinRoot root { scratch.child ("skins") };
    ScopedEnvironment skinRoot { "QUARMELO_SKIN_ROOT", scratch.child ("skins").getFullPathName().toRawUTF8() };
    ScopedEnvironment contentVariable { "QUARMELO_PRESET_FACTORY_FOLDER", nullptr };
    std::unique_ptr<GeneratedExpansion> derived;
};

/** `text` padded with spaces to exactly `size` bytes. */
juce::MemoryBlock paddedTo (const juce::String& text, size_t size);
} // namespace quarmelo::test
