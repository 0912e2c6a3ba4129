// The edit page of the one-shot panel: how the sliders, the waveform markers
// and the root, direction and loop mode buttons edit the lane's playback
// settings, and how the panel's copy of them stays in step with the model.
//
// The panel sends settings once per gesture (a slider drag commits at its
// end), and after a commit it keeps what the user set until the model
// answers: previews published while the request is still loading carry no
// answer, so they must not pull the controls back.

#include "UI/Panels/OneShotPanel.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Panels/OneShotPanelLook.h"
#include "UI/Panels/OneShotPlaybackEdit.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vornith::ui
{
namespace
{
constexpr int octaveCount = 11;
} // namespace

void OneShotPanel::changeSetting (std::size_t index, double value)
{
    playback = withPlaybackPosition (playback, index, value);
    showSettingsOnSliders();
}

void OneShotPanel::showSettingsOnSliders()
{
    updatingSliders = true;
    for (std::size_t i = 0; i < sliders.size(); ++i)
        sliders[i].setValue (playbackPosition (playback, i), juce::dontSendNotification);
    updatingSliders = false;
}

void OneShotPanel::sliderValueChanged (std::size_t index)
{
    if (updatingSliders || dragAbandoned || ! isLive() || ! currentHasSample())
        return;

    changeSetting (index, sliders[index].getValue());
    waveform.setPreview (current, playback);
    repaint();
    if (draggedSlider < 0)
        commitSettings();
}

void OneShotPanel::sliderDragEnded()
{
    draggedSlider = -1;
    if (dragAbandoned)
        showSettingsOnSliders(); // the thumb went on with the pointer; put it back where the settings are
    else
        commitSettings();
    dragAbandoned = false;
}

void OneShotPanel::editorReported (const dsp::oneshot::PlaybackSettings& reported, bool committed)
{
    playback = reported;
    showSettingsOnSliders();
    if (committed)
        commitSettings();
    repaint();
}

void OneShotPanel::flipDirection()
{
    if (! isLive() || ! currentHasSample())
        return;
    playback.reverse = ! playback.reverse;
    commitSettings();
}

void OneShotPanel::commitSettings()
{
    if (! isLive() || ! currentHasSample())
        return;

    if (model->oneShotPreview ((std::size_t) lane) != current)
    {
        // Edited against an outdated preview: the newer one wins.
        pending = false;
        refresh();
        return;
    }

    if (playback == current->playback)
    {
        pending = false;
    }
    else
    {
        committedRevision = current->revision;
        pending = true;
        model->setOneShotPlayback ((std::size_t) lane, playback);
    }

    waveform.setPreview (current, playback);
    refresh();
    repaint();
}

void OneShotPanel::takeSettingsFromPreview()
{
    if (current != nullptr && ! current->busy
        && (current->revision > committedRevision || ! current->errorText.empty() || current->playback == playback))
        pending = false;

    if (pending)
        return;

    playback = current != nullptr ? current->playback : dsp::oneshot::PlaybackSettings {};
    showSettingsOnSliders();
    waveform.setPreview (current, playback);
}

//==============================================================================
juce::PopupMenu OneShotPanel::rootNoteMenu() const
{
    const int root = current != nullptr ? current->rootNote : 60;
    juce::PopupMenu menu;
    for (int octave = 0; octave < octaveCount; ++octave)
    {
        const int first = octave * 12;
        juce::PopupMenu notes;
        for (int note = first; note < std::min (first + 12, 128); ++note)
            notes.addItem (note + 1, juce::MidiMessage::getMidiNoteName (note, true, true, 4), true, note == root);
        menu.addSubMenu (juce::MidiMessage::getMidiNoteName (first, true, true, 4), notes);
    }
    return menu;
}

void OneShotPanel::showRootNotes()
{
    if (! isLive() || ! currentHasSample())
        return;
    showAtButton (rootNoteMenu(), rootButton, 0, [] (OneShotPanel& panel, int result)
                  { panel.applyRootNoteChoice (result); });
}

void OneShotPanel::applyRootNoteChoice (int result)
{
    if (! isLive() || result < 1 || result > 128)
        return;
    releaseAudition();
    model->setOneShotRootNote ((std::size_t) lane, result - 1);
}

juce::PopupMenu OneShotPanel::loopModeMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "OFF", true, playback.loopMode == 0);
    menu.addItem (2, "FORWARD", true, playback.loopMode == 1);
    menu.addItem (3, "PING-PONG", true, playback.loopMode == 2);
    return menu;
}

void OneShotPanel::showLoopModes()
{
    if (! isLive() || ! currentHasSample())
        return;
    showAtButton (loopModeMenu(), loopModeButton, 0, [] (OneShotPanel& panel, int result)
                  { panel.applyLoopModeChoice (result); });
}

void OneShotPanel::applyLoopModeChoice (int result)
{
    if (! isLive() || result < 1 || result > 3)
        return;
    playback.loopMode = result - 1;
    commitSettings();
}

//==============================================================================
void OneShotPanel::paintSliderCaptions (juce::Graphics& g)
{
    const auto font = menuFont (8.5f, false);
    g.setColour (juce::Colour (OneShotPanelLook::secondaryTextColour));
    for (std::size_t i = 0; i < sliders.size(); ++i)
    {
        const auto& s = sliders[i];
        const auto text = playbackSliderCaption (i, s.getValue());
        const juce::Rectangle<float> area ((float) s.getX(), (float) s.getY() - 20.0f, (float) s.getWidth(), 18.0f);
        g.fillPath (menuTextPath (text, font, area, juce::Justification::centredLeft));
    }
}
} // namespace vornith::ui
