#pragma once

#include "HostSession.h"
#include "XDisplayDriver.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quarmelo::host
{
/** A loaded instance with its editor open in a window of its own on the X
    server, driven as a user drives it: the pointer moves and presses through
    XTest at points of the instrument's design, mapped the way the editor
    maps them, and pictures are read back from the screen. */
class EditorSession
{
public:
    EditorSession (juce::File bundle, XDisplayDriver& driver);

    /** Loads a fresh instance of the bundle (closing the editor and the old
        instance); false with the reason when it cannot be loaded. */
    bool loadNewInstance (juce::String& error);
    ~EditorSession();

    /** Opens the editor and waits until it has settled (waitUntilSettled);
        false with the reason when the plug-in has none or it never settles. */
    bool openEditor (juce::String& error);
    /** Opens the editor and returns at once, for timing what follows; false
        with the reason when the plug-in has none. */
    bool showEditor (juce::String& error);

    /** Waits until the work that opening, restoring or resizing the editor
        set going in the background has finished: the band shows no loading
        status and two pictures in a row agree. How long a skin takes to
        load and place depends on the machine, so no fixed time would do;
        after backgroundWorkBoundMs false, with what was still awaited. */
    bool waitUntilSettled (juce::String& failure);

    /** Whether anything shows in the band left of the page buttons, where
        the skin's loading status sits. */
    bool showsStatus (const juce::Image& picture) const;

    /** The share of the pixels below the chrome band that differ between
        two pictures, by more than a little (the scope and meters move). */
    double pageDifference (const juce::Image& a, const juce::Image& b) const;

    /** Whether the window shows more than one colour below its top rows:
        the plug-in has painted. Reads the screen without pumping. */
    bool hasPainted() const;
    void closeEditor();
    bool isOpen() const noexcept { return editor != nullptr; }

    /** Asks for a window of w x h as a host's resize would, then lets the
        plug-in settle. */
    void resizeWindow (int width, int height);
    juce::Rectangle<int> windowSize() const;
    /** Puts the window's top left corner at a point of the screen. */
    void moveWindow (juce::Point<int> topLeft);
    /** The host's X window the editor shows in (0 while closed). */
    unsigned long windowHandle() const;

    /** Runs the host's and the plug-in's event loops for `milliseconds`. */
    static void pump (int milliseconds);

    /** How long a scenario waits for work the plug-in does in the background
        (reviews, installations, rescans, skin loads). Their length depends on
        the machine and its load, so the bound only stops a scenario that
        would otherwise hang. */
    static constexpr int backgroundWorkBoundMs = 5 * 60 * 1000;

    /** Runs the event loops until `happened` holds, checking it every
        `pollMs`, for at most `boundMs`; whether it held. */
    static bool pumpUntil (const std::function<bool()>& happened, int boundMs = backgroundWorkBoundMs,
                           int pollMs = 100);

    /** A click or an upward drag at a point of the synth page's design. */
    void clickPage (juce::Point<float> designPoint);
    void dragPage (juce::Point<float> designPoint, int upPixels);
    /** A click at, and a drag between, points of the matrix page's design. */
    void clickMatrixPage (juce::Point<float> pagePoint);
    void dragMatrixPage (juce::Point<float> from, juce::Point<float> to);
    /** A key typed with the pointer where it is (an X keysym). */
    void typeKey (unsigned long keysym);
    /** A press at one point of the page's design, moved to another and
        released there. */
    void dragPageTo (juce::Point<float> fromDesignPoint, juce::Point<float> toDesignPoint);
    /** After the plug-in resized its own editor: sizes the embedded plug-in
        window to the host window and confirms the size, as a desktop host
        does; the framework's host here leaves it at its old size. */
    void followPluginResize();
    /** Moves the pointer to a point given from the window's top left corner,
        which may lie outside it (over a popup menu beside it). */
    void hoverWindow (juce::Point<int> at);
    /** A click in the middle of a window rectangle (the chrome's buttons). */
    void clickWindow (juce::Rectangle<int> area);
    /** A click at a point of the artboard's design (where the routing page sits). */
    void clickArtboard (juce::Point<float> artboardPoint);
    /** The window point where an artboard point shows. */
    juce::Point<int> windowPointOfArtboard (juce::Point<float> artboardPoint) const;
    /** A press at one window point, a drag in steps to another, a release. */
    void dragWindow (juce::Point<int> from, juce::Point<int> to);
    /** Drops a file on a window point as a file manager does; false with
        the reason when the editor took no drop there. */
    bool dropFile (juce::Point<int> at, const juce::File& file, juce::String& error);
    /** A drag from a window point by `delta`, with Alt held when `alt`. */
    void dragWindowBy (juce::Point<int> from, juce::Point<int> delta, bool alt);

    /** Further pictures a scenario takes besides the window's, written as
        <name>-<W>x<H>.png next to it. */
    std::vector<std::pair<juce::String, juce::Image>> extraPictures;

    juce::Image capture() const;
    /** The window's picture as the screen holds it now, without letting the
        plug-in run first. */
    juce::Image captureNow() const;
    /** The screen from the window's top left corner, `width` x `height`: the
        window and what lies beside it (a popup menu that reaches past its
        edge). */
    juce::Image captureFromWindow (int width, int height) const;

    /** The normalised value the host reads of a parameter, by its name. */
    std::optional<float> parameter (const juce::String& name) const;
    /** Every normalised value the host reads, in the host's parameter order. */
    std::vector<float> parameterValues() const;
    /** A property of the instrument's saved state tree. */
    juce::var stateProperty (const juce::Identifier& key) const;

    HostSession& host() noexcept { return *session; }
    /** Where a point of the synth page's design is in the window. */
    juce::Point<int> windowPointOf (juce::Point<float> designPoint) const;

private:
    juce::Point<int> windowPointOfMatrix (juce::Point<float> pagePoint) const;
    void moveInSteps (juce::Point<int> from, juce::Point<int> to);

    juce::File bundle;
    std::unique_ptr<HostSession> session;
    XDisplayDriver& driver;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace quarmelo::host
