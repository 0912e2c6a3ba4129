/*
 * Turns an unpacked content folder into plan items. inspectFolder picks one reader: library.json
 * wins over bank.json, and a folder with neither is read as loose files. Loose archives are
 * unpacked into the staging folder and go through inspectFolder again one level deeper, which ends
 * at maximumNesting.
 */
#include "State/Content/ContentReview.h"

#include "State/Content/ContentLibrary.h"

namespace vornith::state::content
{
namespace
{
const juce::String nestedDepthSentence { "Nested banks exceed the supported depth of three." };

bool insideAny (const juce::File& file, const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
        if (file.isAChildOf (folder))
            return true;

    return false;
}

void readNestedArchive (ReviewContext& context, const juce::File& archive, int depth)
{
    // Tested before unpacking, so an archive that lies too deep costs no disk space.
    if (depth >= maximumNesting)
        reject (nestedDepthSentence);

    // A fresh UUID gives each archive its own folder in staging, so files of two nested banks
    // cannot mix.
    const auto nested = context.stagingFolder.getChildFile ("nested-" + juce::Uuid().toString());
    extractZip (archive, nested, context.budget, context.cancel);
    inspectFolder (context, nested, depth + 1);
}

void readLooseAudio (ReviewContext& context, const juce::File& file)
{
    Item item;
    item.file = file;
    item.name = file.getFileNameWithoutExtension().substring (0, 160);
    // The empty entry carries no declared metadata, so inspectAudio skips the frame check for a
    // wavetable; the kind comes from the context.
    inspectAudio (item, context.audioKind, {});
    context.plan.items.push_back (std::move (item));
}

/** Skin folders, presets, nested bank archives and audio files, in the order
    of the folder listing. */
void readLooseContent (ReviewContext& context, const juce::File& folder, int depth)
{
    const auto files = filesBelow (folder);
    juce::Array<juce::File> skinRoots;

    // Skin roots are gathered in a pass of their own because a skin's files can sort ahead of its
    // package.json and would then be refused as unsupported.
    for (const auto& file : files)
        if (file.getFileName() == "package.json")
        {
            inspectSkin (context, file.getParentDirectory(), {});
            skinRoots.add (file.getParentDirectory());
        }

    for (const auto& file : files)
    {
        throwIfCancelled (context.cancel);

        if (insideAny (file, skinRoots))
            continue;

        const auto extension = file.getFileExtension().toLowerCase();

        if (extension == ".quarmelopreset")
            context.plan.items.push_back (ContentLibrary::inspectPreset (file, {}));
        else if (extension == ".zip" || extension == ".quarmelobank")
            readNestedArchive (context, file, depth);
        else if (extension == ".wav" || extension == ".aif" || extension == ".aiff")
            readLooseAudio (context, file);
        else
            reject ("Unsupported content file: " + file.getFileName()
                    + ". Use a complete library.json for mixed packages.");
    }
}
} // namespace

void inspectFolder (ReviewContext& context, const juce::File& folder, int depth)
{
    throwIfCancelled (context.cancel);

    if (depth > maximumNesting)
        reject (nestedDepthSentence);

    if (folder.getChildFile ("library.json").existsAsFile())
        readLibrary (context, folder, depth);
    else if (folder.getChildFile ("bank.json").existsAsFile())
        readBank (context, folder);
    else
        readLooseContent (context, folder, depth);
}
} // namespace vornith::state::content
