// The synth page's refresh and the state its owner pushes.

#include "UI/Pages/Main/MainPageImpl.h"
#include "UI/Pages/Main/MainPagePerformance.h"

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
    if (bank < 0 || bank > 5 || bank == impl->envelopeBank)
        return;
    impl->cancel();
    impl->envelopeBank = bank;
    if (impl->envelopeGraph.bank != bank)
    {
        impl->envelopeGraph.finish();
        impl->envelopeGraph.bank = bank;
        impl->envelopeGraph.refresh();
    }
    if (onEnvelopeBankSelected)
        onEnvelopeBankSelected (bank);
    impl->refresh();
}

void MainPage::selectLfoBank (int bank)
{
    if (bank < 0 || bank > 2 || bank == impl->lfoBank)
        return;
    impl->cancel();
    impl->lfoBank = bank;
    if (onLfoBankSelected)
        onLfoBankSelected (bank);
    impl->refresh();
}

void MainPage::setLfoShape (int lfo, const dsp::mod::EditableShape& shape)
{
    if (lfo != impl->lfoBank)
        return;
    const auto sanitised = dsp::mod::sanitizeShape (shape);
    if (sanitised == impl->lfoGraph.shape)
        return;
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
    auto& view = impl->outputScope;
    if (frame.count == 0)
    {
        if (impl->emptyScopeFrames < 3)
        {
            ++impl->emptyScopeFrames;
            return;
        }
        impl->emptyScopeFrames = 4;
        if (view.frame.count == 0)
            return;
        view.frame = dsp::OutputScopeSnapshot {};
    }
    else
    {
        impl->emptyScopeFrames = 0;
        view.frame = frame;
    }
    ++view.frameCounter;
    view.gain = view.display.levelGain (view.frame, view.frameCounter, juce::Time::getMillisecondCounterHiRes());
    view.repaint();
}

void MainPage::setMeterLevels (std::array<float, 2> levels)
{
    impl->leftMeter->setLevel (levels[0]);
    impl->rightMeter->setLevel (levels[1]);
}

void MainPage::setOneNoteState (bool enabled, const juce::String& mood, const juce::String& key)
{
    impl->oneNoteHeader.setButtonText ("ONE NOTE ENGINE - " + key);
    impl->oneNoteHeader.setToggleState (enabled, juce::dontSendNotification);
    if (impl->moodButton != nullptr)
        impl->moodButton->setButtonText (juce::String::fromUTF8 ("MOOD \xe2\x80\x94 ") + mood + juce::String::fromUTF8 (" \xe2\x96\xbe"));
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

    const bool perOscillatorGlide = valueOf ("voice.glide.mode") >= 0.5f;
    for (std::size_t i = 0; i < glideBankButtons.size(); ++i)
    {
        glideBankButtons[i].setVisible (perOscillatorGlide);
        glideBankButtons[i].setToggleState ((int) i == glideBank, juce::dontSendNotification);
    }
    for (std::size_t i = 0; i < lfoBankButtons.size(); ++i)
        if (lfoBankButtons[i] != nullptr)
            lfoBankButtons[i]->setToggleState ((int) i == lfoBank, juce::dontSendNotification);

    if (oneNoteEditButton != nullptr)
        oneNoteEditButton->setEnabled (oneNoteEditAvailable && page.onOneNoteAction != nullptr);

    refreshBindings();
    refreshPreviews();
    refreshKeys();
    envelopeGraph.refresh();

    const bool oneNoteWired = page.onOneNoteAction != nullptr;
    oneNoteHeader.setEnabled (oneNoteWired);
    dice->setEnabled (oneNoteWired);
    for (auto* button : oneNoteButtons)
        button->setEnabled (oneNoteWired);
    for (auto* button : presetButtons)
        button->setEnabled (page.onPresetAction != nullptr);
    if (lfoShapeButton != nullptr)
        lfoShapeButton->setEnabled (page.onLfoShapeMenu != nullptr);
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
        const auto knob = controlMap.find (controlForId (macroIds[i]));
        if (caption == nullptr || knob == controlMap.end())
            continue;
        const auto bounds = knob->second->getBounds();
        caption->setBounds (bounds.getX() + bounds.getWidth() / 2 - 37, bounds.getBottom() + 2, 74, 15);
        caption->refreshFromModel();
    }
}

void MainPage::Impl::refreshArpeggiator()
{
    const bool wired = page.onArpeggiatorSetting != nullptr;
    for (auto& [code, button] : arpeggiatorButtons)
        button->setEnabled (wired && (! arpeggiator.oneNoteActive || code == "BU-323"));
}

void MainPage::Impl::cancel()
{
    for (auto& binding : bindings)
        for (auto& slot : binding.slots)
        {
            if (auto* knob = dynamic_cast<ParameterRotary*> (slot.get()))
                knob->cancelGesture();
            else if (auto* field = dynamic_cast<ui044::ParameterValue*> (slot.get()); field != nullptr && field->isEnabled())
            {
                field->setEnabled (false);
                field->setEnabled (true);
            }
        }

    if (envelopeGraph.isEnabled())
    {
        envelopeGraph.setEnabled (false);
        envelopeGraph.setEnabled (true);
    }

    lfoGraph.shape = dsp::mod::sanitizeShape (lfoGraph.shape);
    lfoGraph.dragging = false;
    lfoGraph.selectedPoint = -1;
    lfoGraph.repaint();

    if (pitchWheel != nullptr)
        pitchWheel->stopDrag();
    if (modWheel != nullptr)
        modWheel->stopDrag();
}
} // namespace vornith::ui::r73
