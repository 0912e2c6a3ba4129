#include "UI/Skin/ExpansionBankSkinChecks.h"

#include "UI/Skin/ExpansionSkinPackage.h"
#include "UI/Skin/SkinLocation.h"

namespace vornith::skin::native
{
namespace
{
state::banks::BankSkin bankSkinOf (const ExpansionSkinPackage& package)
{
    state::banks::BankSkin skin;
    skin.id = package.id;
    skin.descriptor = package.metadata;
    skin.folder = package.folder;
    skin.descriptorSha256 = package.manifestSha256;

    for (const auto& resource : package.files)
        skin.files.push_back ({ resource.path, resource.sha256, resource.bytes });

    return skin;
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
    // The descriptor that was read decides which bytes must be there.
    auto package = ExpansionSkinPackage::parse (skin.descriptor);
    package.folder = skin.folder;
    package.manifestSha256 = skin.descriptorSha256;
    package.validate (resolveNativeSkinRoot(), expansionProofPermitted(), cancel, nullptr, true);
}

void ExpansionBankSkinChecks::installForProcess()
{
    state::banks::BankSkinChecks::install (std::make_shared<ExpansionBankSkinChecks>());
}
} // namespace vornith::skin::native
