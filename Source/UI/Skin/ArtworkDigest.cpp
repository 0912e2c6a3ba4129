#include "UI/Skin/ArtworkDigest.h"

#include <juce_cryptography/juce_cryptography.h>

#include <stdexcept>

namespace kembrot::ui::runtime
{
juce::String artworkFileSha256 (const juce::File& file)
{
    juce::FileInputStream input (file);

    if (! input.openedOk() || ! file.existsAsFile())
        throw std::runtime_error ("A content file could not be opened.");

    const auto length = input.getTotalLength();
    const juce::SHA256 digest (input, -1);

    if (input.getStatus().failed() || input.getPosition() != length || ! file.existsAsFile()
        || file.getSize() != length)
        throw std::runtime_error ("A content file could not be read completely.");

    return digest.toHexString().toLowerCase();
}
} // namespace kembrot::ui::runtime
