#include "UI/Skin/SkinFileReads.h"

#include "Text/OutsideJson.h"
#include "State/Files/FileStatus.h"
#include "State/Files/WholeFileRead.h"

namespace vornith::skin::native
{
namespace
{
/** Far deeper than any skin manifest, inventory or reference needs. */
constexpr int maximumSkinJsonNesting = 512;
} // namespace

std::optional<juce::MemoryBlock> readWholeSkinFile (const juce::File& file, juce::int64 minimumBytes,
                                                    juce::int64 maximumBytes)
{
    if (! vornith::state::FileStatus::isRegularFile (file))
        return std::nullopt;

    const auto size = file.getSize();

    if (size < minimumBytes || size > maximumBytes)
        return std::nullopt;

    juce::FileInputStream input (file);

    if (! input.openedOk())
        return std::nullopt;

    // One byte past the cap shows a file that grew after its size was taken.
    juce::MemoryBlock bytes;
    const auto read = state::readToEndOfHandle (input, bytes, maximumBytes + 1);

    if (input.getStatus().failed() || read != size)
        return std::nullopt;

    return bytes;
}

bool readWholeSkinFileInto (const juce::File& file, juce::int64 minimumBytes, juce::int64 maximumBytes,
                            std::vector<std::uint8_t>& bytes)
{
    if (! vornith::state::FileStatus::isRegularFile (file))
        return false;

    const auto size = file.getSize();

    if (size < minimumBytes || size > maximumBytes)
        return false;

    juce::FileInputStream input (file);

    if (! input.openedOk())
        return false;

    // One byte past the size shows a file that grew after its size was taken.
    const auto wanted = size + 1;
    bytes.resize ((size_t) wanted);
    juce::int64 read = 0;

    while (read < wanted)
    {
        const auto got = input.read (bytes.data() + read, (int) std::min<juce::int64> (wanted - read, 1 << 30));

        if (got <= 0)
            break;

        read += got;
    }

    if (input.getStatus().failed() || read != size)
        return false;

    bytes.resize ((size_t) size);
    return true;
}

juce::var parseSkinJson (const juce::MemoryBlock& bytes, text::OutsideJsonLimits limits)
{
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));

    return text::parseOutsideJson (text, maximumSkinJsonNesting, limits);
}
} // namespace vornith::skin::native
