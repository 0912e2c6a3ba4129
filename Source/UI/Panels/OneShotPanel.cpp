/*
 * Runs the one-shot overlay as a polling loop around the model. A timer fetches the lane's
 * preview, and when the shared pointer differs from `current` the new one replaces it and the
 * settings, selection and controls follow. User actions go the other way, as requests whose
 * outcome shows up in a later preview. `heldNote` ties an audition to its note-off, so code that
 * drops the model or replaces the sample releases the note first. After detach() the model pointer
 * is null and isLive() stays false, which is why most entry points begin by testing it.
 */
#include "UI/Panels/OneShotPanel.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Dialogs/PresetDialog.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Panels/OneShotDrop.h"
#include "UI/Panels/OneShotPanelLook.h"
#include "UI/Panels/OneShotPlaybackEdit.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vornith::ui
{
namespace
{
constexpr float auditionVelocity = 0.75f;
constexpr int refreshHz = 15;
// At 15 ticks a second this reads the library about once a second, while the lane preview is
// polled on every tick.
constexpr int ticksPerLibraryRead = 15;
const juce::String chooseText { "Choose a sample" };
const juce::String chooseTooltip { "Choose a factory sample or import your own" };

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

// The fixed wording of one button. A null id, title or tooltip leaves that property of the button
// untouched.
struct ButtonFace
{
    const char* text;
    const char* id;
    const char* title;
    const char* tooltip;
};

// In the order of the panel's button members.
constexpr std::array<ButtonFace, 12> buttonFaces { {
    { "SAMPLES", "oneshot.browse", nullptr, nullptr },
    { "EDIT", "oneshot.edit", nullptr, nullptr },
    { "ALL CATEGORIES", "oneshot.category", nullptr, nullptr },
    { "<", "oneshot.previous", nullptr, nullptr },
    { ">", "oneshot.next", nullptr, nullptr },
    { "AUDITION", "oneshot.audition", "Audition one-shot",
      "Hold to audition at the root note; existing held notes are left alone" },
    { "IMPORT", nullptr, nullptr,
      "Choose one sample, or up to four files for round-robin playback in selection order" },
    { "CLEAR", nullptr, nullptr, nullptr },
    { "Close", "oneshot.close", "Close One-Shot editor", "Close One-Shot editor" },
    { "ROOT C4", "oneshot.root", nullptr, nullptr },
    { "NORMAL", "oneshot.direction", nullptr, nullptr },
    { "LOOP OFF", "oneshot.loop.mode", nullptr, nullptr },
} };

// Indexed in step with `sliders`, so the order here must match the slider position constants.
// setUpSliders adds the prefix, giving for example "oneshot.loop.fade".
constexpr std::array<const char*, 5> sliderIds { "start", "end", "loop.start", "loop.end", "loop.fade" };
} // namespace

OneShotSampleName::OneShotSampleName()
{
    setComponentID ("oneshot.current-sample");
    setTitle ("Current One-Shot sample");
    setFont (menuFont (9.0f, false));
    setText (chooseText, juce::dontSendNotification);
    setTooltip (chooseTooltip);
}

void OneShotSampleName::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (OneShotPanelLook::textColour));
    g.fillPath (menuTextPath (getText(), getFont(), getLocalBounds().toFloat(), juce::Justification::centred));
}

//==============================================================================
OneShotPanel::OneShotPanel (preview::UiModel* modelToUse, int laneIndex, juce::Component& ownerComponent,
                            bool startOnEditPage)
    : model (modelToUse), lane (laneIndex), owner (&ownerComponent)
{
    setLookAndFeel (&OneShotPanelLook::shared());
    setComponentID ("oneshot.panel");

    // Without a model the library stays empty and the panel still builds, but isLive() is false
    // and the first timer tick closes it.
    if (model != nullptr)
        takeLibrary (model->oneShotLibrary());

    setUpButtons();
    addAndMakeVisible (sampleName);
    sampleList.setComponentID ("oneshot.samples");
    sampleList.setRowHeight (31);
    sampleList.setOutlineThickness (1);
    sampleList.setMultipleSelectionEnabled (false);
    addAndMakeVisible (sampleList);
    waveform.onSettingsChange = [this] (const dsp::oneshot::PlaybackSettings& reported, bool committed)
    { editorReported (reported, committed); };
    addAndMakeVisible (waveform);
    setUpSliders();

    setWantsKeyboardFocus (true);
    rebuildRows();
    // Fills the controls at once instead of leaving them blank until the first timer tick.
    refresh();
    setEditPage (startOnEditPage);
    // Setting the size runs resized() again: the layout made by setEditPage above was computed
    // while the panel still had no size.
    setSize (designWidth, designHeight);
    startTimerHz (refreshHz);
}

