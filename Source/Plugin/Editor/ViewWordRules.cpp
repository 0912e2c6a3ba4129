/*
 * Reads a view word into a record, changes the fields a rule owns and packs it again. The rules
 * are pure functions: they return the word to store and leave storing to the caller. Most of them
 * end in changedWord, which holds back a word that cannot be packed or that equals the old one in
 * its field bits.
 */
#include "Plugin/Editor/ViewWordRules.h"

#include "Plugin/Editor/EditorLayout.h"

namespace vornith::plugin::viewword
{
namespace
{
    /** The word as reading sees it: the bits no field uses are ignored. */
    constexpr std::uint32_t fieldsOf (std::uint32_t word) noexcept
    {
        return word & state::ViewState::viewWordFieldBits;
    }

    std::optional<std::uint32_t> changedWord (std::uint32_t word, const state::ViewState& view) noexcept
    {
        const auto packed = view.toViewWord();
        if (! packed || *packed == fieldsOf (word))
            return std::nullopt;
        return packed;
    }
} // namespace

bool isValid (std::uint32_t word) noexcept
{
    // A failed packing gives an empty optional, which equals no word, so it counts as invalid.
    return state::ViewState::fromViewWord (word).toViewWord() == fieldsOf (word);
}

state::ViewState restoredView (std::uint32_t word) noexcept
{
    return state::ViewState::fromViewWord (word);
}

std::optional<std::uint32_t> afterLayout (std::uint32_t word, int openPage, int width, int height,
                                          int preferredWidth) noexcept
{
    auto view = state::ViewState::fromViewWord (word);
    if (openPage >= 0 && openPage < state::ViewState::pageCount)
        view.page = openPage;

    // With a preferred width of 1210 and no stored width, a window settling at 1210 leaves 0 in
    // place, while 1400 is stored. Once a width is stored, going back to 1210 is stored too.
    const bool keepsUnsetWidth = view.editorWidth == 0 && width == preferredWidth;
    if (editorlayout::isSettledSize (width, height) && ! keepsUnsetWidth)
        view.editorWidth = width;

    return changedWord (word, view);
}

std::optional<std::uint32_t> withBanks (std::uint32_t word, int envelopeBank, int lfoBank) noexcept
{
    auto view = state::ViewState::fromViewWord (word);
    if (envelopeBank < 0 || envelopeBank >= state::ViewState::envelopeBankCount
        || lfoBank < 0 || lfoBank >= state::ViewState::lfoBankCount)
        return std::nullopt;
    if (isValid (word) && view.envelopeBank == envelopeBank && view.lfoBank == lfoBank)
        return std::nullopt;
    // An invalid word is not rewritten just to say that both banks are 0; any other pair in range
    // goes on to be packed.
    if (! isValid (word) && envelopeBank == 0 && lfoBank == 0)
        return std::nullopt;
    view.envelopeBank = envelopeBank;
    view.lfoBank = lfoBank;
    // changedWord is not needed, as unchanged banks of a valid word were already turned away
    // above.
    return view.toViewWord();
}

std::optional<std::uint32_t> withDiceOptions (std::uint32_t word, bool pattern, bool sound) noexcept
{
    if (! pattern && ! sound)
        return std::nullopt;
    auto view = state::ViewState::fromViewWord (word);
    view.randomizePattern = pattern;
    view.randomizeSound = sound;
    return changedWord (word, view);
}

std::optional<std::uint32_t> withEditorWidth (std::uint32_t word, int width) noexcept
{
    auto view = state::ViewState::fromViewWord (word);
    // No range test here: a width the record cannot pack makes toViewWord give nothing, and
    // changedWord passes that on.
    view.editorWidth = width;
    return changedWord (word, view);
}
} // namespace vornith::plugin::viewword
