// Draws the maker's name in the brand face, white on a transparent ground, and
// writes it as a PNG. The same font file gives the same bytes on every run.
//
//   quarmelo-brand-logo --font=<Syncopate-Bold.ttf> --out=<trelm-logo.png>

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Turns a font file into a picture of fixed size. main reads both paths from the arguments, loads
// the font bytes into a typeface, takes the name's outline as one path, and drawLogo scales that
// path into the picture. Each stage must succeed before the next runs; a failure prints its reason
// and returns 1.
constexpr auto makerName = "TRELM AUDIO";
constexpr int pictureWidth = 792;
constexpr int pictureHeight = 200;
constexpr float margin = 8.0f;

juce::String argument (int argc, char** argv, const juce::String& name)
{
    // The first match wins, and only the first '=' splits it, so a path may itself contain '='.
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith ("--" + name + "="))
            return juce::String (argv[i]).fromFirstOccurrenceOf ("=", false, false);

    return {};
}

juce::Path nameOutline (juce::Typeface::Ptr face)
{
    juce::GlyphArrangement glyphs;
    // The height of 100 is only a working size, since drawLogo rescales the outline.
    glyphs.addLineOfText (juce::Font (face).withHeight (100.0f), makerName, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline;
}

juce::Image drawLogo (const juce::Path& outline)
{
    juce::Image picture (juce::Image::ARGB, pictureWidth, pictureHeight, true);
    juce::Graphics g (picture);
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) pictureWidth, (float) pictureHeight).reduced (margin);
    g.setColour (juce::Colours::white);
    // Keeps the letters' proportions and centres them in the 776 x 184 area left inside the
    // margin.
    g.fillPath (outline, outline.getTransformToScaleToFit (area, true));
    return picture;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::File fontFile (argument (argc, argv, "font"));
    const juce::File outFile (argument (argc, argv, "out"));

    juce::MemoryBlock fontBytes;

    if (! fontFile.existsAsFile() || ! fontFile.loadFileAsData (fontBytes))
    {
        std::cerr << "quarmelo-brand-logo: cannot read the font file '" << fontFile.getFullPathName() << "'\n";
        return 1;
    }

    auto face = juce::Typeface::createSystemTypefaceFor (fontBytes.getData(), fontBytes.getSize());
    const auto outline = face != nullptr ? nameOutline (face) : juce::Path();

    if (outline.isEmpty())
    {
        std::cerr << "quarmelo-brand-logo: the font file draws no outline for the maker's name\n";
        return 1;
    }

    // The PNG is encoded in memory first, so a failed encoding leaves an existing output file
    // untouched.
    juce::MemoryOutputStream png;

    if (! juce::PNGImageFormat().writeImageToStream (drawLogo (outline), png)
        || ! outFile.replaceWithData (png.getData(), png.getDataSize()))
    {
        std::cerr << "quarmelo-brand-logo: cannot write '" << outFile.getFullPathName() << "'\n";
        return 1;
    }

    return 0;
}
