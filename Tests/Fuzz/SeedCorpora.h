#pragma once

// The whole of a seed writer program: `<writer> <folder>` writes every
// corpus into <folder>/<corpus name>/, one file per seed. The build runs it
// for the replay tests and the timed runs alike.

#include <juce_core/juce_core.h>

#include <iostream>
#include <utility>
#include <vector>

namespace quarmelo::fuzz
{
using SeedCorpus = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

inline int writeSeedCorpora (int argc, char** argv, const std::vector<std::pair<const char*, SeedCorpus>>& corpora)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    for (const auto& [folder, seeds] : corpora)
    {
        const auto target = root.getChildFile (folder);

        if (! target.createDirectory())
            return 1;

        for (const auto& [name, bytes] : seeds)
            if (! target.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
                return 1;
    }

    return 0;
}
} // namespace quarmelo::fuzz
