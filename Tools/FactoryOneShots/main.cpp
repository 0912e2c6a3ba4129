// factory-oneshots: synthesises the instrument's 105 factory one-shots.
//
//   factory-oneshots --out=FOLDER      writes FOLDER/<category>/<name>.wav
//   factory-oneshots --table=FILE      writes the built-in table (digests,
//                                      names, categories, paths) as C++
//
// Both may be given together. The output is the same, byte for byte, on every
// run and machine, so the committed table's digests match freshly written
// files.

#include "Recipes.h"
#include "WaveFile.h"

#include "State/Files/Sha256Hex.h"

#include <iostream>

namespace
{
using quarmelo::factory::Recipe;

juce::String relativePath (const Recipe& recipe)
{
    return juce::String (recipe.category) + "/" + recipe.file + ".wav";
}

juce::String cppText (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

juce::String tableSource (const std::vector<juce::String>& digests)
{
    juce::String text;
    text << "// Written by Tools/FactoryOneShots (factory-oneshots --table); do not edit.\n"
         << "// Each row: the SHA-256 of the file, its display name, its category and its\n"
         << "// path below the factory one-shot folder.\n\n"
         << "#include \"State/Samples/FactoryOneShots.h\"\n\n"
         << "namespace vornith::state\n{\n"
         << "const std::array<FactoryOneShot, factoryOneShotCount> factoryOneShots { {\n";
    const auto& recipes = quarmelo::factory::recipes();
    for (std::size_t i = 0; i < recipes.size(); ++i)
        text << "    { " << cppText (digests[i]) << ", " << cppText (recipes[i].name) << ", "
             << cppText (recipes[i].category) << ", " << cppText (relativePath (recipes[i])) << " },\n";
    text << "} };\n} // namespace vornith::state\n";
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File outFolder, tableFile;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg.startsWith ("--out="))
            outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (arg.fromFirstOccurrenceOf ("=", false, false));
        else if (arg.startsWith ("--table="))
            tableFile = juce::File::getCurrentWorkingDirectory().getChildFile (arg.fromFirstOccurrenceOf ("=", false, false));
        else
        {
            std::cerr << "usage: factory-oneshots [--out=FOLDER] [--table=FILE]\n";
            return 2;
        }
    }
    if (outFolder == juce::File() && tableFile == juce::File())
    {
        std::cerr << "usage: factory-oneshots [--out=FOLDER] [--table=FILE]\n";
        return 2;
    }

    const auto& recipes = quarmelo::factory::recipes();
    std::vector<juce::String> digests;
    for (std::size_t i = 0; i < recipes.size(); ++i)
    {
        const auto audio = quarmelo::factory::render (recipes[i], 0x51A7F00Dull + i);
        const auto bytes = quarmelo::factory::waveFileBytes (audio, recipes[i].rootNote);
        digests.push_back (vornith::state::sha256Hex (bytes));

        if (outFolder != juce::File())
        {
            const auto file = outFolder.getChildFile (relativePath (recipes[i]));
            if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
        }
    }

    if (tableFile != juce::File() && ! tableFile.replaceWithText (tableSource (digests), false, false, "\n"))
    {
        std::cerr << "cannot write " << tableFile.getFullPathName() << "\n";
        return 1;
    }

    if (outFolder != juce::File())
        std::cout << "Wrote " << recipes.size() << " factory one-shots to " << outFolder.getFullPathName() << "\n";
    return 0;
}
