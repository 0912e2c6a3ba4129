#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace vornith::plugin
{
/** The interface-size choices of the settings menu: the window at a scale of
    the standard 1210 x 679 size, with the width kept in the project's view
    word and offered as the default for new editors. */
namespace interfacesize
{
    inline constexpr int baseWidth = 1210;
    inline constexpr int baseHeight = 679;

    /** The window for a menu scale (0.85, 1, 1.25, 1.5): each side of the
        base size times the scale, rounded to the nearest integer with ties
        to even. The scale is taken as a whole percentage, so 0.85 given as a
        float still makes an exact half of 1028.5 and rounds to 1028. */
    juce::Point<int> windowSizeFor (float scale) noexcept;

    /** `numerator / denominator` rounded to the nearest integer, ties to
        even; both positive. */
    int roundedQuotientTiesToEven (std::int64_t numerator, std::int64_t denominator) noexcept;

    inline constexpr const char* defaultNotSavedNotice =
        "Interface size applies now, but its default could not be saved.";
    inline constexpr int defaultNotSavedNoticeMs = 7000;

    /** What choosing a size touches besides the window, so tests can watch
        it: the project's view word and the user's default width. */
    struct Effects
    {
        std::function<std::uint32_t()> readViewWord;
        std::function<void (std::uint32_t)> writeViewWord;
        /** Saves the default width; false when it was not saved. */
        std::function<bool (int)> saveDefaultWidth;
        std::function<void (const juce::String&, int)> showNotice;
    };

    /** Resizes `window` for the scale, stores its resulting width in the view
        word (when the word can hold it) and saves it as the default width,
        with a notice when that default could not be saved. */
    void apply (juce::Component& window, float scale, const Effects& effects);
} // namespace interfacesize
} // namespace vornith::plugin
