/*
 * Carries out the One Note button commands, turning a command id into an engine change, a menu, a
 * call-out card or a MIDI drag. Engine changes go through edit(), and desktop access goes through
 * the replaceable platform functions. Menus and boxes finish after the call that opened them, so
 * they are held through SafePointer and checked again on use. Export also leaves a promise behind:
 * the engine is off while the card is open, and the card's deletion, or this object's, switches it
 * back on.
 */
#include "UI/Panels/OneNoteActions.h"

#include "UI/Dialogs/PresetDialog.h"
#include "UI/Panels/MidiExportCard.h"
#include "UI/Panels/OneNotePartEditor.h"
#include "UI/Panels/PrivateFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace vornith::onenote
{
namespace
{
// Engine mood numbers in menu order. Menu ids are the number plus one, because a result of 0 means
// the menu was dismissed: mood 0 becomes item 1 and mood 6 becomes item 7.
constexpr int moodsOffered[] { 0, 2, 3, 4, 6 };

// Turns away 0 (dismissed) and ids in the gaps, such as 2, which would stand for mood 1 that the
// menu does not offer.
bool isOfferedMoodItem (int itemId)
{
    for (const auto mood : moodsOffered)
        if (itemId == mood + 1)
            return true;
    return false;
}

// Stepping by two from 1 collects choices 1, 3 to 23, and from 2 collects 2, 4 to 24, twelve keys
// each. Ids are choice + 1 in both submenus, so they stay unique across the whole menu and one
// callback can decode them.
juce::PopupMenu keySubmenu (const Controller& engine, int firstChoice, juce::LookAndFeel* look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (look);
    const int current = engine.key();
    for (int choice = firstChoice; choice <= 24; choice += 2)
        menu.addItem (choice + 1, Controller::keyChoiceName (choice), true, choice == current);
    return menu;
}
} // namespace

Actions::Platform Actions::Platform::desktop()
{
    Platform platform;
    platform.showMenu = [] (const juce::PopupMenu& menu, juce::PopupMenu::Options options, std::function<void (int)> done)
    {
        juce::PopupMenu (menu).showMenuAsync (options, std::move (done));
    };
    platform.launchBox = [] (std::unique_ptr<juce::Component> content, juce::Rectangle<int> target, juce::Component* parent)
    {
        // The box deletes itself after it is dismissed, so callers may keep this pointer only in a
        // SafePointer.
        return &juce::CallOutBox::launchAsynchronously (std::move (content), target, parent);
    };
    platform.startDrag = [] (const juce::StringArray& files, juce::Component* source)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, source, nullptr);
    };
    platform.showMessage = [] (const juce::String& title, const juce::String& text, juce::Component* parent)
    {
        ui::PresetDialog::showMessage (title, text, parent);
    };
    // One folder per user: the shared temporary folder is open to every
    // local user, who could otherwise plant or read the files dragged out.
    platform.dragFolder = [] { return ui::privateMidiTempFolder(); };
    platform.newFileId = [] { return juce::Uuid().toString(); };
    return platform;
}

Actions::Actions (Controller& engine, std::function<void()> begin, std::function<void()> end,
                  std::function<void()> randomizeSound)
    : controller (engine),
      beginEdit (std::move (begin)),
      endEdit (std::move (end)),
      randomizeSynthSound (std::move (randomizeSound))
{
    // Built on the platform in force when "export" runs, so a replaced
    // platform reaches the card too.
    buildExportCard = [this] (const juce::String& state, double tempo, float scale)
    {
        auto services = MidiExportCard::Services::desktop();
        services.temporaryRoot = platform.dragFolder;
        services.newId = platform.newFileId;
        services.startDrag = platform.startDrag;
        return std::make_unique<MidiExportCard> (state, tempo, scale, std::move (services));
    };
}

// Dismissed boxes are deleted later by the message loop, so the card can outlive this object. The
// listener must therefore be removed here, and since the card's deletion will no longer be
// reported, the switch back on is done directly.
Actions::~Actions()
{
    dismissPopup (editorBox);
    dismissPopup (exportBox);
    stopWatchingExportCard();
    restoreAfterExport();
}