// detach() comes first so that a held audition note gets its note-off while the model pointer is
// still set. The list box is a member and outlives this body, so it must lose its pointer to the
// panel before the panel's own parts go. The shared look is cleared because JUCE expects no
// component to be destroyed with one still set.
OneShotPanel::~OneShotPanel()
{
    detach();
    PresetDialog::dismissAllFor (*this);
    sampleList.setModel (nullptr);
    setLookAndFeel (nullptr);
}

void OneShotPanel::setUpButtons()
{
    // Buttons and faces are paired by position alone: a new button needs its entry at the same
    // place in ButtonIndex and in buttonFaces, or captions and actions drift apart.
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        auto& b = buttons[i];
        const auto& face = buttonFaces[i];
        b.setButtonText (face.text);
        if (face.id != nullptr)
            b.setComponentID (face.id);
        if (face.title != nullptr)
            b.setTitle (face.title);
        if (face.tooltip != nullptr)
            b.setTooltip (face.tooltip);
        addAndMakeVisible (b);
    }

    button (browseButton).onClick = [this] { setEditPage (false); };
    button (editButton).onClick = [this] { setEditPage (true); };
    button (categoryButton).onClick = [this] { showCategories(); };
    button (previousButton).onClick = [this] { navigateSample (-1); };
    button (nextButton).onClick = [this] { navigateSample (+1); };
    // Audition listens to state changes because onClick would come only once, on release, while
    // hold-to-play needs both the press and the release.
    button (auditionButton).onStateChange = [this] { auditionStateChanged(); };
    button (importButton).onClick = [this] { chooseFile(); };
    button (clearButton).onClick = [this] { clearSample(); };
    button (closeButton).onClick = [this] { close(); };
    button (rootButton).onClick = [this] { showRootNotes(); };
    button (directionButton).onClick = [this] { flipDirection(); };
    button (loopModeButton).onClick = [this] { showLoopModes(); };
}

void OneShotPanel::setUpSliders()
{
    for (std::size_t i = 0; i < sliders.size(); ++i)
    {
        auto& s = sliders[i];
        s.setComponentID (juce::String ("oneshot.") + sliderIds[i]);
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        s.setRange (0.0, 1.0, 0.00001);
        // Starting a drag clears the abandoned mark left by an earlier one. If a new preview
        // arrives during the drag, takeNewPreview sets the mark again and forgets the slider, and
        // the mark then stays until the next drag starts.
        s.onDragStart = [this, i]
        {
            dragAbandoned = false;
            draggedSlider = (int) i;
        };
        s.onValueChange = [this, i] { sliderValueChanged (i); };
        s.onDragEnd = [this] { sliderDragEnded(); };
        addAndMakeVisible (s);
    }
    sliders[loopFadePosition].setTooltip ("Loop overlap / turn smoothing, as a percentage of half the loop length");
}

//==============================================================================
bool OneShotPanel::isLive() const
{
    // The order of the tests matters: the pointers and the lane range are checked before the
    // lookup, so a negative lane is never cast to an index. Lanes 0, 1 and 2 read controls 473,
    // 474 and 475, and a normalized value of 0.5 or more counts as on.
    return model != nullptr && owner != nullptr && lane >= 0 && lane <= 2
        && model->getNormalizedValue (preview::controlAt (473 + (std::size_t) lane)) >= 0.5f;
}

// May be called repeatedly: close() and the destructor both do so, and the second call finds no
// model and no held note. The note-off has to be sent before `model` is cleared, otherwise the
// audition note would be left sounding.
void OneShotPanel::detach()
{
    stopTimer();
    if (model != nullptr && heldNote >= 0)
        model->noteOff ((std::uint8_t) heldNote);
    heldNote = -1;
    model = nullptr;
    owner = nullptr;
    fileChooser.reset();
    for (auto* child : getChildren())
        child->setEnabled (false);
}

