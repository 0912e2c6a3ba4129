#pragma once

#include "UI/Look/CompactControlLook.h"

namespace vornith::ui
{
/** The look of the preset browser's panel and popup menus: the compact
    look, with the browser's buttons drawn by their component identifiers
    (close, shuffle, favourite heading, column headers, selected view and
    bank buttons). Everything else is the compact look's. */
class PresetBrowserLook : public CompactControlLook
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool over,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool over, bool down) override;

    /** Identifier prefixes and names the look draws by. */
    static constexpr const char* closeId = "preset.browser.close";
    static constexpr const char* shuffleId = "preset.browser.shuffle";
    static constexpr const char* favouriteHeadingId = "preset.browser.favorite-heading";
    static constexpr const char* columnPrefix = "preset.browser.column.";
    static constexpr const char* viewPrefix = "preset.browser.filter.";
    static constexpr const char* bankPrefix = "preset.browser.bank.";
};
} // namespace vornith::ui
