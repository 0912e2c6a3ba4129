/*
 * Produces a small installed package and a receipt that describes it. One table of paths and texts
 * feeds both the files on disk and the sizes and digests in the receipt, so a changed text stays
 * consistent in both. The install fuzz target writes the files, then puts its own input in place
 * of the receipt.
 */
#include "ReceiptFuzzPackage.h"

#include "State/Files/Sha256Hex.h"

#include <map>

namespace quarmelo::fuzz
{
namespace
{
/** Relative path and content of every file of the package but its receipt. */
std::map<juce::String, juce::String> packageFiles()
{
    // The map sorts by path, so the receipt lists the files in the same order on every run. The
    // sample is 23 bytes repeated 8 times, 184 in all.
    return {
        { "items/0.quarmelopreset", "<QuarmeloPreset name=\"Air\" category=\"Pad\"/>\n" },
        { "items/1.wav", juce::String::repeatedString ("RIFF-like sample bytes ", 8) },
        { "items/2-skin/package.json", "{\"id\": \"expansion.fuzz-skin\", \"name\": \"Fuzz Skin\"}\n" },
        { "items/2-skin/art/main.png", "not really a picture" },
    };
}

// The returned var holds the reference that keeps the new object alive. Properties keep the order
// in which they are given.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* made = new juce::DynamicObject();

    for (const auto& [key, value] : properties)
        made->setProperty (key, value);

    return juce::var (made);
}

// One digest fills both the installed and the source field, as if the content had been installed
// unchanged.
juce::var item (int kind, const juce::String& id, const juce::String& name, const juce::String& path,
                const juce::String& sha256, juce::int64 bytes, int rootNote)
{
    return object ({ { "kind", kind }, { "id", id }, { "name", name }, { "path", path }, { "sha256", sha256 },
                     { "sourceSHA256", sha256 }, { "bytes", bytes }, { "bank", "" }, { "category", "Fuzz" },
                     { "author", "" }, { "comment", "" }, { "rootNote", rootNote } });
}
} // namespace

juce::String ReceiptFuzzPackage::folderName()
{
    // Hashing a fixed text gives the same folder name on every run; it does not depend on the
    // package's content.
    return vornith::state::sha256HexOfText ("receipt fuzz package");
}

void ReceiptFuzzPackage::writeFiles (const juce::File& packageFolder)
{
    for (const auto& [path, text] : packageFiles())
    {
        const auto file = packageFolder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        // The null line ending writes the text as it is. The default would turn each line feed
        // into a carriage return and line feed, and the sizes and digests in the receipt would no
        // longer match.
        file.replaceWithText (text, false, false, nullptr);
    }
}

juce::String ReceiptFuzzPackage::receiptText()
{
    const auto files = packageFiles();
    // A path missing from the table makes the lookup throw, so a renamed file cannot slip into the
    // receipt with an empty digest.
    const auto sha = [&files] (const char* path) { return vornith::state::sha256HexOfText (files.at (path)); };
    const auto size = [&files] (const char* path) { return (juce::int64) files.at (path).getNumBytesAsUTF8(); };

    juce::Array<juce::var> ledger;

    for (const auto& [path, text] : files)
        ledger.add (object ({ { "path", path }, { "bytes", (juce::int64) text.getNumBytesAsUTF8() },
                              { "sha256", vornith::state::sha256HexOfText (text) } }));

    // The skin's path is a folder: its digest covers package.json alone, while its size adds both
    // files, 51 + 20 = 71 bytes.
    const juce::Array<juce::var> items {
        item (1, "air", "Air", "items/0.quarmelopreset", sha ("items/0.quarmelopreset"),
              size ("items/0.quarmelopreset"), -1),
        item (4, "kick", "Kick", "items/1.wav", sha ("items/1.wav"), size ("items/1.wav"), 36),
        item (2, "expansion.fuzz-skin", "Fuzz Skin", "items/2-skin", sha ("items/2-skin/package.json"),
              size ("items/2-skin/package.json") + size ("items/2-skin/art/main.png"), -1),
    };

    return juce::JSON::toString (object ({ { "format", "QUARMELO installed content" },
                                           { "version", 1 },
                                           { "id", "fuzz.package" },
                                           { "name", "Fuzz Package" },
                                           { "packageVersion", "1.0" },
                                           { "digest", vornith::state::sha256HexOfText ("fuzz package digest") },
                                           { "selection", vornith::state::sha256HexOfText ("fuzz selection") },
                                           { "items", items },
                                           { "files", ledger } }));
}
} // namespace quarmelo::fuzz