void Actions::invoke (const juce::String& id, juce::Component* source)
{
    if (id == "enable")
        edit ([this] { controller.setEnabled (! controller.publishedEnabled()); });
    else if (id == "roll")
        edit ([this]
        {
            // Both dice parts run inside one edit, so rolling pattern and sound together is undone
            // in one step.
            if (diceRandomizesPattern)
                controller.roll();
            if (diceRandomizesSound && randomizeSynthSound)
                randomizeSynthSound();
        });
    else if (id == "mood")
        showMood (source);
    else if (id == "previous-mood")
        edit ([this] { controller.stepMood (-1); });
    else if (id == "next-mood")
        edit ([this] { controller.stepMood (+1); });
    else if (id == "key")
        showKey (source);
    else if (id == "edit")
        showEditor (source);
    else if (id == "export")
        showExport (source);
    else if (id == "drag-midi")
        dragCurrent (source);
}

juce::PopupMenu::Options Actions::menuOptions (juce::Component* source) const
{
    return source != nullptr ? juce::PopupMenu::Options().withTargetComponent (source) : juce::PopupMenu::Options();
}

void Actions::showMood (juce::Component* source)
{
    juce::PopupMenu menu;
    if (source != nullptr)
        menu.setLookAndFeel (&source->getLookAndFeel());
    const int current = controller.mood();
    for (const auto mood : moodsOffered)
        menu.addItem (mood + 1, Controller::moodName (mood), true, mood == current);

    // The answer arrives after this function has returned, when the object may be gone, so the
    // safe pointer is tested first. Item 3 sets mood 2.
    platform.showMenu (menu, menuOptions (source), [safe = SafePointer<Actions> (this)] (int result)
    {
        if (safe != nullptr && isOfferedMoodItem (result))
            safe->edit ([&] { safe->controller.setMood (result - 1); });
    });
}

void Actions::showKey (juce::Component* source)
{
    auto* look = source != nullptr ? &source->getLookAndFeel() : nullptr;
    juce::PopupMenu menu;
    menu.setLookAndFeel (look);
    menu.addItem (1, Controller::keyChoiceName (0), true, controller.key() == 0);
    menu.addSeparator();
    menu.addSubMenu ("Major", keySubmenu (controller, 1, look));
    menu.addSubMenu ("Minor", keySubmenu (controller, 2, look));

    platform.showMenu (menu, menuOptions (source), [safe = SafePointer<Actions> (this)] (int result)
    {
        if (safe != nullptr && result > 0)
            safe->edit ([&] { safe->controller.setKey (result - 1); });
    });
}

float Actions::scaleForWidth (int hostWidth) noexcept
{
    // A 1536 pixel wide window gives 1.0; 768 would give 0.5 and is held at 0.6, and widths from
    // 2304 up stay at 1.5.
    return juce::jlimit (0.6f, 1.5f, (float) hostWidth / 1536.0f);
}

std::optional<Actions::Host> Actions::findHost (juce::Component& source)
{
    // The search starts at the parent, so a source that is itself the editor needs the cast below.
    // Without a plug-in editor the top-level component serves as the window.
    juce::Component* window = source.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (window == nullptr)
        window = dynamic_cast<juce::AudioProcessorEditor*> (&source);
    if (window == nullptr)
        window = source.getTopLevelComponent();
    if (window == nullptr)
        return std::nullopt;
    return Host { window, scaleForWidth (window->getWidth()),
                  window->getLocalArea (&source, source.getLocalBounds()) };
}

void Actions::showEditor (juce::Component* source)
{
    if (source == nullptr)
        return;
    dismissPopup (editorBox);
    const auto host = findHost (*source);
    if (! host)
        return;

    // The area ends 27 scaled pixels above the button, yet at least 360 below its own top, so the
    // 344 unit card still fits. At scale 1 with the area starting at 8, a button at y 700 gives a
    // bottom of 673, while one at 300 gives 368 instead of 273.
    const float s = host->scale;
    auto area = host->window->getLocalBounds().reduced (8);
    const int bottom = juce::jmax (juce::roundToInt ((float) host->target.getY() - 27.0f * s),
                                   area.getY() + juce::roundToInt (360.0f * s));
    area = juce::Rectangle<int>::leftTopRightBottom (area.getX(), juce::jmin (area.getY(), bottom), area.getRight(), bottom);

    auto card = std::make_unique<Editor> (*this, s);
    // The look lives inside the card. Moving the unique_ptr moves only ownership, so this
    // reference stays good while the card exists.
    auto& look = card->look;
    auto* box = platform.launchBox (std::move (card), host->target, host->window);
    if (box == nullptr)
        return;
    box->setLookAndFeel (&look);
    box->setArrowSize (0.0f);
    box->setDismissalMouseClicksAreAlwaysConsumed (true);
    box->updatePosition (host->target, area);
    editorBox = box;
}