void OneShotPanel::close()
{
    // Detaching first stops the timer, so no further tick can refresh or close a panel that is
    // already on its way out.
    detach();
    setVisible (false);
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

// Changes only the transform, so the layout code keeps working in unscaled coordinates. The scale
// is the tightest of 1, width and height, so the panel shrinks but never grows. In a 500 x 440
// parent the room is 476 x 416, the ratios are about 0.72 and 0.95, and 0.72 wins; the panel is
// then 476 wide and starts 12 pixels from the left.
void OneShotPanel::fitToParent()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // Leaves 12 pixels on each side. Both helpers return at least 1, which keeps the scale
    // positive and the division defined for an empty parent or panel.
    const auto room = [] (int size) { return size < 26 ? 1.0f : (float) (size - 24); };
    const auto own = [] (int size) { return size < 2 ? 1.0f : (float) size; };
    const float w = own (getWidth());
    const float h = own (getHeight());
    const float scale = std::min ({ 1.0f, room (parent->getWidth()) / w, room (parent->getHeight()) / h });
    setTransform (juce::AffineTransform::scale (scale)
                      .translated (((float) parent->getWidth() - (float) getWidth() * scale) * 0.5f,
                                   ((float) parent->getHeight() - (float) getHeight() * scale) * 0.5f));
}

void OneShotPanel::parentHierarchyChanged()
{
    fitToParent();
}

void OneShotPanel::parentSizeChanged()
{
    fitToParent();
}

void OneShotPanel::setEditPage (bool edit)
{
    editPage = edit;
    // Without a notification, because a notified toggle would fire onClick and enter this method
    // again.
    button (browseButton).setToggleState (! edit, juce::dontSendNotification);
    button (editButton).setToggleState (edit, juce::dontSendNotification);
    button (categoryButton).setVisible (! edit);
    sampleList.setVisible (! edit);
    for (auto index : { rootButton, directionButton, loopModeButton })
        button (index).setVisible (edit);
    for (auto& s : sliders)
        s.setVisible (edit);
    waveform.setVisible (edit);
    resized();
    repaint();
}

//==============================================================================
bool OneShotPanel::currentHasSample() const noexcept
{
    return current != nullptr && current->hasSample;
}

// A replacement sample inherits the markers, direction and loop the user has set on the present
// one. An empty lane has nothing to inherit and gets default-constructed settings.
dsp::oneshot::PlaybackSettings OneShotPanel::settingsForRequest() const
{
    return currentHasSample() ? playback : dsp::oneshot::PlaybackSettings {};
}

bool OneShotPanel::keepsAuditionFor (const preview::OneShotPreview* fresh) const noexcept
{
    // Only a finished preview of the very sample being auditioned lets the
    // note ring on; every request publishes a loading preview first.
    return fresh != nullptr && ! fresh->busy && fresh->hasSample && current != nullptr
        && fresh->rootNote == current->rootNote && fresh->name == current->name
        && fresh->factoryId == current->factoryId;
}

void OneShotPanel::refresh()
{
    if (! isLive())
        return;

    // Compares the pointers, not the contents: a newly published preview counts as new even when
    // its fields are equal to the old ones.
    auto fresh = model->oneShotPreview ((std::size_t) lane);
    if (fresh != current)
        takeNewPreview (std::move (fresh));

    // These run on every tick, not just for a new preview, because the playback position moves and
    // `playback` and `rows` can change in between.
    updateSampleName();
    updatePlaybackMarker();
    updateEnabling();
    updateButtonTexts();
}

void OneShotPanel::takeNewPreview (std::shared_ptr<const preview::OneShotPreview> fresh)
{
    // A slider drag in progress refers to the settings of the outgoing preview, so it is marked
    // abandoned before those settings are replaced.
    if (draggedSlider >= 0)
    {
        dragAbandoned = true;
        draggedSlider = -1;
    }
    waveform.cancelDrag();
    // Must come before `current` is overwritten, since keepsAuditionFor compares the fresh preview
    // with the old one. A null or still loading preview ends the note.
    if (heldNote >= 0 && ! keepsAuditionFor (fresh.get()))
        releaseAudition();

    current = std::move (fresh);
    takeSettingsFromPreview();
    syncSelection();
    repaint();
}

