#pragma once

#include "Plugin/Editor/EffectsBackdrop.h"
#include "Plugin/Editor/MeterBallistics.h"
#include "Plugin/Editor/ModulationTables.h"
#include "Plugin/Editor/OneNoteCaptions.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/Editor/ProcessorLfoShapes.h"
#include "Plugin/Editor/ScopeFeed.h"
#include "Plugin/Editor/ValueReadout.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/ShownInWindow.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Panels/EffectRackRow.h"
#include "UI/Panels/EnvelopePanel.h"
#include "UI/Panels/LfoPanel.h"
#include "UI/Panels/LfoShapeEdits.h"
#include "UI/Panels/OneNoteActions.h"
#include "UI/Presets/PresetBar.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::ui::r73
{
class MainPage;
class EffectsPage;
}

namespace vornith::ui
{
class RoutingPage;
class ModMatrixPage;
}

/** The one root component inside the editor window, built at 2016 x 1206
    design units and shown at 1536 x 872 in the production layout. It builds
    the control environment every page's controls share, hosts the open page
    on its backdrop, keeps the hidden companion layer the pages rely on (the
    LFO and envelope panels and the preset bar), the floating value readout
    and the layer that parents popup menus, and runs the 30 Hz refresh that
    carries model state into the open page.

    Split by concern: Artboard.cpp (construction, environment, readout,
    model), ArtboardPages.cpp (opening and closing pages), ArtboardRefresh.cpp
    (the tick, meters and scope), ArtboardMainPage.cpp (what the main page's
    callbacks do), ArtboardEffectsPage.cpp (the pedal board: opening, closing,
    its callbacks and refresh), ArtboardRoutingPage.cpp (the routing page),
    ArtboardMatrixPage.cpp (the matrix page and its callbacks). */
