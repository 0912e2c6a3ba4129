#pragma once

#include "PresetRig.h"
#include "SkinFixture.h"
#include "UI/Skin/ExpansionSkinPackage.h"

#include <juce_core/juce_core.h>

namespace quarmelo::test
{
/** The entries of a written archive, in archive order, and their texts. */
struct ArchiveContents
{
    explicit ArchiveContents (const juce::File& archive);

    juce::String text (const juce::String& entry) const;
    juce::var manifest() const { return juce::JSON::parse (text ("bank.json")); }

    juce::File file;
    juce::StringArray names;
};

/** The artwork stage of skin validation for one test: accepts every skin,
    refuses with a sentence, reports cancellation, or is the real layout
    check. The real file checks run before it. Also installs the real skin
    checks for the library. */
class ScopedSkinArtwork
{
public:
    enum class Mode { accept, refuse, cancel, real };
    explicit ScopedSkinArtwork (Mode mode);
    ~ScopedSkinArtwork();

private:
    vornith::skin::native::ExpansionSkinPackage::ArtworkStage saved;
};

/** Every path below the folder whose name begins with the prefix. */
juce::StringArray leftovers (const juce::File& folder, const juce::String& prefix);

/** Relative path and bytes of every file below the folder, sorted. */
juce::StringArray treeOf (const juce::File& folder);

/** A preset library with a user bank to export, import and delete. */
class BankRig : public PresetLibraryRig
{
public:
    /** Installs the real skin checks, as the plug-in does. */
    BankRig();

    /** Writes presets of a user bank into "<bank>/<CATEGORY>/<name>". */
    void writeBankPreset (const juce::String& bank, const juce::String& name, const juce::String& category,
                          float cutoff = 1000.0f);
    juce::File bankFolder (const juce::String& bank) const { return userFolder().getChildFile (bank); }
    juce::File exports() const { return scratch.child ("Exports"); }
    int userRowCount() const;
};
} // namespace quarmelo::test