// A finished preview named "Kick" with three variations shows "Kick / 3 samples", and its tooltip
// lists the variations numbered from 1. While busy the text begins with "LOADING...", but the
// tooltip can already carry the name if the preview has a sample.
void OneShotPanel::updateSampleName()
{
    juce::String text = chooseText;
    juce::String tip = chooseTooltip;
    if (current != nullptr)
    {
        if (current->busy)
            text = "LOADING...";
        else if (current->hasSample)
            text = fromUtf8 (current->name);

        if (current->hasSample)
            tip = fromUtf8 (current->name);

        if (current->variationCount >= 2)
        {
            text << " / " << current->variationCount << " samples";
            tip = "Round-robin order (retrigger to advance):";
            for (std::size_t i = 0; i < current->variationNames.size(); ++i)
                tip << "\n" << (int) (i + 1) << ". " << fromUtf8 (current->variationNames[i]);
        }
    }
    // Both setters are skipped when nothing changed, as this runs 15 times a second.
    if (sampleName.getText() != text)
        sampleName.setText (text, juce::dontSendNotification);
    if (sampleName.getTooltip() != tip)
        sampleName.setTooltip (tip);
}

// Relies on refresh() having checked the model. A negative position means there is nothing to
// mark, so no variation is looked up and the waveform gets a null preview. Otherwise it gets the
// preview of the slot being played, which in a round-robin set can differ from one trigger to the
// next.
void OneShotPanel::updatePlaybackMarker()
{
    const double position = model->oneShotPlaybackPosition ((std::size_t) lane);
    std::shared_ptr<const preview::OneShotPreview> playing;
    if (position >= 0.0)
        playing = model->oneShotVariationPreview ((std::size_t) lane, model->oneShotPlaybackSlot ((std::size_t) lane));
    waveform.setPlayback (position, std::move (playing));
}

void OneShotPanel::updateEnabling()
{
    const bool ready = currentHasSample() && ! current->busy;
    for (auto index : { clearButton, auditionButton, rootButton, directionButton, loopModeButton })
        button (index).setEnabled (ready);
    waveform.setEnabled (ready);
    sliders[startPosition].setEnabled (ready);
    sliders[endPosition].setEnabled (ready);
    // The loop sliders also need a loop mode other than 0, as the loop points have no use with the
    // loop off.
    for (auto index : { loopStartPosition, loopEndPosition, loopFadePosition })
        sliders[index].setEnabled (ready && playback.loopMode != 0);
    // Stepping depends only on the listed rows, so a sample can be picked while the lane is still
    // empty or loading.
    button (previousButton).setEnabled (! rows.empty());
    button (nextButton).setEnabled (! rows.empty());
}

void OneShotPanel::updateButtonTexts()
{
    // Note 60 stands in when there is no preview. The last argument numbers the octave of middle C
    // as 4, so 60 reads "ROOT C4" and 61 "ROOT C#4".
    const int root = current != nullptr ? current->rootNote : 60;
    button (rootButton).setButtonText ("ROOT " + juce::MidiMessage::getMidiNoteName (root, true, true, 4));
    button (directionButton).setButtonText (playback.reverse ? "REVERSE" : "NORMAL");
    button (loopModeButton).setButtonText (playback.loopMode == 0   ? "LOOP OFF"
                                           : playback.loopMode == 1 ? "FORWARD LOOP"
                                                                    : "PING-PONG LOOP");
}

//==============================================================================
void OneShotPanel::auditionStateChanged()
{
    // This callback also comes for hovering, so any state but "down" means release.
    // releaseAudition does nothing when no note is held, which makes the extra calls harmless.
    if (button (auditionButton).getState() != juce::Button::buttonDown)
    {
        releaseAudition();
        return;
    }
    if (! isLive() || ! currentHasSample() || current->busy || heldNote >= 0)
        return;

    // Clamped to the MIDI range before the cast to eight bits, where a larger or negative value
    // would wrap to another note.
    const int note = std::clamp ((int) current->rootNote, 0, 127);
    // A note the user already holds (host, on-screen keys) is never cut off.
    if (model->isNoteHeld ((std::uint8_t) note))
        return;
    heldNote = note;
    model->noteOn ((std::uint8_t) note, auditionVelocity);
}

// Ends the note number stored at the press, not the current root, so a root changed during the
// hold cannot leave the old note sounding.
void OneShotPanel::releaseAudition()
{
    if (model != nullptr && heldNote >= 0)
        model->noteOff ((std::uint8_t) heldNote);
    heldNote = -1;
}

void OneShotPanel::clearSample()
{
    if (! isLive())
        return;
    // The note ends before the sample is removed. `current` is left alone here; the panel shows
    // the empty lane when the next preview arrives.
    releaseAudition();
    model->clearOneShot ((std::size_t) lane);
}

