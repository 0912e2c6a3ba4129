/*
 * Converts one-shot audio between separate float channels and the interleaved bytes that saved
 * state carries, and packs, unpacks and checks those bytes. Storing runs through interleave and
 * compress, loading through inflate or inflateAndHash and then deinterleave, which does not judge
 * the values; validAudio and valuesInRange do that. Nothing is kept between calls, and only
 * inflateAndHash shares data between threads, through a GrowingBlockReader.
 */
#include "State/Samples/OneShotPcm.h"

#include "State/Files/Sha256Hex.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace vornith::state
{
namespace
{
constexpr float valueLimit = 64.0f;

// An empty vector passes, so valuesInRange needs no special case for mono. The limit itself is
// allowed: 64.0 passes, 64.5 fails.
bool inRange (const std::vector<float>& values) noexcept
{
    return std::all_of (values.begin(), values.end(),
                        [] (float v) { return std::isfinite (v) && std::abs (v) <= valueLimit; });
}

// memcpy means dest needs no float alignment. 1.0f has the bits 0x3F800000 and is stored as 00 00
// 80 3F on any machine.
void storeLittleEndian (char* dest, float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    bits = juce::ByteOrder::swapIfBigEndian (bits);
    std::memcpy (dest, &bits, sizeof bits);
}

float loadLittleEndian (const char* source) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, source, sizeof bits);
    bits = juce::ByteOrder::swapIfBigEndian (bits);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}
} // namespace

// An empty right channel means mono; otherwise right must be at least as long as left, whose
// length drives the loop. Three stereo frames take 3 x 2 x 4 = 24 bytes.
juce::MemoryBlock OneShotPcm::interleave (const dsp::oneshot::AudioData& audio)
{
    const bool stereo = ! audio.right.empty();
    const std::size_t frames = audio.left.size();
    const std::size_t channels = stereo ? 2 : 1;
    juce::MemoryBlock block (frames * channels * sizeof (float), false);
    auto* dest = static_cast<char*> (block.getData());

    for (std::size_t i = 0; i < frames; ++i)
    {
        storeLittleEndian (dest, audio.left[i]);
        dest += sizeof (float);
        if (stereo)
        {
            storeLittleEndian (dest, audio.right[i]);
            dest += sizeof (float);
        }
    }
    return block;
}

std::shared_ptr<dsp::oneshot::AudioData> OneShotPcm::deinterleave (const juce::MemoryBlock& pcm, int channels)
{
    const std::size_t frameBytes = sizeof (float) * (std::size_t) channels;
    // The channel test must come first: with 0 channels frameBytes is 0 and the modulo would
    // divide by zero. 20 bytes make 5 mono frames but leave 4 over in stereo, which gives null. An
    // empty block yields zero frames, not null.
    if ((channels != 1 && channels != 2) || pcm.getSize() % frameBytes != 0)
        return nullptr;

    const std::size_t frames = pcm.getSize() / frameBytes;
    auto audio = std::make_shared<dsp::oneshot::AudioData>();
    audio->left.resize (frames);
    if (channels == 2)
        audio->right.resize (frames);

    const auto* source = static_cast<const char*> (pcm.getData());
    for (std::size_t i = 0; i < frames; ++i)
    {
        audio->left[i] = loadLittleEndian (source);
        source += sizeof (float);
        if (channels == 2)
        {
            audio->right[i] = loadLittleEndian (source);
            source += sizeof (float);
        }
    }
    return audio;
}

juce::String OneShotPcm::sha256Hex (const juce::MemoryBlock& bytes)
{
    // Without the state:: prefix the call would find this method and recurse.
    return state::sha256Hex (bytes);
}

// compressed is emptied first, so it must not be the same block as pcm. Its content means nothing
// after a false return.
bool OneShotPcm::compress (const juce::MemoryBlock& pcm, juce::MemoryBlock& compressed)
{
    compressed.reset();
    {
        // Written straight into the result, sized for the worst case up
        // front, so the block is never regrown and copied.
        juce::MemoryOutputStream output (compressed, false);
        output.preallocate (compressedBound (pcm.getSize()));
        {
            // windowBits 0 selects the zlib wrapper (RFC 1950), which is
            // what saved state has always carried.
            juce::GZIPCompressorOutputStream zlib (output, 6, 0);
            if (! zlib.write (pcm.getData(), pcm.getSize()))
                return false;
            // Flushing finishes the zlib stream; nothing may be written after it.
            zlib.flush();
        }
    }
    // The size is right only once the output stream is destroyed, which trims the preallocated
    // block to the bytes written.
    return compressed.getSize() > 0;
}

