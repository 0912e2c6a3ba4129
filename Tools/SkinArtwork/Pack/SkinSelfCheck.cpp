/*
 * Loads the pages, macro knobs and expansions of a skin root through the native skin loaders and
 * compares what they decode with fixed budgets. runSelfCheck makes one SelfCheckRun, which checks
 * the store metadata, then the built-in skins, the matrix macros and the expansions, as far as the
 * scope asks for them. Each successful load passes through record, which adds a line to the shared
 * result and reports progress. The first problem is thrown as a Refusal, which run turns into the
 * result's failure, so later checks do not take place. allPedalOrders supplies the effects-page
 * layouts, with the default first.
 */
#include "SkinSelfCheck.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/ExpansionSkinPackage.h"
#include "UI/Skin/KeyboardArt.h"
#include "UI/Skin/MatrixMacroArtwork.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinId.h"
#include "UI/Skin/SkinManifests.h"

#include <algorithm>
#include <array>
#include <exception>
#include <numeric>

namespace quarmelo::skinart
{
namespace native = vornith::skin::native;

namespace
{
constexpr std::uint64_t mebibyte = 1024 * 1024;
// 1024 times 1048576 is 1073741824 bytes, or 1 GiB. checkExpansion spells out this limit and the
// file limit in its message, so the text has to change with the constants.
constexpr std::uint64_t expansionBudget = 1024 * mebibyte;
constexpr int largestExpansionFiles = 8192;

/** The failure a run ends with; carries the loader's sentence unchanged. */
struct Refusal
{
    juce::String where, sentence;
};

// Good for one run, since run moves the result out. It keeps a reference to the scope, which must
// outlive it.
class SelfCheckRun
{
public:
    SelfCheckRun (const juce::File& rootToCheck, const SelfCheckScope& scopeToUse) : root (rootToCheck), scope (scopeToUse) {}

    SelfCheckResult run()
    {
        try
        {
            checkStoreMetadata();
            if (scope.builtInSkins)
                for (auto skin : { vornith::skin::SkinId::silverConsole, vornith::skin::SkinId::emberWalnut,
                                   vornith::skin::SkinId::blackConsole })
                    checkSkin (skin);
            if (scope.matrixMacros)
                checkMatrixMacros();
            for (const auto& expansion : scope.expansions)
                checkExpansion (expansion);
        }
        catch (const Refusal& refusal)
        {
            // The lines recorded before the refusal stay in the result, so a failed run still
            // shows how far it got.
            result.failure = SelfCheckFailure { refusal.where, refusal.sentence };
        }
        return std::move (result);
    }

private:
    /** Runs one loader; a std::exception becomes the run's refusal with its
        message as the sentence. */
    template <typename Load>
    auto attempt (const juce::String& where, Load&& load)
    {
        try
        {
            return load();
        }
        catch (const std::exception& e)
        {
            // The message is read as UTF-8 so that paths and other text beyond ASCII survive.
            throw Refusal { where, juce::String::fromUTF8 (e.what()) };
        }
    }

    // Stores and reports the line first and tests the budget afterwards, so the figure that breaks
    // the budget is still seen. `started` is in milliseconds and the line holds seconds: 2500 to
    // 4000 gives 1.5.
    void record (const juce::String& what, std::uint64_t decoded, std::uint64_t budget, double started,
                 bool onDisk = false)
    {
        SelfCheckLine line { what, decoded, budget, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, onDisk };
        result.lines.push_back (line);
        if (scope.progress)
            scope.progress (line);
        // A budget of 0 means no limit, and decoding exactly the budget passes.
        if (budget > 0 && decoded > budget)
            throw Refusal { what, "decoded " + juce::String ((juce::int64) decoded) + " bytes, over the budget of "
                                      + juce::String ((juce::int64) budget) };
    }

    static double now() { return juce::Time::getMillisecondCounterHiRes(); }

    void checkStoreMetadata()
    {
        if (! native::verifySharedArtworkMetadata (root))
            throw Refusal { root.getFullPathName(), "Installed shared artwork metadata differs from this build" };
    }

    // A skin without a main-page manifest is passed over unless the scope requires it, and its
    // effects page is then not looked at either. A missing effects page follows the same rule.
    void checkSkin (vornith::skin::SkinId skin)
    {
        const juce::String name = vornith::skin::skinIdentifier (skin);
        const auto manifest = native::availableSkinManifest (root, skin, false);

        if (manifest == juce::File())
        {
            if (scope.requiredSkins.contains (name))
                throw Refusal { name, "no finished main-page manifest is offered" };
            return;
        }

        checkMainPackage (name, manifest);

        const auto effects = native::availableEffectsSkinManifest (root, skin, false);
        if (effects == juce::File())
        {
            if (scope.requiredSkins.contains (name))
                throw Refusal { name + "/effects", "no finished effects-page manifest is offered" };
            return;
        }
        checkEffects (name, effects);
    }

    void checkMainPackage (const juce::String& name, const juce::File& manifest)
    {
        const auto started = now();
        const auto where = name + "/" + manifest.getFileName();
        const auto package = attempt (where, [&]
        {
            // The digest is computed from the manifest as it lies on disk now, inside attempt, so
            // a failure to hash is refused under the same name as a failure to load.
            return native::Package::load (manifest, kembrot::ui::runtime::artworkFileSha256 (manifest), {});
        });
        record (where, package->decodedBytes, native::Package::decodedBudget, started);

        // The keyboard has a budget of its own. Its time counts from the same start, so it
        // includes loading the package.
        if (package->keyboard != nullptr)
            record (name + " keyboard", package->keyboard->decodedBytes, native::keyboardDecodedBudget, started);
    }

