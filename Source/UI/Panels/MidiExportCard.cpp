/*
 * Drives the export card from opening to closing: it lays out the controls, requests a preparation
 * for each layer choice, shows the result and hands the files to an external drag. prepareFiles
 * clears the old result and locks the drag tile and save button; takePreparation stores the new
 * one and unlocks them if it is ready. Dragging then uses the stored file list. The folders
 * prepared and the folders dragged from are recorded along the way, and the destructor uses both
 * lists to decide what to delete.
 */
#include "UI/Panels/MidiExportCard.h"

#include "OneNote/Controller.h"
#include "UI/Panels/PrivateFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vornith::onenote
{
namespace
{
/** The layer choices with their ids, which skip 2. */
void addLayerChoices (juce::ComboBox& box)
{
    box.addItem ("All layers - one MIDI track", 1);
    box.addItem ("Each layer - separate MIDI files", 3);
    // Parts 0 to 2 get ids 4 to 6.
    for (int part = 0; part < 3; ++part)
        box.addItem (juce::String (Controller::partName (part)) + " only", 4 + part);
}
} // namespace

MidiExportCard::Services MidiExportCard::Services::desktop()
{
    Services services;
    services.temporaryRoot = [] { return ui::privateMidiTempFolder(); };
    services.newId = [] { return juce::Uuid().toString(); };
    services.startDrag = [] (const juce::StringArray& paths, juce::Component* source)
    {
        // The false forbids moving the files, so a drop target may only copy them and the card
        // keeps its own.
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, source, nullptr);
    };
    services.launchChooser = [] (juce::FileChooser& dialog, const DialogRequest& request,
                                 std::function<void (const juce::File&)> done)
    {
        dialog.launchAsync (request.flags, [done = std::move (done)] (const juce::FileChooser& shown)
        {
            // A cancelled dialog yields a default File here, which the receiver must test for.
            done (shown.getResult());
        });
    };
    return services;
}

// The spinner takes its clock from the services member, not from the moved-from parameter, so
// services must stay declared ahead of spinner.
MidiExportCard::MidiExportCard (juce::String stateText, double bpm, float s, Services replaceable)
    : services (std::move (replaceable)),
      state (std::move (stateText)),
      tempo (bpm),
      scale (s),
      spinner (services.spinnerClock)
{
    setComponentID ("quarmelo.one-note-export");
    setLookAndFeel (&look);
    // Sizing calls resized(), which places the children. At scale 1.5 the card is 780 by 504
    // pixels.
    setSize (juce::roundToInt (520.0f * scale), juce::roundToInt (336.0f * scale));

    closeButton.setComponentID ("one-note.export.close");
    saveButton.setComponentID ("one-note.export.save");
    closeButton.onClick = [this] { dismissEnclosingBox(); };
    saveButton.onClick = [this] { saveFiles(); };
    addAndMakeVisible (closeButton);
    addAndMakeVisible (saveButton);

    selection.setComponentID ("one-note.export.selection");
    selection.setColour (juce::ComboBox::textColourId, juce::Colour (0xFFDCE0DEu));
    addLayerChoices (selection);
    addAndMakeVisible (selection);
    addAndMakeVisible (dragTile);
    spinner.setInterceptsMouseClicks (false, false);
    addChildComponent (spinner);
    selection.onChange = [this] { prepareFiles(); };
    // Sent without notification, because onChange would start a preparation before the card's
    // folder is known. The call at the end of the constructor starts the first one.
    selection.setSelectedId (1, juce::dontSendNotification);

    // Every card writes into a folder of its own, so two cards never delete
    // each other's files.
    const auto root = services.temporaryRoot();
    // Without a usable root, folder stays a default File and prepareFiles passes that on as the
    // preparation folder.
    if (root.isDirectory())
        folder = root.getChildFile (services.newId());
    prepareFiles();
}

MidiExportCard::~MidiExportCard()
{
    if (cancelFlag != nullptr)
        cancelFlag->store (true);
    // The look is a member of this card, so it must be detached before it is destroyed.
    setLookAndFeel (nullptr);

    for (const auto& prepared : preparedFolders)
        if (! draggedFolders.contains (prepared.getFullPathName()))
            prepared.deleteRecursively();
    // Removing a folder only succeeds when it is empty: a folder a drag came
    // from, or one a running preparation still fills (that preparation
    // removes it when it sees the flag), stays.
    if (draggedFolders.isEmpty() && folder != juce::File())
        folder.deleteFile();
    chooser.reset();
}

