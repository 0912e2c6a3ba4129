#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vornith::state
{
/** The editor's view: open page, shown envelope and LFO banks, window width and
    the two randomize targets. Saved with the host's project behind the state
    tree (the view trailer), so sounds (presets, the default sound, undo steps)
    never depend on it. The processor keeps it as one packed word. */
struct ViewState
{
    static constexpr int pageCount = 4;            ///< main, effects, modulation matrix, routing
    static constexpr int envelopeBankCount = 6;
    static constexpr int lfoBankCount = 3;
    static constexpr int smallestEditorWidth = 768;
    static constexpr int largestEditorWidth = 2304;

    /** The processor's view word at construction: the default view. */
    static constexpr std::uint32_t defaultViewWord = 128;

    /** The bits of the view word its fields use. The word is only ever
        written from a record, so the other bits are always clear when it is
        written, and reading ignores them. */
    static constexpr std::uint32_t viewWordFieldBits = (1u << 21) - 1u;

    /** Marks the start of the trailer behind the state tree. */
    static constexpr std::string_view trailerMagic { "KWDVIEW1" };

    int page = 0;
    int envelopeBank = 0;
    int lfoBank = 0;
    int editorWidth = 0;            ///< 0: no width stored
    bool randomizePattern = true;
    bool randomizeSound = false;

    /** Every field in range and at least one randomize target chosen. */
    bool isValid() const noexcept;

    /** Equal to a default-constructed record. */
    bool isDefault() const noexcept;

    /** The record of a packed view word (bits outside `viewWordFieldBits`
        ignored); a word holding an invalid view gives the default record. */
    static ViewState fromViewWord (std::uint32_t word) noexcept;

    /** The packed view word, or nothing for an invalid record. */
    std::optional<std::uint32_t> toViewWord() const noexcept;

    /** Appends the trailer (magic, then a "QUARMELO_VIEW" tree) to the state
        being written. Writes nothing for an invalid or the default view, so
        the default view leaves the state ending with its tree. */
    void appendTrailer (juce::MemoryOutputStream& stream) const;

    /** Finds a valid trailer behind the state tree at the start of the blob and
        copies it into `view`. Returns false and leaves `view` untouched when
        there is none or it is unreadable, of an unknown kind or out of range. */
    static bool readTrailer (const void* blob, std::size_t size, ViewState& view);

    bool operator== (const ViewState& other) const noexcept = default;
};
} // namespace vornith::state
