#pragma once

#include "State/ViewState.h"

#include <cstdint>
#include <optional>

namespace vornith::plugin
{
/** How the editor reads and rewrites the processor's view word. Every rule
    keeps the fields it does not own from the valid word (or from the default
    view when the word is invalid) and gives either the word to store or
    nothing, when storing would change nothing or would store an invalid
    word. */
namespace viewword
{
    /** Whether the word holds a valid view: its record packs back into the
        field bits. Bits no field uses are ignored here as in every read of
        the word, so a word is valid exactly when `restoredView` restores it. */
    bool isValid (std::uint32_t word) noexcept;

    /** What the editor restores: page and width of a valid word, else page 0
        and width 0. */
    state::ViewState restoredView (std::uint32_t word) noexcept;

    /** The word after the editor laid out its chrome with `openPage` (-1: no
        page the word can name) in a window of w x h. The width is taken only
        from a settled window; a settled width equal to the user's preferred
        width leaves an unset width unset, so such projects follow the
        preference. */
    std::optional<std::uint32_t> afterLayout (std::uint32_t word, int openPage, int width, int height,
                                              int preferredWidth) noexcept;

    /** The word with the envelope and LFO banks a page shows. */
    std::optional<std::uint32_t> withBanks (std::uint32_t word, int envelopeBank, int lfoBank) noexcept;

    /** The word with the two dice options; both off is refused. */
    std::optional<std::uint32_t> withDiceOptions (std::uint32_t word, bool pattern, bool sound) noexcept;

    /** The word with the window width the user chose from the interface-size
        menu: 0 or 768..2304, else nothing. Unlike `afterLayout`, a chosen
        1210 is stored as 1210, so the project keeps the size it was given. */
    std::optional<std::uint32_t> withEditorWidth (std::uint32_t word, int width) noexcept;
} // namespace viewword
} // namespace vornith::plugin