    // Loads the effects page once per pedal order and reports one line with the largest decoded
    // size. With allOrders off, only the first order is tried.
    void checkEffects (const juce::String& name, const juce::File& descriptor)
    {
        const auto sha256 = attempt (name + "/effects", [&] { return kembrot::ui::runtime::artworkFileSha256 (descriptor); });
        auto orders = allPedalOrders();
        // Relies on allPedalOrders putting the default order first.
        if (! scope.allOrders)
            orders.resize (1);

        std::shared_ptr<const native::EffectsSkinPackage> previous;
        std::uint64_t largest = 0, budget = 0;
        const auto started = now();

        for (const auto& positions : orders)
        {
            const auto where = name + "/effects order " + describeOrder (positions);
            auto loaded = attempt (where, [&]
            {
                // Hands the package of the preceding order to the loader; the first order has
                // none, so it passes null.
                return native::EffectsSkinPackage::loadShared (descriptor, sha256, positions, {}, previous);
            });
            budget = loaded->selectsDestinations ? native::EffectsSkinPackage::selectionDecodedBudget
                                                 : native::EffectsSkinPackage::version1DecodedBudget;
            // Orders within budget get no line of their own. One above it goes to record, which
            // throws and so names the exact order.
            if (loaded->decodedBytes > budget)
                record (where, loaded->decodedBytes, budget, started);
            largest = std::max (largest, loaded->decodedBytes);
            previous = std::move (loaded);
        }
        record (name + "/effects (" + juce::String ((int) orders.size()) + " orders, largest)", largest, budget, started);
    }

    void checkMatrixMacros()
    {
        const auto manifest = root.getChildFile ("matrix/macros.json");
        const auto started = now();
        const auto artwork = attempt ("matrix/macros.json",
                                      [&] { return native::MatrixMacroArtwork::load (manifest, false, {}); });
        record ("matrix/macros.json", artwork->decodedBytes, native::MatrixMacroArtwork::decodedBudget, started);
    }

    // Reads the package, tests its listed size and file count, and only then validates it against
    // the skin root, so an oversized package is refused before that work. The sizes are those of
    // the files on disk, not decoded pictures.
    void checkExpansion (const juce::File& folder)
    {
        const auto started = now();
        const auto where = "expansion " + folder.getFullPathName();
        const auto package = attempt (where, [&] { return native::ExpansionSkinPackage::read (folder); });

        std::uint64_t listed = 0;
        for (const auto& file : package.files)
            listed += (std::uint64_t) file.bytes;
        // Both limits are inclusive: 8192 files pass and 8193 are refused.
        if (listed > expansionBudget || (int) package.files.size() > largestExpansionFiles)
            throw Refusal { where, "holds " + juce::String ((int) package.files.size()) + " files of "
                                       + juce::String ((juce::int64) listed) + " bytes, over 8192 files or 1 GiB" };

        attempt (where, [&]
        {
            package.validate (root, false, {}, nullptr, true);
            return 0;
        });
        record ("expansion " + package.id + " (" + juce::String ((int) package.files.size()) + " files, all orders)",
                listed, expansionBudget, started, true);
    }

    // Joins the positions in engine order. These are board coordinates as passed to the loader,
    // not slot numbers.
    static juce::String describeOrder (const std::array<int, 5>& positions)
    {
        juce::StringArray parts;
        for (auto x : positions)
            parts.add (juce::String (x));
        return parts.joinIntoString (",");
    }

    const juce::File root;
    const SelfCheckScope& scope;
    SelfCheckResult result;
};
} // namespace

// Returns all 5! = 120 layouts, indexed by engine, with the default one at the front.
std::vector<std::array<int, 5>> allPedalOrders()
{
    // slots[e] is the board slot of effect engine e; the default rack order
    // puts saturation, lo-fi, modulation, delay, reverb left to right.
    std::array<int, 5> slots { 0, 1, 2, 3, 4 };
    std::vector<std::array<int, 5>> orders;

    do
    {
        std::array<int, 5> positions {};
        // An engine in slot 2, for example, lies at firstSlotOrigin plus twice slotPitch.
        for (size_t engine = 0; engine < 5; ++engine)
            positions[engine] = native::EffectsSkinPackage::firstSlotOrigin
                                + native::EffectsSkinPackage::slotPitch * slots[engine];
        orders.push_back (positions);
    } while (std::next_permutation (slots.begin(), slots.end()));

    const auto first = std::find (orders.begin(), orders.end(), native::EffectsSkinPackage::defaultPositions);
    // Moves the default to the front and keeps the rest in sequence: A, B, D, C with D as the
    // default becomes D, A, B, C. defaultPositions has to be one of the generated layouts, as
    // `first + 1` needs a real element.
    std::rotate (orders.begin(), first, first + 1);
    return orders;
}

FolderSize measureFolder (const juce::File& folder)
{
    FolderSize size;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        ++size.files;
        size.bytes += (std::uint64_t) entry.getFileSize();
    }
    return size;
}

SelfCheckResult runSelfCheck (const juce::File& skinRoot, const SelfCheckScope& scope)
{
    // The run ends within this statement, so holding the scope by reference is enough.
    return SelfCheckRun (skinRoot, scope).run();
}
} // namespace quarmelo::skinart
