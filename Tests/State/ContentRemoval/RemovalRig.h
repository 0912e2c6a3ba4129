#pragma once

#include "InstallRig.h"

#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentReceipts.h"

#include <juce_core/juce_core.h>

namespace quarmelo::test
{
/** A scratch library whose packages are reviewed and installed as the import
    dialog does it, and whose banks carry skins as an imported bank does. */
class RemovalRig : public InstallRig
{
public:
    static constexpr const char* skinId = "expansion.test-skin";

    /** Reviews the folder and installs the chosen kinds of it. */
    Result install (const juce::File& library, unsigned int kinds = 15) const;

    /** A library "<id>" holding the preset "<presetName>" and the skin. */
    juce::File skinLibrary (const juce::String& id, const juce::String& presetName,
                            const SkinFixture& skin = SkinFixture (skinId, "Test Skin")) const;

    /** A library "<id>" holding only the skin. */
    juce::File skinOnlyLibrary (const juce::String& id, const SkinFixture& skin = SkinFixture (skinId, "Test Skin")) const;

    /** Writes the skin as the ".quarmelo-skin" folder of a bank folder. */
    juce::File bankSkin (const juce::String& bank, const SkinFixture& skin = SkinFixture (skinId, "Test Skin")) const;

    /** The package folders and receipts, newest first; damaged ones left out. */
    std::vector<vornith::state::content::Receipt> receipts() const;

    /** The ids of the kind's items of installed packages (not the factory
        library's), newest package first. */
    juce::StringArray installedIds (int kind) const;

    /** How many skin items the receipts list (a skin that two packages
        carry is listed by the library only once, but counted twice here). */
    int skinItemsInReceipts() const;

    /** Hidden entries of the content root whose names begin with the prefix. */
    juce::StringArray hiddenEntries (const juce::String& prefix) const;

    /** The sentence removeSkin throws, or its message. */
    juce::String remove (const juce::String& id, const vornith::state::ContentLibrary::CancelTest& cancel = {}) const;
};

/** Every package's ledger proves its folder: "" or the first sentence. */
juce::String verifyEveryPackage (const RemovalRig& rig);
} // namespace quarmelo::test
