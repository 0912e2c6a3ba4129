/*
 * Shows short messages in one reused label and hides each after its own time. Every call to show
 * takes a new sequence number, and the delayed callback hides the label only if that number is
 * still the newest. The missing-skin notice goes through the same path, after a process-wide set
 * has let its skin id through. The delay function is passed in, so timing does not depend on a
 * real timer.
 */
#include "Plugin/Editor/EditorNotices.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"

#include <algorithm>
#include <set>

namespace vornith::plugin
{
namespace
{
    constexpr int stripMargin = 16;
    constexpr int stripHeight = 26;
    constexpr float stripCapHeight = 9.0f;

    // An id that matches neither comparison gets the last name, so a new fallback skin needs its
    // own case here.
    juce::String fallbackSkinName (const juce::String& fallbackSkinId)
    {
        if (fallbackSkinId == "ember-walnut")
            return "Ember Walnut";
        if (fallbackSkinId == "black-console")
            return "Black Console";
        return "Zivare Viduvor";
    }
} // namespace

void EditorNotices::afterDelayOnMessageLoop (int milliseconds, std::function<void()> callback)
{
    juce::Timer::callAfterDelay (milliseconds, std::move (callback));
}

EditorNotices::EditorNotices (Delay d) : delay (std::move (d))
{
    label.setComponentID ("preset.import.status");
    label.setFont (ui::artworkFont (stripCapHeight, ui::printedFace));
    label.setColour (juce::Label::textColourId, ui::dark::ink);
    label.setColour (juce::Label::backgroundColourId, ui::dark::ground);
    label.setJustificationType (juce::Justification::centred);
    // Clicks go through the strip to whatever lies under it.
    label.setInterceptsMouseClicks (false, false);
    label.setAlwaysOnTop (true);
}

void EditorNotices::addTo (juce::Component& editor)
{
    editor.addChildComponent (label);
}

// The max calls keep small windows from giving a negative position or width: height 30 puts the
// strip at y 0, and width 20 makes it 0 wide. At 1210 x 679 it is at y 637 and 1178 wide.
juce::Rectangle<int> EditorNotices::stripBounds (int width, int height) noexcept
{
    const int bottomGap = stripMargin + stripHeight;
    return { stripMargin, std::max (height, bottomGap) - bottomGap, std::max (width, 2 * stripMargin) - 2 * stripMargin,
             stripHeight };
}

void EditorNotices::layOut (int width, int height)
{
    label.setBounds (stripBounds (width, height));
}

void EditorNotices::show (const juce::String& text, int milliseconds)
{
    label.setText (text, juce::dontSendNotification);
    label.setVisible (text.isNotEmpty());
    label.toFront (false);

    // An empty text takes a number too, so timers of earlier notices no longer match. The callback
    // holds a weak reference because it may run after this object is gone.
    const auto shown = ++noticeSequence;
    delay (milliseconds, [self = juce::WeakReference<EditorNotices> (this), shown]
           {
               // Only the newest notice hides the strip; an older one's time
               // running out leaves a newer text standing.
               if (self != nullptr && self->noticeSequence == shown)
                   self->label.setVisible (false);
           });
}

bool EditorNotices::firstReportOf (const juce::String& skinId)
{
    // Shared by every editor of the process and never cleared: a skin that is
    // missing is reported once, not again with each window opened.
    static std::set<juce::String> told;
    // insert both records the id and tells whether it was new, so asking already counts as
    // reporting.
    return told.insert (skinId).second;
}

juce::String EditorNotices::missingSkinText (const juce::String& displayName, const juce::String& fallbackSkinId)
{
    const auto subject = displayName.isNotEmpty() ? "Skin \"" + displayName + "\"" : juce::String ("The selected skin");
    return subject + " is not installed on this computer, or could not be read. Showing "
           + fallbackSkinName (fallbackSkinId) + "; your choice is kept.";
}

bool EditorNotices::noteMissingSkin (const juce::String& chosenSkinId, const juce::String& fallbackSkinId,
                                     const juce::String& displayName)
{
    // A repeated id returns before show, leaving any notice on screen and its timer untouched.
    if (! firstReportOf (chosenSkinId))
        return false;
    show (missingSkinText (displayName, fallbackSkinId), missingSkinMilliseconds);
    return true;
}
} // namespace vornith::plugin
