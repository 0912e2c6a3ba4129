#pragma once

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/ScopeFeed.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"

#include "MenuPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>
#include <vector>

namespace quarmelo::tools::tour
{
/** The size of every tour picture, the tour's design space. */
inline constexpr int pictureWidth = 1600;
inline constexpr int pictureHeight = 900;
/** The editor's window in the pictures: its default size, which the tour's
    design space shows enlarged to 1600 x 900 (the same 16:9 within 0.3 %). */
inline constexpr int windowWidth = 1210;
inline constexpr int windowHeight = 679;

/** A fresh instrument with its editor, opened as a host opens it but never
    shown on a screen, that a situation arranges and then draws. */
class TourStage
{
public:
    TourStage();
    ~TourStage();

    VornithAudioProcessor& instrument() noexcept { return processor; }
    VornithAudioProcessorEditor& editorWindow() noexcept { return *editor; }
    VornithAudioProcessorEditor::Artboard& artboard() noexcept { return editor->getArtboard(); }

    /** Sets a parameter, by id, to a normalised value, as one edit from the
        editor. */
    void setNormalised (std::string_view id, float normalised);
    /** Sets a choice or toggle, by id, to its entry `index` (a toggle's 0 or 1). */
    void setChoice (std::string_view id, int index);

    /** Holds the notes and runs the instrument for `blocks` blocks of audio;
        the picture shows them held, with the output on the meters and the
        scope. */
    void playNotes (const std::vector<int>& notes, int blocks);
    /** Runs the instrument for one block of silence, which takes up the
        editor's finished requests (a loaded sample). */
    void runSilentBlock();

    /** Shows the menu over the editor in the picture, as if it were open. */
    void showMenu (std::unique_ptr<MenuPicture> menu) { openMenu = std::move (menu); }
    /** The menu shown over the editor, or null. */
    const MenuPicture* shownMenu() const noexcept { return openMenu.get(); }

    /** Runs the editor's waiting messages and refreshes it from the instrument. */
    void settle();

    /** The editor drawn at 1600 x 900, with what its refresh timer would
        show by now: meters, scope and One Note captions, with the menu
        shown over it. */
    juce::Image picture();

    /** Where a rectangle of the picture lies in the editor's window. */
    static juce::Rectangle<int> windowAreaOf (juce::Rectangle<int> pictureArea);
    /** Where a rectangle of the editor's window lies in the picture. */
    static juce::Rectangle<int> pictureAreaOf (juce::Rectangle<int> windowArea);

private:
    void runBlock (const std::vector<int>& notesOn);
    /** What the artboard's refresh tick pushes into the synth page; the tick
        itself runs only in a window on a screen. */
    void showLiveState();

    VornithAudioProcessor processor;
    std::unique_ptr<VornithAudioProcessorEditor> editor;
    vornith::plugin::ScopeFeed scope { processor.getOutputScope() };
    std::unique_ptr<MenuPicture> openMenu;

    JUCE_DECLARE_NON_COPYABLE (TourStage)
};

/** The name a widget is known by: its component id when it has one, else
    its design source id, else its component name; empty for none. */
juce::String widgetName (const juce::Component& component);

/** The named widget that shows at a window point: the deepest visible
    component there, or the nearest of its parents with a name. */
juce::Component* namedWidgetAt (juce::Component& window, juce::Point<int> windowPoint);
} // namespace quarmelo::tools::tour
