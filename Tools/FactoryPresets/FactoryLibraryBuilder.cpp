#include "FactoryLibraryBuilder.h"

#include "State/Presets/PresetFileWriter.h"

#include "State/Files/Sha256Hex.h"

#include <algorithm>

namespace quarmelo::factory
{
namespace
{
const juce::String packageId { "trelm.quarmelo.factory" };
const juce::String packageVersion { "1.2.0" };

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* built = new juce::DynamicObject();

    for (const auto& [name, value] : members)
        built->setProperty (name, value);

    return juce::var (built);
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}
} // namespace

/** Presets without a bank of their own belong to the library's "Factory"
    collection; their texts carry no bank, as they always did. */
static juce::String libraryBank (const vornith::state::PresetFileContent& content)
{
    return content.bank.isNotEmpty() ? content.bank : juce::String ("Factory");
}

bool FactoryLibrary::build (const juce::String& recipe, FactoryLibrary& library, juce::String& error)
{
    library = {};

    if (! FactoryBankRecipe::read (recipe, library.presets, error))
        return false;

    juce::StringArray keys;
    juce::Array<juce::var> itemList, fileList;

    for (size_t n = 0; n < library.presets.size(); ++n)
    {
        const auto& preset = library.presets[n];
        const auto text = vornith::state::presetText (*vornith::state::makePresetElement (preset.content));
        File file;
        file.path = "items/" + juce::String ((int) n) + ".quarmelopreset";
        file.bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        file.sha256 = vornith::state::sha256Hex (file.bytes);

        const auto id = "preset-" + juce::String ((int) n + 1).paddedLeft ('0', 3);
        keys.add ("1:" + id + "@" + file.sha256);

        itemList.add (object ({ { "kind", 1 }, { "id", id }, { "name", preset.content.name }, { "path", file.path },
                                { "sha256", file.sha256 }, { "sourceSHA256", file.sha256 },
                                { "bytes", (juce::int64) file.bytes.getSize() }, { "bank", libraryBank (preset.content) },
                                { "category", preset.content.category }, { "author", preset.content.author },
                                { "comment", preset.content.comment } }));
        fileList.add (object ({ { "path", file.path }, { "bytes", (juce::int64) file.bytes.getSize() },
                                { "sha256", file.sha256 } }));
        library.items.push_back (std::move (file));
    }

    keys.sort (false);
    const auto selection = keys.joinIntoString ("\n");
    const auto selectionDigest = vornith::state::sha256HexOfText (selection);
    const auto packageText = packageId + ":" + packageVersion + ":" + selectionDigest;
    library.packageDigest = vornith::state::sha256HexOfText (packageText);

    const auto receipt = object ({ { "format", "QUARMELO installed content" }, { "version", 1 }, { "id", packageId },
                                   { "name", "QUARMELO Factory Library" }, { "packageVersion", packageVersion },
                                   { "digest", library.packageDigest }, { "selection", selectionDigest },
                                   { "items", itemList }, { "files", fileList } });
    library.index = juce::JSON::toString (receipt, false);
    library.indexDigest = vornith::state::sha256HexOfText (library.index);
    library.installationId = "quarmelo-factory-" + library.indexDigest.substring (0, 16);
    return true;
}

juce::Result FactoryLibrary::install (const juce::File& library) const
{
    const auto factoryRoot = library.getParentDirectory();
    const auto staging = factoryRoot.getChildFile ("." + library.getFileName() + "-staging");
    staging.deleteRecursively();

    if (const auto created = staging.getChildFile ("items").createDirectory(); created.failed())
        return created;

    for (const auto& item : items)
        if (! staging.getChildFile (item.path).replaceWithData (item.bytes.getData(), item.bytes.getSize()))
            return juce::Result::fail ("Cannot write " + staging.getChildFile (item.path).getFullPathName());

    if (! staging.getChildFile ("install.json").replaceWithData (index.toRawUTF8(), index.getNumBytesAsUTF8()))
        return juce::Result::fail ("Cannot write the factory index");

    library.deleteRecursively();

    if (! staging.moveFileTo (library))
        return juce::Result::fail ("Cannot move the factory library into " + library.getFullPathName());

    if (! factoryRoot.getChildFile ("installation-id").replaceWithText (installationId, false, false, "\n"))
        return juce::Result::fail ("Cannot write the installation id");

    return juce::Result::ok();
}

juce::String FactoryLibrary::digestsSource() const
{
    return "// Written by Tools/FactoryPresets from its bank recipe; do not edit.\n"
           "#include \"State/Content/FactoryContentDigests.h\"\n\n"
           "namespace vornith::state\n{\n"
           "const char* const builtInFactoryIndexDigest = \"" + indexDigest + "\";\n"
           "const char* const builtInFactoryPackageDigest = \"" + packageDigest + "\";\n"
           "} // namespace vornith::state\n";
}

juce::String FactoryLibrary::macroCaptionsSource() const
{
    juce::String rows;

    for (size_t n = 0; n < presets.size(); ++n)
    {
        const auto& names = presets[n].macroNames;
        rows << "    { \"" << items[n].sha256 << "\", { " << quoted (names[0]) << ", " << quoted (names[1]) << ", "
             << quoted (names[2]) << ", " << quoted (names[3]) << " } },\n";
    }

    return "// Written by Tools/FactoryPresets from its bank recipe; do not edit.\n"
           "// The macro captions of the factory presets, by the SHA-256 of each file.\n"
           "#include \"State/Presets/PresetMacroRecovery.h\"\n\n"
           "namespace vornith::state\n{\nnamespace\n{\n"
           "constexpr std::array<std::array<const char*, 4>, 0> releaseCaptions {};\n"
           "constexpr std::array<ReleaseMacroIdentity, 0> releaseIdentities {};\n\n"
           "constexpr std::array<FactoryMacroNames, " + juce::String ((int) presets.size()) + "> factoryNames {{\n"
         + rows + "}};\n} // namespace\n\n"
           "const MacroCaptionTables& builtInMacroCaptionTables()\n{\n"
           "    static const MacroCaptionTables tables { releaseCaptions, releaseIdentities, factoryNames };\n"
           "    return tables;\n}\n} // namespace vornith::state\n";
}
} // namespace quarmelo::factory
