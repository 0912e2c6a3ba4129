#include "Plugin/Editor/Artboard.h"

#include "Plugin/PluginProcessor.h"
#include "Plugin/Editor/ViewWordRules.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Pages/Routing/RoutingPage.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"

//==============================================================================
/** The model the controls read while the editor has none: every value 0,
    gestures and notes go nowhere, meters are silent. */
class VornithAudioProcessorEditor::Artboard::DetachedUiModel : public vornith::preview::UiModel
{
public:
    float getNormalizedValue (vornith::preview::Control) const override { return 0.0f; }
    void beginControlGesture (vornith::preview::Control) override {}
    void setNormalizedValue (vornith::preview::Control, float) override {}
    void endControlGesture (vornith::preview::Control) override {}
    void noteOn (std::uint8_t, float) override {}
    void noteOff (std::uint8_t) override {}
    float getOutputMeterLevel (std::size_t) const override { return 0.0f; }
};

//==============================================================================
VornithAudioProcessorEditor::Artboard::Artboard (VornithAudioProcessor& p, bool layout)
    : processor (p),
      layoutFlag (layout),
      detachedModel (std::make_unique<DetachedUiModel>()),
      scopeFeed (p.getOutputScope()),
      lfoShapes (std::make_unique<vornith::plugin::ProcessorLfoShapes> (p)),
      lfoPanel (environment, *lfoShapes),
      presetBar (look, &p.getPresetManager())
{
    // Opaque means nothing behind is drawn, so paint() has to cover the whole area.
    setOpaque (true);

    const auto word = processor.getViewStateWord();
    // A word that is not valid is left alone, and both remembered banks stay at 0.
    if (vornith::plugin::viewword::isValid (word))
    {
        const auto view = vornith::state::ViewState::fromViewWord (word);
        rememberedEnvelopeBank = view.envelopeBank;
        rememberedLfoBank = view.lfoBank;
    }

    setLookAndFeel (&look);
    setComponentID ("quarmelo.artboard");
    setBounds (0, 0, buildWidth, buildHeight);

    fillEnvironment();
    addModulationEditors();
    addRackRow();
    addPresetBar();
    addAndMakeVisible (readout);
    readout.setVisible (false);
    addMenuLayer();
    tables.setDestinations (&processor);

    // Last, so that no tick can meet a half-built artboard.
    startTimerHz (refreshHz);
}

VornithAudioProcessorEditor::Artboard::~Artboard()
{
    // First, so that no refresh runs while the pages are being destroyed.
    stopTimer();
    scopeFeed.withdraw();
    destroyMainPage();
    destroyEffectsPage();
    closeRouting();
    destroyMatrixPage();
    // The look is a member and dies before the Component base, which must not still point at it by
    // then.
    setLookAndFeel (nullptr);
}

void VornithAudioProcessorEditor::Artboard::fillEnvironment()
{
    // Set before anything else can ask for it: currentModel() dereferences this pointer without a
    // test, so it is never left null.
    environment.model = detachedModel.get();
    environment.parameters = &processor.getParameterTree();
    environment.lookAndFeel = &look;
    environment.registry = &registry;
    environment.showReadout = [this] (juce::Component* c, const juce::String& text) { showReadout (c, text); };
    environment.hideReadout = [this] (juce::Component* c) { hideReadout (c); };
    environment.matrix = &processor;
    environment.firstSlots = &tables.firstSlots();
    environment.matrixSnapshot = &tables.snapshot();
    environment.selectedSource = &selectedSource;
    environment.selectModSource = [this] (int source) { selectSource (source); };
    // Asked from inside a control's own code: the page opens on the next turn.
    environment.openModMatrix = [this] (int slot)
    {
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Artboard> (this), slot]
        {
            // The artboard may be deleted between the request and the posted call, which then does
            // nothing.
            if (safeThis != nullptr)
                safeThis->openModMatrix (slot);
        });
    };
}

