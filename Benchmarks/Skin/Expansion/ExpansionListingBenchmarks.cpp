// Reports the time of the two checks that run every time the installed
// expansion skins are looked at:
// - discovery of 64 bank skins, each derived from the generated built-in
//   root (about 900 listed files apiece): descriptors and manifests read,
//   listed files asked for their sizes, nothing hashed;
// - the revision key of an unchanged skin of 8192 listed files on a file
//   system whose file status is trusted (one walk, one status per file, one
//   hash of the descriptor). The "snapshots" counter says whether the
//   status road was taken; 0 means every file was hashed instead.
// Run pinned, e.g. taskset -c 2-7.

#include "GeneratedSkinRoot.h"

#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ExpansionSkinPackage.h"

#include <benchmark/benchmark.h>

namespace
{
using quarmelo::test::GeneratedExpansion;
using quarmelo::test::GeneratedSkinRoot;
using vornith::skin::native::ExpansionSkinPackage;

/** A scratch folder for the program, on the memory file system when there
    is one (its file status is trusted), removed when the program ends. */
juce::File scratchBase()
{
    const juce::File memory ("/dev/shm");
    return memory.isDirectory() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
}

struct ScratchFolder
{
    ScratchFolder() : folder (scratchBase().getNonexistentChildFile ("quarmelo-listing-bench", {})) { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

struct SixtyFourBankSkins
{
    SixtyFourBankSkins()
    {
        const GeneratedSkinRoot root (scratch.folder.getChildFile ("skins"));

        for (int i = 0; i < ExpansionSkinPackage::maximumListed; ++i)
            GeneratedExpansion (root, "expansion.bench-" + juce::String (i), "Bench " + juce::String (i))
                .writeAsBankSkin (user(), "Bank " + juce::String (i));
    }

    juce::File user() const { return scratch.folder.getChildFile ("User"); }

    ScratchFolder scratch;
};

/** One skin of 8192 listed files: the three entry points and small
    artwork files spread over 64 folders. */
struct LargeSkin
{
    LargeSkin()
    {
        const auto folder = scratch.folder.getChildFile ("skin");
        juce::Array<juce::var> rows;

        const auto add = [&] (const juce::String& path, const juce::String& content)
        {
            const auto file = folder.getChildFile (path);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (content, false, false, nullptr);

            auto* row = new juce::DynamicObject();
            row->setProperty ("path", path);
            row->setProperty ("bytes", (juce::int64) content.getNumBytesAsUTF8());
            row->setProperty ("sha256", vornith::state::sha256HexOfText (content));
            rows.add (juce::var (row));
        };

        add ("silver-console/skin.json", R"({"proofOnly": false})");
        add ("silver-console/projection.json", R"({"controls": [], "framing": {}})");
        add ("silver-console/effects/effects.json", R"({"proofOnly": false})");

        for (int i = rows.size(); i < ExpansionSkinPackage::maximumResources; ++i)
            add ("silver-console/art/" + juce::String (i % 64) + "/" + juce::String (i) + ".png",
                 "artwork " + juce::String (i));

        auto* descriptor = new juce::DynamicObject();
        descriptor->setProperty ("schema", "quarmelo-expansion-skin/v2");
        descriptor->setProperty ("id", "expansion.large");
        descriptor->setProperty ("name", "Large");
        descriptor->setProperty ("layout", "silver-console-v1");
        descriptor->setProperty ("version", 1);
        descriptor->setProperty ("main", "silver-console/skin.json");
        descriptor->setProperty ("projection", "silver-console/projection.json");
        descriptor->setProperty ("effects", "silver-console/effects/effects.json");
        descriptor->setProperty ("files", rows);
        folder.getChildFile ("package.json").replaceWithText (juce::JSON::toString (juce::var (descriptor)));

        package = ExpansionSkinPackage::read (folder);
    }

    ScratchFolder scratch;
    ExpansionSkinPackage package;
};

void BM_DiscoverSixtyFourSkins (benchmark::State& state)
{
    static const SixtyFourBankSkins skins;
    size_t listed = 0;

    for (auto _ : state)
        listed = ExpansionSkinPackage::discover (skins.user(), false).size();

    state.counters["listed"] = (double) listed;
}

void BM_SnapshotRevisionKeyOf8192Files (benchmark::State& state)
{
    static const LargeSkin skin;
    const auto art = skin.package.folder.getChildFile (skin.package.files.back().path);

    for (auto _ : state)
        benchmark::DoNotOptimize (skin.package.revisionKey ({}));

    state.counters["files"] = (double) skin.package.files.size();
    state.counters["snapshots"] = vornith::state::FileStatus::take (art, false).valid ? 1.0 : 0.0;
}

BENCHMARK (BM_DiscoverSixtyFourSkins)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK (BM_SnapshotRevisionKeyOf8192Files)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);
} // namespace