juce::MemoryBlock OneShotPcm::inflate (const juce::MemoryBlock& compressed, std::size_t limit)
{
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream zlib (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);

    // Never trust the stream for its length: read into a buffer of the
    // expected size and stop there.
    juce::MemoryBlock result (limit, false);
    std::size_t filled = 0;
    // A read may return less than asked, so this repeats until the buffer is full or a read gives
    // nothing. With full reads, a limit of 2,500,000 is fetched as 1,048,576, 1,048,576 and
    // 402,848 bytes.
    while (filled < limit)
    {
        const int chunk = (int) std::min<std::size_t> (limit - filled, 1 << 20);
        const int got = zlib.read (static_cast<char*> (result.getData()) + filled, chunk);
        if (got <= 0)
            break;
        filled += (std::size_t) got;
    }
    result.setSize (filled);
    return result;
}

namespace
{
/** The front of a block another thread is still filling, read as a stream:
    a read waits until its bytes are there or the writer has finished. */
class GrowingBlockReader final : public juce::InputStream
{
public:
    explicit GrowingBlockReader (const char* block) : data (block) {}

    /** Writer: the first filled bytes are final; done says no more follow. */
    void publish (std::size_t filled, bool done)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Bytes below filled must not change from here on, because the reader copies them
            // without the lock.
            written = filled;
            finished = done;
        }
        grown.notify_one();
    }

    int read (void* dest, int bytes) override
    {
        const auto wanted = (std::size_t) std::max (bytes, 0);
        // The lock is taken only when the known bytes run out. With 262,144 bytes published and
        // reads of 65,536, the first read learns of them all and the next three need no lock.
        if (position + wanted > known)
        {
            std::unique_lock<std::mutex> lock (mutex);
            grown.wait (lock, [this, wanted] { return finished || written >= position + wanted; });
            known = written;
        }
        // Falls short of wanted only once the writer has finished. A read of 0 bytes then marks
        // the end, since isExhausted stays false.
        const auto count = std::min (wanted, known - position);
        std::memcpy (dest, data + position, count);
        position += count;
        return (int) count;
    }

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return false; }
    juce::int64 getPosition() override { return (juce::int64) position; }
    bool setPosition (juce::int64) override { return false; }

private:
    const char* data;
    std::size_t position = 0;
    std::size_t known = 0; // reader's copy of written
    std::mutex mutex;
    std::condition_variable grown;
    std::size_t written = 0;
    bool finished = false;
};
} // namespace

juce::MemoryBlock OneShotPcm::inflateAndHash (const juce::MemoryBlock& compressed, std::size_t limit,
                                              juce::String& sha256)
{
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream zlib (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock result (limit, false);
    auto* bytes = static_cast<char*> (result.getData());

    GrowingBlockReader reader (bytes);
    std::thread hasher;
    // An exception leaving a thread ends the process: the hasher's failure
    // is carried over and thrown again here once it has been joined.
    std::exception_ptr hashFailure;
    try
    {
        // The hasher uses reader, sha256 and hashFailure by reference, so it must be joined before
        // this function leaves, and neither result may be looked at before that.
        hasher = std::thread ([&reader, &sha256, &hashFailure]
        {
            try
            {
                sha256 = sha256HexOfStream (reader);
            }
            catch (...)
            {
                hashFailure = std::current_exception();
            }
        });
    }
    catch (const std::system_error&)
    {
        // No second thread: hash afterwards on this one.
    }

    std::size_t filled = 0;
    try
    {
        while (filled < limit)
        {
            // Smaller pieces than in inflate, as the hasher can start on a piece only once it is
            // published.
            const int chunk = (int) std::min<std::size_t> (limit - filled, 1 << 18);
            const int got = zlib.read (bytes + filled, chunk);
            if (got <= 0)
                break;
            filled += (std::size_t) got;
            reader.publish (filled, false);
        }
    }
    catch (...)
    {
        // Wakes a hasher still waiting for bytes; without the done flag the join would never
        // return.
        reader.publish (filled, true);
        if (hasher.joinable())
            hasher.join();
        throw;
    }
    reader.publish (filled, true);

    // Not joinable means the thread never started, so the digest is taken here from the finished
    // bytes.
    if (hasher.joinable())
        hasher.join();
    else
        sha256 = state::sha256Hex (bytes, filled);

    if (hashFailure)
        std::rethrow_exception (hashFailure);

    // Resizing can move the memory the hasher reads, so it has to follow the join.
    result.setSize (filled);
    return result;
}

bool OneShotPcm::validAudio (const dsp::oneshot::AudioData& audio)
{
    const std::size_t frames = audio.left.size();
    if (frames < 2)
        return false;

    if (audio.right.empty())
    {
        if (frames > dsp::oneshot::Sample::maxMonoFrames)
            return false;
    }
    else if (audio.right.size() != frames || frames > dsp::oneshot::Sample::maxStereoFrames)
    {
        return false;
    }
    // Scanning every value is the costly part, so it comes after the length checks.
    return valuesInRange (audio);
}

bool OneShotPcm::valuesInRange (const dsp::oneshot::AudioData& audio) noexcept
{
    return inRange (audio.left) && inRange (audio.right);
}
} // namespace vornith::state
