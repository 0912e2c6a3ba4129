#pragma once

#include "UI/Controls/LoadingSpinner.h"
#include "UI/Look/MenuLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::onenote
{
/** The "EXPORT ONE NOTE MIDI" card: exports the One Note phrase that was
    playing when it opened, as one track, one file per part or one part
    alone. The files are written and read back on the content worker pool
    from the engine's state text taken at opening, shown as a small piano
    roll, dragged into the host from the "DRAG MIDI" tile or copied by
    "SAVE MIDI" to a file or folder the user picks.

    The card owns every temporary file it writes and removes them when it
    closes, except the preparation folders a drag started from: the host may
    still be reading those. Message thread only; the preparations reach the
    card only through a posted message and a safe pointer. */
class MidiExportCard : public juce::Component
{
public:
    /** One note of the preview, in ticks. */
    struct Note
    {
        double start = 0;
        double duration = 0;
        int noteNumber = 0;
        float velocity = 0;
    };

    /** The result of one background preparation. */
    struct Preparation
    {
        juce::Array<juce::File> files;
        std::vector<Note> notes;
        double length = 1;
        juce::String message;
        bool ready = false;
    };

    /** What reaches past the card (temporary folder, ids, drags, file
        dialogs, the spinner's clock), replaceable so the card runs in tests
        without a desktop, a drag-capable host or the user's folders. */
    /** A save or folder dialog as the card asks for it. */
    struct DialogRequest
    {
        juce::String title;
        juce::File start;
        juce::String pattern;
        int flags = 0;
    };

    struct Services
    {
        /** The folder every card's own folder goes in; nonexistent when unusable. */
        std::function<juce::File()> temporaryRoot;
        /** A new unique folder name. */
        std::function<juce::String()> newId;
        /** Starts an external drag of the files; false when the host refuses. */
        std::function<bool (const juce::StringArray& paths, juce::Component* source)> startDrag;
        /** Shows the dialog (made from the request) asynchronously and hands
            over the chosen file, or a default file when cancelled. */
        std::function<void (juce::FileChooser&, const DialogRequest&, std::function<void (const juce::File&)> done)>
            launchChooser;
        ui::LoadingSpinner::Clock spinnerClock;

        static Services desktop();
    };

    /** One drawn rectangle of the piano roll, in the card's design units. */
    struct RollBar
    {
        juce::Rectangle<float> area;
        float alpha = 1;
    };

    class Look : public ui::MenuLookAndFeel
    {
    public:
        void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                           int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
        int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
        float getCallOutBoxCornerSize (const juce::CallOutBox&) override { return 0.0f; }
    };

    class CardButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        void paintButton (juce::Graphics&, bool over, bool down) override;
    };

    /** The "DRAG MIDI" tile: a mouse drag of more than 5 pixels drags the
        prepared files out, once per press. */
    class DragTile : public juce::Component
    {
    public:
        explicit DragTile (MidiExportCard& owner);
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override { repaint(); }
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }

    private:
        MidiExportCard& card;
        bool dragStarted = false;
    };

    MidiExportCard (juce::String state, double tempo, float scale, Services services = Services::desktop());
    ~MidiExportCard() override;

    /** Starts a new background preparation for the current layer choice,
        cancelling the one still running. */
    void prepareFiles();
    /** Writes the layers of `selectionId` into `preparationFolder` and reads
        them back; stops early once the flag is set. Any thread. */
    static Preparation prepareSnapshot (const juce::String& state, double tempo, int selectionId,
                                        const juce::File& preparationFolder, const std::atomic<bool>& cancelFlag);
    /** The "SAVE MIDI" action. */
    void saveFiles();

    void resized() override;
    void paint (juce::Graphics&) override;
    static void paintAction (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, float s,
                             bool enabled, bool over, bool down, bool focused);
    /** The piano roll of `notes` over a phrase `length` ticks long. */
    static std::vector<RollBar> pianoRoll (const std::vector<Note>& notes, double length);

    static constexpr const char* mutedText = "This selection is muted or contains no notes.";
    static constexpr const char* folderFailedText = "Could not prepare MIDI. Check that the temporary folder is writable.";
    static constexpr const char* threwText = "Could not prepare MIDI. Choose the export option again.";
    static constexpr const char* missingText = "MIDI file missing. Choose the export option again.";
    static constexpr const char* dragRefusedText = "Drag could not start here. Use SAVE MIDI instead.";
    static constexpr const char* replaceGuardText =
        "That .mid file exists. Select its full filename in Save to confirm replacement.";
    static constexpr const char* savedText = "MIDI saved.";
    static constexpr const char* saveFailedText = "Could not save the MIDI. Check the destination folder.";
    static constexpr const char* layersFolderName = "QUARMELO MIDI Layers";

    const Services services;
    Look look;
    CardButton closeButton { "X" };
    CardButton saveButton { "SAVE MIDI" };
    DragTile dragTile { *this };
    const juce::String state;
    juce::String status;
    const double tempo;
    double length = 1;
    const float scale;
    bool preparing = false;
    ui::LoadingSpinner spinner;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    juce::ComboBox selection;
    juce::File folder;
    juce::Array<juce::File> files;
    juce::Array<juce::File> preparedFolders;
    juce::StringArray draggedFolders;
    std::vector<Note> notes;
    std::unique_ptr<juce::FileChooser> chooser;

private:
    void startPreparationJob (const juce::File& preparationFolder);
    void takePreparation (Preparation result, const juce::File& preparationFolder);
    void dragFilesOut();
    void saveChosen (const juce::File& chosen, const juce::Array<juce::File>& offered, bool many);
    void dismissEnclosingBox();
    void paintPreview (juce::Graphics&) const;

    /** Removes a preparation folder that no card will show, and the card's
        folder above it once that is empty. */
    static void discardPreparation (const juce::File& preparationFolder);
};
} // namespace vornith::onenote
