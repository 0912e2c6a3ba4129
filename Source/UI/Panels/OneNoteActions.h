#pragma once

#include "OneNote/Controller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace vornith::onenote
{
/** The One Note commands the pages' buttons send. A button hands over its
    command id and itself; the command changes the phrase engine directly or
    through a menu, opens the part editor or the MIDI export card in a call-out
    box over the plug-in window, or drags the current phrase to the host as a
    MIDI file.

    Every engine change runs between `beginEdit` and `endEdit`, so the owner
    records it as one undo step. The dice flags are view settings and change
    without them. The component base is never shown: it gives menus and cards
    a safe pointer to this object. Message thread only. */
class Actions : public juce::Component, private juce::ComponentListener
{
public:
    class Editor;
    class PartButton;

    /** What touches the desktop, replaceable so the commands can be driven
        without a window manager, a drag-capable host or a writable temp folder. */
    struct Platform
    {
        /** Shows a menu; the answer is the chosen item id, 0 when dismissed. */
        std::function<void (const juce::PopupMenu&, juce::PopupMenu::Options, std::function<void (int)>)> showMenu;
        /** Launches `content` in a call-out box at `target` inside `parent`. */
        std::function<juce::CallOutBox* (std::unique_ptr<juce::Component> content, juce::Rectangle<int> target,
                                         juce::Component* parent)> launchBox;
        /** Starts an external drag of the files; false when the host refuses. */
        std::function<bool (const juce::StringArray& files, juce::Component* source)> startDrag;
        std::function<void (const juce::String& title, const juce::String& text, juce::Component* parent)> showMessage;
        /** The folder the dragged MIDI files go to, created if needed; an
            unusable folder is returned as a nonexistent file. */
        std::function<juce::File()> dragFolder;
        /** The unique part of each dragged file's name. */
        std::function<juce::String()> newFileId;

        static Platform desktop();
    };

    /** Builds the MIDI export card for a saved engine state, a tempo and the
        card scale. The default builds `MidiExportCard` on this object's
        platform; an empty builder refuses "export": nothing opens and the
        engine is left alone. */
    using ExportCardBuilder = std::function<std::unique_ptr<juce::Component> (const juce::String& state,
                                                                               double tempo, float scale)>;

    Actions (Controller& engine, std::function<void()> beginEdit, std::function<void()> endEdit,
             std::function<void()> randomizeSynthSound);
    ~Actions() override;

    /** Runs one command; an unknown id does nothing. `source` may be null. */
    void invoke (const juce::String& id, juce::Component* source);

    void showMood (juce::Component* source);
    void showKey (juce::Component* source);
    void showEditor (juce::Component* source);
    void showExport (juce::Component* source);
    void dragCurrent (juce::Component* source);

    /** Closes the box if it is still open and clears the pointer. */
    static void dismissPopup (juce::Component::SafePointer<juce::CallOutBox>& box);

    /** Runs one engine change as one undo step. */
    template <typename Change>
    void edit (Change change)
    {
        if (beginEdit)
            beginEdit();
        change();
        if (endEdit)
            endEdit();
    }

    /** The card scale for a plug-in window of this width. */
    static float scaleForWidth (int hostWidth) noexcept;

    static constexpr const char* messageTitle = "One Note MIDI";
    static constexpr const char* prepareFailedText =
        "Could not prepare the MIDI file. Check that your temporary folder is writable.";
    static constexpr const char* dragRefusedText =
        "This host could not start a MIDI drag. Click Export MIDI to save the file instead.";

    std::function<void (bool pattern, bool sound)> onDiceScopeChanged;
    bool diceRandomizesPattern = true;
    bool diceRandomizesSound = false;
    Controller& controller;
    std::function<void()> beginEdit;
    std::function<void()> endEdit;
    std::function<void()> randomizeSynthSound;
    juce::Component::SafePointer<juce::CallOutBox> editorBox;
    juce::Component::SafePointer<juce::CallOutBox> exportBox;

    Platform platform = Platform::desktop();
    ExportCardBuilder buildExportCard;

private:
    /** "export" stops the phrase while the card is open; when the card
        closes (or this object goes, taking the card with it), One Note is
        switched back on as an undo step of its own, unless something
        switched it on meanwhile. */
    void watchExportCard (juce::Component& card);
    void stopWatchingExportCard();
    void restoreAfterExport();
    void componentBeingDeleted (juce::Component&) override;

    juce::Component::SafePointer<juce::Component> watchedCard;
    bool enableWhenCardCloses = false;

    struct Host
    {
        juce::Component* window = nullptr;
        float scale = 1.0f;
        juce::Rectangle<int> target;
    };
    static std::optional<Host> findHost (juce::Component& source);
    juce::PopupMenu::Options menuOptions (juce::Component* source) const;
    juce::File writeDragFile();
};
} // namespace vornith::onenote