void VornithAudioProcessorEditor::Artboard::addModulationEditors()
{
    // Built once the environment is filled: its controls join the registry
    // and read the parameter tree as they are made.
    envelopePanel = std::make_unique<vornith::ui044::EnvelopePanel> (environment, [this] { return previewSampleRate(); });
    envelopePanel->setBounds (1296, 16, 276, 470);
    lfoPanel.setBounds (1572, 16, 276, 470);
    // Looks the page up on each call, because the main page comes and goes while this panel stays.
    lfoPanel.isPageGraphEditing = [this] { return mainPage != nullptr && mainPage->isLfoEditing(); };
    addAndMakeVisible (*envelopePanel);
    addAndMakeVisible (lfoPanel);

    // One large editor at a time: opening either closes the other.
    envelopePanel->onBeforeExpand = [this] { lfoPanel.closeExpanded(); };
    lfoPanel.onBeforeExpand = [this] { envelopePanel->closeExpanded(); };
}

void VornithAudioProcessorEditor::Artboard::addRackRow()
{
    // Built on the filled environment, so its controls register for the refresh.
    rackRow = std::make_unique<vornith::ui::EffectRackRow> (environment);
    rackRow->onOrderChanged = [this] (const vornith::ui::EffectRackRow::Order& order)
    {
        // The processor holds the order; the row only reports a change and is given the current
        // order below.
        processor.changeRackOrder (order);
    };
    rackRow->setOrder (processor.getRackOrder());
    addAndMakeVisible (*rackRow);
}

void VornithAudioProcessorEditor::Artboard::addMenuLayer()
{
    menuLayer.setComponentID ("quarmelo.menu-layer");
    menuLayer.setBounds (64, 112, 1888, 982);
    // The layer itself lets clicks fall through to what lies under it, while the menus it parents
    // still receive theirs.
    menuLayer.setInterceptsMouseClicks (false, true);
    menuLayer.setAlwaysOnTop (true);
    addAndMakeVisible (menuLayer);
}

void VornithAudioProcessorEditor::Artboard::setMenuArea (juce::Rectangle<int> area)
{
    menuArea = area;
    // Outside production the area is only stored; opening a production page applies it later.
    if (production)
        boundMenuLayer();
}

void VornithAudioProcessorEditor::Artboard::boundMenuLayer()
{
    const auto local = getLocalBounds();
    // An area less than one unit wide or high counts as none, and the layer covers the whole
    // artboard. Otherwise it is clipped: on a 1536 x 872 artboard, an area 400 wide starting at x
    // = 1400 leaves a layer 136 wide.
    menuLayer.setBounds (menuArea.getWidth() >= 1 && menuArea.getHeight() >= 1 ? local.getIntersection (menuArea)
                                                                                 : local);
}

//==============================================================================
void VornithAudioProcessorEditor::Artboard::showReadout (juce::Component* component, const juce::String& text)
{
    if (component != nullptr)
        readout.showFor (*component, text);
}

void VornithAudioProcessorEditor::Artboard::hideReadout (juce::Component* component)
{
    // Null dismisses any readout. A named component dismisses only its own, so a late hide from
    // one control cannot remove the text another has just shown.
    if (component == nullptr || component == readout.describedComponent())
        readout.dismiss();
}

//==============================================================================
void VornithAudioProcessorEditor::Artboard::setUiModel (vornith::preview::UiModel* model)
{
    // Both flags are read before the closes below, which clear the page pointers they test.
    const bool mainWasOpen = mainPage != nullptr;
    const bool effectsWereOpen = effectsPage != nullptr;
    closeProductionPanel();
    closeModMatrix();
    closeEffects();
    // Gestures and drags end while the environment still points at the old model; after the swap,
    // an end could reach a model that never saw the beginning.
    cancelRotaryGestures();
    envelopePanel->finishDrags();
    envelopePanel->closeExpanded();
    readout.dismiss();

    // The pointer is borrowed, not owned: the caller must pass another model or null before
    // destroying this one.
    environment.model = model != nullptr ? model : detachedModel.get();
    // Levels left from the old model would otherwise go on showing under the new one.
    for (auto& meter : meters)
        meter.reset();

    refreshFromModel();
    if (mainWasOpen)
        openProductionPanel();
    if (effectsWereOpen)
        openProductionEffects();
    repaint();
}

void VornithAudioProcessorEditor::Artboard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}
