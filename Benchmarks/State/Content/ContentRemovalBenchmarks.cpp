// Target: removing one expansion skin installed by 20 packages within
// 300 ms, from the call to the returned result. Each package also holds a
// preset, so every receipt is rewritten and each skin folder (32 artwork
// files of 64 KiB) is moved away and deleted; the receipts' reading and
// rewriting and the deletions decide the time.
// Measure on an otherwise idle machine: taskset -c 2-7.

#include "ContentBenchLibrary.h"

#include "State/Content/ContentLibrary.h"
#include "State/Files/Sha256Hex.h"

#include <benchmark/benchmark.h>


namespace
{
using vornith::state::ContentLibrary;
using quarmelo::bench::object;
using quarmelo::bench::Scratch;

// Sets both how many packages are installed and how many copies the removal must report.
constexpr int packageCount = 20;
// At 64 KiB each, this is 2 MiB of artwork per package and 40 MiB over the 20 packages.
constexpr int artworkFiles = 32;
// Every package carries the skin under this same id, which is why a single removal has to visit
// all of them.
const juce::String skinId { "expansion.bench-skin" };

/** One installed package as installation leaves it: a preset and the skin,
    with a receipt whose ledger lists every file. */
class PackageWriter
{
public:
    explicit PackageWriter (juce::File packageFolder) : folder (std::move (packageFolder)) {}

    // The files are written before the receipt, because add collects the ledger that the receipt
    // contains: 34 entries, for the preset, 32 artwork files and the skin's descriptor. Call it
    // once per object; a second call would list the same paths twice.
    void write (int n)
    {
        const auto preset = "<QuarmeloPreset name=\"Preset " + juce::String (n) + "\"/>\n";
        add ("items/0.quarmelopreset", juce::MemoryBlock (preset.toRawUTF8(), preset.getNumBytesAsUTF8()));

        juce::MemoryBlock art (65536, false);

        for (int f = 0; f < artworkFiles; ++f)
        {
            // One buffer serves all the artwork. Changing its first byte makes the files of a
            // package differ from each other, so each has its own digest.
            static_cast<char*> (art.getData())[0] = (char) f;
            add ("items/1-skin/art/" + juce::String (f) + ".png", art);
        }

        const auto descriptor = "{\"id\": \"" + skinId + "\", \"name\": \"Bench Skin\"}";
        const auto descriptorSha = add ("items/1-skin/package.json",
                                        juce::MemoryBlock (descriptor.toRawUTF8(), descriptor.getNumBytesAsUTF8()));

        // The preset's path names a file, while the skin's names a folder. A folder has no digest
        // of its own here, so the skin item carries that of its package.json.
        const juce::Array<juce::var> items {
            item (1, "preset-" + juce::String (n), "Preset " + juce::String (n), "items/0.quarmelopreset",
                  vornith::state::sha256HexOfText (preset)),
            item (2, skinId, "Bench Skin", "items/1-skin", descriptorSha),
        };
        // The digest differs from package to package (it hashes "digest 0", "digest 1" and so on),
        // while the selection is the same in all.
        const auto receipt = object ({ { "format", "QUARMELO installed content" }, { "version", 1 },
                                       { "id", "bench.package-" + juce::String (n) }, { "name", "Bench Package" },
                                       { "packageVersion", "1" },
                                       { "digest", vornith::state::sha256HexOfText ("digest " + juce::String (n)) },
                                       { "selection", vornith::state::sha256HexOfText ("selection") },
                                       { "items", items }, { "files", ledger } });
        folder.getChildFile ("install.json").replaceWithText (juce::JSON::toString (receipt), false, false, "\n");
    }

private:
    // Writes one file and its ledger entry from the same bytes, and returns the digest so that an
    // item can use it without hashing again.
    juce::String add (const juce::String& path, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        const auto sha = vornith::state::sha256Hex (bytes);
        ledger.add (object ({ { "path", path }, { "bytes", (juce::int64) bytes.getSize() }, { "sha256", sha } }));
        return sha;
    }

    static juce::var item (int kind, const juce::String& id, const juce::String& name, const juce::String& path,
                           const juce::String& sha256)
    {
        return object ({ { "kind", kind }, { "id", id }, { "name", name }, { "path", path }, { "sha256", sha256 },
                         { "sourceSHA256", sha256 }, { "bytes", 1 }, { "bank", "" }, { "category", "PAD" },
                         { "author", "" }, { "comment", "" }, { "rootNote", -1 } });
    }

    juce::File folder;
    juce::Array<juce::var> ledger;
};

// Writes the packages straight to disk without going through an installation. Hashing "package 0"
// to "package 19" gives each a folder name of its own.
void installPackages (const Scratch& scratch)
{
    const auto root = ContentLibrary::rootForUser (scratch.user());

    for (int n = 0; n < packageCount; ++n)
        PackageWriter (root.getChildFile (vornith::state::sha256HexOfText ("package " + juce::String (n)))).write (n);
}

void removeSkinFromTwentyPackages (benchmark::State& state)
{
    Scratch scratch;

    for (auto _ : state)
    {
        // A removal leaves the presets and rewritten receipts behind, so each iteration clears the
        // whole content root and installs all 20 packages afresh, outside the measured time. On
        // the first pass there is nothing to clear.
        state.PauseTiming();
        ContentLibrary::rootForUser (scratch.user()).deleteRecursively();
        installPackages (scratch);
        state.ResumeTiming();

        const auto result = ContentLibrary::removeSkin (scratch.user(), skinId, {});

        // Guards the measurement: a removal that missed some of the copies would look faster than
        // it is.
        if (result.skinCount != packageCount)
            state.SkipWithError ("the removal took another number of copies");
    }
}
} // namespace

// The count is fixed because every iteration first writes 700 files untimed (34 and a receipt for
// each package), which a count chosen from the measured time would not take into account.
BENCHMARK (removeSkinFromTwentyPackages)->Unit (benchmark::kMillisecond)->Iterations (5);
