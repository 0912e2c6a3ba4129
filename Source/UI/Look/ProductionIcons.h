#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui
{
/** The chrome's small vector icons. */
enum class ProductionIcon
{
    undo = 0,     // curved arrow pointing left
    redo = 1,     // the undo arrow mirrored
    settings = 2, // three horizontal lines
};

/** What the button around an icon is doing. */
struct IconButtonState
{
    bool enabled = true;
    bool highlighted = false;
    bool down = false;
    bool focused = false;
};

/** The icon's outline (unstroked), sized and centred inside the inner area of
    its button: at least 12 and at most 20 units across, whatever the button. */
juce::Path productionIconGlyph (ProductionIcon icon, juce::Rectangle<float> inner);

/** Draws the icon with its hover, press and focus states in the given ink. */
void paintProductionIconInInk (juce::Graphics& g, juce::Rectangle<float> area, ProductionIcon icon,
                               IconButtonState state, juce::Colour ink);

/** Draws the icon in the mounted skin's navigation ink, read at every call so
    a skin change shows on the next paint. */
void paintProductionIcon (juce::Graphics& g, juce::Rectangle<float> area, ProductionIcon icon,
                          bool enabled, bool highlighted, bool down, bool focused);

/** The undo and redo buttons of the chrome. They show their name as an
    ordinary text button until the editor switches them to icons. */
class ProductionIconButton : public juce::TextButton
{
public:
    ProductionIconButton (const juce::String& name, ProductionIcon icon);

    ProductionIcon icon;
    bool drawsIcon = false;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace vornith::ui
