#include "UI/ContentImport/ContentImportTexts.h"

#include <cmath>

namespace vornith::ui::contentimport
{
namespace
{
/** The stages whose numbers count items rather than bytes, with the words
    shown for them. */
juce::String countingStageCaption (const juce::String& stage)
{
    if (stage == "Checking presets" || stage == "Checking wavetables")
        return stage;
    if (stage == "Checking oneShots")
        return "Checking one-shots";
    return {};
}

bool isPlainFailure (const juce::String& error)
{
    const auto trimmed = error.trim();
    return trimmed.isEmpty() || trimmed.equalsIgnoreCase ("Error");
}
} // namespace

juce::int64 percentHalfEven (juce::int64 done, juce::int64 total)
{
    // nearbyint rounds in the current rounding mode, which is round to
    // nearest, ties to even, unless someone changed it on this thread.
    return (juce::int64) std::nearbyint ((double) done * 100.0 / (double) total);
}

juce::String progressLine (const juce::String& stage, juce::int64 done, juce::int64 total)
{
    if (total < 1)
        return stage + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    if (const auto caption = countingStageCaption (stage); caption.isNotEmpty())
        return caption + ": " + juce::String (done) + " of " + juce::String (total);

    return stage + ": " + juce::File::descriptionOfSizeInBytes (done) + " of "
         + juce::File::descriptionOfSizeInBytes (total) + " (" + juce::String (percentHalfEven (done, total)) + "%)";
}

juce::String failureMessage (const juce::String& action, const juce::String& error, const juce::String& packageName,
                             const juce::String& contentFolderPath)
{
    const auto detail = isPlainFailure (error) ? juce::String ("The package could not be read or verified.") : error;
    return "Could not " + action + " " + packageName + ".\n\n" + detail
         + "\n\nDownload the complete package to this computer before importing. Check that your content folder is "
           "writable and has enough free space.\n\nIf this continues, send support this message, your QUARMELO "
           "version, OS and the package filename.\nContent folder: "
         + contentFolderPath;
}
} // namespace vornith::ui::contentimport
