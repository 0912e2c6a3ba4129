#pragma once

#include "Plugin/Editor/ContentChooser.h"
#include "Plugin/Editor/ContentImport/EditorContentImport.h"
#include "Plugin/Editor/EditorChrome.h"
#include "Plugin/Editor/EditorNotices.h"
#include "Plugin/Editor/PresetCommands.h"
#include "Plugin/Editor/Skins/EditorSkins.h"
#include "Plugin/Editor/Skins/EditorSkinCommands.h"
#include "Plugin/Editor/Skins/EditorSkinStatus.h"
#include "Preview/UiModel.h"
#include "UI/Dialogs/AboutPanel.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/SettingsMenu/SkinSettingsButton.h"
#include "UI/Tour/WelcomeTour.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VornithAudioProcessor;

namespace vornith::plugin
{
class EditorProjectedInput;
}

/** The instrument's editor window. It owns the artboard, which hosts the
    pages, and draws a thin chrome of its own over it: the navigation band
    with the page buttons, undo, redo and the Light CPU toggle. The window
    keeps the aspect of the shown design region, scales the artboard
    uniformly into it, restores the last page and width from the processor's
    view word when it opens and writes them back whenever the chrome is laid
    out. It lives only while the host shows it. */
class VornithAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget
{
public:
    class Artboard;

    /** The plug-in always creates the standard layout. The alternative
        (R27 fascia) layout is the only one that accepts projected input
        routed straight to the artboard's components. */
    enum class Layout
    {
        standard = 0,
        alternative = 1
    };

    VornithAudioProcessorEditor (VornithAudioProcessor& processor, Layout layout = Layout::standard);
    ~VornithAudioProcessorEditor() override;

    /** Hands the model to the artboard. */
    void setPreviewUiModel (vornith::preview::UiModel* model);

    /** Restores width and page from the view word and enters the production
        mode. */
    void openStoredView();

    /** Writes page and width into the view word (not while restoring). */
    void storeViewState();

    /** Lays out the chrome and stores the view. */
    void resizeProductionChrome();
    /** In the production mode, the chrome; the classic mode keeps it. */
    void resizeSkinSettings();

    /** Light CPU toggle from the processor's request and applied state. */
    void refreshLightCpuControl();
    /** Undo and redo enabled from the edit history. */
    void refreshEditHistoryButtons();

    /** The main page (the "SYNTH" page request). */
    void openProductionPanel();
    /** The effects pedal board (the "FX" page request). */
    void openProductionEffects();

    /** The page command of chrome button 0..3. */
    void runPageCommand (int index);

    /** The settings menu's interface-size choice (0.85, 1, 1.25, 1.5). */
    void setInterfaceScale (float scale);
    /** Shows a one-line notice at the bottom of the window for `milliseconds`. */
    void showNotice (const juce::String& text, int milliseconds);

    /** Tells, once per process for each skin, that the chosen skin cannot be
        shown and which one shows instead; the choice itself stays. */
    void noteMissingSkin (const juce::String& chosenSkinId, const juce::String& fallbackSkinId);

