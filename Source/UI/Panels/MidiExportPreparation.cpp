// The MIDI export card's background side: writing the chosen layers with the
// phrase engine's exporter, reading them back for the preview, and handing
// the newest result to the card while every superseded one removes its own
// folder.

#include "UI/Panels/MidiExportCard.h"

#include "OneNote/Controller.h"
#include "State/Content/ContentLibrary.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vornith::onenote
{
namespace
{
struct LayerFile
{
    Controller::MidiExport kind;
    int part; // -1: every part merged
};

/** The files each layer choice writes, in order; empty for an unknown id. */
std::vector<LayerFile> layerFilesOf (int selectionId)
{
    using Kind = Controller::MidiExport;
    switch (selectionId)
    {
        case 1: return { { Kind::allLayers, -1 } };
        case 3: return { { Kind::chordsOnly, 0 }, { Kind::bassOnly, 1 }, { Kind::leadOnly, 2 } };
        case 4: return { { Kind::chordsOnly, 0 } };
        case 5: return { { Kind::bassOnly, 1 } };
        case 6: return { { Kind::leadOnly, 2 } };
        default: return {};
    }
}

juce::String fileNameOf (const LayerFile& layer)
{
    return juce::String ("QUARMELO-") + (layer.part < 0 ? "All-Layers" : Controller::partName (layer.part)) + ".mid";
}

/** Creates the folder with its parents. A second try covers a superseded
    preparation removing the (then empty) card folder between the two steps
    of the first. */
bool createPreparationFolder (const juce::File& preparationFolder)
{
    if (preparationFolder == juce::File())
        return false;
    for (int attempt = 0; attempt < 2; ++attempt)
        if (preparationFolder.createDirectory().wasOk() && preparationFolder.isDirectory())
            return true;
    return false;
}

/** Writes one layer and adds its notes; false when the selection fails. */
bool writeLayer (const juce::String& state, double tempo, const LayerFile& layer, const juce::File& preparationFolder,
                 const std::atomic<bool>& cancelFlag, MidiExportCard::Preparation& result)
{
    if (cancelFlag.load())
        return false;
    const auto file = preparationFolder.getChildFile (fileNameOf (layer));
    if (! Controller::exportStateMidi (state, file, tempo, false, layer.kind))
        return false;

    juce::MidiFile midi;
    {
        juce::FileInputStream in (file);
        if (! in.openedOk() || ! midi.readFrom (in, true))
            return false;
    }
    if (midi.getNumTracks() == 0)
    {
        file.deleteFile();
        return true;
    }

    const auto notesBefore = result.notes.size();
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto& track = *midi.getTrack (t);
        result.length = juce::jmax (result.length, track.getEndTime());
        for (const auto* event : track)
            if (event->message.isNoteOn() && event->noteOffObject != nullptr)
                result.notes.push_back ({ event->message.getTimeStamp(),
                                          event->noteOffObject->message.getTimeStamp() - event->message.getTimeStamp(),
                                          event->message.getNoteNumber(), event->message.getFloatVelocity() });
    }

    if (result.notes.size() == notesBefore)
        file.deleteFile();
    else
        result.files.add (file);
    return true;
}
} // namespace

MidiExportCard::Preparation MidiExportCard::prepareSnapshot (const juce::String& state, double tempo, int selectionId,
                                                             const juce::File& preparationFolder,
                                                             const std::atomic<bool>& cancelFlag)
{
    Preparation result;
    bool ok = createPreparationFolder (preparationFolder);
    const auto layers = layerFilesOf (selectionId);
    ok = ok && ! layers.empty();
    for (const auto& layer : layers)
        ok = ok && writeLayer (state, tempo, layer, preparationFolder, cancelFlag, result);

    if (! ok)
    {
        result.files.clear();
        result.notes.clear();
        result.message = folderFailedText;
        result.ready = false;
        return result;
    }
    result.ready = ! result.files.isEmpty();
    result.message = result.ready ? juce::String() : juce::String (mutedText);
    return result;
}

void MidiExportCard::discardPreparation (const juce::File& preparationFolder)
{
    if (preparationFolder == juce::File())
        return;
    preparationFolder.deleteRecursively();
    // Succeeds only when the card's folder is empty: the card is gone or has
    // nothing else prepared.
    preparationFolder.getParentDirectory().deleteFile();
}

void MidiExportCard::startPreparationJob (const juce::File& preparationFolder)
{
    state::ContentLibrary::workers().addJob (
        [safe = SafePointer<MidiExportCard> (this), stateText = state, tempo = tempo, selectionId = selection.getSelectedId(),
         preparationFolder, flag = cancelFlag]
        {
            if (flag->load())
                return discardPreparation (preparationFolder);

            Preparation result;
            try
            {
                result = prepareSnapshot (stateText, tempo, selectionId, preparationFolder, *flag);
            }
            catch (...)
            {
                result = {};
                result.message = threwText;
            }
            if (flag->load())
                return discardPreparation (preparationFolder);

            // callAsync copies its function, so the result travels behind a shared pointer.
            auto shared = std::make_shared<Preparation> (std::move (result));
            const bool posted = juce::MessageManager::callAsync ([safe, shared, flag, preparationFolder]() mutable
            {
                if (safe == nullptr || flag->load())
                {
                    state::ContentLibrary::workers().addJob ([preparationFolder] { discardPreparation (preparationFolder); });
                    return;
                }
                safe->takePreparation (std::move (*shared), preparationFolder);
            });
            if (! posted)
                discardPreparation (preparationFolder);
        });
}
} // namespace vornith::onenote
