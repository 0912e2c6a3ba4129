#pragma once

#include "State/ViewState.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
/** A view record with its fields in order. */
inline vornith::state::ViewState viewOf (int page, int envelope, int lfo, int width, bool pattern = true,
                                         bool sound = false)
{
    vornith::state::ViewState v;
    v.page = page;
    v.envelopeBank = envelope;
    v.lfoBank = lfo;
    v.editorWidth = width;
    v.randomizePattern = pattern;
    v.randomizeSound = sound;
    return v;
}

/** The packed word of a view record, which must be valid. */
inline std::uint32_t wordOf (const vornith::state::ViewState& view)
{
    const auto word = view.toViewWord();
    EXPECT_TRUE (word.has_value());
    return word.value_or (0);
}

inline std::uint32_t viewWord (int page, int envelope, int lfo, int width, bool pattern = true, bool sound = false)
{
    return wordOf (viewOf (page, envelope, lfo, width, pattern, sound));
}
} // namespace quarmelo::test
