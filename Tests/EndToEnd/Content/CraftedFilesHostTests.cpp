// Damaged or malicious files given to quarmelo-host's content and bank
// commands: each is refused with its sentence, the process exits 1 of its own
// accord under a memory ceiling, and nothing is written outside the library.
// A preset that would spin the XML reader does not stop the preset list.

#include "HostCommand.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
/** A little over what the host needs; a reader that expands without bound
    fails against it instead of taking the machine's memory. */
constexpr const char* memoryCeilingKiB = "4194304";

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define QUARMELO_ADDRESS_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define QUARMELO_ADDRESS_SANITIZER 1
#endif

/** The shell line that starts the host under the ceiling. AddressSanitizer
    reserves terabytes of address space for its shadow, so a sanitized host
    cannot start under a virtual memory limit; it takes the same ceiling as
    the sanitizer's resident-memory limit instead. */
juce::String ceilingThenExec()
{
#if QUARMELO_ADDRESS_SANITIZER
    return juce::String ("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=")
           + juce::String (juce::String (memoryCeilingKiB).getLargeIntValue() / 1024) + "\" exec \"$0\" \"$@\"";
#else
    return juce::String ("ulimit -v ") + memoryCeilingKiB + " && exec \"$0\" \"$@\"";
#endif
}

HostOutcome boundedHost (const juce::StringArray& arguments)
{
    juce::StringArray shell { "/bin/sh", "-c", ceilingThenExec(), QUARMELO_HOST };
    shell.addArray (arguments);
    return runHost (shell[0], [&shell] { auto rest = shell; rest.remove (0); return rest; }());
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** One directory record whose name, extra and comment lengths run far past
    the directory, and an end record claiming two entries: 68 bytes. */
juce::MemoryBlock recordRunningPastTheDirectory()
{
    juce::MemoryBlock bytes (68, true);
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    const auto put = [b] (size_t at, juce::uint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            b[at + (size_t) i] = (juce::uint8) (value >> (8 * i));
    };

    put (0, 0x02014b50u, 4);
    put (28, 0xFFFF, 2);
    put (30, 0xFFFF, 2);
    put (32, 0xFFFF, 2);
    put (46, 0x06054b50u, 4);
    put (46 + 8, 2, 2);
    put (46 + 10, 2, 2);
    put (46 + 12, 46, 4);
    return bytes;
}

juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytesOf (text), true), 0, name, juce::Time());

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

const juce::String spinningPreset { "<?xml version=\"1.0\"?>\n<QUARMELO_PRESET><?x?>b</QUARMELO_PRESET>\n" };

juce::String depthHiddenBehindASingleQuote()
{
    return "['\"', " + juce::String::repeatedString ("[", 1000000) + juce::String::repeatedString ("]", 1000000) + "]";
}

class CraftedFilesHost : public ::testing::Test
{
protected:
    CraftedFilesHost()
    {
        scratch.child ("Presets/User").createDirectory();
        scratch.child ("Incoming").createDirectory();
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = scratch.child ("Incoming/" + name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** Every path in the scratch folder, the library's own folder included. */
    juce::StringArray tree() const
    {
        juce::StringArray paths;

        for (const auto& entry : scratch.folder().findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                                  juce::File::FollowSymlinks::no))
            paths.add (entry.getRelativePathFrom (scratch.folder()));

        paths.sort (false);
        return paths;
    }

    /** The command is refused with the sentence, exits 1 by itself and leaves
        every folder as it was. */
    void expectRefused (const juce::StringArray& arguments, const juce::String& sentence, const char* what)
    {
        scratch.child ("Presets/QUARMELO Content").createDirectory();
        const auto before = tree();
        const auto outcome = boundedHost (arguments);
        EXPECT_EQ (outcome.exitCode, 1) << what << ": " << outcome.output;
        EXPECT_EQ (outcome.output, sentence) << what;
        EXPECT_EQ (tree(), before) << what;
    }

    ScratchFolder scratch;
    ScopedEnvironment user { "QUARMELO_PRESET_USER_FOLDER", scratch.child ("Presets/User").getFullPathName().toRawUTF8() };
    ScopedEnvironment factory { "QUARMELO_PRESET_FACTORY_FOLDER", scratch.child ("Factory").getFullPathName().toRawUTF8() };
};

/** A crafted file, the name it is written under and the sentence that refuses it. */
struct CraftedFile
{
    const char* what;
    juce::String name;
    juce::MemoryBlock bytes;
    juce::String sentence;
};

TEST_F (CraftedFilesHost, ContentInspectRefusesEachWithItsSentence)
{
    const CraftedFile cases[] {
        { "record past the directory", "Crafted.zip", recordRunningPastTheDirectory(),
          "A ZIP directory record runs past the end of the directory." },
        { "skin manifest hiding its depth", "Deep.quarmeloskin",
          zipOf ({ { "package.json", depthHiddenBehindASingleQuote() } }), "Invalid skin metadata JSON" },
        { "spinning preset in an archive", "Spin.zip", zipOf ({ { "Pads/Spin.quarmelopreset", spinningPreset } }),
          "Spin.quarmelopreset: The preset file has an unreadable structure." },
    };

    for (const auto& c : cases)
        expectRefused ({ "content", "inspect", write (c.name, c.bytes).getFullPathName() }, c.sentence, c.what);
}

TEST_F (CraftedFilesHost, BankImportRefusesEachWithItsSentence)
{
    const CraftedFile cases[] {
        { "record past the directory, as a bank", "Crafted.quarmelobank", recordRunningPastTheDirectory(),
          "A ZIP directory record runs past the end of the directory." },
        { "record past the directory, as a ZIP", "Crafted.zip", recordRunningPastTheDirectory(),
          "A ZIP directory record runs past the end of the directory." },
        { "bank manifest hiding its depth", "Deep.quarmelobank",
          zipOf ({ { "presets/0000.quarmelopreset", spinningPreset }, { "bank.json", depthHiddenBehindASingleQuote() } }),
          "This bank format is not supported." },
        // Well-formed XML that is no preset: the instruction spun the framework's own parser.
        { "spinning preset", "Spin.quarmelopreset", bytesOf (spinningPreset),
          "The preset file has an unreadable structure." },
        { "spinning preset in a ZIP", "Spin.zip", zipOf ({ { "Pads/Spin.quarmelopreset", spinningPreset } }),
          "The preset file has an unreadable structure." },
    };

    for (const auto& c : cases)
        expectRefused ({ "bank", "import", write (c.name, c.bytes).getFullPathName() }, c.sentence, c.what);
}

TEST_F (CraftedFilesHost, ASpinningPresetInTheLibraryDoesNotStopTheList)
{
    scratch.child ("Presets/User/Spin.quarmelopreset").replaceWithText (spinningPreset);
    const auto outcome = boundedHost ({ "presets", "list" });
    EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
}
} // namespace
} // namespace quarmelo::test
