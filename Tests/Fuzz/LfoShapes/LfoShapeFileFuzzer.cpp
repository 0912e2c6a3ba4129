// libFuzzer target for the user LFO shape file reader: whatever a file holds,
// reading it must not crash, hang or allocate without bound, and a shape it
// accepts must already be what the LFO plays (sanitising changes nothing) and
// must write a text that reads back to the same shape and writes the same
// text again.

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/UserShapeFile.h"
#include "Text/TextFromBytes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace vornith::ui044;

    // Larger files are never read.
    if ((juce::int64) size > userShapeFile::maximumBytes)
        return 0;

    const auto text = vornith::text::textFromBytes (data, size);
    const auto shape = decodeUserShapeText (text);
    if (! shape)
        return 0;

    if (! (vornith::dsp::mod::sanitizeShape (*shape) == *shape))
        std::abort();

    const auto written = userShapeFileText (*shape);
    const auto again = decodeUserShapeText (written);
    if (! again || ! (*again == *shape) || userShapeFileText (*again) != written)
        std::abort();
    return 0;
}
