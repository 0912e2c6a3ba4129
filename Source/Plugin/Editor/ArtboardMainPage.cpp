/*
 * Connects the main page's callbacks to the processor, the LFO panel, the One Note actions and the
 * preset bar. openProductionPanel runs wireMainPage on each page it builds, and the handlers below
 * do the work when the page calls back. Arpeggiator handlers change the processor and then push
 * its state back into the page. LFO edits go through lfoPanel first, and the page is redrawn from
 * what the panel then holds.
 */
#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/DeferredPageSwitch.h"

#include "Plugin/PluginProcessor.h"
#include "Plugin/Editor/ArpeggiatorWordEdit.h"
#include "UI/Pages/Main/MainPage.h"

using Artboard = VornithAudioProcessorEditor::Artboard;
using MainPage = vornith::ui::r73::MainPage;

namespace
{
    // These two positions must keep naming the same parameters as the ids "arp.sync" and
    // "arp.rateHz", because writes go through the positions while refreshArpeggiatorState reads
    // the values back by id.
    constexpr auto arpSyncControl = vornith::preview::controlAt (434);
    constexpr auto arpRateControl = vornith::preview::controlAt (435);

} // namespace

void Artboard::wireMainPage (MainPage& page)
{
    page.onPitchWheel = [this] (float value) { processor.setUiPitchWheel (value); };
    page.onModWheel = [this] (float value) { processor.setUiModWheel (value); };
    page.onArpeggiatorSetting = [this] (const juce::String& key, int value) { changeArpeggiatorSetting (key, value); };
    page.onArpeggiatorRate = [this] (float hz) { setArpeggiatorRate (hz); };
    page.onArpeggiatorRateGesture = [this] (bool starting) { setArpeggiatorRateGesture (starting); };
    page.onOneNoteAction = [this] (const juce::String& commandId, juce::Component* anchor)
    {
        if (oneNoteActions != nullptr)
            oneNoteActions->invoke (commandId, anchor);
    };
    page.onNavigate = [this, &page] (const juce::String& screenId)
    {
        // Some targets, such as openModMatrix, destroy the main page and with it this callback, so
        // the switch must not run directly from inside the page's own call.
        vornith::plugin::postWhilePageIsOpen (*this, page, &Artboard::getMainPage,
                                             [screenId] (Artboard& artboard) { artboard.navigateFromMainPage (screenId); });
    };
    page.onPresetAction = [this, safePage = juce::Component::SafePointer<MainPage> (&page)] (
                              const juce::String& commandId, juce::Component* anchor)
    {
        // Acts only while the page this was wired to still exists and is still the current
        // mainPage.
        if (safePage != nullptr && mainPage.get() == safePage.getComponent())
            presetActionFromMainPage (commandId, anchor);
    };
    page.onLfoBankSelected = [this] (int lfo)
    {
        // The panel has to change bank before syncProductionLfo, which copies the shape of the
        // panel's selected LFO to the page. In the other order the page would receive the previous
        // bank's shape.
        lfoPanel.selectBank (lfo);
        syncProductionLfo();
        rememberedLfoBank = lfo;
        storeBanksInViewWord();
    };
    page.onEnvelopeBankSelected = [this] (int envelope)
    {
        rememberedEnvelopeBank = envelope;
        storeBanksInViewWord();
    };
    page.onLfoEditStarting = [this] { return lfoEditStarting(); };
    page.onLfoShapeEdited = [this] (int lfo, const vornith::dsp::mod::EditableShape& shape) { lfoShapeEdited (lfo, shape); };
    page.onLfoShapeMenu = [this] (int lfo, juce::Component* anchor) { lfoShapeMenu (lfo, anchor); };
    // One press on the page's graph is one undo step, as in the LFO panel.
    page.onLfoGesture = [this] (bool starting) { starting ? pageLfoGraphEdit.open() : pageLfoGraphEdit.close(); };
}

