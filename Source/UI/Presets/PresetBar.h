#pragma once

#include "State/Presets/PresetManager.h"
#include "UI/Presets/PresetBrowserState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vornith::wireframe
{
class QuarmeloLookAndFeel;
}

namespace vornith::ui
{
class PresetBrowser;

/** The strip along the bottom of the editor's design space: the loaded
    preset's name with its author and edit mark, previous and next arrows, a
    name display that opens the preset browser, a save button that opens the
    save card and a menu button with the plug-in menu. It owns the open
    browser, the browser's view kept between openings and the one open modal
    card. What it needs from the rest of the editor arrives through the
    callbacks below, which the editor sets after construction; an unset one
    disables or hides what depends on it.

    Split by concern: PresetBar.cpp (text, stepping, the browser, the plug-in
    menu's results, messages), PresetBarSave.cpp (the save card's opening and
    saving), PresetBarButtons.cpp (the arrows, name display and icon buttons),
    PresetBarPainting.cpp (the bar's own drawing and the maker's logo),
    PresetSaveCard.cpp (the card) and PresetPluginMenu.cpp (the menu's
    items). */
class PresetBar : public juce::Component
{
public:
    class ModalCard;
    class ArrowButton;
    class NameDisplay;
    class SquareIconButton;

    std::function<juce::Rectangle<int> (juce::Component&)> popupAnchor;
    std::function<int (bool up)> getPitchWheelRange;
    std::function<void (bool up, int semitones)> setPitchWheelRange;
    std::function<bool()> isLightCpuMode;
    std::function<void()> onToggleLightCpuMode;
    std::function<bool()> isOneNoteEnabled;
    std::function<void()> onToggleOneNote;
    std::function<void (const juce::File&)> onImportFile;
    std::function<void()> onOpenEffects;
    std::function<void()> onOpenMainPanel;

    /** Shows a folder in the desktop's file browser; the result carries the
        reason when it could not. By default `xdg-open` with the path as one
        argument of an argument vector, never through a shell. */
    std::function<juce::Result (const juce::File& folder)> revealFolder;

    PresetBar (wireframe::QuarmeloLookAndFeel& look, state::PresetManager* manager);
    ~PresetBar() override;

    /** Recomputes `displayText`; the name display repaints only when it
        changed. Allocates nothing while the text stays the same, since the
        editor calls it thirty times a second. */
    void refresh();

    /** Loads the previous or next preset of the browser's view, or of the
        signature-first order before the browser was first opened. */
    bool loadAdjacentPreset (bool forward);

    /** Opens (or reopens) the preset browser over the overlay parent. */
    void openPresetMenu (juce::Component* anchor);

    /** The plug-in menu at `target`, at the menu button when null. */
    void openPluginMenu (juce::Component* target);
    void handlePluginMenuResult (int itemId);

    /** A message card over the overlay parent; replaces any open card. */
    void showMessage (const juce::String& title, const juce::String& text);

    /** The "SAVE PRESET" card, filled with the loaded preset's details. */
    void openSaveDialog();
    void commitSave (const juce::String& name, const juce::String& category, const juce::String& author,
                     const juce::String& bank, const juce::String& description);

    /** What a failed save shows: the library's reason, or "Could not save."
        when it gave none. */
    static juce::String saveFailureText (const juce::String& error);

    /** The editor when the bar is inside one; else `overlayHost`, the parent
        or the bar itself. The browser and the cards cover it. */
    juce::Component* overlayParent();

    ModalCard* getCard() const noexcept { return card.get(); }
    PresetBrowser* getBrowser() const noexcept { return browser.get(); }
    const PresetBrowserState* getSavedState() const noexcept { return savedState.get(); }

    juce::String displayText { "INIT" };
    juce::Component* overlayHost = nullptr;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* rescanTitle = "RESCAN";
    static constexpr const char* rescanText =
        "Scanning preset folders. You can keep browsing while the library updates.";
    static constexpr const char* userPresetsTitle = "USER PRESETS";
    static constexpr const char* couldNotSaveText = "Could not save.";
    static constexpr const char* replaceHint = "Press SAVE again to replace it.";

private:
    void placeChildren();
    void stepAndRefresh (bool forward);
    void closeCard();
    static void placeCardOver (ModalCard& shown, juce::Component& host);
    void showCard (std::unique_ptr<ModalCard> newCard);
    void closeBrowserSoon();
    void wireBrowser();
    void openUserPresetFolder();
    void rescanPresets();
    /** True when saving these values would replace the loaded user preset
        itself, or the user already saw the refusal for the same target. */
    bool mayReplace (const juce::String& name, const juce::String& category, const juce::String& bank) const;

    wireframe::QuarmeloLookAndFeel& look;
    state::PresetManager* manager;

    std::unique_ptr<ArrowButton> previous, next;
    std::unique_ptr<NameDisplay> nameDisplay;
    std::unique_ptr<SquareIconButton> save, menu;
    std::unique_ptr<ModalCard> card;
    std::unique_ptr<PresetBrowserState> savedState;
    std::unique_ptr<PresetBrowser> browser;

    /** What the shown text was made of. */
    struct ShownPreset
    {
        juce::String name, author;
        bool dirty = false;
        bool operator== (const ShownPreset&) const = default;
    };
    ShownPreset shown;
    bool shownOnce = false;

    /** The target of the last save refused because a preset of that name was
        there; a second SAVE with the same values replaces it. */
    juce::String offeredReplacement;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

/** The bar's arrow: a filled triangle, darker when hovered. */
class PresetBar::ArrowButton : public juce::Component
{
public:
    ArrowButton (wireframe::QuarmeloLookAndFeel& look, bool pointsLeft, const juce::String& componentId,
                 std::function<void()> onClick);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The closed triangle drawn in `bounds`. */
    static juce::Path glyph (juce::Rectangle<float> bounds, bool pointsLeft);

private:
    wireframe::QuarmeloLookAndFeel& look;
    std::function<void()> onClick;
    const bool pointsLeft;
    bool hovered = false;
};

/** The clickable preset name, followed by a small down-pointing triangle. */
class PresetBar::NameDisplay : public juce::Component
{
public:
    NameDisplay (wireframe::QuarmeloLookAndFeel& look, std::function<void()> onClick);

    /** Takes the text and repaints, only when it differs. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    wireframe::QuarmeloLookAndFeel& look;
    std::function<void()> onClick;
    juce::String text;
};

/** A square glass button with an icon. */
class PresetBar::SquareIconButton : public juce::Component
{
public:
    SquareIconButton (wireframe::QuarmeloLookAndFeel& look, juce::Path icon, const juce::String& componentId,
                      std::function<void()> onClick);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    wireframe::QuarmeloLookAndFeel& look;
    std::function<void()> onClick;
    juce::Path icon;
    bool pressed = false;
};
} // namespace vornith::ui
