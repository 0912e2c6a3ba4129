/*
 * Brings the visible controls and pages up to date with the processor. runRefreshTick refreshes
 * the model state first and then feeds the scope and meters, and it stops early when the Artboard
 * is not showing. refreshFromModel is also called directly after page switches and some edits. The
 * tables are updated before any page reads them, and the preset bar is refreshed before its text
 * is copied to a page.
 */
#include "Plugin/Editor/Artboard.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Pages/Routing/RoutingPage.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"

using Artboard = VornithAudioProcessorEditor::Artboard;

void Artboard::runRefreshTick()
{
    const bool showing = shownInWindow (*this);
    const bool lightCpu = processor.isLightCpuRequested();
    // Comes before the early return, so the feed also learns when the Artboard has stopped
    // showing.
    scopeFeed.updateConsumer (showing, lightCpu);
    if (! showing)
        return;

    refreshFromModel();
    rackRow->setOrder (processor.getRackOrder());
    feedScopeAndMeters (lightCpu);
}

void Artboard::feedScopeAndMeters (bool lightCpu)
{
    if (! lightCpu)
    {
        // In light CPU mode no frame is taken and the page's scope is not updated. Otherwise the
        // frame is taken even when no main page is there to draw it.
        const auto& frame = scopeFeed.takeTickFrame();
        if (mainPage != nullptr)
            mainPage->updateOutputScope (frame);
    }

    // The meters advance whichever page is open, so a main page opened later starts from current
    // levels.
    for (std::size_t channel = 0; channel < meters.size(); ++channel)
        meters[channel].advance (environment.model->getOutputMeterLevel (channel));

    if (mainPage != nullptr)
    {
        mainPage->setMeterLevels (getMeterLevels());
        oneNoteText.update (processor.getOneNote());
        mainPage->setOneNoteState (processor.getOneNote().publishedEnabled(), oneNoteText.mood, oneNoteText.key);
    }
    else if (effectsPage != nullptr)
    {
        oneNoteText.update (processor.getOneNote());
        effectsPage->setOneNoteState (processor.getOneNote().publishedEnabled(), oneNoteText.mood, oneNoteText.key);
    }
}

void Artboard::refreshFromModel()
{
    tables.update (processor, selectedSource);

    // Only the first open page in this chain is refreshed, and the registered controls only when
    // none of the three is open. The matrix page is not part of the chain, so the controls keep
    // refreshing behind it.
    if (mainPage != nullptr)
        pushRefreshIntoMainPage();
    else if (effectsPage != nullptr)
        pushRefreshIntoEffectsPage();
    else if (routingPage != nullptr)
        routingPage->refreshFromModel();
    else
        for (auto* control : registry)
            control->refreshFromModel();

    // The rack row's flux controls follow the modulation type on every
    // refresh, not only when the row was built.
    rackRow->refreshFromModel();
    if (matrixPage != nullptr)
        matrixPage->refreshFromModel (tables.snapshot());
    refreshEnvelopeEditors();

    presetBar.refresh();
    if (auto* editor = findParentComponentOfClass<VornithAudioProcessorEditor>())
        editor->refreshLightCpuControl();
    if (mainPage != nullptr)
        mainPage->setPresetText (presetBar.displayText);
    if (effectsPage != nullptr)
        effectsPage->setPresetText (presetBar.displayText);
}

double Artboard::previewSampleRate() const
{
    const double preparedRate = processor.getEngine().getPreparedSampleRate();
    // Falls back to 48000 while the engine reports no prepared rate, so the page is not given a
    // zero rate.
    return preparedRate > 0.0 ? preparedRate : 48000.0;
}

void Artboard::refreshEnvelopeEditors()
{
    // An open page covers the compact panel; only its expanded editor, which
    // opens over the page, is still seen.
    if (mainPage == nullptr)
    {
        if (envelopePanel->isShowing())
            envelopePanel->refresh();
        return;
    }
    if (auto* expanded = envelopePanel->getExpandedEditor(); expanded != nullptr && expanded->isShowing())
        expanded->refresh();
}

void Artboard::pushRefreshIntoMainPage()
{
    syncProductionLfo();
    mainPage->setPreviewSampleRate (previewSampleRate());
    mainPage->setWheelValues (processor.getPitchWheelPosition(), processor.getPerformanceModWheel());
    refreshArpeggiatorState();
    mainPage->refreshFromModel();
}

void Artboard::refreshArpeggiatorState()
{
    if (mainPage == nullptr)
        return;

    // The word is loaded once, so all fields come from the same state. For example, 0x2B5 gives
    // enabled on, latch off, mode 5 (1 from bits 2 and 3, plus 4 for bit 9), rateIndex 3 and
    // octaves 2 (stored as 1).
    const auto word = processor.arpeggiatorSettingsWord().load (std::memory_order_acquire);
    vornith::ui::r73::MainPage::ArpeggiatorState state;
    state.enabled = (word & 1u) != 0;
    state.latch = (word & 2u) != 0;
    state.oneNoteActive = processor.getOneNote().publishedEnabled();
    state.mode = (int) ((word >> 2) & 3u) + ((word & 0x200u) != 0 ? 4 : 0);
    state.rateIndex = (int) ((word >> 4) & 7u);
    state.octaves = (int) ((word >> 7) & 3u) + 1;
    auto& tree = processor.getParameterTree();
    // Sync and rate live in parameters, not in the word. If one is not found, its field keeps the
    // default of ArpeggiatorState.
    if (const auto* sync = tree.getRawParameterValue ("arp.sync"))
        state.tempoSync = sync->load() >= 0.5f;
    if (const auto* rate = tree.getRawParameterValue ("arp.rateHz"))
        state.rateHz = rate->load();
    mainPage->setArpeggiatorState (state);
}

void Artboard::syncProductionLfo()
{
    // The panel is refreshed even without a main page, and before the copy below, so the page
    // receives the panel's current shape.
    lfoPanel.refresh();
    if (mainPage == nullptr)
        return;
    mainPage->setLfoShape (lfoPanel.getSelectedLfo(), lfoPanel.getShape());
    mainPage->setLfoPitchGrid (lfoPanel.pitchGrid());
}