class VornithAudioProcessorEditor::Artboard : public juce::Component,
                                              public juce::DragAndDropContainer,
                                              private juce::Timer
{
public:
    static constexpr int buildWidth = 2016;
    static constexpr int buildHeight = 1206;
    static constexpr int refreshHz = 30;

    Artboard (VornithAudioProcessor& processor, bool layoutFlag);
    ~Artboard() override;

    //==============================================================================
    // Hooks the editor sets.
    std::function<void (vornith::ui::r73::MainPage&)> onMainPageOpened;
    std::function<void()> onMainPageClosing;
    std::function<void (vornith::ui::r73::EffectsPage&)> onEffectsPageOpened;
    std::function<void()> onEffectsPageClosing;
    std::function<void()> onPageChanged;

    //==============================================================================
    // Model and environment.
    void setUiModel (vornith::preview::UiModel* model);
    vornith::preview::UiModel& currentModel() noexcept { return *environment.model; }
    const vornith::ui::ControlEnvironment& getEnvironment() const noexcept { return environment; }
    /** Where popups of the controls open while a projected picture shows
        them elsewhere; an empty function opens them at the controls. */
    void setPopupAnchor (vornith::ui::ControlEnvironment::AnchorFunction anchor) { environment.popupAnchor = std::move (anchor); }
    /** The popup-menu area the editor sets, in artboard coordinates. */
    void setMenuArea (juce::Rectangle<int> area);
    juce::Component& getMenuLayer() noexcept { return menuLayer; }
    vornith::plugin::ValueReadout& getReadout() noexcept { return readout; }
    void showReadout (juce::Component* component, const juce::String& text);
    void hideReadout (juce::Component* component);

    //==============================================================================
    // Pages (ArtboardPages.cpp).
    void openProductionPanel();
    void closeProductionPanel();
    bool isMainPageOpen() const noexcept { return mainPage != nullptr; }
    vornith::ui::r73::MainPage* getMainPage() const noexcept { return mainPage.get(); }
    vornith::plugin::EffectsBackdrop* getMainBackdrop() const noexcept { return mainBackdrop.get(); }
    bool isProduction() const noexcept { return production; }
    /** Ends the open gestures of every registered knob. */
    void cancelRotaryGestures();
    /** Connects the One Note dice options to the view word, once per actions object. */
    void bindOneNoteViewState();
    int getRememberedEnvelopeBank() const noexcept { return rememberedEnvelopeBank; }
    int getRememberedLfoBank() const noexcept { return rememberedLfoBank; }

    // The oscillator routing page (ArtboardRoutingPage.cpp).
    void openRouting();
    void closeRouting();
    bool isRoutingPageOpen() const noexcept { return routingPage != nullptr; }
    vornith::ui::RoutingPage* getRoutingPage() const noexcept { return routingPage.get(); }

    //==============================================================================
    // The matrix page (ArtboardMatrixPage.cpp).
    /** Opens the matrix page with `slot` (0..23, -1 none) scrolled into view
        and flashed; on an open page only flashes the slot. */
    void openModMatrix (int slot);
    void closeModMatrix();
    bool isMatrixPageOpen() const noexcept { return matrixPage != nullptr; }
    vornith::ui::ModMatrixPage* getMatrixPage() const noexcept { return matrixPage.get(); }
    vornith::plugin::EffectsBackdrop* getMatrixBackdrop() const noexcept { return matrixBackdrop.get(); }
    int getSelectedSource() const noexcept { return selectedSource; }
    // The pedal board (ArtboardEffectsPage.cpp).
    void openProductionEffects();
    void closeEffects();
    /** The pedal board, as the editor's page request asks for it. */
    void openEffects();
    bool isEffectsPageOpen() const noexcept { return effectsPage != nullptr; }
    vornith::ui::r73::EffectsPage* getEffectsPage() const noexcept { return effectsPage.get(); }
    vornith::plugin::EffectsBackdrop* getEffectsBackdrop() const noexcept { return effectsBackdrop.get(); }

    //==============================================================================
    // Refresh (ArtboardRefresh.cpp).
    void refreshFromModel();
    /** One tick of the 30 Hz refresh (also what the timer runs). */
    void runRefreshTick();
    void refreshArpeggiatorState();
    void syncProductionLfo();
    std::array<float, 2> getMeterLevels() const noexcept { return { meters[0].level, meters[1].level }; }
    const vornith::plugin::ScopeFeed& getScopeFeed() const noexcept { return scopeFeed; }
    const vornith::plugin::ModulationTables& getModulationTables() const noexcept { return tables; }

    //==============================================================================
    // Main page wiring (ArtboardMainPage.cpp).
    void changeArpeggiatorSetting (const juce::String& key, int value);
    void setArpeggiatorRate (float hz);
    void setArpeggiatorRateGesture (bool starting);
    vornith::onenote::Actions* getOneNoteActions() const noexcept { return oneNoteActions.get(); }

    vornith::ui044::LfoPanel& getLfoPanel() noexcept { return lfoPanel; }
    vornith::ui044::EnvelopePanel& getEnvelopePanel() noexcept { return *envelopePanel; }
    vornith::ui::PresetBar& getPresetBar() noexcept { return presetBar; }
    vornith::ui::EffectRackRow& getRackRow() noexcept { return *rackRow; }

    //==============================================================================
    void paint (juce::Graphics&) override;

private:
    class DetachedUiModel;

    void timerCallback() override { runRefreshTick(); }

    vornith::ui::ShownInWindow shownInWindow;

    void fillEnvironment();
    void addModulationEditors();
    void addRackRow();
    /** Adds the preset bar and fills its callbacks (ArtboardPresetBar.cpp). */
    void addPresetBar();
    void addMenuLayer();

    // Pages.
    void prepareForPage();
    void createOneNoteActionsIfNeeded();
    void disableCompanionsForPage (std::vector<juce::Component::SafePointer<juce::Component>>& disabled);
    static void reenableCompanions (std::vector<juce::Component::SafePointer<juce::Component>>& disabled);
    /** Fits the page under the chrome band on its backdrop, disables the
        companions, shows the backdrop with the focus and refreshes. */
    void showOnBackdrop (vornith::plugin::EffectsBackdrop& backdrop, juce::Component& page,
                         std::vector<juce::Component::SafePointer<juce::Component>>& disabled);
    void destroyMainPage();
    void boundMenuLayer();

    // Main page wiring.
    void wireMainPage (vornith::ui::r73::MainPage& page);
    void navigateFromMainPage (const juce::String& screenId);
    void presetActionFromMainPage (const juce::String& commandId, juce::Component* anchor);
    /** The preset bar's side of a page's preset button: browse, save, step
        (ArtboardPresetBar.cpp). */
    void runPresetBarAction (const juce::String& commandId, juce::Component* anchor);
    void storeBanksInViewWord();
    bool lfoEditStarting();
    void lfoShapeEdited (int lfo, const vornith::dsp::mod::EditableShape& shape);
    void lfoShapeMenu (int lfo, juce::Component* anchor);
    void afterOneNoteChange();
    void changeArpeggiatorWord (const juce::String& key, int value);

    // Matrix page wiring.
    void wireMatrixPage (vornith::ui::ModMatrixPage& page);
    void selectSource (int source);
    void leaveMatrixPage (bool toUtilityEnvelope);
    void destroyMatrixPage();
    // The pedal board.
    void wireEffectsPage (vornith::ui::r73::EffectsPage& page);
    void navigateFromEffectsPage (const juce::String& screenId);
    void presetActionFromEffectsPage (const juce::String& commandId, juce::Component* anchor);
    void destroyEffectsPage();
    void pushRefreshIntoEffectsPage();

    // Refresh.
    /** The sample rate the envelope and LFO previews are timed at. */
    double previewSampleRate() const;
    void refreshEnvelopeEditors();
    void feedScopeAndMeters (bool lightCpu);
    void pushRefreshIntoMainPage();

    VornithAudioProcessor& processor;
    const bool layoutFlag;
    std::unique_ptr<DetachedUiModel> detachedModel;
    vornith::wireframe::QuarmeloLookAndFeel look;
    vornith::ui::ControlEnvironment environment;
    std::vector<vornith::ui::BoundControl*> registry;

    vornith::plugin::ModulationTables tables;
    int selectedSource = 1;
    std::array<vornith::plugin::MeterBallistics, 2> meters;
    vornith::plugin::ScopeFeed scopeFeed;
    vornith::plugin::OneNoteCaptions oneNoteText;

    vornith::plugin::ValueReadout readout;
    juce::Component menuLayer;
    juce::Rectangle<int> menuArea;
    bool production = false;
    int rememberedEnvelopeBank = 0;
    int rememberedLfoBank = 0;

    std::unique_ptr<vornith::plugin::ProcessorLfoShapes> lfoShapes;
    std::unique_ptr<vornith::ui044::EnvelopePanel> envelopePanel;
    vornith::ui044::LfoPanel lfoPanel;
    /** The undo step of a press on the main page's LFO graph, open until its
        release or until the page goes. */
    vornith::ui044::LfoShapeEditSpan pageLfoGraphEdit { lfoShapes.get() };
    vornith::ui::PresetBar presetBar;
    std::unique_ptr<vornith::ui::EffectRackRow> rackRow;

    std::unique_ptr<vornith::onenote::Actions> oneNoteActions;
    bool diceOptionsBound = false;

    std::unique_ptr<vornith::plugin::EffectsBackdrop> mainBackdrop;
    std::unique_ptr<vornith::ui::r73::MainPage> mainPage;
    std::vector<juce::Component::SafePointer<juce::Component>> disabledByMainPage;

    std::unique_ptr<vornith::plugin::EffectsBackdrop> effectsBackdrop;
    std::unique_ptr<vornith::ui::r73::EffectsPage> effectsPage;
    std::vector<juce::Component::SafePointer<juce::Component>> disabledByEffectsPage;

    std::unique_ptr<vornith::ui::RoutingPage> routingPage;
    std::unique_ptr<vornith::plugin::EffectsBackdrop> matrixBackdrop;
    std::unique_ptr<vornith::ui::ModMatrixPage> matrixPage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Artboard)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Artboard)
};
