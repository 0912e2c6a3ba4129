/*
 * Turns the command line into one checked request, then for each asked width opens the plug-in's
 * editor in a new session, brings it to that size, shows a page or runs a scenario, and writes the
 * pictures as PNG files. The error text is passed by reference through each step, and the first
 * step to fail ends the run with exit code 1. Pictures of a width are written only after its page
 * or scenario has succeeded, so files from earlier widths remain when a later one fails.
 */
#include "EditorCommands.h"

#include "EditorScenarios.h"
#include "EditorSession.h"
#include "SkinnedWindow.h"

#include "Plugin/Editor/EditorLayout.h"

#include <cstdio>

namespace quarmelo::host
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

// Returns the exit code as well as printing, so a caller can report and leave in one return
// statement.
int fail (const juce::String& reason)
{
    std::fprintf (stderr, "quarmelo-host editor: %s\n", reason.toRawUTF8());
    return 1;
}

// Once readRequest has accepted it, exactly one of page and scenario is set: page is empty or
// scenario is null.
struct EditorRequest
{
    juce::File bundle;
    std::vector<int> widths;
    juce::String page;                    ///< "synth", "fx", "matrix" or "routing"
    const EditorScenario* scenario = nullptr;
    juce::File outDir;
};

/** The page's index among the chrome's buttons. */
int pageIndex (const juce::String& page)
{
    // The order must match chrome.pageButtons, which showPage indexes with the result. An unknown
    // name gives -1, which readRequest refuses before it could be cast to an unsigned index.
    const juce::StringArray pages { "synth", "fx", "matrix", "routing" };
    return pages.indexOf (page);
}

// Each refusal assigns the error text and yields false through the comma operator. The output
// folder is created last, so a refused argument leaves no new folder behind.
bool readRequest (const juce::ArgumentList& args, EditorRequest& request, juce::String& error)
{
    request.bundle = findBundle (args.getValueForOption ("--bundle"));
    if (! request.bundle.exists())
        return (error = "No bundle at " + request.bundle.getFullPathName()), false;

    const bool sizes = args.containsOption ("--sizes");
    const auto width = args.getValueForOption ("--width");
    // Equal values mean both options were given (true, true) or neither (false, false); both cases
    // are refused.
    if (sizes == width.isNotEmpty())
        return (error = "Give either --width=W or --sizes"), false;
    // The digit test comes before the range test because getIntValue reads leading digits only:
    // "1210px" would otherwise pass as 1210.
    if (sizes)
        request.widths = { 1210, 768, 2304 };
    else if (! width.containsOnly ("0123456789") || width.getIntValue() < layout::smallestWidth
             || width.getIntValue() > layout::largestWidth)
        return (error = "--width must be a whole number of pixels from 768 to 2304"), false;
    else
        request.widths = { width.getIntValue() };

    request.page = args.getValueForOption ("--page");
    const auto scenarioName = args.getValueForOption ("--scenario");
    if (request.page.isNotEmpty() == scenarioName.isNotEmpty())
        return (error = "Give either --page=synth|fx|matrix|routing or --scenario=NAME"), false;
    if (request.page.isNotEmpty() && pageIndex (request.page) < 0)
        return (error = "Unknown page \"" + request.page + "\": synth, fx, matrix or routing"), false;
    // The assignment inside the condition keeps the pointer found. It points into the static
    // scenario table, so it stays valid for the whole run.
    if (scenarioName.isNotEmpty() && (request.scenario = findEditorScenario (scenarioName)) == nullptr)
    {
        error = "Unknown scenario \"" + scenarioName + "\"; there are:";
        for (const auto& s : editorScenarios())
            error << "\n  " << s.name << ": " << s.description;
        return false;
    }

    const auto out = args.getValueForOption ("--out-dir");
    if (out.isEmpty())
        return (error = "Give --out-dir=DIR"), false;
    // A relative folder is resolved against the working directory, an absolute one is taken as it
    // is. A folder that already exists is accepted.
    request.outDir = juce::File::getCurrentWorkingDirectory().getChildFile (out);
    if (! request.outDir.createDirectory())
        return (error = "Cannot create " + request.outDir.getFullPathName()), false;
    return true;
}

/** Shows the page through its chrome button; a button that changes nothing
    on screen means the editor has no such page. */
