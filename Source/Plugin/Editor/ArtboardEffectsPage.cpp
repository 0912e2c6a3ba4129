// The pedal board on the artboard: opening and closing it, what its callbacks
// do, and what the refresh pushes into it.

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/DeferredPageSwitch.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Pages/Effects/EffectsPage.h"

#include <stdexcept>

using Artboard = VornithAudioProcessorEditor::Artboard;
using EffectsPage = vornith::ui::r73::EffectsPage;

namespace
{

    /** The board, or null when its layout rows disagree with the control ids.
        That is a build fault the table tests catch; in a host it must not
        cross the message loop, so the caller keeps the page it has. */
    std::unique_ptr<EffectsPage> buildBoard (vornith::ui::ControlEnvironment& environment)
    {
        // Only std::logic_error and its subclasses turn into null; another exception, such as a
        // failed allocation, passes on to the caller.
        try
        {
            return std::make_unique<EffectsPage> (environment);
        }
        catch (const std::logic_error& failure)
        {
            juce::Logger::writeToLog ("QUARMELO: the effects page could not be built: " + juce::String (failure.what()));
            return nullptr;
        }
    }
} // namespace

void Artboard::openEffects()
{
    // Done here as well because the call below returns early when the board is already open, and
    // the routing page would then stay.
    closeRouting();
    openProductionEffects();
}

void Artboard::openProductionEffects()
{
    if (effectsPage != nullptr)
        return;

    // Built before any page is closed, so a failed build returns with the open page and its
    // backdrop untouched.
    auto built = buildBoard (environment);
    if (built == nullptr)
        return;

    closeRouting();
    destroyMainPage();
    destroyMatrixPage();
    prepareForPage();

    effectsBackdrop = std::make_unique<vornith::plugin::EffectsBackdrop>();
    effectsBackdrop->setComponentID ("production.effects.overlay");
    effectsBackdrop->setBounds (getLocalBounds());
    // From here on setMenuArea() applies a new area at once; the next call applies the one stored
    // earlier.
    production = true;
    boundMenuLayer();

    effectsPage = std::move (built);
    auto& page = *effectsPage;
    // The callbacks are connected before the page is shown, so the first input already finds them.
    wireEffectsPage (page);
    page.setWheelValues (processor.getPitchWheelPosition(), processor.getPerformanceModWheel());
    page.setOrder (processor.getRackOrder());
    page.setPopupHost (&menuLayer);
    createOneNoteActionsIfNeeded();
    bindOneNoteViewState();
    page.setOneNoteEditAvailable (true);
    // The captions are updated first because the next call reads the mood and key texts from them.
    oneNoteText.update (processor.getOneNote());
    page.setOneNoteState (processor.getOneNote().publishedEnabled(), oneNoteText.mood, oneNoteText.key);

    // Escape goes through the page's own navigation callback and so gets the same deferred switch
    // to the main page as its other navigation.
    effectsBackdrop->onEscape = [safePage = juce::Component::SafePointer<EffectsPage> (&page)]
    {
        if (safePage != nullptr && safePage->onNavigate)
            safePage->onNavigate ("ART-003");
    };
    showOnBackdrop (*effectsBackdrop, page, disabledByEffectsPage);
    // The hook comes last, when getEffectsPage() returns the page and it is wired and on its
    // backdrop.
    if (onEffectsPageOpened)
        onEffectsPageOpened (page);
}

void Artboard::closeEffects()
{
    if (effectsPage == nullptr)
        return;

    // Closing is destroying plus the return to the bare artboard. The switch to another page needs
    // only the destroying half, without the refresh and the focus change.
    destroyEffectsPage();
    // While the board was open its order changes went to the processor, so the rack row takes the
    // current order from there.
    rackRow->setOrder (processor.getRackOrder());
    refreshFromModel();
    // JUCE expects a component to be showing when it grabs the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
}

void Artboard::destroyEffectsPage()
{
    if (effectsPage == nullptr)
        return;

    // The readout may describe a control on this page, so it goes before the page does.
    readout.dismiss();
    // The listener is told while the page still exists and can let go of it.
    if (onEffectsPageClosing)
        onEffectsPageClosing();

    // Gestures and held notes are ended while the page can still report them; destroyed first, it
    // could leave a note sounding or a host gesture open.
    effectsPage->cancelGestures();
    effectsPage->releaseHeldNotes();
    effectsPage->closePedalSettings();
    // The page goes before the backdrop that hosts it.
    effectsPage.reset();
    effectsBackdrop.reset();
    reenableCompanions (disabledByEffectsPage);
}

void Artboard::wireEffectsPage (EffectsPage& page)
{
    page.onPitchWheel = [this] (float value) { processor.setUiPitchWheel (value); };
    page.onModWheel = [this] (float value) { processor.setUiModWheel (value); };
    page.onOrderChanged = [this] (const EffectsPage::Order& order) { processor.changeRackOrder (order); };
    page.onNavigate = [this, &page] (const juce::String& screenId)
    {
        // The switch can destroy the page whose control is still calling, so it is posted instead
        // of run inside the callback.
        vornith::plugin::postWhilePageIsOpen (*this, page, &Artboard::getEffectsPage,
                                             [screenId] (Artboard& artboard) { artboard.navigateFromEffectsPage (screenId); });
    };
    page.onOneNoteAction = [this] (const juce::String& commandId, juce::Component* anchor)
    {
        if (oneNoteActions != nullptr)
            oneNoteActions->invoke (commandId, anchor);
    };
    page.onPresetAction = [this, safePage = juce::Component::SafePointer<EffectsPage> (&page)] (
                              const juce::String& commandId, juce::Component* anchor)
    {
        // Runs at once, but only for the board that is open now: a callback from a page already
        // replaced is dropped.
        if (safePage != nullptr && effectsPage.get() == safePage.getComponent())
            presetActionFromEffectsPage (commandId, anchor);
    };
}

// Both matrix ids open the same page, and -1 means no slot is flashed. An id not listed here does
// nothing.
void Artboard::navigateFromEffectsPage (const juce::String& screenId)
{
    // "ART-005" is this page.
    if (screenId == "ART-003")
        openProductionPanel();
    else if (screenId == "ART-008" || screenId == "ART-009")
        openModMatrix (-1);
}

void Artboard::presetActionFromEffectsPage (const juce::String& commandId, juce::Component* anchor)
{
    runPresetBarAction (commandId, anchor);
    // Tested again because the action may have closed the board; if it is still open, it shows the
    // preset bar's text as the action left it.
    if (effectsPage != nullptr)
        effectsPage->setPresetText (presetBar.displayText);
}

// Call only while the board is open, since the page pointer is used without a test. Order and
// wheels come from the processor, the remaining values through the page's own refresh.
void Artboard::pushRefreshIntoEffectsPage()
{
    effectsPage->setOrder (processor.getRackOrder());
    effectsPage->setWheelValues (processor.getPitchWheelPosition(), processor.getPerformanceModWheel());
    effectsPage->refreshFromModel();
}
