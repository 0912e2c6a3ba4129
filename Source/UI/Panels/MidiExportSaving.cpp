// "SAVE MIDI": copies the prepared files to a file or a new folder the user
// picks. Every outcome ends as a line in the card's preview panel.

#include "UI/Panels/MidiExportCard.h"

namespace vornith::onenote
{
void MidiExportCard::saveFiles()
{
    if (files.isEmpty() || chooser != nullptr)
        return;

    const bool many = files.size() > 1;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    DialogRequest request;
    if (many)
        request = { "Save MIDI layers to a folder", documents, "*",
                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories };
    else
        request = { "Save One Note MIDI", documents.getChildFile (files.getFirst().getFileName()), "*.mid",
                    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                        | juce::FileBrowserComponent::warnAboutOverwriting };
    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.pattern);

    services.launchChooser (*chooser, request,
                            [safe = SafePointer<MidiExportCard> (this), offered = files, many] (const juce::File& chosen)
    {
        if (safe != nullptr)
            safe->saveChosen (chosen, offered, many);
    });
}

void MidiExportCard::saveChosen (const juce::File& chosen, const juce::Array<juce::File>& offered, bool many)
{
    // Released later: this runs inside the dialog's own callback.
    juce::MessageManager::callAsync ([safe = SafePointer<MidiExportCard> (this)]
    {
        if (safe != nullptr)
            safe->chooser.reset();
    });
    if (chosen == juce::File())
        return;

    bool saved = true;
    if (many)
    {
        const auto target = chosen.getNonexistentChildFile (layersFolderName, {}, true);
        saved = target.createDirectory().wasOk();
        for (const auto& file : offered)
            saved = saved && file.copyFileTo (target.getChildFile (file.getFileName()));
    }
    else
    {
        // The dialog warned only about the name as typed, not the ".mid" one.
        const auto target = chosen.withFileExtension (".mid");
        if (target != chosen && target.existsAsFile())
        {
            status = replaceGuardText;
            repaint();
            return;
        }
        saved = ! offered.isEmpty() && offered.getFirst().copyFileTo (target);
    }
    status = saved ? savedText : saveFailedText;
    repaint();
}
} // namespace vornith::onenote