bool showPage (EditorSession& editor, const juce::String& page, juce::String& error)
{
    const int index = pageIndex (page);
    const auto size = editor.windowSize();
    const auto chrome = layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f);
    // Clicking the button of a page that already shows changes nothing, so the synth page skips
    // the comparison below.
    if (index == 0)
    {
        editor.clickWindow (chrome.pageButtons[0]);
        return true;
    }
    const auto before = editor.capture();
    editor.clickWindow (chrome.pageButtons[(size_t) index]);
    const auto after = editor.capture();
    bool changed = false;
    // Starts below the chrome band, where the clicked button itself may change its look. Every
    // seventh pixel each way is enough to notice a new page: a width of 1210 gives 173 samples a
    // row. Both loops stop at the first difference.
    for (int y = chrome.band.getBottom(); y < after.getHeight() && ! changed; y += 7)
        for (int x = 0; x < after.getWidth() && ! changed; x += 7)
            changed = before.getPixelAt (x, y) != after.getPixelAt (x, y);
    if (! changed)
        error = "The \"" + page + "\" page button changed nothing: this editor has no such page yet";
    return changed;
}

bool writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    if (! image.isValid())
        return (error = "Nothing was captured for " + file.getFileName()), false;
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return (error = "Cannot write " + file.getFullPathName()), false;
    return true;
}
} // namespace

int runEditorCommand (const juce::ArgumentList& args)
{
    EditorRequest request;
    juce::String error;
    if (! readRequest (args, request, error))
        return fail (error);

    // The user's own choices (a skin, the tour seen or not) stay out of the
    // pictures and the run's choices out of the user's settings.
    if (! skinwindow::useRunAppearanceSettings (error))
        return fail (error);

    // Declared outside the loop because every session holds on to this one X connection and must
    // end before it.
    auto driver = XDisplayDriver::open (error);
    if (driver == nullptr)
        return fail (error);
    driver->makeWindowManagerAtoms();

    for (const int width : request.widths)
    {
        const int height = layout::heightForWidth (width);
        if (! driver->screenBounds().contains (juce::Rectangle<int> (width, height)))
            return fail ("The X screen is smaller than " + juce::String (width) + " x " + juce::String (height)
                         + ": start Xvfb with -screen 0 2400x1400x24");

        // A session per width, so no page, size or parameter change carries over from the width
        // before.
        EditorSession editor (request.bundle, *driver);
        if (! editor.loadNewInstance (error) || ! editor.openEditor (error))
            return fail (error);
        editor.resizeWindow (width, height);
        if (editor.windowSize() != juce::Rectangle<int> (width, height))
            return fail ("Asked for " + juce::String (width) + " x " + juce::String (height) + ", the editor took "
                         + juce::String (editor.windowSize().getWidth()) + " x "
                         + juce::String (editor.windowSize().getHeight()));
        // The editor has to be settled at its final size before a scenario takes its first capture
        // to compare with.
        if (! editor.waitUntilSettled (error))
            return fail ("At " + juce::String (width) + " x " + juce::String (height) + ": " + error);

        const auto name = request.scenario != nullptr ? juce::String (request.scenario->name) : request.page;
        if (request.scenario != nullptr ? ! request.scenario->run (editor, error) : ! showPage (editor, request.page, error))
            return fail (name + " at " + juce::String (width) + " x " + juce::String (height) + ": " + error);

        // Named after the window as the pictures show it: a scenario may
        // resize it (the interface-size choices).
        const auto shown = editor.windowSize();
        // For example, interface-125 started at 1210 wide ends at 1512 x 849 and is saved as
        // interface-125-1512x849.png.
        const auto suffix = "-" + juce::String (shown.getWidth()) + "x" + juce::String (shown.getHeight()) + ".png";
        auto pictures = std::move (editor.extraPictures);
        // The closing picture goes ahead of those the scenario collected on its way, and all of
        // them share the final window size in their names.
        pictures.insert (pictures.begin(), { name, editor.capture() });
        for (const auto& [pictureName, image] : pictures)
        {
            const auto file = request.outDir.getChildFile (pictureName + suffix);
            if (! writePng (image, file, error))
                return fail (error);
            std::printf ("%s\n", file.getFullPathName().toRawUTF8());
        }
    }
    return 0;
}
} // namespace quarmelo::host