    /** Lays a projected-input layer for a rendered surface inventory and its
        projection over the artboard (alternative layout only), replacing the
        previous one; fails with the reason and keeps the previous one. */
    juce::Result installProjectedInteraction (const juce::var& inventory, const juce::var& projection);
    /** Removes the projected-input layer and forgets what it was built from. */
    void clearProjectedInteraction();
    /** Replaces the artboard with a new one showing the same page, and lays
        the projected-input layer over it again when one was installed. */
    void rebuildArtboard();
    const vornith::plugin::EditorProjectedInput& getProjectedInput() const noexcept { return *projectedInput; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** Opens the dialog to export the user presets as a bank or to import
        content; nothing while one is open. */
    void choosePresetBankFile (bool exportPresets, bool);

    // Content import: panel, results and export
    /** Opens the content import panel for a dropped or chosen package, or
        brings the running import to the front and says so. */
    void importPresetBank (const juce::File& package);
    vornith::plugin::EditorContentImport& getContentImport() noexcept { return contentImport; }

    Artboard& getArtboard() noexcept { return *artboard; }
    vornith::skin::SkinSettingsButton& getSettingsButton() noexcept { return settingsButton; }
    vornith::ui::WelcomeTour& getTour() noexcept { return tour; }
    vornith::plugin::PresetCommands& getPresetCommands() noexcept { return presetCommands; }
    vornith::plugin::EditorChrome& getChrome() noexcept { return chrome; }
    vornith::plugin::EditorNotices& getNotices() noexcept { return notices; }
    vornith::ui::AboutPanel& getAboutPanel() noexcept { return aboutPanel; }
    vornith::plugin::ContentChooser& getContentChooser() noexcept { return contentChooser; }
    bool isProductionMode() const noexcept { return mode == Mode::production; }

    /** The width a new editor opens at when the view word has none. */
    int preferredWidth() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    enum class Mode
    {
        classic = 0,
        production = 1
    };

    void enterProductionMode();
    /** Adds the artboard at `zOrder` among the children and sets its hooks. */
    void wireArtboard (int zOrder);
    void wireChrome();
    void installHistoryObserver();
    void wireSettingsMenu();
    void wirePresetCommands();
    void unwireSettingsMenu();
    void addTour();
    void wireContentImport();
    void unwireContentImport();
    void placeSettingsButton();
    /** Whether the page of chrome button 0..3 is part of this editor. */
    static bool hasPage (int index);
    void toggleLightCpu();
    /** The view word's page of what is open, -1 when none. */
    int openPageIndex() const;

    vornith::ui::WelcomeTour tour;
    vornith::ui::AboutPanel aboutPanel { "1.2.0" };
    vornith::plugin::ContentChooser contentChooser;
    vornith::plugin::EditorContentImport contentImport { *this };
    VornithAudioProcessor& processor;
    const Layout editorLayout;
    bool restoring = false;
    Mode mode = Mode::classic;
    juce::SharedResourcePointer<vornith::skin::SkinPreference> skinPreference;
    vornith::skin::SkinSettingsButton settingsButton { *skinPreference };

    // Skins: loading status and commands
public:
    /** Shows where the skin artwork stands for `readiness`: the status in
        the chrome band, the settings menu's line and the settings tooltip. */
    void updateNativeSkinStatus (const vornith::plugin::NativeSkinReadiness& readiness);
    /** Whether the main page or the pedal board is open. */
    bool isProductionPageOpen() const;
    /** The settings menu's skin commands. */
    void refreshExpansionSkinList (std::function<void()> completion);
    void chooseSkinFile();
    void confirmSkinRemoval (const juce::String& id, const juce::String& name);
    void removeExpansionSkin (const juce::String& id, std::function<void (const juce::String&)> completion = {});
    vornith::plugin::EditorSkinStatus& getSkinStatus() noexcept { return skinStatus; }
    vornith::plugin::EditorSkinCommands& getSkinCommands() noexcept { return *skinCommands; }

private:
    /** Adds the status, makes the commands and wires them into the menu. */
    void wireSkinCommands();
    /** What the skin commands use of this editor. */
    vornith::plugin::EditorSkinCommands::Editor skinCommandEditor();
    vornith::plugin::EditorSkinStatus skinStatus { settingsButton };
    std::unique_ptr<vornith::plugin::EditorSkinCommands> skinCommands;
    vornith::plugin::PresetCommands presetCommands { processor };
    vornith::preview::UiModel* previewModel = nullptr;
    std::unique_ptr<Artboard> artboard;
    std::unique_ptr<vornith::plugin::EditorProjectedInput> projectedInput;
    vornith::plugin::EditorChrome chrome;
    vornith::plugin::EditorNotices notices;
    vornith::wireframe::QuarmeloLookAndFeel editorLook;
    juce::TooltipWindow tooltipWindow { this, 700 };

    //==============================================================================
    // Skins: selection, sessions and artwork
public:
    /** The chosen built-in skin; the silver console for an expansion. */
    vornith::skin::SkinId getSelectedSkin() const;
    /** Stores the built-in skin, or makes it current for this session only. */
    void setSelectedSkin (vornith::skin::SkinId skin, bool persist);
    juce::String getSelectedSkinIdentifier() const;
    void setSelectedSkinIdentifier (const juce::String& id, bool persist);

    void reloadNativeSkin();
    void mountNativeSkin (vornith::ui::r73::MainPage& page);
    void mountNativeEffectsSkin (vornith::ui::r73::EffectsPage& page);
    void closeNativeSkin();
    void resizeNativeSkin();
    vornith::plugin::NativeSkinReadiness getNativeSkinReadiness() const;
    vornith::plugin::EditorSkins& getSkins() noexcept { return *skins; }

private:
    void wireSkins();
    /** Sets the artboard's page hooks that mount and close the sessions. */
    void wireSkinHooks();
    std::unique_ptr<vornith::plugin::EditorSkins> skins;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornithAudioProcessorEditor)
};
