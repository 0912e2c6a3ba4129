// Writes the seed corpora of the content fuzz targets: valid packages of
// every kind a user can drop, and a valid manifest of the fuzzed package.
// Run by hand when the package formats change:
//   quarmelo_content_fuzz_seeds Tests/Fuzz/Content/corpus

#include "ContentFuzzPackage.h"
#include "State/Files/Sha256Hex.h"


#include <iostream>

namespace
{
using quarmelo::fuzz::ContentFuzzPackage;

// Packs the entries in the given order at compression level 0, so their bytes lie unpacked in the
// seed and a mutation changes file content directly. The fixed entry time keeps the archive
// independent of the clock. Each stream holds its own copy of the bytes and belongs to the
// builder.
juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 0, name, juce::Time (2026, 0, 1, 0, 0));

    juce::MemoryBlock archive;
    juce::MemoryOutputStream out (archive, false);
    builder.writeToStream (out, nullptr);
    // Flushing trims the block to the bytes written; without it the archive could carry spare
    // capacity at its end.
    out.flush();
    return archive;
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Each digest is taken over the same text that is stored under its path, so a change to an entry
// has to go through the variable both share.
juce::MemoryBlock bankArchive()
{
    const auto one = ContentFuzzPackage::presetText ("One");
    const auto two = ContentFuzzPackage::presetText ("Two");
    const auto sha = [] (const juce::String& t) { return vornith::state::sha256HexOfText (t); };
    const auto manifest = "{\"format\": \"QUARMELO preset bank\", \"version\": 1, \"name\": \"Seed Bank\", \"presets\": ["
                          "{\"path\": \"presets/0000.quarmelopreset\", \"sha256\": \"" + sha (one) + "\"}, "
                          "{\"path\": \"presets/0001.quarmelopreset\", \"sha256\": \"" + sha (two) + "\"}]}";
    return zipOf ({ { "presets/0000.quarmelopreset", textBlock (one) },
                    { "presets/0001.quarmelopreset", textBlock (two) },
                    { "bank.json", textBlock (manifest) } });
}

// Puts the selector in front of the content, because the archive target takes its first byte as
// the choice of extension and audio kind and only the rest as the file.
void writeSeed (const juce::File& file, unsigned char selector, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock seed (&selector, 1);
    seed.append (bytes.getData(), bytes.getSize());
    file.getParentDirectory().createDirectory();
    file.replaceWithData (seed.getData(), seed.getSize());
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quarmelo_content_fuzz_seeds CORPUS_FOLDER" << std::endl;
        return 2;
    }

    const juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // Only a free name is returned here; writing the package files creates it as a folder.
    const auto scratch = juce::File::createTempFile ("seed-package");
    ContentFuzzPackage::writeFiles (scratch);
    const auto load = [&] (const char* name) { juce::MemoryBlock b; scratch.getChildFile (name).loadFileAsData (b); return b; };

    const auto library = zipOf ({ { "library.json", textBlock (ContentFuzzPackage::manifest()) },
                                  { "Air.quarmelopreset", load ("Air.quarmelopreset") },
                                  { "Kick.wav", load ("Kick.wav") },
                                  { "Glass.wav", load ("Glass.wav") } });
    // This archive has no manifest of its own at the top level. It mixes a loose preset, a bank
    // nested as a ZIP within the ZIP, a loose sample and a macOS resource fork entry.
    const auto loose = zipOf ({ { "Pads/Air.quarmelopreset", load ("Air.quarmelopreset") },
                                { "Nested/Seed.quarmelobank", bankArchive() },
                                { "Shots/Kick.wav", load ("Kick.wav") },
                                { "__MACOSX/._Kick.wav", textBlock ("fork") } });

    // Selector: extension = byte % 4 (zip, bank, library, skin), audio kind =
    // (byte / 4) % 3 (none, one-shot, wavetable).
    writeSeed (corpus.getChildFile ("archive/library"), 2, library);
    writeSeed (corpus.getChildFile ("archive/bank"), 1, bankArchive());
    // 4 % 4 = 0 picks .zip and (4 / 4) % 3 = 1 picks one-shot; the next seed holds the same
    // archive with selector 0, which leaves the audio unlabelled.
    writeSeed (corpus.getChildFile ("archive/loose-oneshot"), 4, loose);
    writeSeed (corpus.getChildFile ("archive/loose-unlabelled"), 0, loose);
    corpus.getChildFile ("manifest").createDirectory();
    // No selector byte here: the manifest target uses its whole input as library.json.
    corpus.getChildFile ("manifest/library.json").replaceWithText (ContentFuzzPackage::manifest());
    scratch.deleteRecursively();
    return 0;
}
