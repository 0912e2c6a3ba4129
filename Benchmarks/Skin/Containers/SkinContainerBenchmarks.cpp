// Targets: 1,000 frames of 112 x 112 decode at least 2.5 times faster on
// four workers than on one (on a machine with at least four cores); a
// 3072 x 1744 tile archive background rebuilds within 250 ms; a 240-image
// archive opens within 50 ms. Run pinned, e.g. taskset -c 2-7.

#include "ArtPackageWriter.h"
#include "OrderArchiveWriter.h"

#include "UI/Skin/ArtPackage.h"
#include "UI/Skin/LosslessOrderArchive.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{
using namespace quarmelo::test;
using kembrot::ui::runtime::ArtPackage;
using vornith::skin::native::LosslessOrderArchive;

// At 64-pixel tiles this picture is 48 tiles across and 28 down. 1744 is not a multiple of 64, so
// the last row is only 16 pixels high, and code that cuts or replaces tiles has to allow for it.
constexpr juce::Point<int> background { 3072, 1744 };
constexpr int backgroundTile = 64;

// The process id in the name keeps two benchmark programs running at once from overwriting or
// deleting each other's files.
juce::File scratchFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("quarmelo-bench-" + juce::String ((int) ::getpid()) + "-" + name);
}

/** A written file that is removed when the benchmark program ends. */
struct BenchFile
{
    // Only the path is set here. The function that owns the object writes the file later.
    explicit BenchFile (const char* name) : file (scratchFile (name)) {}
    ~BenchFile() { file.deleteFile(); }
    juce::File file;
};

/** 1,000 rotary frames of 112 x 112, as a main skin's controls carry. */
const BenchFile& framePackage (juce::String& sha256)
{
    // The benchmark library may call a benchmark function several times while it settles on an
    // iteration count. The statics let the first call write the package and later calls reuse it;
    // an empty digest means nothing has been written yet.
    static BenchFile written ("frames.qoblirn");
    static juce::String digest;

    if (digest.isEmpty())
    {
        ArtPackageWriter writer;

        // Each picture gets its own seed, 1 to 1000.
        for (int i = 0; i < 1000; ++i)
            writer.addPicture ({ 112, 112, (std::uint32_t) i + 1 });

        writer.addAssetPerChunk();
        digest = writer.layout().writeTo (written.file);
    }

    sha256 = digest;
    return written;
}

void artDecodeWorkers (benchmark::State& state)
{
    const auto workers = (int) state.range (0);

    if (juce::SystemStats::getNumCpus() < 4)
    {
        state.SkipWithError ("needs at least four cores");
        return;
    }

    juce::String sha256;
    const auto& written = framePackage (sha256);
    // At four bytes a pixel the 1,000 frames decode to about 48 MiB, well under the 512 MiB passed
    // here.
    ArtPackage package (written.file, sha256, {}, size_t (512) * 1024 * 1024);
    ::setenv ("QUARMELO_ART_DECODE_WORKERS", juce::String (workers).toRawUTF8(), 1);
    // Reports the count that decodeWorkerCount works out from the chunks, the cores and the
    // variable just set, rather than copying the benchmark's argument. The variable is
    // process-wide, so it is removed after the loop to keep it from reaching later benchmarks.
    state.counters["workers"] = ArtPackage::decodeWorkerCount (package.getChunks(), juce::SystemStats::getNumCpus(),
                                                               std::getenv ("QUARMELO_ART_DECODE_WORKERS"));

    for (auto _ : state)
        benchmark::DoNotOptimize (package.decodeOpaque ({}).images.size());

    ::unsetenv ("QUARMELO_ART_DECODE_WORKERS");
}

/** A version 1 archive holding one photograph-like 3072 x 1744 background. */
const BenchFile& backgroundArchive (juce::String& indexSha256)
{
    static BenchFile written ("background.kwdtile");
    static juce::String digest;

    if (digest.isEmpty())
    {
        OrderArchiveWriter writer (1, background.x, background.y, backgroundTile);
        writer.addImage ({ { 2, 3, 4, 0, 1 }, "", RgbaPicture (background.x, background.y, 7) });
        // The file and the digest both come from this one layout, so the digest handed to the
        // reader belongs to the index that was written.
        const auto layout = writer.layout();
        layout.writeTo (written.file);
        digest = layout.indexSha256();
    }

    indexSha256 = digest;
    return written;
}

void orderBackgroundRebuild (benchmark::State& state)
{
    juce::String sha256;
    const auto& written = backgroundArchive (sha256);
    // Opened before the loop, so that only the decoding of image 0, the archive's single picture,
    // is timed.
    const LosslessOrderArchive archive (written.file, sha256, background, {});

    for (auto _ : state)
        benchmark::DoNotOptimize (archive.decode (0, {}).getWidth());
}

/** The version 2 archive of a skin: 240 backgrounds of 3072 x 1744 that
    share one base photograph and differ where the pedals stand (24 cells
    of their own each). Built record by record; no background is decoded. */
