/*
 * Collects entries through chainable add calls and turns them into archive bytes in two passes.
 * The first pass writes a local header and data for each entry that has its own, noting the
 * header's offset; the second writes the directory records that refer back to those offsets,
 * followed by the end record. Overrides go into the headers as given, without being checked
 * against the data.
 */
#include "ZipFixture.h"

#include "State/Files/ContentCopy.h"

namespace quarmelo::test
{
namespace
{
// JUCE writes both integer widths in little-endian order, as ZIP requires. Values above 65535 keep
// only their low 16 bits, so 65537 becomes 1.
void put16 (juce::MemoryOutputStream& out, std::uint32_t value) { out.writeShort (static_cast<short> (value & 0xFFFFu)); }
void put32 (juce::MemoryOutputStream& out, std::uint32_t value) { out.writeInt (static_cast<int> (value)); }

std::uint32_t crcOf (const ZipFixture::Entry& entry)
{
    // A negative override means none was set, so 0 can still be forced as a wrong checksum.
    if (entry.crcOverride >= 0)
        return static_cast<std::uint32_t> (entry.crcOverride);

    vornith::state::content::Crc32 crc;
    crc.update (entry.data.getData(), entry.data.getSize());
    return crc.value();
}

std::uint32_t declaredSizeOf (const ZipFixture::Entry& entry)
{
    return static_cast<std::uint32_t> (entry.declaredSizeOverride >= 0 ? entry.declaredSizeOverride
                                                                        : (std::int64_t) entry.data.getSize());
}
} // namespace

ZipFixture& ZipFixture::add (const juce::String& name, const juce::String& text)
{
    Entry entry;
    entry.name = name;
    // The byte count leaves out the terminating null, so the stored data is exactly the text.
    entry.data.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return add (std::move (entry));
}

ZipFixture& ZipFixture::addDirectory (const juce::String& name)
{
    Entry entry;
    entry.name = name;
    entry.externalAttributes = 0x41ED0010u;
    return add (std::move (entry));
}

ZipFixture& ZipFixture::addLink (const juce::String& name, const juce::String& target)
{
    Entry entry;
    entry.name = name;
    // A link's target path is stored as the entry's data; the attributes alone mark it as a link.
    entry.data.append (target.toRawUTF8(), target.getNumBytesAsUTF8());
    entry.externalAttributes = 0xA1FFu << 16;
    return add (std::move (entry));
}

ZipFixture& ZipFixture::add (Entry entry)
{
    // Insertion order matters: an entry's position here is the index that sharesDataOf refers to.
    entries.push_back (std::move (entry));
    return *this;
}

juce::MemoryBlock ZipFixture::build (const juce::String& comment) const
{
    juce::MemoryOutputStream out;
    std::vector<std::uint32_t> offsets;

    for (const auto& entry : entries)
    {
        if (entry.sharesDataOf >= 0)
        {
            // Reusing the earlier offset keeps one offset per entry, which the second pass relies
            // on. The index must be lower than this entry's own: entry 2 may share entry 0 or 1.
            offsets.push_back (offsets[(size_t) entry.sharesDataOf]);
            continue;
        }

        offsets.push_back (static_cast<std::uint32_t> (out.getPosition()));
        const auto nameBytes = entry.name.getNumBytesAsUTF8();
        put32 (out, 0x04034b50u);
        put16 (out, 20);
        put16 (out, entry.flags);
        put16 (out, entry.method);
        put16 (out, 0);
        put16 (out, 0x21);
        put32 (out, crcOf (entry));
        // The stored size is the real byte count even when the declared size after it is
        // overridden.
        put32 (out, static_cast<std::uint32_t> (entry.data.getSize()));
        put32 (out, declaredSizeOf (entry));
        put16 (out, static_cast<std::uint32_t> (nameBytes));
        put16 (out, 0);
        out.write (entry.name.toRawUTF8(), nameBytes);
        out.write (entry.data.getData(), entry.data.getSize());
    }

    const auto directoryStart = static_cast<std::uint32_t> (out.getPosition());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto nameBytes = entry.name.getNumBytesAsUTF8();
        put32 (out, 0x02014b50u);
        put16 (out, 0x031E);
        put16 (out, 20);
        put16 (out, entry.flags);
        put16 (out, entry.method);
        put16 (out, 0);
        put16 (out, 0x21);
        // Checksum and sizes come from this entry's own fields even when its offset points at
        // another entry's data.
        put32 (out, crcOf (entry));
        put32 (out, static_cast<std::uint32_t> (entry.data.getSize()));
        put32 (out, declaredSizeOf (entry));
        put16 (out, static_cast<std::uint32_t> (nameBytes));
        put16 (out, 0);
        put16 (out, 0);
        put16 (out, 0);
        put16 (out, 0);
        put32 (out, entry.externalAttributes);
        put32 (out, offsets[i]);
        out.write (entry.name.toRawUTF8(), nameBytes);
    }

    // Measured before the end record is written, so that record isn't counted in the directory
    // size.
    const auto directorySize = static_cast<std::uint32_t> (out.getPosition()) - directoryStart;
    const auto commentBytes = comment.getNumBytesAsUTF8();
    put32 (out, 0x06054b50u);
    put16 (out, 0);
    put16 (out, 0);
    put16 (out, static_cast<std::uint32_t> (entries.size()));
    put16 (out, static_cast<std::uint32_t> (entries.size()));
    put32 (out, directorySize);
    put32 (out, directoryStart);
    put16 (out, static_cast<std::uint32_t> (commentBytes));
    out.write (comment.toRawUTF8(), commentBytes);
    return out.getMemoryBlock();
}

juce::File ZipFixture::writeTo (const juce::File& file, const juce::String& comment) const
{
    const auto bytes = build (comment);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace quarmelo::test