//==============================================================================
void OneShotPanel::chooseFile()
{
    if (! isLive())
        return;

    // The choice is made asynchronously and the panel may be deleted by then, so the callback
    // holds a SafePointer instead of `this`.
    auto done = [safe = juce::Component::SafePointer<OneShotPanel> (this)] (const juce::StringArray& paths)
    {
        if (safe != nullptr)
            safe->importChosen (paths);
    };
    if (importChooser)
    {
        importChooser (std::move (done));
        return;
    }

    // Kept in a member because the chooser object must live until its callback has run.
    fileChooser = std::make_unique<juce::FileChooser> ("Load One-Shot", juce::File(), "*.wav;*.aif;*.aiff;*.flac");
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectMultipleItems,
                              [done] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled chooser yields no results, and importChosen
                                  // ignores the empty list.
                                  juce::StringArray paths;
                                  for (const auto& file : chooser.getResults())
                                      paths.add (file.getFullPathName());
                                  done (paths);
                              });
}

void OneShotPanel::importChosen (const juce::StringArray& paths)
{
    // Tested again because the lane can stop playing one-shots, or the panel can be detached,
    // while the chooser is open.
    if (! isLive() || paths.isEmpty())
        return;
    // loadOneShotDrop would ignore too many files silently, so the limit is tested here to tell
    // the user why nothing was loaded. The limit has to agree with maximumDroppedFiles in
    // OneShotDrop.cpp.
    if (paths.size() > 4)
    {
        if (messageSink)
            messageSink (tooManyFilesTitle, tooManyFilesText);
        else
            PresetDialog::showMessage (tooManyFilesTitle, tooManyFilesText, this);
        return;
    }
    releaseAudition();
    loadOneShotDrop (model, lane, paths, settingsForRequest());
}

bool OneShotPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Refuses the drag up front, so five files or a folder get no message here, unlike an import.
    return isLive() && isOneShotDrop (files);
}

void OneShotPanel::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isLive())
        return;
    // Runs before the files are checked, so an audition ends even if the drop is then ignored.
    releaseAudition();
    loadOneShotDrop (model, lane, files, settingsForRequest());
}

//==============================================================================
void OneShotPanel::timerCallback()
{
    // The counter is compared before it is incremented: ticks 1 to 14 see 0 to 13, the fifteenth
    // sees 14, reads the library and starts again from 0.
    if (model != nullptr && ticks++ >= ticksPerLibraryRead - 1)
    {
        ticks = 0;
        refreshLibrary();
    }
    // The panel closes itself once its lane leaves one-shot mode or its owner is gone. close()
    // stops the timer, so this happens once.
    if (isLive())
        refresh();
    else
        close();
}

bool OneShotPanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused, so JUCE can offer them to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

//==============================================================================
void OneShotPanel::resized()
{
    // At 660 x 440 the toolbar spans y 66 to 96 and the page y 108 to 406. Both pages are laid out
    // in that same rectangle on every resize, and setEditPage decides which one is visible.
    const int w = getWidth();
    auto content = getLocalBounds().reduced (16);
    content.removeFromTop (50);
    button (closeButton).setBounds (w - 52, 16, 28, 28);

    layOutToolbar (content.removeFromTop (30));
    content.removeFromTop (12);
    page = content.removeFromTop (298);

    auto browse = page;
    button (categoryButton).setBounds (browse.removeFromTop (30));
    browse.removeFromTop (8);
    sampleList.setBounds (browse);

    layOutEditPage (page);
}

// Takes fixed widths from both ends, so the order of the calls is the order on screen, from the
// edges inwards. The sample name gets what is left: at the design width 628 - 218 - 308 = 102
// pixels.
void OneShotPanel::layOutToolbar (juce::Rectangle<int> row)
{
    button (browseButton).setBounds (row.removeFromLeft (100));
    row.removeFromLeft (6);
    button (editButton).setBounds (row.removeFromLeft (70));
    row.removeFromLeft (10);
    button (previousButton).setBounds (row.removeFromLeft (28));
    row.removeFromLeft (4);

    row.removeFromRight (68 + 8);
    button (clearButton).setBounds (row.removeFromRight (68));
    row.removeFromRight (6);
    button (importButton).setBounds (row.removeFromRight (80));
    row.removeFromRight (6);
    button (auditionButton).setBounds (row.removeFromRight (34));
    row.removeFromRight (6);
    button (nextButton).setBounds (row.removeFromRight (28));
    row.removeFromRight (4);
    sampleName.setBounds (row);
}

