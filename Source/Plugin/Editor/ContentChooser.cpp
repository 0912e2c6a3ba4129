/*
 * Runs the import and export file dialogs, one at a time. Each dialog gets a number from
 * openedCount, and its answer carries that number back to answered, which drops answers from
 * dialogs that are no longer open. The chooser object is released on a later message-loop turn,
 * while the chosen file is handed on at once.
 */
#include "Plugin/Editor/ContentChooser.h"

namespace vornith::plugin
{
ContentChooser::Request ContentChooser::requestFor (bool exportPresets, const juce::File& documents)
{
    using Browser = juce::FileBrowserComponent;
    // Export suggests a file name and warns before overwriting, while import starts in the folder
    // and accepts directories as well as files.
    if (exportPresets)
        return { exportTitle, documents.getChildFile ("QUARMELO User Presets.quarmelobank"), "*.quarmelobank",
                 Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting };

    return { importTitle, documents,
             "*.quarmelolibrary;*.quarmeloskin;*.quarmelobank;*.quarmelopreset;*.zip;*.wav;*.aif;*.aiff",
             Browser::openMode | Browser::canSelectFiles | Browser::canSelectDirectories };
}

void ContentChooser::showNative (juce::FileChooser& chooser, const Request& request,
                                 std::function<void (const juce::File&)> done)
{
    // For a cancelled dialog getResult gives an empty File, which answered recognises.
    chooser.launchAsync (request.flags, [done = std::move (done)] (const juce::FileChooser& finished)
                         { done (finished.getResult()); });
}

juce::File ContentChooser::defaultDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

ContentChooser::ContentChooser (Show s, std::function<juce::File()> d)
    : show (std::move (s)), documents (std::move (d))
{
}

bool ContentChooser::choose (bool exportPresets)
{
    if (open != nullptr)
        return false;

    // Capturing this is sound because the handler is reached only through answered, after the weak
    // reference has been checked.
    return choose (requestFor (exportPresets, documents()), [this, exportPresets] (const juce::File& file)
                   {
                       if (onChosen)
                           onChosen (exportPresets, file);
                   });
}

bool ContentChooser::choose (const Request& request, std::function<void (const juce::File&)> chosen)
{
    if (open != nullptr)
        return false;

    open = std::make_unique<juce::FileChooser> (request.title, request.initial, request.patterns, true);
    // The first dialog is number 1. If it is discarded and another opens as 2, a late answer
    // carrying 1 no longer matches and is ignored.
    const auto dialog = ++openedCount;
    // The chooser and its number are stored before this call, so a Show that answers immediately
    // still passes the checks in answered.
    show (*open, request,
          [self = juce::WeakReference<ContentChooser> (this), dialog, chosen = std::move (chosen)] (const juce::File& file)
          {
              if (self != nullptr)
                  self->answered (dialog, file, chosen);
          });
    return true;
}

void ContentChooser::answered (std::uint64_t dialog, const juce::File& file,
                               const std::function<void (const juce::File&)>& chosen)
{
    // A dialog closed by discard() has no say any more.
    if (open == nullptr || dialog != openedCount)
        return;

    // Queued before the handler runs, so the release is arranged whatever the handler does. Until
    // then isOpen stays true, and a choose call from inside the handler returns false.
    juce::MessageManager::callAsync ([self = juce::WeakReference<ContentChooser> (this), dialog]
                                     {
                                         // Only the dialog that answered goes: one opened since
                                         // stays.
                                         if (self != nullptr && self->openedCount == dialog)
                                             self->open.reset();
                                     });
    if (file != juce::File() && chosen)
        chosen (file);
}

void ContentChooser::discard()
{
    // The count stays as it is: a late answer is stopped by the null check, or by the higher
    // number once another dialog has opened.
    open.reset();
}
} // namespace vornith::plugin
