// Draws the welcome tour's pictures from the instrument's own editor:
//   quarmelo-tour-pictures --out=<folder>
//     -> one 1600 x 900 JPEG per situation the tool can show (main.jpg,
//        fx.jpg, play.jpg, ...), named as the tour's resources' files
//   quarmelo-tour-pictures --out=<folder> --review=<folder>
//     -> also each picture as the tour decodes it, as <name>.png, for review
//        by eye
//   quarmelo-tour-pictures --out=<folder> --check-highlights
//     -> for each tour step, the widget under each highlight; exit code 1
//        when one does not lie over the widget its step talks about
//   quarmelo-tour-pictures --out=<folder> --list-widgets
//     -> every named widget of each picture with its rectangle there
//
// Each picture comes from a fresh instrument and editor, opened in this
// process without a window and arranged the way a user would arrange it; the
// same build always writes the same bytes. The build runs it and embeds the
// pictures in the plug-in.

#include "HighlightCheck.h"
#include "IsolatedHome.h"
#include "TourSituations.h"

#include "../Common/PictureFiles.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace
{
constexpr const char* tool = "quarmelo-tour-pictures";
/** Fixed, so a build writes the same bytes every time. */
constexpr float jpegQuality = 0.86f;

bool writeJpeg (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat format;
    format.setQuality (jpegQuality);
    if (! format.writeImageToStream (image, jpeg) || ! file.replaceWithData (jpeg.getData(), jpeg.getDataSize()))
    {
        std::cerr << tool << ": cannot write '" << file.getFullPathName() << "'\n";
        return false;
    }
    return true;
}

bool hasOption (int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]) == option)
            return true;
    return false;
}

/** Prints what lies under each highlight; 1 when one does not lie over the
    widget its step talks about. */
int checkHighlights (const juce::File& work)
{
    try
    {
        const auto findings = quarmelo::tools::tour::checkHighlights (work);
        quarmelo::tools::tour::printFindings (findings, std::cout);
        const bool allPlaced = ! findings.empty()
                            && std::all_of (findings.begin(), findings.end(), [] (const auto& f)
                                            {
                                                using Verdict = quarmelo::tools::tour::HighlightFinding::Verdict;
                                                return f.verdict() == Verdict::placed || f.verdict() == Verdict::pending;
                                            });
        return allPlaced ? 0 : 1;
    }
    catch (const std::exception& error)
    {
        std::cerr << tool << ": " << error.what() << "\n";
        return 1;
    }
}

/** The folder named by --review=<folder>, or none. */
juce::File reviewFolderOf (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith ("--review="))
            return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[i]).substring (9));
    return {};
}

/** The picture as the tour shows it, decoded back from its JPEG. */
bool writeReviewCopy (const juce::File& jpeg, const juce::File& reviewFolder)
{
    const auto decoded = juce::ImageFileFormat::loadFrom (jpeg);
    return decoded.isValid()
        && quarmelo::tools::writePictureFile (decoded, reviewFolder.getChildFile (jpeg.getFileNameWithoutExtension() + ".png"), tool);
}

bool writeSituation (const quarmelo::tools::tour::Situation& situation, const juce::File& folder,
                     const juce::File& work, const juce::File& reviewFolder)
{
    try
    {
        quarmelo::tools::tour::TourStage stage;
        situation.arrange (stage, work);
        const auto file = folder.getChildFile (situation.fileName);
        return writeJpeg (stage.picture(), file)
            && (reviewFolder == juce::File() || writeReviewCopy (file, reviewFolder));
    }
    catch (const std::exception& error)
    {
        std::cerr << tool << ": " << situation.fileName << ": " << error.what() << "\n";
        return false;
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    if (const int code = quarmelo::tools::preparePictureFolder (argc, argv, tool, folder); code != 0)
        return code;

    const auto reviewFolder = reviewFolderOf (argc, argv);
    if (reviewFolder != juce::File() && ! reviewFolder.createDirectory())
    {
        std::cerr << tool << ": cannot create '" << reviewFolder.getFullPathName() << "'\n";
        return 1;
    }

    const quarmelo::tools::IsolatedHome home;
    if (! home.isReady())
    {
        std::cerr << tool << ": cannot make a temporary home\n";
        return 1;
    }

    // Drawn off screen, the pictures owe nothing to the builder's display;
    // without one JUCE does not look for it.
    ::unsetenv ("DISPLAY");
    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        quarmelo::tools::tour::installFactoryLibrary();
    }
    catch (const std::exception& error)
    {
        std::cerr << tool << ": " << error.what() << "\n";
        return 1;
    }
    if (hasOption (argc, argv, "--list-widgets"))
    {
        quarmelo::tools::tour::printWidgets (home.workFolder(), std::cout);
        return 0;
    }
    if (hasOption (argc, argv, "--check-highlights"))
        return checkHighlights (home.workFolder());

    bool allWritten = true;
    for (const auto& situation : quarmelo::tools::tour::situations())
        allWritten = writeSituation (situation, folder, home.workFolder(), reviewFolder) && allWritten;
    return allWritten ? 0 : 1;
}
