// Writes the look sheet at pixel scales 1 and 2:
//   quarmelo-look-sheet --out=<folder>   -> look-sheet@1x.png, look-sheet@2x.png

#include "Sheet.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::File folder;

    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith ("--out="))
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[i]).substring (6));

    if (folder == juce::File())
    {
        std::cerr << "usage: quarmelo-look-sheet --out=<folder>\n";
        return 2;
    }

    // Components are painted on the sheet, which needs JUCE's message system.
    const juce::ScopedJuceInitialiser_GUI juce;
    quarmelo::looksheet::Sheet sheet;
    quarmelo::looksheet::addTextRows (sheet);
    quarmelo::looksheet::addControlRows (sheet);
    quarmelo::looksheet::addChromeAndMenuRows (sheet);

    if (! folder.createDirectory())
    {
        std::cerr << "quarmelo-look-sheet: cannot create '" << folder.getFullPathName() << "'\n";
        return 1;
    }

    for (const int scale : { 1, 2 })
    {
        const auto file = folder.getChildFile ("look-sheet@" + juce::String (scale) + "x.png");
        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (sheet.render ((float) scale), png)
            || ! file.replaceWithData (png.getData(), png.getDataSize()))
        {
            std::cerr << "quarmelo-look-sheet: cannot write '" << file.getFullPathName() << "'\n";
            return 1;
        }

        std::cout << "Wrote " << file.getFullPathName() << "\n";
    }

    return 0;
}
