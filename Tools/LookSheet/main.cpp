// Writes the look sheet at pixel scales 1 and 2:
//   quarmelo-look-sheet --out=<folder>   -> look-sheet@1x.png, look-sheet@2x.png

#include "Sheet.h"

#include "../Common/PictureFiles.h"

int main (int argc, char** argv)
{
    constexpr const char* tool = "quarmelo-look-sheet";
    juce::File folder;
    if (const int code = quarmelo::tools::preparePictureFolder (argc, argv, tool, folder); code != 0)
        return code;

    // Components are painted on the sheet, which needs JUCE's message system.
    const juce::ScopedJuceInitialiser_GUI juce;
    quarmelo::looksheet::Sheet sheet;
    quarmelo::looksheet::addTextRows (sheet);
    quarmelo::looksheet::addControlRows (sheet);
    quarmelo::looksheet::addChromeAndMenuRows (sheet);

    for (const int scale : { 1, 2 })
        if (! quarmelo::tools::writePictureFile (sheet.render ((float) scale),
                                                 folder.getChildFile ("look-sheet@" + juce::String (scale) + "x.png"), tool))
            return 1;

    return 0;
}
