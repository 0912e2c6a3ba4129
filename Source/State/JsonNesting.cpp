#include "State/JsonNesting.h"

namespace vornith::state
{
bool jsonNestingWithin (const juce::String& text, int maximumDepth) noexcept
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    // Byte by byte: the characters that matter here are ASCII, which UTF-8
    // never uses inside a longer sequence. Stepping by code points would trust
    // each lead byte's length, and text made from invalid UTF-8 can then step
    // past the terminator.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}
} // namespace vornith::state
