/*
 * Turns a parsed entry of stored audio back into a shared resource, running cheap checks before
 * expensive ones. decodeResource tests property types and claimed sizes, has decodeBase64 unpack
 * the text, and only then inflates, hashes and de-interleaves the PCM. The cache is asked between
 * unpacking and inflating, because it is compared against the unpacked bytes. A refusal leaves
 * through fail, which sets the caller's error and returns null.
 */
#include "State/Samples/OneShotPayloadAudio.h"

#include "State/Files/Sha256Hex.h"
#include "State/Samples/OneShotPcm.h"
#include "State/Samples/OneShotPlaybackCodec.h"
#include "State/Samples/OneShotResourceCache.h"

#include <array>
#include <cstdint>

namespace vornith::state
{
namespace
{
std::nullptr_t fail (juce::String& error, const char* sentence)
{
    error = juce::String (juce::CharPointer_UTF8 (sentence));
    return nullptr;
}

constexpr std::uint8_t notBase64 = 0xff;

/** The value of every standard Base64 character, notBase64 for all others. */
constexpr std::array<std::uint8_t, 256> base64Values = []
{
    std::array<std::uint8_t, 256> values {};
    // Filling comes first: a character left at the default 0 would read as a valid A.
    values.fill (notBase64);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        values[(std::size_t) (unsigned char) alphabet[i]] = i;
    return values;
}();

bool base64Character (juce::juce_wchar c) noexcept
{
    return c < 256 && base64Values[(std::size_t) c] != notBase64;
}
} // namespace

bool OneShotPayloadAudio::decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes)
{
    // The loops below use table values without looking for notBase64, so they rely on this test.
    // On refusal bytes is left as it was.
    if (! strictBase64 (text))
        return false;

    // A stored sample is up to 22 million characters: one pass over a table,
    // straight into a block of the exact size (the same bytes as
    // juce::Base64, including which bits of a padded group are dropped).
    const auto* source = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const auto length = text.getNumBytesAsUTF8();
    // A non-empty text that passed has at least four characters, so the last two can be read.
    // Eight characters ending in one = give 8 / 4 * 3 - 1 = 5 bytes.
    const std::size_t padding = length == 0 ? 0 : (std::size_t) (source[length - 1] == '=') + (std::size_t) (source[length - 2] == '=');
    bytes.setSize (length / 4 * 3 - padding, false);
    auto* dest = static_cast<std::uint8_t*> (bytes.getData());

    // Rounds down to leave a padded group out: length 8 with padding 1 gives 7 / 4 = 1 whole
    // group, after which source stands at the last group.
    const std::size_t wholeGroups = (length - padding) / 4;
    for (std::size_t group = 0; group < wholeGroups; ++group, source += 4, dest += 3)
    {
        const std::uint32_t bits = ((std::uint32_t) base64Values[source[0]] << 18)
                                 | ((std::uint32_t) base64Values[source[1]] << 12)
                                 | ((std::uint32_t) base64Values[source[2]] << 6) | base64Values[source[3]];
        dest[0] = (std::uint8_t) (bits >> 16);
        dest[1] = (std::uint8_t) (bits >> 8);
        dest[2] = (std::uint8_t) bits;
    }

    if (padding > 0)
    {
        const auto a = base64Values[source[0]];
        const auto b = base64Values[source[1]];
        // Two characters carry 12 bits, of which the first 8 are kept: TQ== gives 19 and 16, so 76
        // | 1 = 77.
        dest[0] = (std::uint8_t) ((a << 2) | (b >> 4));
        if (padding == 1)
            dest[1] = (std::uint8_t) ((b << 4) | (base64Values[source[2]] >> 2));
    }
    return true;
}

bool OneShotPayloadAudio::strictBase64 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();
    if (length % 4 != 0)
        return false;

    // Up to two "=" may close the text and nothing may follow them.
    std::size_t padding = 0;
    // Comparing padding with length stops the index going below zero on empty text, which is
    // accepted. A third = is left to the loop below, which refuses it.
    while (padding < 2 && padding < length && bytes[length - 1 - padding] == '=')
        ++padding;

    for (std::size_t i = 0; i < length - padding; ++i)
        if (! base64Character ((juce::juce_wchar) (unsigned char) bytes[i]))
            return false;
    return true;
}

std::shared_ptr<const OneShotAudioResource> OneShotPayloadAudio::decodeResource (const juce::var& entry, juce::String& error)
{
    const auto& framesValue = entry.getProperty ("frames", {});
    const auto& channelsValue = entry.getProperty ("channels", {});
    const auto& shaValue = entry.getProperty ("sha256", {});
    const auto& pcmValue = entry.getProperty ("pcm", {});
    if (! OneShotPlaybackCodec::isInteger (framesValue) || ! OneShotPlaybackCodec::isInteger (channelsValue)
        || ! shaValue.isString() || ! pcmValue.isString())
        return fail (error, "Invalid One-Shot audio description.");

    const auto frames = (juce::int64) framesValue;
    const auto channels = (juce::int64) channelsValue;
    const auto sha256 = shaValue.toString();
    const auto pcmText = pcmValue.toString();
    // Channels are tested before serving as a divisor, and dividing the limit avoids a product
    // that could overflow on a huge frame count. At the 16 MiB named below, stereo allows 16777216
    // / 8 = 2097152 frames.
    if (frames < 2 || (channels != 1 && channels != 2)
        || frames > (juce::int64) OneShotPcm::maxPcmBytes / (4 * channels) || ! isSha256Hex (sha256)
        || pcmText.length() > maxPcmCharacters)
        return fail (error, "A One-Shot exceeds the 16 MiB decoded audio limit.");

    juce::MemoryBlock compressed;
    if (! decodeBase64 (pcmText, compressed) || compressed.getSize() > OneShotAudioResource::maxCompressedBytes)
        return fail (error, "Invalid One-Shot base64 data.");

    // The same audio read again (undo, a second instance, an unchanged set)
    // is already interned: one comparison instead of inflating and hashing.
    const auto key = OneShotResourceCache::resourceKey (sha256, (std::size_t) frames, (int) channels);
    // The key is built only from what the entry claims, so the stored bytes must match too.
    // Different bytes under the same key go on to the full check.
    if (auto cached = OneShotResourceCache::cachedResource (key); cached != nullptr && cached->compressedPcm() == compressed)
        return cached;

    const auto expectedBytes = (std::size_t) (frames * channels) * sizeof (float);
    juce::String inflatedSha256;
    // The limit is one byte above the expected size so that an overlong stream shows up as a wrong
    // size instead of being cut to fit: 100 stereo frames expect 800 bytes and allow 801.
    const auto pcm = OneShotPcm::inflateAndHash (compressed, expectedBytes + 1, inflatedSha256);
    if (pcm.getSize() != expectedBytes || inflatedSha256 != sha256)
        return fail (error, "The One-Shot audio failed its bounded size or checksum check.");

    auto audio = OneShotPcm::deinterleave (pcm, (int) channels);
    if (audio == nullptr || ! OneShotPcm::validAudio (*audio))
        return fail (error, "One-Shot audio must contain finite samples within +/-64.");

    auto resource = std::make_shared<OneShotAudioResource>();
    resource->audio = std::move (audio);
    resource->sha256 = sha256;
    resource->setCompressedPcm (std::move (compressed));
    fillWaveform (*resource);
    return OneShotResourceCache::internResource (std::move (resource));
}
} // namespace vornith::state