void OneShotPanel::layOutEditPage (juce::Rectangle<int> area)
{
    waveform.setBounds (area.removeFromTop (133));
    area.removeFromTop (10);
    auto buttonRow = area.removeFromTop (30);
    button (rootButton).setBounds (buttonRow.removeFromLeft (168));
    buttonRow.removeFromLeft (8);
    button (directionButton).setBounds (buttonRow.removeFromLeft (168));
    buttonRow.removeFromLeft (8);
    button (loopModeButton).setBounds (buttonRow);
    area.removeFromTop (12);

    // Three columns inside the 16 pixel side margins: at width 660 a third is 209 and a slider is
    // 181 wide, at x 27, 236 and 445. The x values count from the panel's edge, not from `area`,
    // and the fade slider ends the second row, leaving its third column free.
    const int top = area.getY();
    const int third = (getWidth() - 32) / 3;
    const int width = std::max (0, third - 28);
    sliders[startPosition].setBounds (27, top + 18, width, 27);
    sliders[endPosition].setBounds (27 + third, top + 18, width, 27);
    sliders[loopStartPosition].setBounds (27 + 2 * third, top + 18, width, 27);
    sliders[loopEndPosition].setBounds (27, top + 70, width, 27);
    sliders[loopFadePosition].setBounds (27 + third, top + 70, width, 27);
}

void OneShotPanel::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (r.getX() - 2.968f, r.getY() + 1.484f, r.getWidth() + 5.936f, r.getHeight() + 5.936f,
                            11.872f);
    g.setColour (juce::Colour (OneShotPanelLook::bodyColour));
    g.fillRoundedRectangle (r, 10.388f);
    g.setColour (juce::Colour (OneShotPanelLook::lineColour));
    // Inset by half the line width, 0.742 of 1.484, so the outer edge of the stroke meets the edge
    // of the body.
    g.drawRoundedRectangle (r.reduced (0.742f), 10.388f, 1.484f);

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto titleFont = artworkFont (12.0f, 0);
    // Ends 16 pixels short of the close button: at width 660 the title stops at x 592 and the
    // button begins at 608.
    const juce::Rectangle<float> titleArea (16.0f, 16.0f, std::max (0.0f, w - 84.0f), 28.0f);
    g.setColour (juce::Colour (OneShotPanelLook::textColour));
    g.fillPath (menuTextPath ("ONE-SHOT / OSC " + juce::String (lane + 1), titleFont, titleArea,
                              juce::Justification::centredLeft));

    g.setColour (juce::Colour (OneShotPanelLook::lineColour));
    g.fillRect (16.0f, 58.0f, std::max (0.0f, w - 32.0f), 1.0f);

    if (editPage)
        paintSliderCaptions (g);

    // The error belongs to the preview, so it shows on both pages and goes away with the next
    // preview that has none. Its line starts at y 417 in the 440 high layout, below the page area.
    if (current != nullptr && ! current->errorText.empty())
    {
        g.setColour (OneShotPanelLook::accent());
        g.fillPath (menuTextPath (fromUtf8 (current->errorText), menuFont (9.0f, false),
                                  { 16.0f, h - 23.0f, std::max (0.0f, w - 32.0f), 18.0f },
                                  juce::Justification::centredLeft));
    }
}

// Opens a menu at a button and returns at once; the handler runs later, and only if the panel
// still exists. It is given the panel as an argument, so it need not capture `this`. JUCE reports
// 0 when the menu is dismissed without a choice, and that is passed on, so each handler has to
// cope with 0. A minimum width of 0 leaves the menu at its natural width.
void OneShotPanel::showAtButton (const juce::PopupMenu& menu, ButtonIndex index, int minimumWidth,
                                 std::function<void (OneShotPanel&, int)> handler)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&button (index));
    if (minimumWidth > 0)
        options = options.withMinimumWidth (minimumWidth);
    // Copied because the look is set on the menu itself and the caller's is const.
    auto shown = menu;
    shown.setLookAndFeel (&OneShotPanelLook::shared());
    shown.showMenuAsync (options, [safe = juce::Component::SafePointer<OneShotPanel> (this),
                                   handler = std::move (handler)] (int result)
                         {
                             if (safe != nullptr)
                                 handler (*safe, result);
                         });
}
} // namespace vornith::ui
