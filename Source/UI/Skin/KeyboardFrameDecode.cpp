// Decoding the 32 keyboard pictures on threads of their own: each picture is
// read and verified as an image reference, must be exactly the keyboard's
// size and fully opaque, and is kept in the form it is painted in.

#include "UI/Skin/KeyboardArtReading.h"

#include "UI/Skin/PaintImage.h"
#include "UI/Skin/SkinImageReference.h"
#include "UI/Skin/SkinRefusal.h"

#include <atomic>
#include <exception>
#include <future>

namespace vornith::skin::native::keyboard
{
namespace
{
/** What the decoding threads share: the next picture to take, the flag that
    stops them after a failure, and the gate that keeps the caller's cancel
    test to one thread at a time. */
struct SharedDecode
{
    SharedDecode (const juce::File& folderToUse, const FramesByMask& framesToUse, juce::Point<int> size,
                  const CancelTest& cancelToUse, std::array<juce::Image, KeyboardArt::frameCount>& decodedToFill)
        : folder (folderToUse), frames (framesToUse), frameSize (size), cancel (cancelToUse), decoded (decodedToFill)
    {
    }

    const juce::File& folder;
    const FramesByMask& frames;
    juce::Point<int> frameSize;
    const CancelTest& cancel;
    std::array<juce::Image, KeyboardArt::frameCount>& decoded;
    std::atomic<int> nextFrame { 0 };
    std::atomic<bool> failed { false };
    std::mutex cancelGate;

    void checkCancel()
    {
        const std::lock_guard<std::mutex> lock (cancelGate);
        throwIfObsolete (cancel);
    }
};

void requireOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    if (pixels.pixelFormat != juce::Image::ARGB)
        return;

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 255)
                refuse ("Keyboard replacement must be fully opaque");
}

juce::Image decodeFrame (SharedDecode& shared, int index, PictureScratch& scratch)
{
    const auto frameBytes = (std::uint64_t) shared.frameSize.x * (std::uint64_t) shared.frameSize.y * 4;
    std::uint64_t charged = 0;
    const auto image = readImage (shared.folder, shared.frames[(size_t) index], charged, nullptr, shared.frameSize,
                                  scratch);

    if (charged != frameBytes)
        refuse ("Keyboard decoded frame size differs");

    if (image.getWidth() != shared.frameSize.x || image.getHeight() != shared.frameSize.y)
        refuse ("Keyboard frame dimensions differ");

    requireOpaque (image);
    return image;
}

void decodeUntilDone (SharedDecode& shared)
{
    // The file and row buffers are the same size for every picture, so a
    // thread takes their memory once.
    PictureScratch scratch;

    try
    {
        while (! shared.failed)
        {
            const auto index = shared.nextFrame.fetch_add (1);

            if (index >= KeyboardArt::frameCount)
                return;

            shared.checkCancel();
            const auto image = decodeFrame (shared, index, scratch);
            shared.checkCancel();
            shared.decoded[(size_t) index] = prepareImmutablePaintImage (image);
        }
    }
    catch (...)
    {
        shared.failed = true;
        throw;
    }
}
} // namespace

std::array<juce::Image, KeyboardArt::frameCount> decodeFrames (const juce::File& folder, const FramesByMask& frames,
                                                                juce::Point<int> frameSize, int threadCount,
                                                                const CancelTest& cancel)
{
    std::array<juce::Image, KeyboardArt::frameCount> decoded;
    SharedDecode shared (folder, frames, frameSize, cancel, decoded);
    std::vector<std::future<void>> workers;
    std::exception_ptr startFailure;

    try
    {
        for (int i = 0; i < threadCount; ++i)
            workers.push_back (std::async (std::launch::async, [&shared] { decodeUntilDone (shared); }));
    }
    catch (...)
    {
        // A thread that could not be started: stop the others and report it
        // once they have ended.
        shared.failed = true;
        startFailure = std::current_exception();
    }

    std::exception_ptr firstFailure;

    for (auto& worker : workers)
    {
        try
        {
            worker.get();
        }
        catch (...)
        {
            if (firstFailure == nullptr)
                firstFailure = std::current_exception();
        }
    }

    if (firstFailure != nullptr)
        std::rethrow_exception (firstFailure);

    if (startFailure != nullptr)
        std::rethrow_exception (startFailure);

    return decoded;
}
} // namespace vornith::skin::native::keyboard