//==============================================================================
void Artboard::changeArpeggiatorSetting (const juce::String& key, int value)
{
    // While One Note plays, only the arpeggiator's on switch is live.
    if (processor.getOneNote().publishedEnabled() && key != "enabled")
        return;

    // An ignored setting has already returned above, so the begin and end calls stay paired.
    // Everything changeArpeggiatorWord does, including switching One Note off, falls between them.
    processor.beginEditTransaction();
    changeArpeggiatorWord (key, value);
    processor.endEditTransaction();
    refreshArpeggiatorState();
}

void Artboard::changeArpeggiatorWord (const juce::String& key, int value)
{
    // Sync is a parameter of its own, set as 0 or 1 within a gesture. The other keys are handed on
    // to the packed settings word.
    if (key == "sync")
    {
        processor.beginControlGesture (arpSyncControl);
        processor.setNormalizedValue (arpSyncControl, value != 0 ? 1.0f : 0.0f);
        processor.endControlGesture (arpSyncControl);
        return;
    }
    // Switching the arpeggiator on switches One Note off first. afterOneNoteChange does the
    // reverse, so the two are not left on together.
    if (key == "enabled" && value != 0)
        processor.getOneNote().setEnabled (false);
    vornith::plugin::arpeggiatorword::apply (processor.arpeggiatorSettingsWord(), key.toStdString(), value);
}

void Artboard::setArpeggiatorRate (float hz)
{
    // The rate arrives in hertz and convertTo0to1 maps it through the parameter's range, since the
    // processor takes a normalized value. While One Note is on nothing is written, and the refresh
    // below returns the page to the stored rate.
    if (! processor.getOneNote().publishedEnabled())
        if (auto* parameter = processor.getParameterTree().getParameter ("arp.rateHz"))
            processor.setNormalizedValue (arpRateControl, parameter->convertTo0to1 (hz));
    refreshArpeggiatorState();
}

void Artboard::setArpeggiatorRateGesture (bool starting)
{
    if (starting)
        processor.beginControlGesture (arpRateControl);
    else
        processor.endControlGesture (arpRateControl);
}

//==============================================================================
void Artboard::navigateFromMainPage (const juce::String& screenId)
{
    if (screenId == "ART-005")
        openEffects();
    else if (screenId == "ART-006")
        envelopePanel->openExpanded();
    else if (screenId == "ART-007" && mainPage != nullptr)
    {
        // The LFO panel's large editor, on the page's LFO.
        lfoPanel.selectBank (mainPage->selectedLfoBank());
        lfoPanel.openExpanded();
    }
    else if (screenId == "ART-008" || screenId == "ART-009")
        openModMatrix (-1);
}

void Artboard::presetActionFromMainPage (const juce::String& commandId, juce::Component* anchor)
{
    runPresetBarAction (commandId, anchor);
    if (mainPage != nullptr)
        mainPage->setPresetText (presetBar.displayText);
}

//==============================================================================
bool Artboard::lfoEditStarting()
{
    // When the panel refuses the edit, the page is given the panel's current shape again, and the
    // false result is passed on to the page.
    const bool allowed = lfoPanel.reconcileBeforeEdit();
    if (! allowed)
        syncProductionLfo();
    return allowed;
}

void Artboard::lfoShapeEdited (int lfo, const vornith::dsp::mod::EditableShape& shape)
{
    // A shape for an LFO other than the panel's selected one is not published. The sync then
    // redraws the page from the panel either way.
    if (lfo == lfoPanel.getSelectedLfo())
        lfoPanel.publish (shape, nullptr);
    syncProductionLfo();
}

void Artboard::lfoShapeMenu (int lfo, juce::Component* anchor)
{
    // The menu opens from the panel, so the panel must first be on the LFO whose graph asked for
    // it.
    if (lfo != lfoPanel.getSelectedLfo())
        lfoPanel.selectBank (lfo);
    lfoPanel.refresh();
    lfoPanel.openPresetMenu (anchor);
}
