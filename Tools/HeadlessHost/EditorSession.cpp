/*
 * Drives a plug-in's editor as a user would and reads back what came of it, as pictures, parameter
 * values or saved state. Points on a page or the artboard are turned into window pixels at the
 * editor's current size, and the display driver then acts on the native window. Between the steps
 * of a gesture the message loop is pumped, because the editor handles its input on this same
 * thread. An instance has to be loaded before an editor is shown, and the input and picture
 * methods need that editor open.
 */
#include "EditorSession.h"

#include "../Common/PictureDifference.h"

#include "Plugin/Editor/EditorLayout.h"

namespace juce
{
// JUCE defines this function without a public header, so it is declared here and found at link
// time. With true it returns false as soon as nothing is pending; with false it sleeps until there
// is something to dispatch.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quarmelo::host
{
namespace layout = vornith::plugin::editorlayout;

EditorSession::EditorSession (juce::File bundleFile, XDisplayDriver& d) : bundle (std::move (bundleFile)), driver (d) {}

bool EditorSession::loadNewInstance (juce::String& error)
{
    // The editor belongs to the old instance's processor, so it has to go first.
    closeEditor();
    // The old instance is released before the new one loads. If loading fails, the session stays
    // null and no editor can be shown until a later load succeeds.
    session.reset();
    session = HostSession::load (bundle, 48000.0, 512, error);
    return session != nullptr;
}

EditorSession::~EditorSession()
{
    // Runs before the members are destroyed, so the editor goes while its instance still lives,
    // whatever order the members are declared in.
    closeEditor();
}

void EditorSession::pump (int milliseconds)
{
    // Waits for events as a host's idle loop does; a timer of its own wakes
    // the loop at least every 10 ms, so it ends on time when nothing happens.
    struct Wake final : juce::Timer
    {
        void timerCallback() override {}
    } wake;
    wake.startTimer (10);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // The clock is read between messages, so the time given is a minimum: a handler that runs long
    // delays the return.
    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

bool EditorSession::pumpUntil (const std::function<bool()>& happened, int boundMs, int pollMs)
{
    // Real time, not a count of polls: checking may take a while itself
    // (a picture read from the screen).
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) boundMs;
    while (! happened())
    {
        // The check before this may have been slow, so the condition gets one last look at the
        // bound before the wait counts as failed.
        if (juce::Time::getMillisecondCounter() >= end)
            return happened();
        pump (pollMs);
    }
    return true;
}

bool EditorSession::openEditor (juce::String& error)
{
    // When settling fails, the editor stays open with the reason in error.
    return showEditor (error) && waitUntilSettled (error);
}

// Expects no open editor, since createEditorIfNeeded hands back an existing one instead of making
// another.
bool EditorSession::showEditor (juce::String& error)
{
    auto* made = session->instance().createEditorIfNeeded();
    if (made == nullptr)
    {
        error = "The plug-in has no editor";
        return false;
    }
    editor.reset (made);
    editor->setTopLeftPosition (0, 0);
    // Creates the native window; until then there is no handle for the driver to act on.
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    return true;
}

bool EditorSession::waitUntilSettled (juce::String& failure)
{
    // The scope and the meters may move between two pictures; a skin that
    // loads or is placed anew moves far more.
    constexpr double settledShare = 0.03;
    juce::Image previous;
    bool statusShown = false;
    double moved = 1.0;
    const auto settled = [&]
    {
        const auto picture = capture();
        statusShown = showsStatus (picture);
        // The first picture has nothing to compare with and counts as fully changed, so one
        // picture alone never settles the editor.
        moved = previous.isValid() ? pageDifference (previous, picture) : 1.0;
        previous = picture;
        return ! statusShown && moved < settledShare;
    };
    if (pumpUntil (settled, backgroundWorkBoundMs, 250))
        return true;
    failure = "After " + juce::String (backgroundWorkBoundMs / 60000) + " min the editor had not settled: "
            + (statusShown ? juce::String ("the band still shows the loading status")
                           : "its page still changes (" + juce::String (juce::roundToInt (moved * 100.0))
                                 + " % of it between two pictures)");
    return false;
}

// Looks for anything drawn in the band left of the first page button. The top left pixel gives the
// background, and one sampled pixel of another colour counts as status, so that corner must show
// the plain band. Sampling every second pixel both ways keeps it quick.
bool EditorSession::showsStatus (const juce::Image& picture) const
{
    const auto size = windowSize();
    const auto chrome = layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f);
    const auto place = chrome.band.withRight (chrome.pageButtons[0].getX());
    const auto bandColour = picture.getPixelAt (place.getX(), place.getY());
    for (int y = place.getY(); y < place.getBottom(); y += 2)
        for (int x = place.getX(); x < place.getRight(); x += 2)
            if (picture.getPixelAt (x, y) != bandColour)
                return true;
    return false;
}

// Leaves the band out, so a changing status text does not count as a moving page. Both pictures
// must have been taken at the current window size, from which the cut is worked out.
double EditorSession::pageDifference (const juce::Image& a, const juce::Image& b) const
{
    // Colour distance (red + green + blue) below which two pixels count as the same.
    constexpr int pixelTolerance = 24;
    const auto size = windowSize();
    const auto below = a.getBounds().withTrimmedTop (layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f).band.getBottom());
    return tools::differingShare (a.getClippedImage (below), b.getClippedImage (below), pixelTolerance);
}

