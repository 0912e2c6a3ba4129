// Searches the seeds of the generated catalogue records and writes them as a C++ table.
//
//     search_catalogue_seeds <engine/data/BankCatalogue.cpp>
//
// Every record's version, bars, mood and genre are fixed by the catalogue's layout; the seed
// decides which phrase the record holds. For each record the candidates of its group are
// tried in ascending order and the first one is kept whose phrase generates, has the
// record's bars and genre (the generator's pocket), sounds in every part, keeps all its
// pitch classes in the natural minor key and stays well inside the playable pitch range.
// The same tables always give the same seeds.

#include "engine/Generator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Layout
{
    int version, bars, mood;
};

/** Version, bars and mood of every record, as the catalogue spreads them. */
Layout layoutOf (int record)
{
    if (record < 640)
    {
        static constexpr int versions[10] { 11, 10, 11, 11, 10, 11, 11, 10, 11, 13 };
        const int v = versions[record % 10];
        return { v, v == 10 ? 4 : 8, 0 };
    }
    if (record < 800)
        return (record - 640) % 5 == 4 ? Layout { 13, 8, 1 } : Layout { 10, 4, 1 };
    if (record < 1056) return { 13, 8, 2 };
    if (record < 1376) return { 13, 8, 3 };
    if (record < 1696) return { 13, 8, 4 };
    if (record < 2080) return { 13, 8, 5 };
    if (record < 2144) return { 15, 8, 1 };
    if (record < 2400) return { 15, 8, 2 };
    if (record < 2720) return { 15, 8, 3 };
    if (record < 3040) return { 15, 8, 4 };
    return { 15, 8, 5 };
}

/** Where a group's candidates start: version 11, 10 and 13 seeds count up from 13000000,
    13100000 and 13300000 + mood x 100000; version 15 seeds from 150000000 + mood x 1000000. */
std::uint64_t groupBase (const Layout& layout)
{
    switch (layout.version)
    {
        case 11: return 13000000;
        case 10: return 13100000 + (std::uint64_t) layout.mood * 500000;
        case 13: return 13300000 + (std::uint64_t) layout.mood * 100000;
        default: return 150000000 + (std::uint64_t) layout.mood * 1000000;
    }
}

/** Records whose seeds the catalogue fixes. */
const std::map<int, std::uint64_t> fixedSeeds { { 0, 13000000 }, { 1, 13100000 }, { 2079, 13800280 },
                                                { 2080, 151000000 }, { 3167, 155000070 } };

bool inMinorKey (int pitch)
{
    static constexpr bool scale[12] { true, false, true, true, false, true, false, true, true, false, true, false };
    return scale[((pitch % 12) + 12) % 12];
}

/** Whether a generated phrase is one the catalogue may hold. */
bool playable (const tralvek::Scene& scene, const Layout& layout, std::string& why)
{
    if (scene.bars != layout.bars) { why = "bars"; return false; }
    int notes = 0, longLead = 0;
    for (int w = 0; w < 3; ++w)
    {
        const auto& part = scene.parts[w];
        if (part.count < 1) { why = "silent part"; return false; }
        for (int i = 0; i < part.count; ++i)
        {
            const auto& note = part.notes[i];
            if (! inMinorKey (note.pitch)) { why = "out of key"; return false; }
            if (note.pitch < -48 || note.pitch > 48) { why = "range"; return false; }
            if (note.start < 0 || note.length < 1 || note.start + note.length > scene.bars * 3840) { why = "timing"; return false; }
            ++notes;
            if (w == 2 && note.length >= 480)
                ++longLead;
        }
    }
    if (2 * (notes + longLead) > 4158) { why = "size"; return false; }
    return true;
}

struct Quota
{
    std::map<int, int> left;
    bool take (int genre)
    {
        auto it = left.find (genre);
        if (it == left.end() || it->second <= 0)
            return false;
        --it->second;
        return true;
    }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: search_catalogue_seeds <BankCatalogue.cpp>\n");
        return 2;
    }

    // Dark records of versions 10 and 11 (576) share out their pockets so that 107 are
    // Floating Synth (genre 1); the Anthemic version 10 records take any of the five.
    Quota dark { { { 0, 118 }, { 1, 107 }, { 2, 117 }, { 3, 117 }, { 6, 117 } } };
    Quota anthemic { { { 0, 26 }, { 1, 26 }, { 2, 26 }, { 3, 25 }, { 6, 25 } } };

    std::vector<std::array<std::uint64_t, 2>> rows;   // seed, genre
    std::map<std::uint64_t, std::uint64_t> nextCandidate;
    std::set<std::uint64_t> used;
    for (const auto& [record, seed] : fixedSeeds)
        used.insert (seed);
    std::map<std::string, int> rejections;

    for (int record = 0; record < 3168; ++record)
    {
        const auto layout = layoutOf (record);
        tralvek::Request request;
        request.version = layout.version;
        request.category = layout.mood;

        auto accept = [&] (std::uint64_t seed, bool fixed) -> int
        {
            request.seed = seed;
            tralvek::Scene scene;
            std::string error;
            if (! tralvek::tryGenerate (request, scene, error))
            {
                if (fixed)
                    throw std::runtime_error ("fixed record " + std::to_string (record) + ": " + error);
                ++rejections["generator: " + error.substr (0, 40)];
                return -1;
            }
            std::string why;
            if (! playable (scene, layout, why))
            {
                if (fixed)
                    throw std::runtime_error ("fixed record " + std::to_string (record) + " is not playable: " + why);
                ++rejections[why];
                return -1;
            }
            if (layout.version == 10 || layout.version == 11)
            {
                auto& quota = layout.mood == 0 ? dark : anthemic;
                if (! quota.take (scene.pocket))
                {
                    if (fixed)
                        throw std::runtime_error ("fixed record " + std::to_string (record) + " over its genre quota");
                    ++rejections["quota"];
                    return -1;
                }
            }
            return scene.pocket;
        };

        if (auto fixed = fixedSeeds.find (record); fixed != fixedSeeds.end())
        {
            const int genre = accept (fixed->second, true);
            rows.push_back ({ fixed->second, (std::uint64_t) genre });
            continue;
        }

        const auto base = groupBase (layout);
        auto& candidate = nextCandidate.try_emplace (base, base).first->second;
        for (;; ++candidate)
        {
            if (used.count (candidate) != 0)
                continue;
            const int genre = accept (candidate, false);
            if (genre >= 0)
            {
                used.insert (candidate);
                rows.push_back ({ candidate, (std::uint64_t) genre });
                ++candidate;
                break;
            }
        }
    }

    std::ofstream out (argv[1]);
    out << "// Written by Tools/PhraseContent (search_catalogue_seeds); run the content tool, do not edit.\n"
           "#include \"engine/CatalogueTables.h\"\n\n"
           "namespace vornith::onenote\n{\n"
           "// seed, version, bars, mood, genre\n"
           "const std::array<CatalogueEntry, bankRecordCount> bankCatalogue { {\n";
    for (int record = 0; record < 3168; ++record)
    {
        const auto layout = layoutOf (record);
        out << "    { " << rows[(std::size_t) record][0] << "ull, " << layout.version << ", " << layout.bars << ", "
            << layout.mood << ", " << rows[(std::size_t) record][1] << " },\n";
    }
    out << "} };\n} // namespace vornith::onenote\n";

    for (const auto& [why, count] : rejections)
        std::fprintf (stderr, "rejected %6d: %s\n", count, why.c_str());
    return 0;
}
