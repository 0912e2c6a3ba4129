/*
 * Checks the editor's view and converts it to and from one packed 32-bit word. Both conversions
 * rely on isValid(): unpacking falls back to the default view, while packing gives nothing. That
 * check also keeps an out-of-range field from spilling into its neighbour's bits.
 */
#include "State/ViewState.h"

namespace vornith::state
{
namespace
{
    // Bit fields of the processor's view word.
    constexpr int envelopeBankShift = 2;
    constexpr int lfoBankShift = 5;
    constexpr int randomizePatternShift = 7;
    constexpr int randomizeSoundShift = 8;
    constexpr int editorWidthShift = 9;

    constexpr std::uint32_t field (std::uint32_t word, int shift, std::uint32_t mask) noexcept
    {
        return (word >> shift) & mask;
    }

    bool isBelow (int value, int count) noexcept
    {
        // A negative value wraps to a huge unsigned one, so a single comparison covers both ends.
        return (unsigned) value < (unsigned) count;
    }
} // namespace

bool ViewState::isValid() const noexcept
{
    const bool widthValid = editorWidth == 0
                         || (editorWidth >= smallestEditorWidth && editorWidth <= largestEditorWidth);
    return isBelow (page, pageCount) && isBelow (envelopeBank, envelopeBankCount)
        && isBelow (lfoBank, lfoBankCount) && widthValid && (randomizePattern || randomizeSound);
}

bool ViewState::isDefault() const noexcept
{
    return *this == ViewState {};
}

ViewState ViewState::fromViewWord (std::uint32_t word) noexcept
{
    ViewState view;
    view.page = (int) field (word, 0, 0x3u);
    view.envelopeBank = (int) field (word, envelopeBankShift, 0x7u);
    view.lfoBank = (int) field (word, lfoBankShift, 0x3u);
    view.randomizePattern = field (word, randomizePatternShift, 0x1u) != 0;
    view.randomizeSound = field (word, randomizeSoundShift, 0x1u) != 0;
    view.editorWidth = (int) field (word, editorWidthShift, 0xfffu);
    // The masks admit more than the ranges do: three bits can hold envelope bank 6 or 7, and word
    // 0 has neither randomize target set.
    return view.isValid() ? view : ViewState {};
}

std::optional<std::uint32_t> ViewState::toViewWord() const noexcept
{
    if (! isValid())
        return std::nullopt;
    // Page 2, LFO bank 1, width 1000 and pattern only give 2 + 32 + 128 + 512000 = 512162.
    return (std::uint32_t) page
         | (std::uint32_t) envelopeBank << envelopeBankShift
         | (std::uint32_t) lfoBank << lfoBankShift
         | (std::uint32_t) (randomizePattern ? 1 : 0) << randomizePatternShift
         | (std::uint32_t) (randomizeSound ? 1 : 0) << randomizeSoundShift
         | (std::uint32_t) editorWidth << editorWidthShift;
}
} // namespace vornith::state