void EditorSession::closeEditor()
{
    // Makes repeated calls harmless; loading and destruction both call this whether or not an
    // editor is open.
    if (editor == nullptr)
        return;
    // The framework's window embedding answers a resize of the plug-in's
    // window with a message that refers to the embedding itself; one still
    // queued when the editor goes would run on freed memory. Everything
    // waiting is let through first.
    editor->setVisible (false);
    pump (50);
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
    editor.reset();
    pump (100);
}

void EditorSession::resizeWindow (int width, int height)
{
    editor->setSize (width, height);
    pump (500);
}

// Empty when no editor is open.
juce::Rectangle<int> EditorSession::windowSize() const
{
    return editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>();
}

void EditorSession::moveWindow (juce::Point<int> topLeft)
{
    editor->setTopLeftPosition (topLeft);
    pump (100);
}

unsigned long EditorSession::windowHandle() const
{
    return editor != nullptr ? (unsigned long) editor->getWindowHandle() : 0ul;
}

// The result holds for the current window size; after a resize the point has to be converted
// again.
juce::Point<int> EditorSession::windowPointOf (juce::Point<float> designPoint) const
{
    const auto size = windowSize();
    return layout::mainPagePointInWindow (designPoint, size.getWidth(), size.getHeight()).roundToInt();
}

juce::Point<int> EditorSession::windowPointOfArtboard (juce::Point<float> artboardPoint) const
{
    const auto size = windowSize();
    return artboardPoint.transformedBy (layout::placementFor (size.getWidth(), size.getHeight()).transform).roundToInt();
}

void EditorSession::clickArtboard (juce::Point<float> artboardPoint)
{
    // clickWindow takes an area and clicks its centre. A 1 by 1 area centred on (100, 40) has
    // exactly that centre, as half of 1 is 0 in whole numbers.
    clickWindow (juce::Rectangle<int> (1, 1).withCentre (windowPointOfArtboard (artboardPoint)));
}

bool EditorSession::dropFile (juce::Point<int> at, const juce::File& file, juce::String& error)
{
    const auto window = (unsigned long) editor->getWindowHandle();
    driver.moveTo (window, at);
    pump (60);
    // The driver gets pump as a callback so that the editor can handle messages on this thread
    // while the drop is under way.
    return driver.dropFile (window, at, file, [] (int milliseconds) { pump (milliseconds); }, error);
}

// Expects the pointer at from already, so the first move goes one step further. Multiplying before
// dividing keeps short drags exact: over 30 pixels, step 1 is at 2, step 6 at 15 and step 12 at
// 30, the target itself.
void EditorSession::moveInSteps (juce::Point<int> from, juce::Point<int> to)
{
    constexpr int steps = 12;
    const auto window = (unsigned long) editor->getWindowHandle();
    for (int i = 1; i <= steps; ++i)
    {
        driver.moveTo (window, from + (to - from) * i / steps);
        pump (15);
    }
}

void EditorSession::clickPage (juce::Point<float> designPoint)
{
    clickWindow (juce::Rectangle<int> (1, 1).withCentre (windowPointOf (designPoint)));
}

void EditorSession::dragPage (juce::Point<float> designPoint, int upPixels)
{
    const auto start = windowPointOf (designPoint);
    // Window y grows downwards, so a start at y 300 with upPixels 40 ends at 260.
    dragWindow (start, start - juce::Point<int> (0, upPixels));
}

void EditorSession::dragPageTo (juce::Point<float> fromDesignPoint, juce::Point<float> toDesignPoint)
{
    dragWindow (windowPointOf (fromDesignPoint), windowPointOf (toDesignPoint));
}

void EditorSession::dragWindow (juce::Point<int> from, juce::Point<int> to)
{
    const auto window = (unsigned long) editor->getWindowHandle();
    driver.moveTo (window, from);
    // The editor sees the pointer arrive before the button goes down; the later pauses likewise
    // let the press and the last move be handled before the release.
    pump (60);
    driver.press();
    pump (60);
    moveInSteps (from, to);
    pump (60);
    driver.release();
    pump (250);
}

