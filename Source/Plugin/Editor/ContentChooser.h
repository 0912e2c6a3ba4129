#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vornith::plugin
{
/** The file dialog the editor imports content and exports the user presets
    through. At most one is open; it is kept until its answer has been
    handled and let go of on the next message-loop turn, since its own
    callback is still running when the answer arrives. Message thread only. */
class ContentChooser
{
public:
    /** What the dialog shows and allows. */
    struct Request
    {
        juce::String title;
        juce::File initial;   ///< the starting folder, or the suggested file
        juce::String patterns;
        int flags = 0;        ///< juce::FileBrowserComponent flags
    };

    /** The request for importing content (`exportPresets` false) or
        exporting the user presets as a bank, starting in `documents`. */
    static Request requestFor (bool exportPresets, const juce::File& documents);

    /** Shows `chooser` as `request` describes and returns at once; `done`
        gets the chosen file, or none when cancelled. The product shows the
        system's dialog; tests answer by hand. */
    using Show = std::function<void (juce::FileChooser& chooser, const Request& request,
                                     std::function<void (const juce::File&)> done)>;
    static void showNative (juce::FileChooser&, const Request&, std::function<void (const juce::File&)> done);

    /** Receives a chosen file and whether it is the export's. */
    using Chosen = std::function<void (bool exportPresets, const juce::File& file)>;

    explicit ContentChooser (Show show = showNative,
                             std::function<juce::File()> documents = defaultDocumentsFolder);

    ContentChooser (const ContentChooser&) = delete;
    ContentChooser& operator= (const ContentChooser&) = delete;

    /** Opens the import or export dialog; false, and nothing happens, while
        one is open. */
    bool choose (bool exportPresets);

    /** Opens a dialog as `request` describes; `chosen` gets the file picked
        (never runs for a cancelled dialog). False, and nothing happens,
        while one is open. */
    bool choose (const Request& request, std::function<void (const juce::File&)> chosen);

    /** Closes an open dialog at once; its answer never comes. */
    void discard();

    bool isOpen() const noexcept { return open != nullptr; }

    /** Shows the dialogs opened from now on through `dialog`. */
    void useDialog (Show dialog) { show = std::move (dialog); }

    /** Runs for every file chosen (never for a cancelled dialog). */
    Chosen onChosen;

    static juce::File defaultDocumentsFolder();

    static constexpr const char* exportTitle = "Export user presets";
    static constexpr const char* importTitle = "Import QUARMELO content";

private:
    void answered (std::uint64_t dialog, const juce::File& file, const std::function<void (const juce::File&)>& chosen);

    Show show;
    std::function<juce::File()> documents;
    std::unique_ptr<juce::FileChooser> open;
    /** Counts the dialogs opened; an answer or release names its dialog. */
    std::uint64_t openedCount = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContentChooser)
};
} // namespace vornith::plugin
