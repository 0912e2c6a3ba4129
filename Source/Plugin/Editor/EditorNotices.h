#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace vornith::plugin
{
/** The editor's one-line notices: short feedback in a dark strip along the
    bottom of the window, hidden again after the time each notice asks for.
    A newer notice keeps its full time: only the newest one ever hides the
    strip. Also the notice about a chosen skin that cannot be shown, told
    once per skin and process. Message thread only. */
class EditorNotices
{
public:
    /** Runs `callback` once on the message thread after `milliseconds`.
        Tests put a clock of their own in its place. */
    using Delay = std::function<void (int milliseconds, std::function<void()> callback)>;

    /** The message loop's one-shot timer. */
    static void afterDelayOnMessageLoop (int milliseconds, std::function<void()> callback);

    explicit EditorNotices (Delay delay = afterDelayOnMessageLoop);

    EditorNotices (const EditorNotices&) = delete;
    EditorNotices& operator= (const EditorNotices&) = delete;

    /** Adds the notice strip to `editor`, hidden while it has no text. */
    void addTo (juce::Component& editor);

    /** Places the strip for a window of w x h. */
    void layOut (int width, int height);
    /** The strip's place in a window of w x h: 16 from the left, its bottom
        16 above the window's, 26 high. */
    static juce::Rectangle<int> stripBounds (int width, int height) noexcept;

    /** Shows `text` (hides the strip when empty) for `milliseconds`. */
    void show (const juce::String& text, int milliseconds);

    /** Tells, once per process for each skin id, that the chosen skin cannot
        be shown and which one shows instead. `displayName` is the chosen
        expansion skin's stored name (may be empty). Returns whether it told. */
    bool noteMissingSkin (const juce::String& chosenSkinId, const juce::String& fallbackSkinId,
                          const juce::String& displayName);

    /** The missing-skin notice's text. */
    static juce::String missingSkinText (const juce::String& displayName, const juce::String& fallbackSkinId);

    static constexpr int missingSkinMilliseconds = 9000;

    juce::Label& strip() noexcept { return label; }
    /** How many notices have been shown. */
    std::uint64_t shownCount() const noexcept { return noticeSequence; }

private:
    /** Whether `skinId` has not been reported before in this process; it
        counts as reported from now on. */
    static bool firstReportOf (const juce::String& skinId);

    Delay delay;
    juce::Label label;
    std::uint64_t noticeSequence = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorNotices)
};
} // namespace vornith::plugin
