#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vornith::plugin
{
/** The window arithmetic of the editor: how the 1536 x 872 design is scaled
    into a window of any permitted size, where the chrome band and its buttons
    go, and where the main page sits under the band. Pure functions, so the
    editor, its tests and the screenshot host all place things the same way. */
namespace editorlayout
{
    /** The part of the design a window shows: from (96, 68), 1344 x 754. */
    inline constexpr int shownX = 96;
    inline constexpr int shownY = 68;
    inline constexpr int shownWidth = 1344;
    inline constexpr int shownHeight = 754;
    inline constexpr double aspect = (double) shownWidth / (double) shownHeight;

    inline constexpr int designWidth = 1536;
    inline constexpr int designHeight = 872;
    inline constexpr int smallestWidth = 768;
    inline constexpr int largestWidth = 2304;
    inline constexpr int preferredWidth = 1210;

    /** The band covers the design down to this line. */
    inline constexpr int bandDesignBottom = 122;
    /** Pages fitted under the band fill this frame: (96, 122), 1344 x 700. */
    inline constexpr int fittedFrameHeight = 700;

    /** The window height that keeps the aspect at `width`. */
    int heightForWidth (int width) noexcept;

    /** Whether a window of this size is one the editor would have chosen: a
        permitted width and the height within 1 of the aspect's. */
    bool isSettledSize (int width, int height) noexcept;

    /** Where the shown design region lands in a window of w x h. */
    struct Placement
    {
        double scale = 1.0;
        double x0 = 0.0;
        double y0 = 0.0;
        /** Design (artboard) coordinates to window coordinates. */
        juce::AffineTransform transform;
    };
    Placement placementFor (int width, int height) noexcept;

    /** The chrome band and its buttons, in window coordinates. */
    struct Chrome
    {
        int buttonUnit = 0;          ///< d
        int buttonHeight = 0;        ///< d - 8
        int rowTop = 0;              ///< ty
        int pageButtonWidth = 0;     ///< v
        int firstPageButtonX = 0;    ///< x1
        juce::Rectangle<int> band;
        std::array<juce::Rectangle<int>, 4> pageButtons;
        juce::Rectangle<int> settings, redo, undo, lightCpu;
    };

    /** Lays the chrome out for a window of w x h; `lightCpuTextWidth` is the
        width of the Light CPU caption as drawn (its box and margins are added). */
    Chrome chromeFor (int width, int height, float lightCpuTextWidth) noexcept;

    /** Places the main page of the 1536 x 872 design so that its shown region
        (96, 68, 1344 x 754) fills the frame under the band (96, 122,
        1344 x 700), scaled by 700/754 and centred: the page's top strip stays
        visible below the chrome. Page coordinates to artboard coordinates. */
    juce::AffineTransform mainPageUnderBand() noexcept;

    /** The window point where a main-page design point shows in a window of
        w x h (the page fitted under the band). */
    juce::Point<float> mainPagePointInWindow (juce::Point<float> pagePoint, int width, int height) noexcept;

    /** Where popup menus and the expanded editors are placed over the
        production pages, in artboard design units. */
    inline juce::Rectangle<int> menuArea() noexcept { return { 97, 111, 1342, 710 }; }
} // namespace editorlayout
} // namespace vornith::plugin
