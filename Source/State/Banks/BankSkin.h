#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::skin::native
{
/** The decoded main-page artwork of a skin. The library only holds it for
    whoever shows the skin next; its content belongs to the skin code. */
struct Package;
} // namespace vornith::skin::native

namespace vornith::state::banks
{
/** One file an expansion skin lists: path inside the skin folder, byte size
    and lower-case SHA-256 hex. */
struct SkinResource
{
    juce::String path;
    juce::String sha256;
    juce::int64 bytes = 0;
};

/** What a bank needs to know of an expansion skin: its id, its descriptor as
    parsed (carried into "bank.json" and written back as "package.json"), the
    files it lists, and, once read from a folder, that folder and the digest
    of its descriptor. */
struct BankSkin
{
    juce::String id;
    juce::String name;
    int version = 1;
    std::array<int, 3> minimumProductVersion { 0, 0, 0 };
    juce::var descriptor;
    std::vector<SkinResource> files;
    juce::File folder;
    juce::String descriptorSha256;
};

/** The skin checks banks rely on. The skin code lives in a layer above the
    library's, so it is handed in through this interface: the plug-in and
    the tools install the real checks, tests install fakes. Every function
    throws std::runtime_error with one sentence for the user. */
class BankSkinChecks
{
public:
    using CancelTest = std::function<bool()>;

    virtual ~BankSkinChecks() = default;

    /** Parses a descriptor; every listed path is safe to join to a folder. */
    virtual BankSkin parse (const juce::var& descriptor) const = 0;

    /** Reads the skin folder: descriptor, digest and listed file sizes. */
    virtual BankSkin read (const juce::File& folder) const = 0;

    /** Refuses an id that is invalid or already installed, or a skin beyond
        the installed-skin limit. */
    virtual void requireAvailableId (const juce::File& userFolder, const juce::String& id) const = 0;

    /** The full check of a read skin: exactly the listed bytes, and artwork
        that fits the built-in layout, against the built-in skin root and
        with the proof switch of this process. */
    virtual void validate (const BankSkin& skin, const CancelTest& cancel) const = 0;

    /** validate, handing back the decoded main-page artwork so that a skin
        just reviewed can be shown without decoding it again. */
    virtual std::shared_ptr<const skin::native::Package> validateKeepingArtwork (const BankSkin& skin,
                                                                              const CancelTest& cancel) const = 0;

    /** Proves that a read skin folder holds exactly the files its
        descriptor lists, with their sizes and SHA-256; no artwork check. */
    virtual void verifyFiles (const BankSkin& skin, const CancelTest& cancel) const = 0;

    /** What the editor needs to show a skin just installed without checking
        it again: the key under which it counts as validated, and where its
        main manifest and projection are. */
    struct InstalledSkin
    {
        juce::String validationKey;
        juce::String mainManifestSha256;
        juce::File mainManifest;
        juce::var projection;
    };

    /** Computes the validation key of an installed skin folder against the
        built-in skin root, with this process's proof switch, and marks it
        validated, so loading the skin later does not validate it again. */
    virtual InstalledSkin admitInstalled (const BankSkin& skin, const CancelTest& cancel) const = 0;

    /** The digest of the main manifest that decoded artwork was loaded from. */
    virtual juce::String manifestSha256Of (const skin::native::Package& artwork) const = 0;

    /** The installed expansion skins of the user folder (bank skins and
        content-package skins, proof artwork included): id, descriptor
        digest and folder of each. */
    virtual std::vector<BankSkin> discover (const juce::File& userFolder) const = 0;

    /** The checks in force; until some are installed every skin is refused. */
    static std::shared_ptr<const BankSkinChecks> current();

    /** Replaces the checks in force for the whole process. */
    static void install (std::shared_ptr<const BankSkinChecks> checks);
};
} // namespace vornith::state::banks
