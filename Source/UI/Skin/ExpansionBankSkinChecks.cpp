/*
 * Lets code that knows only the bank skin interface use the checks of ExpansionSkinPackage.
 * Packages that are parsed, read or discovered are copied out into plain BankSkin values. For
 * later checks the way back starts from the descriptor kept in that value, from which the package
 * is parsed anew.
 */
#include "UI/Skin/ExpansionBankSkinChecks.h"

#include "UI/Skin/ExpansionSkinPackage.h"
#include "UI/Skin/SkinLocation.h"

namespace vornith::skin::native
{
namespace
{
// The whole descriptor travels along as `metadata`, because packageOf rebuilds from it and ignores
// the copied id, name, versions and file list. Changing only those fields therefore does not
// change what is checked.
state::banks::BankSkin bankSkinOf (const ExpansionSkinPackage& package)
{
    state::banks::BankSkin skin;
    skin.id = package.id;
    skin.name = package.name;
    skin.version = package.version;
    skin.minimumProductVersion = package.minimumProductVersion;
    skin.descriptor = package.metadata;
    skin.folder = package.folder;
    skin.descriptorSha256 = package.manifestSha256;

    for (const auto& resource : package.files)
        skin.files.push_back ({ resource.path, resource.sha256, resource.bytes });

    return skin;
}
/** The package as the read skin describes it, in its folder. */
ExpansionSkinPackage packageOf (const state::banks::BankSkin& skin)
{
    // Parsing sees only the JSON, so the folder and the manifest digest have to be put back by
    // hand before the package can find its files.
    auto package = ExpansionSkinPackage::parse (skin.descriptor);
    package.folder = skin.folder;
    package.manifestSha256 = skin.descriptorSha256;
    return package;
}

// `artwork` is null when the caller wants only the verdict; otherwise it points to where the
// checked package is to be stored.
void validateSkin (const state::banks::BankSkin& skin, const state::banks::BankSkinChecks::CancelTest& cancel,
                   std::shared_ptr<const Package>* artwork)
{
    // The descriptor that was read decides which bytes must be there.
    packageOf (skin).validate (resolveNativeSkinRoot(), expansionProofPermitted(), cancel, artwork, true);
}
} // namespace

state::banks::BankSkin ExpansionBankSkinChecks::parse (const juce::var& descriptor) const
{
    return bankSkinOf (ExpansionSkinPackage::parse (descriptor));
}

state::banks::BankSkin ExpansionBankSkinChecks::read (const juce::File& folder) const
{
    return bankSkinOf (ExpansionSkinPackage::read (folder));
}

void ExpansionBankSkinChecks::requireAvailableId (const juce::File& userFolder, const juce::String& id) const
{
    ExpansionSkinPackage::requireAvailableId (userFolder, id);
}

void ExpansionBankSkinChecks::validate (const state::banks::BankSkin& skin, const CancelTest& cancel) const
{
    validateSkin (skin, cancel, nullptr);
}

std::shared_ptr<const Package> ExpansionBankSkinChecks::validateKeepingArtwork (const state::banks::BankSkin& skin,
                                                                                const CancelTest& cancel) const
{
    // Stays null unless the validation fills it in.
    std::shared_ptr<const Package> artwork;
    validateSkin (skin, cancel, &artwork);
    return artwork;
}

void ExpansionBankSkinChecks::verifyFiles (const state::banks::BankSkin& skin, const CancelTest& cancel) const
{
    packageOf (skin).verifyFiles (cancel);
}

// Marks the skin as validated without running validate here, so it is meant for a skin that has
// already passed. The rest of the result tells the caller where the main manifest lies, its listed
// digest and the parsed projection.
state::banks::BankSkinChecks::InstalledSkin ExpansionBankSkinChecks::admitInstalled (
    const state::banks::BankSkin& skin, const CancelTest& cancel) const
{
    const auto package = packageOf (skin);
    InstalledSkin installed;
    // The key is computed from the same skin root and proof permission that validateSkin passes
    // on, and must exist before it can be marked.
    installed.validationKey = package.validationKey (resolveNativeSkinRoot(), expansionProofPermitted(), cancel);
    ExpansionSkinPackage::markValidated (installed.validationKey);
    installed.mainManifestSha256 = package.hashFor (package.main);
    // `main` and `projection` are paths relative to the folder that packageOf restored.
    installed.mainManifest = package.folder.getChildFile (package.main);
    installed.projection = readJson (package.folder.getChildFile (package.projection),
                                     ExpansionSkinPackage::maximumManifestBytes);
    return installed;
}

juce::String ExpansionBankSkinChecks::manifestSha256Of (const Package& artwork) const
{
    return artwork.manifestSha256;
}

std::vector<state::banks::BankSkin> ExpansionBankSkinChecks::discover (const juce::File& userFolder) const
{
    std::vector<state::banks::BankSkin> skins;

    // The skins keep the order in which the discovery returned them; finding none gives an empty
    // list.
    for (const auto& package : ExpansionSkinPackage::discover (userFolder, true))
        skins.push_back (bankSkinOf (package));

    return skins;
}

void ExpansionBankSkinChecks::installForProcess()
{
    // One instance is enough, since the methods above use no members of their own.
    state::banks::BankSkinChecks::install (std::make_shared<ExpansionBankSkinChecks>());
}
} // namespace vornith::skin::native
