#pragma once

#include "UI/Dialogs/PresetDialogLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui
{
/** The one small modal dialog every message and yes/no question of the
    editor goes through, in the dark dialog style. Showing one returns at
    once; the dialog lives on the heap and deletes itself when it is
    dismissed: by one of its buttons, a shortcut key, or any attempt to use
    another part of the plug-in while it is modal (which answers 0, "no").
    Message thread only.

    A dialog is placed over the component it is shown for. That component
    must not go away under it: whoever owns it ends its dialogs first
    (`dismissAllFor`), which also answers "no" to an open question. */
class PresetDialog : public juce::AlertWindow
{
public:
    /** A dialog without buttons, centred over `parent` (the screen when null). */
    PresetDialog (const juce::String& title, const juce::String& message, juce::Component* parent);
    ~PresetDialog() override;

    /** Shows a message with one "Close" button, which Return and Escape also
        press. */
    static void showMessage (const juce::String& title, const juce::String& message, juce::Component* parent);

    /** Receives true exactly when the confirm button ended the question. */
    using Answer = std::function<void (bool confirmed)>;

    /** Asks a question with a confirm button labelled `confirmLabel` (no
        shortcut key) and "Cancel" (Escape). `answer`, when set, runs once on
        the message thread after the dialog ends, possibly after `parent` has
        gone: it must check that what it acts on still exists. */
    static void showConfirmation (const juce::String& title, const juce::String& message,
                                  const juce::String& confirmLabel, juce::Component* parent, Answer answer);

    /** Ends every dialog shown for `owner` or for a component inside it, as
        if dismissed (result 0), and deletes them now, so none outlives the
        component it was placed over. */
    static void dismissAllFor (juce::Component& owner);

    /** Using another part of the application dismisses the dialog. */
    void inputAttemptWhenModal() override;

    /** The result of the confirm button; every other way out gives 0. */
    static constexpr int confirmResult = 1;

    inline static const juce::String componentId { "preset.details-dialog" };
    inline static const juce::String closeLabel { "Close" };
    inline static const juce::String cancelLabel { "Cancel" };

private:
    /** Enters the modal state with keyboard focus; deletes itself when done. */
    void showModal (std::function<void (int)> finished);

    PresetDialogLook look;
    juce::Component::SafePointer<juce::Component> shownFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialog)
};
} // namespace vornith::ui
