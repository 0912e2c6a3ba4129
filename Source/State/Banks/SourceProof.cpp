/*
 * Records a file's identity when an import begins and compares it again before the import is
 * accepted. Where the file system gives a trusted revision, that is compared; otherwise the whole
 * file is hashed at both ends. The importer and the hashing share one stream, so unchanged may
 * move its position and belongs after the importer's last read.
 */
#include "State/Banks/SourceProof.h"

#include "State/Banks/BankFormat.h"

#include "State/Files/Sha256Hex.h"

namespace vornith::state
{
std::optional<FileRevision> presetFileRevision (const juce::File& file, bool expectFolder)
{
    const auto snapshot = FileStatus::take (file, expectFolder);
    return snapshot.valid ? std::optional<FileRevision> (snapshot) : std::nullopt;
}

namespace banks
{
namespace
{
bool fail (juce::String& error, const char* sentence)
{
    error = sentence;
    return false;
}
} // namespace

bool SourceProof::begin (const juce::File& chosen, bool presetFile, juce::String& error)
{
    file = chosen;

    // Checked before the stream is opened, because opening a pipe can block. A missing path passes
    // here and is refused by the open check below.
    if (! file.isDirectory() && file.exists() && ! FileStatus::isRegularFile (file))
        return fail (error, "The selected item is a pipe, device or other special file; only ordinary files can be "
                            "imported.");
    modified = file.getLastModificationTime();
    identifier = (juce::int64) file.getFileIdentifier();
    // Taken before any content is read, so a later change shows up as a different revision.
    revision = presetFileRevision (file, false);
    input = std::make_unique<juce::FileInputStream> (file);

    if (! input->openedOk() || input->getStatus().failed() || file.isDirectory())
        return fail (error, "The selected file could not be opened. Check that it is downloaded and readable, then try again.");

    byteCount = input->getTotalLength();

    if (presetFile && byteCount > maximumPresetBytes)
        return fail (error, "The selected preset exceeds the 76 MiB portable preset limit.");

    if (! presetFile && byteCount > maximumArchiveBytes)
        return fail (error, "The selected bank exceeds the 1152 MiB archive limit.");

    if (byteCount == 0)
        return fail (error, "The selected file is empty.");

    // Hashing leaves the stream at the end, hence the rewind before the importer reads from it.
    if (! revision)
    {
        digest = hashFirstBytes();

        if (digest.isEmpty() || ! input->setPosition (0))
            return fail (error, "The selected file could not be read completely.");
    }

    return true;
}

juce::String SourceProof::hashFirstBytes()
{
    const auto hash = sha256HexOfStream (*input, byteCount);

    // A file that became shorter ends the read early; the position check turns that into an empty
    // digest, which begin refuses.
    if (input->getPosition() != byteCount || input->getStatus().failed())
        return {};

    return hash;
}

bool SourceProof::unchanged (juce::String& error)
{
    const auto changed = "The selected file changed during import. Nothing was published; try again with a completed copy.";

    // These cheap comparisons come first, so a visible change is reported without hashing up to
    // 1152 MiB again.
    if (! file.existsAsFile() || file.getSize() != byteCount || (juce::int64) file.getFileIdentifier() != identifier
        || file.getLastModificationTime() != modified)
        return fail (error, changed);

    // If no revision can be taken any more, the empty optional differs from the stored one and
    // counts as a change.
    if (revision)
        return presetFileRevision (file, false) == revision ? true : fail (error, changed);

    if (! input->setPosition (0))
        return fail (error, "The selected file could not be rechecked.");

    return hashFirstBytes() == digest ? true : fail (error, changed);
}
} // namespace banks
} // namespace vornith::state
