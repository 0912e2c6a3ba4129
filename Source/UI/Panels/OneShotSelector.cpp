/*
 * A button for one oscillator lane that shows the lane's one-shot or its root note and opens a
 * OneShotPanel to browse or edit it. refreshFromModel fetches the lane's preview, and showPreview
 * turns it into caption and tooltip when it differs from the one on show. A click runs openPanel,
 * which closes the panels already in the window before it creates one owned by this button.
 * Dropped files bypass the panel and go straight to the loader.
 */
#include "UI/Panels/OneShotSelector.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Controls/FallbackLook.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Panels/OneShotDrop.h"
#include "UI/Panels/OneShotPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vornith::ui
{
namespace
{
preview::Control oneShotSwitchOf (int lane)
{
    // Lane 2 gives index 475. laneSwitchedOn checks the lane before calling this, since another
    // lane would land on an unrelated control.
    return preview::controlAt (473 + (std::size_t) lane); // "osc1.oneshot.enabled" ..
}

// Busy is tested before hasSample, so a load in progress hides the previous sample's name. The
// root variant ignores both and shows the note, "EDIT C4" for note 60, which also stands in when
// there is no preview.
juce::String captionFor (const preview::OneShotPreview* preview, bool rootVariant)
{
    if (rootVariant)
        return "EDIT " + juce::MidiMessage::getMidiNoteName (preview != nullptr ? preview->rootNote : 60, true, true, 4);
    if (preview == nullptr)
        return "LOAD ONE-SHOT";
    if (preview->busy)
        return "LOADING...";
    if (preview->hasSample)
        return juce::String::fromUTF8 (preview->name.c_str());
    return "LOAD ONE-SHOT";
}

juce::String tooltipFor (const preview::OneShotPreview* preview, bool rootVariant)
{
    juce::String tip = rootVariant ? "Edit root note, sample range, playback direction and looping"
                                   : "Browse one-shots, or drop a WAV, AIFF or FLAC here";
    if (preview == nullptr)
        return tip;
    // An error comes before the sample line, so a failed load shows its reason even if the preview
    // still holds a sample.
    if (! preview->errorText.empty())
        return tip + "\n" + juce::String::fromUTF8 (preview->errorText.c_str());
    if (preview->hasSample)
        return tip + "\n" + juce::String::fromUTF8 (preview->name.c_str()) + " ("
               + juce::String (preview->durationSeconds, 2) + " s)";
    return tip;
}
} // namespace

OneShotSelector::OneShotSelector (ControlEnvironment& environmentToUse, int laneIndex, bool isRoot)
    : RegisteredControl (environmentToUse), lane (laneIndex), rootVariant (isRoot)
{
    setComponentID ("osc" + juce::String (lane + 1) + (rootVariant ? ".oneshot.root" : ".oneshot.file"));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    onClick = [this] { openPanel(); };
    // `shown` is still false here, so the button gets a caption and tooltip even when its lane is
    // off.
    refreshFromModel();
}

OneShotSelector::~OneShotSelector()
{
    // The panel was given a reference to this button, so it has to go before the button does.
    destroyPanel();
}

void OneShotSelector::destroyPanel()
{
    if (openedPanel == nullptr)
        return;
    openedPanel->detach();
    openedPanel.reset();
}

juce::Component* OneShotSelector::panelHost()
{
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    // Outside a plug-in editor the top-level component hosts the panel. For a button without a
    // parent that is the button itself, which openPanel refuses.
    return getTopLevelComponent();
}

bool OneShotSelector::laneSwitchedOn() const
{
    return lane >= 0 && lane <= 2 && environment().model != nullptr
           && environment().model->getNormalizedValue (oneShotSwitchOf (lane)) >= 0.5f;
}

void OneShotSelector::openPanel()
{
    if (! laneSwitchedOn())
        return;
    // A repeated click replaces this button's panel with a new one, and the loop below then meets
    // only panels it does not own.
    destroyPanel();

    auto* host = panelHost();
    if (host == nullptr || host == this)
        return;

    // One one-shot panel per editor window: the others close.
    for (auto* child : host->getChildren())
    {
        if (auto* other = dynamic_cast<OneShotPanel*> (child))
        {
            // These panels have other owners, so they are detached and hidden but not deleted,
            // which would also alter the child list during the loop.
            other->detach();
            other->setVisible (false);
            if (auto* box = other->findParentComponentOfClass<juce::CallOutBox>())
                box->dismiss();
        }
    }

    openedPanel = std::make_unique<OneShotPanel> (environment().model, lane, *this, rootVariant);
    host->addAndMakeVisible (*openedPanel);
    openedPanel->fitToParent();
    openedPanel->setAlwaysOnTop (true);
    openedPanel->toFront (true);
}

void OneShotSelector::refreshFromModel()
{
    std::shared_ptr<const preview::OneShotPreview> preview;
    if (laneSwitchedOn())
        preview = environment().model->oneShotPreview ((std::size_t) lane);
    else if (shown)
    {
        destroyPanel(); // a switched-off lane closes its panel but keeps its caption
        return;
    }

    // Previews are compared by pointer, not by content. `shown` forces the first pass, when both
    // pointers may be null.
    if (shown && preview == shownPreview)
        return;
    showPreview (std::move (preview));
}

void OneShotSelector::showPreview (std::shared_ptr<const preview::OneShotPreview> preview)
{
    shown = true;
    // Holding the preview keeps its address from being reused by a newer one, which the pointer
    // comparison in refreshFromModel would take for the same.
    shownPreview = std::move (preview);
    setButtonText (captionFor (shownPreview.get(), rootVariant));
    setTooltip (tooltipFor (shownPreview.get(), rootVariant));
    repaint();
}

void OneShotSelector::paintButton (juce::Graphics& g, bool, bool)
{
    auto& look = lookFor<OneShotSelector> (environment());
    look.drawGlassPanel (g, getLocalBounds().toFloat(), 3.0f, isEnabled());

    const auto font = artworkFont (rootVariant ? 8.0f : 9.0f, 0);
    const juce::Rectangle<float> area (8.0f, 2.0f, std::max (0.0f, (float) getWidth() - 16.0f),
                                       std::max (0.0f, (float) getHeight() - 4.0f));
    // The look's own ink: its glass is light, so a pale caption would vanish on it.
    g.setColour (look.ink.withAlpha (isEnabled() ? 1.0f : 0.45f));
    g.fillPath (menuTextPath (ellipsizedArtworkText (getButtonText(), font, area.getWidth()), font, area,
                              juce::Justification::centred));
}

bool OneShotSelector::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The lane's switch is not consulted, so a lane that is off takes drops too.
    return environment().model != nullptr && isOneShotDrop (files);
}

void OneShotSelector::filesDropped (const juce::StringArray& files, int, int)
{
    // A dropped file starts with default playback settings, unlike a library pick, which carries
    // over those of the loaded sample.
    loadOneShotDrop (environment().model, lane, files, defaultOneShotPlayback());
}
} // namespace vornith::ui
