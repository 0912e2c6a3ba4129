/*
 * Runs the title bar: arrows that step through presets, a name display that opens the preset
 * browser, and buttons for saving and for the plugin menu. refresh pulls name, author and dirty
 * mark from the manager and rewrites the text only when one of them changed. The bar owns at most
 * one browser and one card, both placed over the component that overlayParent picks. The browser's
 * view is kept in savedState, which seeds the next browser and guides the arrows once a browser
 * has been opened. Without a manager, neither the arrows nor the name display does anything.
 */
#include "UI/Presets/PresetBar.h"

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/MenuEntries.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Presets/PresetBrowser.h"
#include "UI/Presets/PresetBrowserRows.h"
#include "UI/Presets/PresetBrowserSettings.h"
#include "UI/Presets/PresetPluginMenu.h"
#include "UI/Presets/PresetSaveCard.h"
#include "UI/SettingsMenu/XdgOpen.h"

#include <algorithm>

namespace vornith::ui
{
namespace
{
// These are fixed pixels in the bar's own coordinates (1888 by 66): the controls move with the bar
// but do not stretch when it is resized.
const juce::Rectangle<int> previousBounds { 878, 21, 24, 24 };
const juce::Rectangle<int> nextBounds { 1252, 21, 24, 24 };
const juce::Rectangle<int> nameBounds { 946, 22, 240, 22 };
const juce::Rectangle<int> saveBounds { 1314, 12, 42, 42 };
const juce::Rectangle<int> menuBounds { 1830, 12, 42, 42 };
} // namespace

PresetBar::PresetBar (wireframe::QuarmeloLookAndFeel& drawingLook, state::PresetManager* presets)
    : revealFolder (revealFolderWithXdgOpen), look (drawingLook), manager (presets)
{
    setComponentID ("title.bar");

    previous = std::make_unique<ArrowButton> (look, true, "preset.previous", [this] { stepAndRefresh (false); });
    next = std::make_unique<ArrowButton> (look, false, "preset.next", [this] { stepAndRefresh (true); });
    nameDisplay = std::make_unique<NameDisplay> (look, [this] { openPresetMenu (nameDisplay.get()); });
    save = std::make_unique<SquareIconButton> (look, wireframe::QuarmeloLookAndFeel::floppyIconPath(), "preset.save",
                                               [this] { openSaveDialog(); });
    menu = std::make_unique<SquareIconButton> (look, wireframe::QuarmeloLookAndFeel::hamburgerIconPath(),
                                               "plugin.menu", [this] { openPluginMenu (nullptr); });

    // The casts give the list one element type, since the five pointers are of different classes.
    for (auto* child : { (juce::Component*) previous.get(), (juce::Component*) next.get(),
                         (juce::Component*) nameDisplay.get(), (juce::Component*) save.get(),
                         (juce::Component*) menu.get() })
        addAndMakeVisible (child);

    // A change of size calls resized, which places the children, so all five have to exist before
    // this line.
    setBounds (64, 826, 1888, 66);
    placeChildren();
    refresh();
}

PresetBar::~PresetBar()
{
    // The browser and the card may be children of the editor or another host rather than of the
    // bar. Destroying them here takes them out of that parent before the bar goes.
    browser.reset();
    savedState.reset();
    card.reset();
}

void PresetBar::placeChildren()
{
    previous->setBounds (previousBounds);
    next->setBounds (nextBounds);
    nameDisplay->setBounds (nameBounds);
    save->setBounds (saveBounds);
    menu->setBounds (menuBounds);
}

void PresetBar::resized()
{
    placeChildren();
}

//==============================================================================
void PresetBar::refresh()
{
    // Done ahead of the early return below, so an open browser is brought up to date even when the
    // preset has not changed.
    if (browser != nullptr)
        browser->refreshOneNoteState();

    ShownPreset now;
    if (manager != nullptr)
        now = { manager->getCurrentName(), manager->getPreset (manager->getCurrentIndex()).author,
                manager->isDirty() };

    // Compared part by part, so an unchanged preset costs no text building:
    // the editor refreshes thirty times a second.
    if (shownOnce && now == shown)
        return;

    shown = std::move (now);
    // Without this flag the first call could find an empty preset equal to the initial one and
    // return before "INIT" is ever written.
    shownOnce = true;
    // A dirty preset "Glass" by "Ana" shows as "Glass / Ana *", and as "Glass *" when it has no
    // author.
    displayText = shown.name.isEmpty() ? juce::String ("INIT")
                                       : (shown.author.isEmpty() ? shown.name : shown.name + " / " + shown.author);
    if (shown.dirty)
        displayText << " *";
    nameDisplay->setText (displayText);
}

//==============================================================================
bool PresetBar::loadAdjacentPreset (bool forward)
{
    if (manager == nullptr)
        return false;

    // An open browser's present view replaces the kept one, so the step follows the list on
    // screen. openPresetMenu creates savedState before the browser, so the dereference holds here.
    if (browser != nullptr)
        *savedState = browser->viewState();

    // Before the first opening there is no browser view to follow, so the step runs over the
    // catalogue rows instead.
    if (savedState == nullptr)
        return loadAdjacentSignatureFirst (*manager, visiblePresetCatalogRows (*manager), forward);

    if (! PresetBrowser::loadAdjacent (*manager, *savedState, forward, juce::File()))
        return false;

    // The kept view has to select the preset that is now loaded, not the one the step started
    // from.
    savedState->selectedIdentity = manager->getPreset (manager->getCurrentIndex()).identity;
    return true;
}

void PresetBar::stepAndRefresh (bool forward)
{
    if (loadAdjacentPreset (forward))
        refresh();
}

//==============================================================================
juce::Component* PresetBar::overlayParent()
{
    // Tried in order: the plugin's editor, the host set from outside, the parent, and last the bar
    // itself. The result is never null, so callers use it unchecked.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    if (overlayHost != nullptr)
        return overlayHost;
    if (auto* parent = getParentComponent())
        return parent;
    return this;
}

void PresetBar::openPresetMenu (juce::Component*)
{
    if (manager == nullptr)
        return;

    juce::PopupMenu::dismissAllActiveMenus();
    auto* host = overlayParent();

    // Opening while a browser is already open does not toggle it shut: its view is saved before it
    // is destroyed, and the new browser starts from that view.
    if (browser != nullptr)
    {
        *savedState = browser->viewState();
        browser.reset();
    }

    if (savedState == nullptr)
        savedState = std::make_unique<PresetBrowserState>();

    // Every opening takes the sort file's sort, so a sort chosen in another
    // instance's browser shows here too.
    PresetBrowserPreference::loadSort (*savedState, PresetBrowserPreference::defaultFile());

    browser = std::make_unique<PresetBrowser> (*manager, juce::File(), *savedState);
    wireBrowser();

    browser->setBounds (host->getLocalBounds());
    browser->setAlwaysOnTop (true);
    host->addAndMakeVisible (*browser);
    browser->toFront (true);
}

// Connects the browser to the bar. The callbacks hold weak references and check them on each call,
// so one that arrives after the bar or the browser has gone does nothing.
void PresetBar::wireBrowser()
{
    const juce::WeakReference<PresetBar> bar (this);
    const juce::Component::SafePointer<PresetBrowser> opened (browser.get());

    browser->isOneNoteEnabled = [bar]
    {
        return bar != nullptr && bar->isOneNoteEnabled != nullptr && bar->isOneNoteEnabled();
    };
    // This callback and the toggle below are set only when the bar has a handler at this moment. A
    // handler first given to the bar later reaches the browser at its next opening.
    if (onImportFile != nullptr)
        browser->onImportFile = [bar] (const juce::File& file)
        {
            if (bar != nullptr && bar->onImportFile != nullptr)
                bar->onImportFile (file);
        };
    if (onToggleOneNote != nullptr)
        browser->onToggleOneNote = [bar]
        {
            if (bar != nullptr && bar->onToggleOneNote != nullptr)
                bar->onToggleOneNote();
        };
    browser->refreshOneNoteState();

    browser->onPresetLoaded = [bar]
    {
        if (bar != nullptr)
            bar->refresh();
    };
    browser->onSaveRequested = [bar]
    {
        if (bar != nullptr)
            bar->openSaveDialog();
    };
    browser->onSortChanged = [opened]
    {
        // A sort that cannot be stored still shows; the next opening simply
        // starts from the kept view's sort.
        if (opened != nullptr)
            PresetBrowserPreference::saveSort (opened->viewState(), PresetBrowserPreference::defaultFile());
    };
    browser->onClose = [bar, opened]
    {
        // The browser asks from inside its own handlers: it goes one turn later.
        juce::MessageManager::callAsync ([bar, opened]
        {
            // By this later turn the bar or the browser may be gone, or openPresetMenu may have
            // put a new browser in its place; the close request then lapses.
            if (bar == nullptr || opened == nullptr || bar->browser.get() != opened.getComponent())
                return;
            *bar->savedState = opened->viewState();
            bar->browser.reset();
        });
    };
}

//==============================================================================
void PresetBar::openPluginMenu (juce::Component* target)
{
    auto* shownAt = target != nullptr ? target : menu.get();
    auto options = popupOptionsFor (popupAnchor, shownAt, juce::PopupMenu::Options())
                       .withMaximumNumColumns (1)
                       .withMinimumWidth (220)
                       .withStandardItemHeight (32);

    showMenuEntriesAsync (pluginMenuEntries (*this), &look, options,
                          [bar = juce::WeakReference<PresetBar> (this)] (int id)
                          {
                              // An id of 0 means the menu was dismissed without a choice. The bar
                              // may also have been deleted while the menu was open.
                              if (id > 0 && bar != nullptr)
                                  bar->handlePluginMenuResult (id);
                          });
}

// Carries out a menu choice. A range item holds its value in its id: firstUpId + 7 sets the upward
// range to 7, and firstUpId itself sets 0. Each block therefore spans largestRange + 1 ids, and
// the blocks must not overlap, because the first matching branch wins.
void PresetBar::handlePluginMenuResult (int itemId)
{
    using namespace pluginmenu;

    if (itemId == lightCpuId)
    {
        if (onToggleLightCpuMode != nullptr)
            onToggleLightCpuMode();
    }
    else if (itemId >= firstUpId && itemId <= firstUpId + largestRange)
    {
        if (setPitchWheelRange != nullptr)
            setPitchWheelRange (true, itemId - firstUpId);
    }
    else if (itemId >= firstDownId && itemId <= firstDownId + largestRange)
    {
        if (setPitchWheelRange != nullptr)
            setPitchWheelRange (false, itemId - firstDownId);
    }
    else if (itemId == effectsId)
    {
        if (onOpenEffects != nullptr)
            onOpenEffects();
    }
    else if (itemId == mainPanelId)
    {
        if (onOpenMainPanel != nullptr)
            onOpenMainPanel();
    }
    else if (itemId == rescanId)
        rescanPresets();
    else if (itemId == userFolderId)
        openUserPresetFolder();
}

void PresetBar::rescanPresets()
{
    if (manager == nullptr)
        return;
    manager->rescanAsync (false);
    refresh();
    showMessage (rescanTitle, rescanText);
}

void PresetBar::openUserPresetFolder()
{
    if (manager == nullptr)
        return;

    const auto folder = manager->getUserFolder();
    // This also succeeds when the folder already exists, so a first use creates it and later ones
    // go straight on to opening it.
    auto result = folder.createDirectory();
    // With no revealFolder set, the result of creating the folder stands, and success shows no
    // message.
    if (result.wasOk() && revealFolder != nullptr)
        result = revealFolder (folder);

    if (result.failed())
        showMessage (userPresetsTitle, "Could not open " + folder.getFullPathName() + ": " + result.getErrorMessage());
}

//==============================================================================
void PresetBar::showMessage (const juce::String& title, const juce::String& text)
{
    auto message = std::make_unique<ModalCard> (look, title, false, text, juce::StringArray(), juce::String(),
                                                juce::String(), juce::String(), juce::StringArray(), juce::String(),
                                                juce::String());
    const juce::WeakReference<PresetBar> bar (this);
    // One action serves both result and cancel, since a message has no answer to pass on.
    const auto close = [bar]
    {
        if (bar != nullptr)
            bar->closeCard();
    };
    message->onResult = [close] (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                                 const juce::String&) { close(); };
    message->onCancel = close;
    showCard (std::move (message));
}

void PresetBar::showCard (std::unique_ptr<ModalCard> newCard)
{
    // Only one card is open at a time: a new one replaces whatever is showing.
    closeCard();
    auto* host = overlayParent();
    card = std::move (newCard);
    placeCardOver (*card, *host);
    host->addAndMakeVisible (*card);
    card->setAlwaysOnTop (true);
    card->toFront (false);
    // Takes the keyboard focus, which toFront above left alone. The last argument stays false
    // because the bar's unique_ptr owns the card; with true it would be deleted a second time on
    // dismissal.
    card->enterModalState (true, nullptr, false);
}

void PresetBar::placeCardOver (ModalCard& shown, juce::Component& host)
{
    // The form is laid out in fixed pixels; in a window too small for it
    // (the smallest editor is 431 high, the form with a message 498) the
    // whole card is scaled down so its title and buttons stay on screen,
    // while it still covers the whole host.
    constexpr float margin = 16.0f;
    const auto area = host.getLocalBounds();
    // The tighter direction decides, and 1.0 caps it so the card is never enlarged. With the 431
    // high editor and the 498 high form, the height allows (431 - 16) / 498, about 0.83.
    const float scale = std::min ({ 1.0f, ((float) area.getWidth() - margin) / (float) ModalCard::messageWidth,
                                    ((float) area.getHeight() - margin)
                                        / (float) (ModalCard::formHeight + ModalCard::messageShift) });
    // A host no more than 16 pixels wide or high gives zero or less, which cannot be divided by
    // below. Resetting the transform clears a scale left from an earlier placement.
    if (scale >= 1.0f || scale <= 0.0f)
    {
        shown.setTransform ({});
        shown.setBounds (area);
        return;
    }
    // Enlarged by the inverse of the scale so that the shrunken card still covers the host: 431 /
    // 0.833 gives 517, which scales back to about 431.
    shown.setBounds (area.getX(), area.getY(), juce::roundToInt ((float) area.getWidth() / scale),
                     juce::roundToInt ((float) area.getHeight() / scale));
    // Scaling about the area's top left corner keeps that corner in place.
    shown.setTransform (juce::AffineTransform::scale (scale, scale, (float) area.getX(), (float) area.getY()));
}

void PresetBar::closeCard()
{
    if (card == nullptr)
        return;
    // Taken out of the member first: a card's own callback may be what
    // closes it, and nothing may reach it through `card` while it goes.
    auto closing = std::move (card);
    // Modal state ends while the card still exists; `closing` then deletes it on leaving the
    // function.
    closing->exitModalState (0);
}
} // namespace vornith::ui
