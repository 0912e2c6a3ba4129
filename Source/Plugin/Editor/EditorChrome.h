#pragma once

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Look/ProductionChromeLook.h"
#include "UI/Look/ProductionIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace vornith::plugin
{
/** The thin chrome the editor draws over its artboard: the black navigation
    band with the four page buttons, the Light CPU toggle and the undo and
    redo buttons. It owns the components and places them; the editor adds
    them as its children and decides what their clicks do. */
class EditorChrome
{
public:
    static constexpr int pageCount = 4;

    EditorChrome();
    ~EditorChrome();

    EditorChrome (const EditorChrome&) = delete;
    EditorChrome& operator= (const EditorChrome&) = delete;

    /** Adds every chrome component to `editor`, hidden until laid out. */
    void addTo (juce::Component& editor);

    /** Tells the icon buttons and the Light CPU toggle which mode is on. */
    void setProductionMode (bool production);

    /** Places the band and the buttons for a window of w x h, shows them and
        lights the button of `openPage` (-1 none). */
    void layOut (int width, int height, int openPage);

    /** The layout last applied. */
    const editorlayout::Chrome& layout() const noexcept { return placed; }

    /** The width of the Light CPU caption as the chrome draws it. */
    static float lightCpuCaptionWidth();

    std::function<void (int)> onPageButton;
    std::function<void()> onUndo, onRedo, onLightCpu;

    juce::Label band;
    std::array<juce::TextButton, pageCount> pageButtons;
    ui::LightCpuButton lightCpu;
    ui::ProductionIconButton undo { "Undo", ui::ProductionIcon::undo };
    ui::ProductionIconButton redo { "Redo", ui::ProductionIcon::redo };

private:
    void setUpBand();
    void setUpPageButtons();
    void setUpHistoryButtons();

    ui::ProductionChromeLook look;
    editorlayout::Chrome placed;
};
} // namespace vornith::plugin
