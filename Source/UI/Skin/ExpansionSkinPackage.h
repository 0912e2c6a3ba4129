#pragma once

#include "Build/ProductVersion.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/SkinPalette.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::skin::native
{
/** One expansion skin: user-installed artwork for the built-in layout, as its
    folder's descriptor "package.json" lists it. A plain value; parsing and
    reading test structure, paths and sizes only. Proving that the folder
    holds exactly the listed bytes is verifyFiles; proving that the artwork
    fits the built-in layout is validate.

    Every failure is a std::runtime_error carrying one sentence for the user. */
struct ExpansionSkinPackage
{
    struct Resource
    {
        juce::String path;
        juce::String sha256;
        juce::int64 bytes = 0;
    };

    using CancelTest = std::function<bool()>;

    /** The artwork stage of validate: everything after the file check. */
    using ArtworkStage = std::function<void (const ExpansionSkinPackage& package, const juce::File& layoutRoot,
                                             bool proofAllowed, const CancelTest& cancel,
                                             std::shared_ptr<const Package>* mainOut, bool checkAllOrders)>;

    static constexpr juce::int64 maximumDescriptorBytes = 4194304;
    static constexpr juce::int64 maximumResourceBytes = 536870912;
    static constexpr juce::int64 maximumTotalBytes = 1073741824;
    static constexpr juce::int64 maximumManifestBytes = 8388608;
    static constexpr juce::int64 maximumPreviewBytes = 524288;
    static constexpr int maximumResources = 8192;
    static constexpr int maximumFolderEntries = 24576;
    static constexpr int maximumListed = 64;
    static constexpr int maximumUserFolders = 4096;
    static constexpr int maximumValidatedKeys = 64;
    static constexpr std::array<int, 3> productVersion = build::productVersion;

    juce::String id;
    juce::String name;
    juce::String main;
    juce::String projection;
    juce::String effects;
    juce::String manifestSha256;
    juce::String author;
    juce::String preview;
    int version = 1;
    std::array<int, 3> minimumProductVersion { 0, 0, 0 };
    SkinPalette palette;
    juce::var metadata;
    juce::File folder;
    std::vector<Resource> files;

    //==============================================================================
    // Descriptor and folder (ExpansionSkinPackage.cpp)
    static ExpansionSkinPackage parse (const juce::var& descriptor);
    static ExpansionSkinPackage read (const juce::File& folder);
    /** The package of `folder` from bytes of its package.json read once:
        they are both parsed and hashed, so the manifest digest always names
        the descriptor that was used. */
    static ExpansionSkinPackage read (const juce::File& folder, const juce::MemoryBlock& descriptorBytes);
    static bool validId (const juce::String& text);
    static bool safePath (const juce::String& text);
    static bool plainFile (const juce::File& file, const juce::File& folder);
    static std::array<int, 3> parseProductVersion (const juce::String& text);
    static juce::String productVersionText (const std::array<int, 3>& version);
    juce::File previewFile() const;
    juce::String hashFor (const juce::String& path) const;

    //==============================================================================
    // Verification and validation (ExpansionSkinVerification.cpp)
    void verifyFiles (const CancelTest& cancel) const;
    juce::String revisionKey (const CancelTest& cancel) const;
    juce::String validationKey (const juce::File& layoutRoot, bool proofAllowed, const CancelTest& cancel) const;
    static bool wasValidated (const juce::String& key);
    static void markValidated (const juce::String& key);
    void validate (const juce::File& layoutRoot, bool proofAllowed, const CancelTest& cancel,
                   std::shared_ptr<const Package>* mainOut, bool checkAllOrders) const;

    /** The process-wide artwork stage of validate: the layout comparison
        and decode of validateExpansionArtwork. Tests that are about the
        callers of validate, not about artwork, put fakes here. */
    static ArtworkStage& artworkStage();

    //==============================================================================
    // Installed skins (ExpansionSkinDiscovery.cpp)
    static std::vector<ExpansionSkinPackage> discover (const juce::File& userFolder, bool proofAllowed);
    static void requireAvailableId (const juce::File& userFolder, const juce::String& id);
};

/** A JSON object file of 1 byte to `limit`, never a link; its nesting is
    bounded before the framework's recursive parser sees it. */
juce::var readJson (const juce::File& file, juce::int64 limit);

/** The bytes readJson reads, with its refusals. */
juce::MemoryBlock readJsonBytes (const juce::File& file, juce::int64 limit);

/** The JSON object readJson makes of bytes, with its refusals. */
juce::var parseJsonObject (const juce::MemoryBlock& bytes);

/** Objects with their keys in ascending order, recursively; arrays keep
    their order. */
juce::var canonical (const juce::var& value);

/** The two values written canonically as compact JSON are the same text. */
bool same (const juce::var& a, const juce::var& b);
} // namespace vornith::skin::native
