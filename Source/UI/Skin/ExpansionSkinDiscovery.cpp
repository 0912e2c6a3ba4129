/*
 * Builds the list of expansion skins that can be shown for a user folder, and decides whether a
 * new skin id may still be installed there. discover collects the skins kept inside bank folders,
 * then those of the content library, and settles duplicate ids in one Listing; banks go first
 * because a library skin is compared with what is already listed. A skin that fails a check throws
 * and is dropped alone, while the refusals of requireAvailableId reach its caller.
 */
#include "UI/Skin/ExpansionSkinPackage.h"

#include "State/Content/ContentLibrary.h"
#include "State/Files/UnchangedFileAnswers.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace vornith::skin::native
{
namespace
{
[[noreturn]] void refuse (const char* sentence)
{
    throw std::runtime_error (sentence);
}

bool newerThanProduct (const std::array<int, 3>& version)
{
    return version > ExpansionSkinPackage::productVersion;
}

enum class Artwork { finished, proof };

/** The manifest must say outright whether its artwork is only a proof; a
    manifest that does not say is never shown. */
Artwork readArtwork (const juce::File& manifest)
{
    const auto proofOnly = readJson (manifest, ExpansionSkinPackage::maximumManifestBytes)["proofOnly"];

    // A missing member reads as a void value, which is not a bool, so it is refused here even when
    // proofs are allowed.
    if (! proofOnly.isBool())
        refuse ("Expansion artwork is only a proof");

    return (bool) proofOnly ? Artwork::proof : Artwork::finished;
}

/** What each manifest read before said of its artwork. Discovery runs on
    every reload over skins that seldom change, and an effects manifest runs
    to hundreds of kilobytes of JSON, so the answer is kept while the file is
    unchanged: two manifests for each skin folder the user may have. */
Artwork artworkOf (const juce::File& manifest)
{
    static state::UnchangedFileAnswers<Artwork> answers (2 * ExpansionSkinPackage::maximumUserFolders);
    return answers.answerFor (manifest, readArtwork);
}

void requireFinishedArtwork (const juce::File& manifest, bool proofAllowed)
{
    if (artworkOf (manifest) == Artwork::proof && ! proofAllowed)
        refuse ("Expansion artwork is only a proof");
}

void requireShowable (const ExpansionSkinPackage& package, bool proofAllowed)
{
    if (newerThanProduct (package.minimumProductVersion))
        refuse ("Expansion skin needs a newer QUARMELO");

    requireFinishedArtwork (package.folder.getChildFile (package.main), proofAllowed);
    requireFinishedArtwork (package.folder.getChildFile (package.effects), proofAllowed);
}

/** The bank folders directly inside the user folder, in listing order; none
    once more than 4096 sub-folders exist (`tooMany` is then set). */
juce::Array<juce::File> bankFolders (const juce::File& userFolder, bool& tooMany)
{
    juce::Array<juce::File> folders;
    int seen = 0;
    tooMany = false;

    for (const auto& entry : juce::RangedDirectoryIterator (userFolder, false, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        // Counted before the filter below, so hidden folders use up the limit too.
        if (++seen > ExpansionSkinPackage::maximumUserFolders)
        {
            tooMany = true;
            return {};
        }

        const auto folder = entry.getFile();

        if (! folder.isSymbolicLink() && ! folder.getFileName().startsWithChar ('.'))
            folders.add (folder);
    }

    return folders;
}

// Gathers skins so that one id ends up naming one skin. An id marked ambiguous stays marked, even
// if a newer version replaces its entry later, and discover then drops the package.
struct Listing
{
    std::vector<ExpansionSkinPackage> packages;
    std::set<juce::String> ambiguous;

    // The pointer goes into the vector, so it holds only until the next append.
    ExpansionSkinPackage* find (const juce::String& id)
    {
        for (auto& package : packages)
            if (package.id == id)
                return &package;

        return nullptr;
    }

    void append (ExpansionSkinPackage package)
    {
        if ((int) packages.size() < ExpansionSkinPackage::maximumListed)
            packages.push_back (std::move (package));
    }

    // Two bank folders with one id are ambiguous even when their descriptors are identical.
    void addBankSkin (ExpansionSkinPackage package)
    {
        if (find (package.id) != nullptr)
            ambiguous.insert (package.id);
        else
            append (std::move (package));
    }

    // An identical descriptor keeps the listed entry. A different one is ambiguous against a
    // bank's skin, whatever the versions, and against an equal version. Otherwise the higher
    // version wins: with 3 listed, 5 replaces it and 2 is ignored.
    void addLibrarySkin (ExpansionSkinPackage package)
    {
        auto* listed = find (package.id);

        if (listed == nullptr)
            append (std::move (package));
        else if (listed->manifestSha256 == package.manifestSha256)
            return;
        else if (listed->folder.getFileName() == ".quarmelo-skin" || listed->version == package.version)
            ambiguous.insert (package.id);
        else if (package.version > listed->version)
            *listed = std::move (package);
    }
};
} // namespace

std::vector<ExpansionSkinPackage> ExpansionSkinPackage::discover (const juce::File& userFolder, bool proofAllowed)
{
    if (userFolder.isSymbolicLink())
        return {};

    bool tooMany = false;
    const auto folders = bankFolders (userFolder, tooMany);

    if (tooMany)
        return {};

    Listing listing;

    for (const auto& bankFolder : folders)
    {
        try
        {
            auto package = read (bankFolder.getChildFile (".quarmelo-skin"));
            requireShowable (package, proofAllowed);
            listing.addBankSkin (std::move (package));
        }
        catch (const std::exception&)
        {
        }
    }

    // The outer try covers the catalogue itself: if it cannot be read, the bank skins found so far
    // are still returned.
    try
    {
        for (const auto& item : state::ContentLibrary::installed (userFolder))
        {
            if (item.kind != state::content::skinKind)
                continue;

            try
            {
                auto package = read (item.file);

                // The catalogue's recorded hash must match the descriptor just read, or the entry
                // describes another skin.
                if (package.manifestSha256 != item.sha256)
                    refuse ("Installed skin descriptor changed");

                requireShowable (package, proofAllowed);
                listing.addLibrarySkin (std::move (package));
            }
            catch (const std::exception&)
            {
            }
        }
    }
    catch (const std::exception&)
    {
    }

    auto& packages = listing.packages;
    // Removed only after both sources are in, since a later skin can still make an earlier id
    // ambiguous.
    packages.erase (std::remove_if (packages.begin(), packages.end(), [&listing] (const ExpansionSkinPackage& p)
    {
        return listing.ambiguous.count (p.id) > 0;
    }), packages.end());

    std::stable_sort (packages.begin(), packages.end(), [] (const ExpansionSkinPackage& a, const ExpansionSkinPackage& b)
    {
        return a.name.compareIgnoreCase (b.name) < 0;
    });
    return packages;
}

void ExpansionSkinPackage::requireAvailableId (const juce::File& userFolder, const juce::String& id)
{
    if (! validId (id))
        refuse ("Invalid expansion skin ID");

    int installedSkins = 0;
    // The id is compared before the limit. The limit test refuses at the maximumListed-th
    // installed skin, so passing it leaves room for one more: were the maximum 3, two installed
    // skins pass and the third is refused.
    const auto count = [&installedSkins] (const juce::String& installedId, const juce::String& wanted)
    {
        if (installedId == wanted)
            refuse ("This expansion skin ID is already installed; existing artwork was retained");

        if (installedSkins >= maximumListed - 1)
            refuse ("The installed expansion skin limit has been reached");

        ++installedSkins;
    };

    for (const auto& item : state::ContentLibrary::installed (userFolder))
        if (item.kind == state::content::skinKind)
            count (item.id, id);

    bool tooMany = false;
    const auto folders = bankFolders (userFolder, tooMany);

    // Folders left unlisted could hold the wanted id, so this refuses where discover would return
    // an empty list.
    if (tooMany)
        refuse ("Too many user folders to audit expansion identity safely");

    for (const auto& bankFolder : folders)
    {
        const auto skinFolder = bankFolder.getChildFile (".quarmelo-skin");
        const auto descriptor = skinFolder.getChildFile ("package.json");

        if (! plainFile (descriptor, skinFolder))
            continue;

        juce::String installedId;

        try
        {
            // Only the descriptor is parsed, not its listed files, so a skin with missing artwork
            // still occupies its id.
            installedId = parse (readJson (descriptor, maximumDescriptorBytes)).id;
        }
        catch (const std::exception&)
        {
            continue;
        }

        // Outside the try, because the catch there would swallow the refusals that count throws.
        count (installedId, id);
    }
}
} // namespace vornith::skin::native
