/*
 * Passes a sound file's stream through unchanged except for the headers of certain metadata
 * chunks, which it overwrites in the caller's buffer after each read. A read hands its range to a
 * chunk walk over the same stream, and the walk yields one disguise at a time in file order. Reads
 * that move forward continue the walk, while a read that goes back restarts it.
 */
#include "State/Samples/HiddenMetadataInput.h"

#include <algorithm>
#include <cstring>

namespace vornith::state
{
HiddenMetadataInput::HiddenMetadataInput (std::unique_ptr<juce::InputStream> bytes) : source (std::move (bytes)) {}

juce::int64 HiddenMetadataInput::getTotalLength() { return source->getTotalLength(); }
bool HiddenMetadataInput::isExhausted() { return source->isExhausted(); }
juce::int64 HiddenMetadataInput::getPosition() { return source->getPosition(); }
bool HiddenMetadataInput::setPosition (juce::int64 position) { return source->setPosition (position); }

int HiddenMetadataInput::read (void* destination, int bytes)
{
    const auto from = source->getPosition();
    const auto got = source->read (destination, bytes);

    if (got > 0)
    {
        disguise (static_cast<char*> (destination), from, got);
        // The chunk walk runs on this same stream, so the position is put back to where the read
        // ended; otherwise the reader's next read would start wherever the walk stopped.
        source->setPosition (from + got);
    }

    return got;
}

std::optional<HiddenMetadataInput::Disguise> HiddenMetadataInput::disguiseFor (const AudioChunk& chunk)
{
    Disguise shown { chunk.start, {}, 0 };

    if (! chunk.bigEndian && chunk.length > 0 && (chunk.is ("axml") || chunk.is ("iXML") || chunk.is ("LIST")))
    {
        std::memcpy (shown.shown.data(), "JUNK", 4);
        shown.size = 4;
        return shown;
    }

    if (chunk.bigEndian && chunk.length >= 2 && (chunk.is ("MARK") || chunk.is ("COMT") || chunk.is ("cate")))
    {
        // "COMT", the chunk's own length, and a count of zero (the array's
        // last two bytes).
        std::memcpy (shown.shown.data(), "COMT", 4);
        const auto length = (juce::uint32) chunk.length;

        // Writes the length most significant byte first, as AIFF stores it: 300 becomes 00 00 01
        // 2C.
        for (int i = 0; i < 4; ++i)
            shown.shown[(size_t) (4 + i)] = (char) (length >> (8 * (3 - i)));

        shown.size = 10;
        return shown;
    }

    return std::nullopt;
}

void HiddenMetadataInput::disguise (char* bytes, juce::int64 from, int count)
{
    const auto to = from + count;

    if (walk == nullptr || from < shownUpTo)
        walkFromTheStart();

    shownUpTo = to;

    // A forward seek can jump over whole disguises; they are dropped here so that the first one
    // left ends after this read's start.
    while (pending.has_value() && pending->end() <= from)
        pending = nextDisguise();

    for (; pending.has_value() && pending->at < to; pending = nextDisguise())
    {
        // Only the overlap of read and disguise is written. With "JUNK" at 100, a read of 0 to 102
        // gets "JU" and keeps the disguise pending, and the next read from 102 gets "NK".
        for (auto i = std::max (from, pending->at); i < std::min (to, pending->end()); ++i)
            bytes[i - from] = pending->shown[(size_t) (i - pending->at)];

        // The rest of it is shown by the next read.
        if (pending->end() > to)
            break;
    }
}

void HiddenMetadataInput::walkFromTheStart()
{
    walk = std::make_unique<AudioChunkWalk> (*source);
    pending = nextDisguise();
}

std::optional<HiddenMetadataInput::Disguise> HiddenMetadataInput::nextDisguise()
{
    while (const auto chunk = walk->next())
        if (auto shown = disguiseFor (*chunk))
            return shown;

    return std::nullopt;
}
} // namespace vornith::state