void Actions::showExport (juce::Component* source)
{
    if (source == nullptr || ! buildExportCard)
        return;
    const auto host = findHost (*source);
    if (! host)
        return;
    dismissPopup (exportBox);
    dismissPopup (editorBox);
    // A card replacing an open one takes over its promise to switch back on.
    stopWatchingExportCard();

    auto card = buildExportCard (controller.saveState(), controller.blockTempo(), host->scale);
    if (card == nullptr)
    {
        // No card means no deletion to wait for, so a promise taken over from the replaced card is
        // redeemed now.
        restoreAfterExport();
        return;
    }
    // The card holds the state already, so it exports the phrase that was playing.
    if (controller.publishedEnabled())
    {
        edit ([this] { controller.setEnabled (false); });
        // When a replaced card had already switched the engine off, this branch is skipped and the
        // flag is still true from then.
        enableWhenCardCloses = true;
    }
    // Watching starts before the launch, so a launch that drops the card still triggers the switch
    // back on through its deletion.
    watchExportCard (*card);

    auto* look = &card->getLookAndFeel();
    auto* box = platform.launchBox (std::move (card), host->target, host->window);
    if (box == nullptr)
        return;
    box->setLookAndFeel (look);
    box->setArrowSize (0.0f);
    box->setDismissalMouseClicksAreAlwaysConsumed (true);
    box->updatePosition (host->target, host->window->getLocalBounds().reduced (8));
    // Centres the box in its parent, keeping the size but replacing the position updatePosition
    // chose.
    box->centreWithSize (box->getWidth(), box->getHeight());
    exportBox = box;
}

void Actions::watchExportCard (juce::Component& card)
{
    watchedCard = &card;
    card.addComponentListener (this);
}

void Actions::stopWatchingExportCard()
{
    if (auto* card = watchedCard.getComponent())
        card->removeComponentListener (this);
    watchedCard = nullptr;
}

void Actions::restoreAfterExport()
{
    // The flag is cleared as it is read, so a promise is redeemed at most once, although several
    // paths lead here.
    if (! std::exchange (enableWhenCardCloses, false))
        return;
    if (! controller.publishedEnabled())
        edit ([this] { controller.setEnabled (true); });
}

void Actions::componentBeingDeleted (juce::Component& component)
{
    if (&component != watchedCard.getComponent())
        return;
    stopWatchingExportCard();
    restoreAfterExport();
}

// An unusable folder and a failed export both come back as an empty File, which dragCurrent turns
// into one message.
juce::File Actions::writeDragFile()
{
    const auto folder = platform.dragFolder();
    if (! folder.isDirectory())
        return {};
    const auto file = folder.getChildFile ("QUARMELO-" + platform.newFileId() + ".mid");
    if (! Controller::exportStateMidi (controller.saveState(), file, controller.blockTempo(), true,
                                       Controller::MidiExport::tracksPerPart))
        return {};
    return file;
}

void Actions::dragCurrent (juce::Component* source)
{
    const auto file = writeDragFile();
    if (file == juce::File())
    {
        platform.showMessage (messageTitle, prepareFailedText, source);
        return;
    }

    // The button may be deleted while the drag runs, so the refusal message takes its parent from
    // a safe pointer.
    SafePointer<juce::Component> safeSource (source);
    auto* dragSource = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (dragSource == nullptr)
        dragSource = source;
    if (! platform.startDrag (juce::StringArray (file.getFullPathName()), dragSource))
        platform.showMessage (messageTitle, dragRefusedText, safeSource.getComponent());
}

void Actions::dismissPopup (juce::Component::SafePointer<juce::CallOutBox>& box)
{
    if (auto* open = box.getComponent())
    {
        // dismiss() only posts a message, so the box is hidden and detached first to vanish at
        // once.
        open->setVisible (false);
        if (auto* parent = open->getParentComponent())
            parent->removeChildComponent (open);
        open->dismiss();
    }
    box = nullptr;
}
} // namespace vornith::onenote