juce::Point<int> EditorSession::windowPointOfMatrix (juce::Point<float> pagePoint) const
{
    const auto size = windowSize();
    return layout::matrixPagePointInWindow (pagePoint, size.getWidth(), size.getHeight()).roundToInt();
}

void EditorSession::clickMatrixPage (juce::Point<float> pagePoint)
{
    clickWindow (juce::Rectangle<int> (1, 1).withCentre (windowPointOfMatrix (pagePoint)));
}

void EditorSession::dragMatrixPage (juce::Point<float> from, juce::Point<float> to)
{
    const auto window = (unsigned long) editor->getWindowHandle();
    const auto start = windowPointOfMatrix (from);
    driver.moveTo (window, start);
    pump (60);
    driver.press();
    pump (60);
    moveInSteps (start, windowPointOfMatrix (to));
    pump (100);
    driver.release();
    pump (300);
}

void EditorSession::typeKey (unsigned long keysym)
{
    driver.typeKey (keysym);
    pump (150);
}

// Alt goes down before the button and comes up after it, so both the press and the release carry
// the modifier.
void EditorSession::dragWindowBy (juce::Point<int> from, juce::Point<int> delta, bool alt)
{
    const auto window = (unsigned long) editor->getWindowHandle();
    driver.moveTo (window, from);
    pump (60);
    if (alt)
        driver.holdAlt (true);
    pump (40);
    driver.press();
    pump (60);
    moveInSteps (from, from + delta);
    driver.release();
    pump (40);
    if (alt)
        driver.holdAlt (false);
    pump (200);
}

void EditorSession::followPluginResize()
{
    // A desktop host answers the plug-in's resize by sizing the embedded
    // window and confirming the size; the framework's host here does
    // neither, so the picture would show the old window clipped. A size
    // asked for once more (the plug-in keeps its aspect) completes it.
    const auto size = windowSize();
    driver.fitEmbeddedWindows ((unsigned long) editor->getWindowHandle(), size.getWidth(), size.getHeight());
    pump (300);
    // Setting an unchanged size does nothing in JUCE, so the height goes one pixel up and back, as
    // 600, 601, 600.
    resizeWindow (size.getWidth(), size.getHeight() + 1);
    resizeWindow (size.getWidth(), size.getHeight());
}

void EditorSession::hoverWindow (juce::Point<int> at)
{
    driver.moveTo ((unsigned long) editor->getWindowHandle(), at);
    pump (150);
}

void EditorSession::clickWindow (juce::Rectangle<int> area)
{
    const auto window = (unsigned long) editor->getWindowHandle();
    driver.moveTo (window, area.getCentre());
    pump (60);
    driver.press();
    pump (40);
    driver.release();
    pump (250);
}

juce::Image EditorSession::capture() const
{
    // Lets pending repaints reach the screen first; captureNow skips this wait.
    pump (150);
    return captureNow();
}

juce::Image EditorSession::captureNow() const
{
    const auto size = windowSize();
    return driver.capture ((unsigned long) editor->getWindowHandle(), size.getWidth(), size.getHeight());
}

juce::Image EditorSession::captureFromWindow (int width, int height) const
{
    pump (150);
    return driver.capture ((unsigned long) editor->getWindowHandle(), width, height);
}

// Compares every ninth pixel of the lower three quarters with the middle one; a picture in one
// colour counts as not painted. It does not pump, so a caller has to let the loop run between
// checks.
bool EditorSession::hasPainted() const
{
    const auto size = windowSize();
    const auto image = captureNow();
    if (! image.isValid())
        return false;
    const auto first = image.getPixelAt (size.getWidth() / 2, size.getHeight() / 2);
    for (int y = size.getHeight() / 4; y < size.getHeight(); y += 9)
        for (int x = 0; x < size.getWidth(); x += 9)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

// Gives the normalised value, 0 to 1, of the first parameter with exactly this name, or nothing
// when there is none. The 1024 is the longest name asked for, which keeps long names from being
// cut short.
std::optional<float> EditorSession::parameter (const juce::String& name) const
{
    for (auto* p : session->instance().getParameters())
        if (p->getName (1024) == name)
            return p->getValue();
    return std::nullopt;
}

// Values follow the instance's parameter order, so two results from one instance can be compared
// index by index.
std::vector<float> EditorSession::parameterValues() const
{
    std::vector<float> values;
    for (auto* p : session->instance().getParameters())
        values.push_back (p->getValue());
    return values;
}

// Saves the whole state on each call and reads the key from that, so it shows what the instance
// would store now and not just its parameters.
juce::var EditorSession::stateProperty (const juce::Identifier& key) const
{
    std::unique_ptr<juce::XmlElement> wrapper;
    return readInstrumentState (session->saveState(), wrapper).getProperty (key);
}
} // namespace quarmelo::host
