/*
 * Puts art packages and order archives on disk for tests, opens them through the real readers and
 * reports how opening ended. A Written... object writes its file once, in its constructor, and
 * keeps the digest of what it wrote, so a test can alter the file afterwards and open it against
 * the old digest. The other helpers read images back as plain RGBA and count threads.
 */
#include "SkinFormatFiles.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace quarmelo::test
{
ArtPackageWriter smallArtPackage()
{
    ArtPackageWriter writer;
    writer.addPicture ({ 7, 5, 1 });
    writer.addPicture ({ 16, 3, 2 });
    writer.addPicture ({ 4, 9, 3 });
    writer.addAsset ("knob.frame.000", 0);
    writer.addAsset ("knob.frame.001", 0);
    writer.addAsset ("background", 1);
    writer.addAsset ("foreground", 2);
    return writer;
}

// file is made from scratch, so scratch has to stay declared before it: members are initialised in
// the order of declaration.
WrittenArtPackage::WrittenArtPackage (const ArtPackageLayout& layout, size_t budgetToUse, std::function<bool()> cancelToUse)
    : file (scratch.child ("art.qoblirn")), budget (budgetToUse), cancel (std::move (cancelToUse))
{
    sha256 = layout.writeTo (file);
}

std::unique_ptr<kembrot::ui::runtime::ArtPackage> WrittenArtPackage::open() const
{
    return std::make_unique<kembrot::ui::runtime::ArtPackage> (file, sha256, cancel, budget);
}

juce::String WrittenArtPackage::openRefusal() const
{
    // The opened package is dropped at once; only the refusal text is kept.
    return refusalOf ([this] { open(); });
}

WrittenOrderArchive::WrittenOrderArchive (const OrderArchiveLayout& layout, juce::Point<int> canvasToUse)
    : file (scratch.child ("orders.kwdtile")), indexSha256 (layout.indexSha256()), canvas (canvasToUse)
{
    layout.writeTo (file);
}

std::unique_ptr<vornith::skin::native::LosslessOrderArchive> WrittenOrderArchive::open (std::function<bool()> cancel) const
{
    return std::make_unique<vornith::skin::native::LosslessOrderArchive> (file, indexSha256, canvas, cancel);
}

juce::String WrittenOrderArchive::openRefusal() const
{
    return refusalOf ([this] { open(); });
}

RgbaPicture picturePixels (const juce::Image& image)
{
    RgbaPicture pixels;
    pixels.width = image.getWidth();
    pixels.height = image.getHeight();
    // Widened before multiplying, because 32768 x 32768 x 4 does not fit an int.
    pixels.bytes.resize ((size_t) pixels.width * (size_t) pixels.height * 4);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            auto* p = pixels.pixel (x, y);
            p[0] = colour.getRed();
            p[1] = colour.getGreen();
            p[2] = colour.getBlue();
            p[3] = colour.getAlpha();
        }
    }

    return pixels;
}

int runningThreads()
{
    // Linux lists one directory entry per thread here; the iterator throws where the path does not
    // exist.
    const std::filesystem::directory_iterator tasks ("/proc/self/task");
    return (int) std::distance (begin (tasks), end (tasks));
}

int runningThreadsSettlingTo (int expected)
{
    // Polls up to 1000 times, 1 ms apart, and also waits while the count is below the expected
    // one. It never fails by itself: the caller compares the count returned.
    for (int waited = 0; waited < 1000 && runningThreads() != expected; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return runningThreads();
}
} // namespace quarmelo::test
