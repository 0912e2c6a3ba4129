/*
 * Translates between raw fuzz bytes and effects skin input, and builds the seeds for loading and
 * for projections. A load input is three header bytes (skin, load order, select order), the
 * descriptor text and, after a zero byte, an optional composite manifest. The first call that
 * needs a skin writes all three into a folder of this process and keeps their texts, which the
 * seeds then reuse whole or damaged. Orders travel as a single number, which fuzzPositions turns
 * into positions.
 */
#include "EffectsFuzzInput.h"

#include "EffectsSkinWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace quarmelo::test
{
namespace
{
using vornith::skin::native::EffectsPositions;

constexpr std::array<const char*, 3> skinFolders { "v1/effects", "v2/effects", "silver-console/effects" };

// Skin 0 becomes version 1 without baselines, skin 1 version 2 with PNG baselines, and skin 2
// version 3 with a tile archive and the grounded option.
EffectsSkinOptions optionsFor (int skin)
{
    EffectsSkinOptions options;
    options.version = skin + 1;
    options.baselines = skin == 0 ? EffectsBaselines::none
                                  : (skin == 1 ? EffectsBaselines::pngFiles : EffectsBaselines::tileArchive);
    options.correctRailControls = skin != 0;
    options.grounded = skin == 2;
    return options;
}

/** Written on first use; the skin root of the process points at it, so
    built-in pedal sharing looks only here. */
struct FuzzSkins
{
    FuzzSkins()
    {
        // Clears what an earlier process with the same id may have left, since one that ends in a
        // trap never runs the destructor.
        root.deleteRecursively();
        ::setenv ("QUARMELO_SKIN_ROOT", root.getFullPathName().toRawUTF8(), 1);

        for (int skin = 0; skin < 3; ++skin)
        {
            EffectsSkinWriter writer (root.getChildFile (skinFolders[(size_t) skin]), optionsFor (skin));
            // The texts are read back while the writer is at hand. The second one stays empty as
            // an optional when the skin has no composite file, which callers must tell apart from
            // an empty text.
            texts[(size_t) skin].first = writer.descriptorFile.loadFileAsString();

            if (writer.compositeFile.existsAsFile())
                texts[(size_t) skin].second = writer.compositeFile.loadFileAsString();
        }
    }

    ~FuzzSkins() { root.deleteRecursively(); }

    // Declared before the texts and initialised here, so the path is ready when the constructor
    // body starts to write.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quarmelo-fuzz-effects-" + juce::String ((int) ::getpid()));
    std::array<std::pair<juce::String, std::optional<juce::String>>, 3> texts;
};

FuzzSkins& fuzzSkins()
{
    static FuzzSkins skins;
    return skins;
}

// Inverts fuzzPositions by trying each valid number. Without a match it returns 120, which
// fuzzPositions maps to an invalid set, so the result can always be encoded.
int orderNumberOf (const EffectsPositions& positions)
{
    for (int number = 0; number < 120; ++number)
        if (fuzzPositions (number) == positions)
            return number;

    return 120;
}
} // namespace

// Numbers 0 to 119 cover the 5! = 120 orders of five engines in lexicographic order; from 120 on,
// three invalid sets take turns. Any header byte therefore gives a result.
EffectsPositions fuzzPositions (int number)
{
    if (number >= 120)
    {
        // In turn: two engines at the same place, a last engine one unit short of 1168, and a
        // first engine one step of 260 left of 128.
        static constexpr std::array<EffectsPositions, 3> invalid {
            EffectsPositions { 128, 128, 388, 648, 908 }, EffectsPositions { 128, 388, 648, 908, 1167 },
            EffectsPositions { -132, 388, 648, 908, 1168 } };
        return invalid[(size_t) (number - 120) % invalid.size()];
    }

    std::array<int, 5> engineAtSlot { 0, 1, 2, 3, 4 };

    // Number 7 steps to 0 2 1 4 3, read as the engine at each slot.
    for (int i = 0; i < number; ++i)
        std::next_permutation (engineAtSlot.begin(), engineAtSlot.end());

    EffectsPositions positions {};

    // The result is indexed by engine, not by slot, so the order is inverted here. For number 7 it
    // is 128, 648, 388, 1168, 908.
    for (int slot = 0; slot < 5; ++slot)
        positions[(size_t) engineAtSlot[(size_t) slot]] = 128 + 260 * slot;

    return positions;
}

std::optional<EffectsLoadInput> decodeEffectsLoadInput (const void* data, size_t size)
{
    // Exactly three bytes are enough and give an empty descriptor.
    if (size < 3)
        return std::nullopt;

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    EffectsLoadInput input;
    input.skin = bytes[0] % 3;
    input.loadPositions = fuzzPositions (bytes[1]);
    input.selectPositions = fuzzPositions (bytes[2]);

    const auto* text = reinterpret_cast<const char*> (bytes + 3);
    const auto length = size - 3;
    // The first zero ends the descriptor. A zero as the very last byte still sets a composite, an
    // empty one, while no zero leaves it unset.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
    const auto descriptorLength = zero != nullptr ? (size_t) (zero - text) : length;
    input.descriptor = juce::String::fromUTF8 (text, (int) descriptorLength);

    // The zero lies inside the text, so this length is never negative; fromUTF8 would take a
    // negative one as a request to read up to a terminator.
    if (zero != nullptr)
        input.composite = juce::String::fromUTF8 (zero + 1, (int) (length - descriptorLength - 1));

    return input;
}

// Mirrors decodeEffectsLoadInput. Values come back unchanged only for skins 0 to 2 and order
// numbers that fit a byte.
juce::MemoryBlock encodeEffectsLoadInput (int skin, int loadOrder, int selectOrder, const juce::String& descriptor,
                                          const std::optional<juce::String>& composite)
{
    juce::MemoryBlock bytes;
    const std::uint8_t header[3] = { (std::uint8_t) skin, (std::uint8_t) loadOrder, (std::uint8_t) selectOrder };
    bytes.append (header, 3);
    // The byte count leaves out the terminator, so a zero follows only when a composite does.
    bytes.append (descriptor.toRawUTF8(), descriptor.getNumBytesAsUTF8());

    if (composite)
    {
        const char zero = 0;
        bytes.append (&zero, 1);
        bytes.append (composite->toRawUTF8(), composite->getNumBytesAsUTF8());
    }

    return bytes;
}

// The index is not checked and must be 0 to 2. The first call also writes the skins and sets the
// environment variable.
juce::File effectsFuzzSkin (int skin)
{
    return fuzzSkins().root.getChildFile (skinFolders[(size_t) skin]);
}

std::pair<juce::String, std::optional<juce::String>> writtenEffectsTexts (int skin)
{
    return fuzzSkins().texts[(size_t) skin];
}

EffectsSeeds effectsLoadSeeds()
{
    EffectsSeeds seeds;
    // Looked up once, outside the loop, because the search rebuilds each order from the start.
    const auto defaults = orderNumberOf (vornith::skin::native::EffectsSkinPackage::defaultPositions);

    for (int skin = 0; skin < 3; ++skin)
    {
        const auto [descriptor, composite] = writtenEffectsTexts (skin);
        const auto name = "skin" + juce::String (skin);
        seeds.push_back ({ name + "-default", encodeEffectsLoadInput (skin, defaults, defaults, descriptor, composite) });
        seeds.push_back ({ name + "-swap", encodeEffectsLoadInput (skin, defaults, 7, descriptor, composite) });
        seeds.push_back ({ name + "-invalid-order", encodeEffectsLoadInput (skin, 0, 120, descriptor, composite) });

        // Single faults: a cut descriptor, another schema, a cut manifest.
        seeds.push_back ({ name + "-cut", encodeEffectsLoadInput (skin, 0, 1, descriptor.substring (0, descriptor.length() / 2), composite) });
        // The digit goes in front of the old one, so v1 turns into v91.
        seeds.push_back ({ name + "-schema", encodeEffectsLoadInput (skin, 0, 1, descriptor.replace ("effects-skin/v", "effects-skin/v9"), composite) });

        if (composite)
            seeds.push_back ({ name + "-composite-cut", encodeEffectsLoadInput (skin, 0, 1, descriptor, composite->substring (0, 40)) });
    }

    return seeds;
}

EffectsSeeds effectsProjectionSeeds()
{
    EffectsSeeds seeds;

    for (int skin = 0; skin < 3; ++skin)
    {
        const auto descriptor = juce::JSON::parse (writtenEffectsTexts (skin).first);
        const std::uint8_t flags = skin == 2 ? 3 : 0; // version 3 presentation, grounded marker
        const std::uint8_t canvas[4] = { (std::uint8_t) (EffectsSkinWriter::canvasWidth & 0xff),
                                         (std::uint8_t) (EffectsSkinWriter::canvasWidth >> 8),
                                         (std::uint8_t) (EffectsSkinWriter::canvasHeight & 0xff),
                                         (std::uint8_t) (EffectsSkinWriter::canvasHeight >> 8) };

        // Seed layout: one flags byte, width and height as two little-endian bytes each, then the
        // projection as JSON on one line.
        const auto add = [&] (const juce::String& name, const juce::var& projection, std::uint8_t flagsToUse)
        {
            juce::MemoryBlock bytes (&flagsToUse, 1);
            bytes.append (canvas, 4);
            const auto text = juce::JSON::toString (projection, true);
            bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            seeds.push_back ({ name, bytes });
        };

        // The mask drops the grounded bit for the chassis, so skin 2 sends 1 here and 3 for its
        // pedals.
        add ("skin" + juce::String (skin) + "-chassis", descriptor["chassis"]["projection"], (std::uint8_t) (flags & 1));

        for (int engine = 0; engine < 5; ++engine)
        {
            const auto& pedal = descriptor["pedals"][engine];
            // Skin 0 keeps one projection on the pedal itself; the others keep a list of views,
            // from which pedal 3 takes view 3.
            const auto projection = skin == 0 ? pedal["projection"] : pedal["views"][engine]["projection"];
            add ("skin" + juce::String (skin) + "-pedal" + juce::String (engine), projection, flags);
        }
    }

    return seeds;
}
} // namespace quarmelo::test
