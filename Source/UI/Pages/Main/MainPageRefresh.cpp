// The synth page's refresh and the state its owner pushes.

#include "UI/Pages/Main/MainPageImpl.h"
#include "UI/Pages/Main/MainPagePerformance.h"
#include "UI/Pages/Main/MainPageTexts.h"

#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"

namespace vornith::ui::r73
{
void MainPage::refreshFromModel()
{
    impl->refresh();
}

int MainPage::selectedEnvelopeBank() const { return impl->envelopeBank; }
int MainPage::selectedLfoBank() const { return impl->lfoBank; }
bool MainPage::isLfoEditing() const { return impl->lfoGraph.dragging; }

void MainPage::selectEnvelopeBank (int bank)
{
    // Banks run from 0 to 5; anything else, or the bank already selected, leaves gestures in
    // progress untouched.
    if (bank < 0 || bank > 5 || bank == impl->envelopeBank)
        return;
    // Runs while envelopeBank still holds the old bank, so open gestures end before the page
    // switches.
    impl->cancel();
    impl->envelopeBank = bank;
    if (impl->envelopeGraph.bank != bank)
    {
        // finish() comes before the graph's bank is assigned, so it still works on the bank being
        // left.
        impl->envelopeGraph.finish();
        impl->envelopeGraph.bank = bank;
        impl->envelopeGraph.refresh();
    }
    if (onEnvelopeBankSelected)
        onEnvelopeBankSelected (bank);
    // Comes after the callback, so whatever the owner changed in response is picked up by this
    // refresh.
    impl->refresh();
}

void MainPage::selectLfoBank (int bank)
{
    if (bank < 0 || bank > 2 || bank == impl->lfoBank)
        return;
    impl->cancel();
    // Set before the callback because setLfoShape ignores any LFO other than the selected one: an
    // owner that pushes the new bank's shape from the callback would otherwise have it dropped.
    impl->lfoBank = bank;
    if (onLfoBankSelected)
        onLfoBankSelected (bank);
    impl->refresh();
}

void MainPage::setLfoShape (int lfo, const dsp::mod::EditableShape& shape)
{
    // The page has one LFO graph, so a shape for another bank is not kept; the owner has to push
    // it again once that bank is selected.
    if (lfo != impl->lfoBank)
        return;
    // The graph holds sanitised shapes, so the comparison is made on the sanitised form. An equal
    // shape returns early and leaves a drag and the selected point alone.
    const auto sanitised = dsp::mod::sanitizeShape (shape);
    if (sanitised == impl->lfoGraph.shape)
        return;
    // The drag and the selected index refer to points of the old shape and may not exist in the
    // new one.
    impl->lfoGraph.dragging = false;
    impl->lfoGraph.selectedPoint = -1;
    impl->lfoGraph.shape = sanitised;
    impl->lfoGraph.repaint();
}

void MainPage::setLfoPitchGrid (const ui044::PitchGrid& grid)
{
    impl->lfoGraph.setPitchGrid (grid);
}

void MainPage::setPreviewSampleRate (double rate)
{
    // NaN, infinity, zero and negative rates are ignored and the previous rate stays in use.
    if (! std::isfinite (rate) || rate <= 0.0)
        return;
    impl->previewSampleRate = rate;
    if (impl->envelopeGraph.sampleRate != rate)
    {
        impl->envelopeGraph.sampleRate = rate;
        impl->envelopeGraph.refresh();
    }
}

void MainPage::updateOutputScope (const dsp::OutputScopeSnapshot& frame)
{
    impl->outputScope.pushSnapshot (frame);
}

void MainPage::setMeterLevels (std::array<float, 2> levels)
{
    impl->leftMeter->setLevel (levels[0]);
    impl->rightMeter->setLevel (levels[1]);
}

void MainPage::setOneNoteState (bool enabled, const juce::String& mood, const juce::String& key)
{
    // Called on every refresh tick: build the texts only when what they show
    // changed, so a quiet tick allocates nothing.
    const Impl::OneNoteShown shown { enabled, mood, key };
    // A tick with the same three values ends here; a change in any one of them rebuilds both
    // texts.
    if (impl->shownOneNote == shown)
        return;
    impl->shownOneNote = shown;

    impl->oneNoteHeader.setButtonText (oneNoteHeaderText (key));
    impl->oneNoteHeader.setToggleState (enabled, juce::dontSendNotification);
    if (impl->moodButton != nullptr)
        impl->moodButton->setButtonText (moodButtonText (mood));
}

void MainPage::setPresetText (const juce::String& text)
{
    impl->presetLabel->setText (text, juce::dontSendNotification);
}

void MainPage::setWheelValues (float pitch, float mod)
{
    impl->pitchWheel->setValue (pitch);
    impl->modWheel->setValue (mod);
}

// May be called with an unchanged state: refreshArpeggiator compares it with what the buttons
// already show.
void MainPage::setArpeggiatorState (ArpeggiatorState state)
{
    impl->arpeggiator = state;
    impl->refreshArpeggiator();
}

void MainPage::setOneNoteEditAvailable (bool available)
{
    impl->oneNoteEditAvailable = available;
    impl->refresh();
}

//==============================================================================
void MainPage::Impl::refresh()
{
    layoutMacroCaptions();
    refreshArpeggiator();
    refreshBankButtons();

    // Needs both the owner's permission and an action callback to report to.
    if (oneNoteEditButton != nullptr)
        oneNoteEditButton->setEnabled (oneNoteEditAvailable && page.onOneNoteAction != nullptr);

    refreshBindings();
    refreshPreviews();
    refreshKeys();
    envelopeGraph.refresh();
    refreshEnvelopeButtons();
    refreshLfoShapeButton();
    enableWhatIsWired();
}

void MainPage::Impl::refreshBankButtons()
{
    // The parameter is read as a switch: from 0.5 up the glide bank buttons are shown, below it
    // they are hidden.
    const bool perOscillatorGlide = valueOf ("voice.glide.mode") >= 0.5f;
    for (std::size_t i = 0; i < glideBankButtons.size(); ++i)
    {
        glideBankButtons[i].setVisible (perOscillatorGlide);
        glideBankButtons[i].setToggleState ((int) i == glideBank, juce::dontSendNotification);
    }
    for (std::size_t i = 0; i < lfoBankButtons.size(); ++i)
        if (lfoBankButtons[i] != nullptr)
            lfoBankButtons[i]->setToggleState ((int) i == lfoBank, juce::dontSendNotification);
}

void MainPage::Impl::refreshEnvelopeButtons()
{
    if (ampButton != nullptr)
        ampButton->setToggleState (envelopeBank == 0, juce::dontSendNotification);
    if (filterButton != nullptr)
    {
        // The six banks are shared out among three buttons: 0 lights AMP, 1, 2 and 4 light FILTER,
        // 3 and 5 light MOD. Bank 4, for example, lights FILTER with the text "FILTER ENV 3". The
        // text tables in MainPageTexts.cpp follow the same split, so change them together.
        filterButton->setToggleState (envelopeBank == 1 || envelopeBank == 2 || envelopeBank == 4,
                                      juce::dontSendNotification);
        filterButton->setButtonText (filterEnvelopeButtonText (envelopeBank));
    }
    if (modButton != nullptr)
    {
        modButton->setToggleState (envelopeBank == 3 || envelopeBank == 5, juce::dontSendNotification);
        modButton->setButtonText (modulationEnvelopeButtonText (envelopeBank));
    }
}

void MainPage::Impl::refreshLfoShapeButton()
{
    static constexpr const char* editableIds[] { "lfo1.shape.editable", "lfo2.shape.editable", "lfo3.shape.editable" };
    static constexpr const char* shapeIds[] { "lfo1.shape", "lfo2.shape", "lfo3.shape" };
    if (lfoShapeButton == nullptr)
        return;

    // Keeps the index inside the two three-entry id tables.
    const auto lfo = (std::size_t) std::clamp (lfoBank, 0, 2);
    LfoShapeCaption caption;
    caption.editable = valueOf (editableIds[lfo]) >= 0.5f;
    // The choice name stays empty for an editable shape, since the button then reads "CUSTOM"
    // whatever the choice is, and a change of the choice does not count as a new caption.
    if (! caption.editable && environment.model != nullptr)
        caption.choiceName = environment.model->getChoiceDisplayName (controlForId (shapeIds[lfo]));

    // The text is composed only when what it says changes, so the 30 Hz
    // refresh builds no strings.
    if (shownLfoShape.has_value() && *shownLfoShape == caption)
        return;
    shownLfoShape = caption;
    lfoShapeButton->setButtonText (lfoShapeButtonText (caption.editable, caption.choiceName));
}

void MainPage::Impl::enableWhatIsWired()
{
    const bool oneNoteWired = page.onOneNoteAction != nullptr;
    oneNoteHeader.setEnabled (oneNoteWired);
    dice->setEnabled (oneNoteWired);
    for (auto* button : oneNoteButtons)
        button->setEnabled (oneNoteWired);
    for (auto* button : presetButtons)
        button->setEnabled (page.onPresetAction != nullptr);
    if (lfoShapeButton != nullptr)
        lfoShapeButton->setEnabled (page.onLfoShapeMenu != nullptr);
    // Editing the graph needs both callbacks: one to announce the edit and one to receive the
    // shape.
    lfoGraph.setEnabled (page.onLfoEditStarting != nullptr && page.onLfoShapeEdited != nullptr);
    pitchWheel->setEnabled (page.onPitchWheel != nullptr);
    modWheel->setEnabled (page.onModWheel != nullptr);
}

void MainPage::Impl::layoutMacroCaptions()
{
    static constexpr const char* macroIds[] { "macro1.value", "macro2.value", "macro3.value", "macro4.value" };
    for (std::size_t i = 0; i < macroCaptions.size(); ++i)
    {
        auto& caption = macroCaptions[i];
        // The ids stand in the order of macroCaptions. A macro without a caption or without a knob
        // on the page is skipped.
        const auto knob = controlMap.find (controlForId (macroIds[i]));
        if (caption == nullptr || knob == controlMap.end())
            continue;
        const auto bounds = knob->second->getBounds();
        // Centres the 74-pixel caption under its knob, 2 pixels below it. A knob at x 100 and 50
        // wide gives 100 + 25 - 37 = 88, so the caption spans 88 to 162 around the knob's centre
        // at 125.
        caption->setBounds (bounds.getX() + bounds.getWidth() / 2 - 37, bounds.getBottom() + 2, 74, 15);
        caption->refreshFromModel();
    }
}

// Decides whether refreshArpeggiator touches the buttons at all: a new state field that they show
// must be compared here too, or its changes will not appear.
bool MainPage::Impl::ShownArpeggiator::operator== (const ShownArpeggiator& other) const
{
    const auto& a = state;
    const auto& b = other.state;
    return wired == other.wired && a.enabled == b.enabled && a.latch == b.latch && a.oneNoteActive == b.oneNoteActive
           && a.mode == b.mode && a.rateIndex == b.rateIndex && a.octaves == b.octaves && a.tempoSync == b.tempoSync
           && a.rateHz == b.rateHz;
}

void MainPage::Impl::refreshArpeggiator()
{
    // Buttons change only when the pushed state or the wiring does: texts,
    // tooltips and cursors are built then, never on an idle refresh.
    const ShownArpeggiator shown { arpeggiator, page.onArpeggiatorSetting != nullptr };
    // Nothing has been stored before the first call, so that call sets up every button.
    if (shownArpeggiator.has_value() && *shownArpeggiator == shown)
        return;
    shownArpeggiator = shown;

    const auto& state = arpeggiator;
    for (auto& [code, button] : arpeggiatorButtons)
    {
        const bool isOnButton = code == "BU-323";
        // While One Note is active only the on button stays usable, as the way back to the
        // arpeggiator.
        button->setEnabled (shown.wired && (! state.oneNoteActive || isOnButton));
        if (! state.oneNoteActive)
            button->setTooltip ("Arpeggiator");
        else
            button->setTooltip (isOnButton ? "Enable arpeggiator and turn off One Note Engine"
                                           : "Enable the arpeggiator to edit its settings");
    }

    if (auto* on = arpeggiatorButton ("BU-323"))
    {
        // One Note takes precedence: with both flags set the button reads "OFF", matching its
        // tooltip's offer to enable the arpeggiator.
        const bool showsOn = state.enabled && ! state.oneNoteActive;
        on->setButtonText (showsOn ? "ON" : "OFF");
        on->setToggleState (showsOn, juce::dontSendNotification);
    }
    if (auto* latch = arpeggiatorButton ("BU-324"))
        latch->setToggleState (state.latch, juce::dontSendNotification);
    if (auto* mode = arpeggiatorButton ("MENU-170"))
        mode->setButtonText (arpeggiatorModeName (state.mode));
    // Has to follow the loop above, which gives every button the general tooltip; a free rate then
    // replaces it with the drag hint.
    if (auto* rate = arpeggiatorButton ("MENU-171"))
        showArpeggiatorRate (*rate);
    if (auto* octaves = arpeggiatorButton ("MENU-172"))
        octaves->setButtonText ("OCT " + juce::String (state.octaves));
}

void MainPage::Impl::showArpeggiatorRate (juce::TextButton& rate)
{
    const auto& state = arpeggiator;
    if (state.tempoSync)
    {
        rate.setButtonText (arpeggiatorRateName (state.rateIndex));
        rate.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return;
    }
    rate.setButtonText (freeRateText (state.rateHz));
    rate.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // With One Note active the button is disabled, so the loop's tooltip explaining why is left in
    // place.
    if (! state.oneNoteActive)
        rate.setTooltip ("Drag up/down to adjust Hz; Shift for fine adjustment. Click for tempo sync.");
}

// Returns null for a code the page has no button for, which is why callers test the result.
juce::TextButton* MainPage::Impl::arpeggiatorButton (const char* code) const
{
    const auto found = arpeggiatorButtons.find (code);
    return found != arpeggiatorButtons.end() ? found->second : nullptr;
}

// Ends the gestures in progress on the page's controls. Both bank selectors call it before they
// change the bank, so that no drag carries over into the new one.
void MainPage::Impl::cancel()
{
    // The button forgets its press first, then the end is reported for it. reportRateGesture sends
    // nothing if no start is outstanding.
    if (auto* rate = dynamic_cast<ArpeggiatorRateButton*> (arpeggiatorButton ("MENU-171")))
        rate->forgetPress();
    reportRateGesture (false);

    for (auto& binding : bindings)
        for (auto& slot : binding.slots)
        {
            if (auto* knob = dynamic_cast<ParameterRotary*> (slot.get()))
                knob->cancelGesture();
            else if (auto* field = dynamic_cast<ui044::ParameterValue*> (slot.get()); field != nullptr && field->isEnabled())
            {
                // Switching the field off and on again makes it drop what it was doing. The
                // isEnabled test above matters: a field that was disabled would otherwise come out
                // enabled.
                field->setEnabled (false);
                field->setEnabled (true);
            }
        }

    if (envelopeGraph.isEnabled())
    {
        envelopeGraph.setEnabled (false);
        envelopeGraph.setEnabled (true);
    }

    // The points stay where the drag left them, but sanitised, which is the form setLfoShape
    // compares a pushed shape with.
    lfoGraph.shape = dsp::mod::sanitizeShape (lfoGraph.shape);
    lfoGraph.dragging = false;
    lfoGraph.selectedPoint = -1;
    lfoGraph.repaint();

    // The wheels are tested because cancel() may run while they do not exist.
    if (pitchWheel != nullptr)
        pitchWheel->stopDrag();
    if (modWheel != nullptr)
        modWheel->stopDrag();
}
} // namespace vornith::ui::r73
