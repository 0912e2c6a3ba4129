/*
 * Holds the process-wide skin checks behind a mutex and supplies a fallback for when none are
 * installed. Callers take the checks through current and use them outside the lock. With the
 * fallback, checking a skin throws, while discovery simply finds none.
 */
#include "State/Banks/BankSkin.h"

#include <mutex>
#include <stdexcept>

namespace vornith::state::banks
{
namespace
{
/** Without skin code nothing can prove a skin, so no skin is accepted. */
class RefusingSkinChecks final : public BankSkinChecks
{
public:
    BankSkin parse (const juce::var&) const override { refuse(); }
    BankSkin read (const juce::File&) const override { refuse(); }
    void requireAvailableId (const juce::File&, const juce::String&) const override { refuse(); }
    void validate (const BankSkin&, const CancelTest&) const override { refuse(); }
    std::shared_ptr<const skin::native::Package> validateKeepingArtwork (const BankSkin&,
                                                                      const CancelTest&) const override
    {
        refuse();
    }
    void verifyFiles (const BankSkin&, const CancelTest&) const override { refuse(); }
    InstalledSkin admitInstalled (const BankSkin&, const CancelTest&) const override { refuse(); }
    // These two answer empty instead of throwing, so asking for installed skins still works
    // without skin code.
    juce::String manifestSha256Of (const skin::native::Package&) const override { return {}; }
    std::vector<BankSkin> discover (const juce::File&) const override { return {}; }

private:
    // Being noreturn lets the overrides that promise a value end here without a return statement.
    [[noreturn]] static void refuse()
    {
        throw std::runtime_error ("This build cannot check expansion skins.");
    }
};

struct InstalledChecks
{
    std::mutex mutex;
    std::shared_ptr<const BankSkinChecks> checks = std::make_shared<RefusingSkinChecks>();
};

InstalledChecks& installedChecks()
{
    static InstalledChecks installed;
    return installed;
}
} // namespace

std::shared_ptr<const BankSkinChecks> BankSkinChecks::current()
{
    auto& installed = installedChecks();
    const std::lock_guard<std::mutex> lock (installed.mutex);
    // The returned copy shares ownership, so a caller's checks stay alive even if install replaces
    // them meanwhile.
    return installed.checks;
}

void BankSkinChecks::install (std::shared_ptr<const BankSkinChecks> checks)
{
    auto& installed = installedChecks();
    const std::lock_guard<std::mutex> lock (installed.mutex);
    // Passing null restores the refusing checks, so current never returns null.
    installed.checks = checks != nullptr ? std::move (checks) : std::make_shared<RefusingSkinChecks>();
}
} // namespace vornith::state::banks
