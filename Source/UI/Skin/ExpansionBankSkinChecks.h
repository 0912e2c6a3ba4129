#pragma once

#include "State/Banks/BankSkin.h"

namespace vornith::skin::native
{
/** The library's bank code reaches expansion skins through this: parsing,
    reading, id admission and the full validation against the built-in skin
    root with this process's proof switch. */
class ExpansionBankSkinChecks final : public state::banks::BankSkinChecks
{
public:
    state::banks::BankSkin parse (const juce::var& descriptor) const override;
    state::banks::BankSkin read (const juce::File& folder) const override;
    void requireAvailableId (const juce::File& userFolder, const juce::String& id) const override;
    void validate (const state::banks::BankSkin& skin, const CancelTest& cancel) const override;
    std::shared_ptr<const Package> validateKeepingArtwork (const state::banks::BankSkin& skin,
                                                           const CancelTest& cancel) const override;
    void verifyFiles (const state::banks::BankSkin& skin, const CancelTest& cancel) const override;
    InstalledSkin admitInstalled (const state::banks::BankSkin& skin, const CancelTest& cancel) const override;
    juce::String manifestSha256Of (const Package& artwork) const override;
    std::vector<state::banks::BankSkin> discover (const juce::File& userFolder) const override;

    /** Installs these checks for the whole process. */
    static void installForProcess();
};
} // namespace vornith::skin::native