const BenchFile& fullOrderArchive (juce::String& indexSha256)
{
    static BenchFile written ("orders.kwdtile");
    static juce::String digest;

    if (! digest.isEmpty())
    {
        indexSha256 = digest;
        return written;
    }

    const RgbaPicture base (background.x, background.y, 3);
    // Rounds up so that a partial tile at the edge still gets a cell: (3072 + 63) / 64 = 48 and
    // (1744 + 63) / 64 = 28, which makes 1,344 cells per image.
    const auto across = (background.x + backgroundTile - 1) / backgroundTile;
    const auto down = (background.y + backgroundTile - 1) / backgroundTile;
    OrderArchiveLayout layout;
    layout.version = 2;

    // Appends a tile and returns its index, which is what a cell stores. The digest is taken over
    // the raw pixels, not the compressed payload. Equal tiles are not merged here; sharing comes
    // from reusing an index.
    const auto addTile = [&layout] (const RgbaPicture& picture, int x, int y, int w, int h)
    {
        OrderTile tile;
        const auto pixels = picture.region (x, y, w, h);
        tile.payload = zlibCompress (pixels);
        tile.width = w;
        tile.height = h;
        tile.pixelDigest.loadFromHexString (sha256Hex (pixels));
        layout.tiles.push_back (std::move (tile));
        return (std::uint32_t) layout.tiles.size() - 1;
    };

    // Row by row, so the cell at (column, row) has index row * 48 + column.
    std::vector<std::uint32_t> baseCells;

    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column)
            baseCells.push_back (addTile (base, column * backgroundTile, row * backgroundTile,
                                          std::min (backgroundTile, background.x - column * backgroundTile),
                                          std::min (backgroundTile, background.y - row * backgroundTile)));

    juce::Array<juce::var> images;
    const auto orders = OrderArchiveWriter::allEngineOrders();
    int number = 0;

    // Two skins with 120 orders of five engines each give the 240 images.
    for (const auto* skin : { "silver-console", "ember-walnut" })
    {
        for (const auto& order : orders)
        {
            auto cells = baseCells;

            for (int k = 0; k < 24; ++k)
            {
                auto variant = RgbaPicture (backgroundTile, backgroundTile, (std::uint32_t) (number * 24 + k + 100));
                // The modulus is 48 * 27 = 1,296, which leaves out the 16-pixel last row, where a
                // full 64 x 64 tile would not fit. 53 shares no factor with 1,296, so the 24 cells
                // of one image are all different. For image 1 and k = 2 the cell is 7 + 106 = 113,
                // which is row 2, column 17.
                cells[(size_t) ((number * 7 + k * 53) % (across * (down - 1)))] = addTile (variant, 0, 0, backgroundTile, backgroundTile);
            }

            // Each image adds 1,344 references in the same order as its entry joins `images`; the
            // two lists must stay in step.
            layout.references.insert (layout.references.end(), cells.begin(), cells.end());

            auto entry = juce::var (new juce::DynamicObject());
            juce::Array<juce::var> engines;

            for (const auto engine : order)
                engines.add (engine);

            OrderArchiveLayout::set (entry, "engineOrder", engines);
            OrderArchiveLayout::set (entry, "skin", skin);
            OrderArchiveLayout::set (entry, "sourceSha256", juce::String::repeatedString ("a", 64));
            OrderArchiveLayout::set (entry, "rgbaSha256", juce::String::repeatedString ("b", 64));
            images.add (entry);
            ++number;
        }
    }

    layout.metadata = juce::var (new juce::DynamicObject());
    OrderArchiveLayout::set (layout.metadata, "schema", "quarmelo-lossless-order-prototype/v2");
    OrderArchiveLayout::set (layout.metadata, "canvas", juce::Array<juce::var> { background.x, background.y });
    OrderArchiveLayout::set (layout.metadata, "tileSize", backgroundTile);
    // Has to follow the loops, as the count is final only then: 1,344 shared tiles plus 240 * 24
    // of their own, 7,104 in all.
    OrderArchiveLayout::set (layout.metadata, "tileCount", (int) layout.tiles.size());
    OrderArchiveLayout::set (layout.metadata, "images", images);
    layout.writeTo (written.file);
    digest = layout.indexSha256();
    indexSha256 = digest;
    return written;
}

void orderArchiveOpen (benchmark::State& state)
{
    juce::String sha256;
    const auto& written = fullOrderArchive (sha256);

    for (auto _ : state)
    {
        // Built inside the loop, so each round times opening the file and closing it again.
        const LosslessOrderArchive archive (written.file, sha256, background, {});
        benchmark::DoNotOptimize (archive.entries().size());
    }
}
} // namespace

// Wall time is what shows the gain from more workers; the CPU time of the calling thread would
// miss work done on other threads.
BENCHMARK (artDecodeWorkers)->Arg (1)->Arg (4)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (orderBackgroundRebuild)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (orderArchiveOpen)->Unit (benchmark::kMillisecond)->UseRealTime();
