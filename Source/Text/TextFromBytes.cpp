#include "Text/TextFromBytes.h"

#include <limits>

namespace vornith::text
{
juce::String textFromBytes (const void* data, std::size_t size)
{
    constexpr std::size_t byteOrderMarkSize = 3;
    const bool onlyAByteOrderMark = size == byteOrderMarkSize && juce::CharPointer_UTF8::isByteOrderMark (data);

    // Every caller bounds its files far below the framework's int sizes.
    if (data == nullptr || onlyAByteOrderMark || size > (std::size_t) std::numeric_limits<int>::max())
        return {};

    return juce::String::createStringFromData (data, (int) size);
}
} // namespace vornith::text
