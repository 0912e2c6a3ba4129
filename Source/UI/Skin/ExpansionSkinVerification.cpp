#include "UI/Skin/ExpansionSkinPackage.h"

#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/ExpansionSkinValidation.h"

#include <deque>
#include <mutex>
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

void stopWhenCancelled (const ExpansionSkinPackage::CancelTest& cancel)
{
    if (cancel && cancel())
        refuse ("Expansion skin operation cancelled");
}

/** The names the folder must hold: the descriptor and every listed file. */
std::set<juce::String> expectedNames (const ExpansionSkinPackage& package)
{
    std::set<juce::String> names { "package.json" };

    for (const auto& resource : package.files)
        names.insert (resource.path);

    return names;
}

void requireUsableFolder (const juce::File& folder)
{
    if (! folder.isDirectory() || folder.isSymbolicLink())
        refuse ("Expansion directory is unavailable");
}

/** Walks the whole folder, links reported but never followed, and hands each
    file to `visit` with its path relative to the folder in "/" form. */
template <typename Visit>
void walkFolder (const juce::File& folder, const ExpansionSkinPackage::CancelTest& cancel, Visit&& visit)
{
    int entries = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        stopWhenCancelled (cancel);

        if (++entries > ExpansionSkinPackage::maximumFolderEntries)
            refuse ("Expansion directory has too many entries");

        const auto file = entry.getFile();

        if (file.isSymbolicLink())
            refuse ("Expansion contains a linked resource");

        if (! file.isDirectory())
            visit (file, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
    }
}

juce::String fileFingerprint (const juce::File& file)
{
    // A trusted status snapshot proves the bytes unchanged without reading
    // them; elsewhere only the content can.
    if (const auto status = state::FileStatus::take (file, false); status.valid)
    {
        juce::String text;

        for (const auto number : { (juce::uint64) status.device, status.inode, (juce::uint64) status.size,
                                   (juce::uint64) status.modifiedSeconds, (juce::uint64) status.modifiedNanoseconds,
                                   (juce::uint64) status.changedSeconds, (juce::uint64) status.changedNanoseconds })
            text << juce::String (number) << ":";

        return text;
    }

    juce::FileInputStream input (file);

    if (! input.openedOk())
        refuse ("Expansion resource unreadable");

    const auto digest = state::sha256HexOfStream (input);

    if (input.getStatus().failed())
        refuse ("Expansion resource read failed");

    return digest;
}

juce::String sha256OfLines (juce::StringArray lines)
{
    lines.sort (false);
    const auto joined = lines.joinIntoString ("\n\n");
    return state::sha256HexOfText (joined);
}

struct ValidatedKeys
{
    std::mutex mutex;
    std::deque<juce::String> keys;
};

ValidatedKeys& validatedKeys()
{
    static ValidatedKeys list;
    return list;
}
} // namespace

//==============================================================================
void ExpansionSkinPackage::verifyFiles (const CancelTest& cancel) const
{
    requireUsableFolder (folder);
    auto expected = expectedNames (*this);

    walkFolder (folder, cancel, [&expected] (const juce::File&, const juce::String& relative)
    {
        if (expected.erase (relative) == 0)
            refuse ("Expansion contains an unlisted resource");
    });

    if (! expected.empty())
        refuse ("Expansion resource is missing");

    for (const auto& resource : files)
    {
        stopWhenCancelled (cancel);
        const auto file = folder.getChildFile (resource.path);

        if (! plainFile (file, folder) || file.getSize() != resource.bytes)
            refuse ("Expansion resource size or path changed");

        juce::FileInputStream input (file);

        if (! input.openedOk())
            refuse ("Expansion resource unreadable");

        const auto digest = state::sha256HexOfStream (input);

        if (digest != resource.sha256 || input.getStatus().failed()
            || file.getSize() != resource.bytes)
            refuse ("Expansion resource checksum mismatch");
    }
}

juce::String ExpansionSkinPackage::revisionKey (const CancelTest& cancel) const
{
    requireUsableFolder (folder);
    auto expected = expectedNames (*this);
    juce::StringArray lines { folder.getFullPathName(), manifestSha256 };

    walkFolder (folder, cancel, [&] (const juce::File& file, const juce::String& relative)
    {
        if (expected.erase (relative) == 0 || ! plainFile (file, folder))
            refuse ("Expansion inventory changed");

        lines.add (relative + "\n" + fileFingerprint (file));
    });

    if (! expected.empty())
        refuse ("Expansion resource is missing");

    if (kembrot::ui::runtime::artworkFileSha256 (folder.getChildFile ("package.json")) != manifestSha256)
        refuse ("Expansion descriptor changed during discovery");

    return sha256OfLines (lines);
}

juce::String ExpansionSkinPackage::validationKey (const juce::File& layoutRoot, bool proofAllowed,
                                                  const CancelTest& cancel) const
{
    return layoutRoot.getFullPathName() + "\n" + (proofAllowed ? "1" : "0") + "\n" + id + "\n"
         + revisionKey (cancel);
}

bool ExpansionSkinPackage::wasValidated (const juce::String& key)
{
    auto& list = validatedKeys();
    const std::lock_guard<std::mutex> lock (list.mutex);
    return std::find (list.keys.begin(), list.keys.end(), key) != list.keys.end();
}

void ExpansionSkinPackage::markValidated (const juce::String& key)
{
    auto& list = validatedKeys();
    const std::lock_guard<std::mutex> lock (list.mutex);

    if (std::find (list.keys.begin(), list.keys.end(), key) != list.keys.end())
        return;

    if ((int) list.keys.size() >= maximumValidatedKeys)
        list.keys.pop_front();

    list.keys.push_back (key);
}

void ExpansionSkinPackage::validate (const juce::File& layoutRoot, bool proofAllowed, const CancelTest& cancel,
                                     std::shared_ptr<const Package>* mainOut, bool checkAllOrders) const
{
    verifyFiles (cancel);
    stopWhenCancelled (cancel);

    const auto stage = artworkStage();
    stage (*this, layoutRoot, proofAllowed, cancel, mainOut, checkAllOrders);
}

ExpansionSkinPackage::ArtworkStage& ExpansionSkinPackage::artworkStage()
{
    static ArtworkStage stage = validateExpansionArtwork;
    return stage;
}

//==============================================================================
juce::var canonical (const juce::var& value)
{
    if (auto* object = value.getDynamicObject())
    {
        juce::StringArray keys;

        for (const auto& property : object->getProperties())
            keys.add (property.name.toString());

        keys.sort (false);
        auto* sorted = new juce::DynamicObject();

        for (const auto& key : keys)
            sorted->setProperty (key, canonical (object->getProperty (key)));

        return juce::var (sorted);
    }

    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> copy;

        for (const auto& element : *array)
            copy.add (canonical (element));

        return copy;
    }

    return value;
}

bool same (const juce::var& a, const juce::var& b)
{
    return juce::JSON::toString (canonical (a), true, 15) == juce::JSON::toString (canonical (b), true, 15);
}
} // namespace vornith::skin::native