void MidiExportCard::resized()
{
    // Positions are in design units of a 520 by 336 card. At scale 1.5 the close button's x of 472
    // becomes 708.
    const auto place = [this] (juce::Component& child, float x, float y, float w, float h)
    {
        child.setBounds (juce::Rectangle<float> (x, y, w, h).transformedBy (juce::AffineTransform::scale (scale))
                             .toNearestInt());
    };
    place (closeButton, 472, 16, 28, 26);
    place (selection, 24, 81, 472, 36);
    place (dragTile, 24, 268, 230, 44);
    place (saveButton, 266, 268, 230, 44);
    place (spinner, 244, 160, 32, 32);
}

void MidiExportCard::prepareFiles()
{
    if (preparing && cancelFlag != nullptr)
        cancelFlag->store (true);
    // Each run needs a flag of its own: clearing the old one for reuse would revive the
    // preparation just cancelled.
    cancelFlag = std::make_shared<std::atomic<bool>> (false);
    // A new subfolder per run keeps files that were already dragged out from being overwritten by
    // the next choice.
    const auto preparationFolder = folder != juce::File() ? folder.getChildFile (services.newId()) : juce::File();

    files.clear();
    notes.clear();
    length = 1;
    preparing = true;

    dragTile.setEnabled (false);
    saveButton.setEnabled (false);
    dragTile.setMouseCursor (juce::MouseCursor::NormalCursor);

    if (! spinner.isTimerRunning())
        spinner.startTimerHz (20);
    spinner.setVisible (true);
    spinner.repaint();
    dragTile.repaint();
    repaint();

    startPreparationJob (preparationFolder);
}

void MidiExportCard::takePreparation (Preparation result, const juce::File& preparationFolder)
{
    // Recorded even when the result is not ready, so the destructor also clears what a failed run
    // left behind.
    preparedFolders.add (preparationFolder);
    files = std::move (result.files);
    notes = std::move (result.notes);
    length = result.length;
    status = std::move (result.message);
    preparing = false;

    spinner.stopTimer();
    spinner.setVisible (false);
    spinner.repaint();

    // Still valid after the moves above, which took other members of the result.
    dragTile.setEnabled (result.ready);
    saveButton.setEnabled (result.ready);
    dragTile.setMouseCursor (result.ready ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    dragTile.repaint();
    repaint();
}

void MidiExportCard::dismissEnclosingBox()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//==============================================================================
MidiExportCard::DragTile::DragTile (MidiExportCard& owner) : card (owner)
{
    setComponentID ("one-note.export.drag");
    setName ("Drag MIDI");
    setRepaintsOnMouseActivity (true);
}

void MidiExportCard::DragTile::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
    repaint();
}

void MidiExportCard::DragTile::mouseDrag (const juce::MouseEvent& event)
{
    // A distance of 5 pixels does nothing and 6 starts the drag. dragStarted stays set until the
    // next press, so a refused drag is not retried while the button is held.
    if (dragStarted || event.getDistanceFromDragStart() <= 5 || ! isEnabled())
        return;
    // Set before the call, so mouse events arriving during the drag cannot start a second one.
    // Nothing may follow the call, as the card and this tile may be gone when it returns.
    dragStarted = true;
    card.dragFilesOut();
}

void MidiExportCard::dragFilesOut()
{
    juce::StringArray paths;
    for (const auto& file : files)
    {
        // One missing file stops the whole drag, so the host never gets part of a selection.
        if (! file.existsAsFile())
        {
            status = missingText;
            repaint();
            return;
        }
        paths.add (file.getFullPathName());
    }
    if (paths.isEmpty())
        return;

    // Kept before the drag is tried: a host that refused it may still have
    // opened the files.
    draggedFolders.addIfNotAlreadyThere (files.getFirst().getParentDirectory().getFullPathName());

    // The card can be closed while the drag runs, so no member may be touched afterwards until
    // this pointer is checked.
    SafePointer<MidiExportCard> safe (this);
    const bool started = services.startDrag (paths, &dragTile);
    if (safe == nullptr)
        return;
    // A drag that started also clears an earlier message.
    status = started ? juce::String() : juce::String (dragRefusedText);
    repaint();
}
} // namespace vornith::onenote
