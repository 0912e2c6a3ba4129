#pragma once

// What the picture tools share: the --out=<folder> argument and writing one
// picture as a PNG file with a line saying where it went.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace quarmelo::tools
{
/** The folder named by --out=<folder> (relative to the working folder), made
    if missing. Exit code 0 when ready; 2 with the usage line when no folder
    is named; 1 when it cannot be made. */
inline int preparePictureFolder (int argc, char** argv, const char* tool, juce::File& folder)
{
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith ("--out="))
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[i]).substring (6));

    if (folder == juce::File())
    {
        std::cerr << "usage: " << tool << " --out=<folder>\n";
        return 2;
    }
    if (! folder.createDirectory())
    {
        std::cerr << tool << ": cannot create '" << folder.getFullPathName() << "'\n";
        return 1;
    }
    return 0;
}

/** Writes `image` to `file` as a PNG; false, with the reason on stderr, when
    that fails. */
inline bool writePictureFile (const juce::Image& image, const juce::File& file, const char* tool)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png) || ! file.replaceWithData (png.getData(), png.getDataSize()))
    {
        std::cerr << tool << ": cannot write '" << file.getFullPathName() << "'\n";
        return false;
    }
    std::cout << "Wrote " << file.getFullPathName() << "\n";
    return true;
}

/** The file name "<name>-<W>x<H>.png" for `image` in `folder`. */
inline juce::File sizedPictureFile (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    return folder.getChildFile (name + "-" + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) + ".png");
}
} // namespace quarmelo::tools
