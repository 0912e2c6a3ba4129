// Matching rotary frames to an order background: one difference table per
// control, added to each of its frames in a fresh mapped block.

#include "UI/Skin/OrderRailCorrection.h"

#include "UI/Skin/MappedArtStorage.h"
#include "UI/Skin/SharedPackageCache.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <mutex>
#include <exception>
#include <optional>
#include <vector>

namespace vornith::skin::native
{
namespace
{
using kembrot::ui::runtime::MappedArtPixelData;
using kembrot::ui::runtime::MappedArtStorage;
using kembrot::ui::runtime::mappedArtStride;

constexpr float baselineValue = 0.25f;

struct Rgba
{
    int red = 0, green = 0, blue = 0, alpha = 0;
};

template <typename Pixel>
Rgba rgbaOf (const std::uint8_t* pixel)
{
    const auto* typed = reinterpret_cast<const Pixel*> (pixel);
    return { typed->getRed(), typed->getGreen(), typed->getBlue(), typed->getAlpha() };
}

/** Reads pixels row by row without the per-pixel format switch of
    BitmapData::getPixelColour. Only fully opaque pixels are ever used, so a
    premultiplied ARGB pixel's channels are read as they are. */
class PixelReader
{
public:
    explicit PixelReader (const juce::Image& image) : bitmap (image, juce::Image::BitmapData::readOnly) {}

    /** Calls `visit (x, rgba)` for the `width` pixels of row `y` from `x0`. */
    template <typename Visit>
    void forRow (int x0, int y, int width, Visit&& visit) const
    {
        const auto* pixel = bitmap.getPixelPointer (x0, y);

        switch (bitmap.pixelFormat)
        {
            case juce::Image::RGB:
                for (int x = 0; x < width; ++x, pixel += bitmap.pixelStride)
                    visit (x, rgbaOf<juce::PixelRGB> (pixel));
                return;
            case juce::Image::ARGB:
                for (int x = 0; x < width; ++x, pixel += bitmap.pixelStride)
                    visit (x, rgbaOf<juce::PixelARGB> (pixel));
                return;
            case juce::Image::SingleChannel:
            case juce::Image::UnknownFormat:
            default:
                for (int x = 0; x < width; ++x)
                {
                    const auto colour = bitmap.getPixelColour (x0 + x, y);
                    visit (x, Rgba { colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha() });
                }
                return;
        }
    }

private:
    juce::Image::BitmapData bitmap;
};

void throwIfCorrectionObsolete (const CancelTest& cancelled)
{
    if (cancelled && cancelled())
        refuse ("Obsolete FX order correction");
}

/** Background minus frame 0.25, per pixel and channel, for one control. */
struct DifferenceTable
{
    int width = 0;
    int height = 0;
    std::vector<std::array<int, 3>> entries;
    bool anyDifference = false;
};

const RotaryFrame& baselineFrameOf (const ControlArt& control)
{
    if (control.frames.empty())
        refuse ("Order correction requires normalized frame032");

    const auto& frame = control.closestFrame (baselineValue);

    if (frame.value != baselineValue)
        refuse ("Order correction requires normalized frame032");

    return frame;
}

DifferenceTable measureDifference (const juce::Image& frame, const juce::Image& background,
                                   juce::Rectangle<int> target)
{
    DifferenceTable table;
    table.width = frame.getWidth();
    table.height = frame.getHeight();
    table.entries.resize ((size_t) table.width * (size_t) table.height);

    const PixelReader framePixels (frame);
    const PixelReader backgroundPixels (background);
    std::vector<Rgba> backgroundRow ((size_t) table.width);

    for (int y = 0; y < table.height; ++y)
    {
        backgroundPixels.forRow (target.getX(), target.getY() + y, table.width,
                                 [&] (int x, Rgba m) { backgroundRow[(size_t) x] = m; });
        auto* row = table.entries.data() + (size_t) y * (size_t) table.width;

        framePixels.forRow (0, y, table.width, [&] (int x, Rgba k)
        {
            const auto& m = backgroundRow[(size_t) x];

            if (k.alpha != 255 || m.alpha != 255)
                refuse ("Order correction requires fully opaque rotary support");

            auto& d = row[x];
            d = { m.red - k.red, m.green - k.green, m.blue - k.blue };
            table.anyDifference = table.anyDifference || d[0] != 0 || d[1] != 0 || d[2] != 0;
        });
    }

    return table;
}

std::uint64_t bytesAtFourPerPixel (int width, int height)
{
    return (std::uint64_t) width * (std::uint64_t) height * 4;
}

/** The whole control must fit before its block is made: the budget left,
    shared evenly among its frames, has to hold one frame at four bytes a
    pixel. */
void chargeControlBeforeAllocating (std::uint64_t decodedBytes, size_t frameCount, int width, int height)
{
    if (decodedBytes > effectsSelectionBudget || frameCount == 0)
        refuse ("FX corrected views exceed memory budget");

    const auto allowance = (effectsSelectionBudget - decodedBytes) / (std::uint64_t) frameCount;

    if (bytesAtFourPerPixel (width, height) > allowance)
        refuse ("FX corrected views exceed memory budget");
}

std::uint8_t clampedChannel (int value)
{
    return (std::uint8_t) std::clamp (value, 0, 255);
}

juce::Image correctFrame (const RotaryFrame& frame, const DifferenceTable& difference, const PixelReader& background,
                          juce::Rectangle<int> target, const std::shared_ptr<MappedArtStorage>& storage, size_t offset)
{
    if (frame.image.getWidth() != difference.width || frame.image.getHeight() != difference.height)
        refuse ("Artwork pixel span exceeds storage");

    juce::Image corrected (juce::ImagePixelData::Ptr (
        new MappedArtPixelData (storage, offset, difference.width, difference.height)));
    juce::Image::BitmapData output (corrected, juce::Image::BitmapData::writeOnly);
    const PixelReader source (frame.image);
    const bool isBaseline = frame.value == baselineValue;

    for (int y = 0; y < difference.height; ++y)
    {
        const auto* row = difference.entries.data() + (size_t) y * (size_t) difference.width;
        auto* out = output.getLinePointer (y);

        source.forRow (0, y, difference.width, [&] (int x, Rgba s)
        {
            if (s.alpha != 255)
                refuse ("Order correction state has transparent rotary support");

            const auto& d = row[x];
            reinterpret_cast<juce::PixelRGB*> (out + (size_t) x * 3)
                ->setARGB (255, clampedChannel (s.red + d[0]), clampedChannel (s.green + d[1]),
                           clampedChannel (s.blue + d[2]));
        });

        // At 0.25 the sum is the background itself; anything else means the
        // table and the frame disagree.
        if (isBaseline)
            background.forRow (target.getX(), target.getY() + y, difference.width, [&] (int x, Rgba m)
            {
                const auto* written = reinterpret_cast<const juce::PixelRGB*> (out + (size_t) x * 3);

                if (m.red != written->getRed() || m.green != written->getGreen() || m.blue != written->getBlue())
                    refuse ("FX frame032 correction differs from baseline");
            });
    }

    return corrected;
}

/** Writes the corrected frames of one control, on up to four threads for a
    large control: frames are independent, each has its own slice of the
    block. The cancel test is asked before every frame, one thread at a time. */
class FrameCorrection
{
public:
    FrameCorrection (ControlArt& controlToCorrect, const DifferenceTable& differenceTable, const PixelReader& backgroundReader,
                     juce::Rectangle<int> targetArea, std::shared_ptr<MappedArtStorage> block, size_t bytesPerFrame,
                     const CancelTest& cancelTest)
        : control (controlToCorrect), difference (differenceTable), background (backgroundReader), target (targetArea),
          storage (std::move (block)), frameBytes (bytesPerFrame), cancelled (cancelTest)
    {
    }

    /** Corrects frames 0 .. count - 1; the lowest frame that failed and what
        it threw, or nothing. */
    std::optional<std::pair<size_t, std::exception_ptr>> run (size_t count)
    {
        const auto pixels = (size_t) difference.width * (size_t) difference.height * count;
        const auto extraThreads = pixels < pixelsPerExtraThread ? 0
                                  : std::min<size_t> ({ pixels / pixelsPerExtraThread, mostExtraThreads,
                                                        (size_t) std::max (juce::SystemStats::getNumCpus() - 1, 0) });
        std::vector<std::future<void>> helpers;

        for (size_t i = 0; i < extraThreads; ++i)
            helpers.push_back (std::async (std::launch::async, [this, count] { work (count); }));

        work (count);

        for (auto& helper : helpers)
            helper.wait();

        return failure;
    }

private:
    static constexpr size_t pixelsPerExtraThread = 1 << 20;
    static constexpr size_t mostExtraThreads = 3;

    void work (size_t count)
    {
        for (auto i = next.fetch_add (1); i < count; i = next.fetch_add (1))
        {
            try
            {
                throwIfCancelled();
                auto& frame = control.frames[i];
                frame.image = correctFrame (frame, difference, background, target, storage, i * frameBytes);
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (! failure || i < failure->first)
                    failure = std::pair<size_t, std::exception_ptr> (i, std::current_exception());

                // Frames after a failure need not be written.
                next = count;
            }
        }
    }

    void throwIfCancelled()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        throwIfCorrectionObsolete (cancelled);
    }

    ControlArt& control;
    const DifferenceTable& difference;
    const PixelReader& background;
    const juce::Rectangle<int> target;
    const std::shared_ptr<MappedArtStorage> storage;
    const size_t frameBytes;
    const CancelTest& cancelled;
    std::atomic<size_t> next { 0 };
    std::mutex mutex;
    std::optional<std::pair<size_t, std::exception_ptr>> failure;
};

/** Replaces the frames of one control with corrected ones, or leaves them
    shared with the source when its 0.25 frame already matches. */
void correctControl (ControlArt& control, const juce::Image& background, const PixelReader& backgroundPixels,
                     juce::Point<int> origin, std::uint64_t& decodedBytes, const CancelTest& cancelled)
{
    throwIfCorrectionObsolete (cancelled);

    const auto& baseline = baselineFrameOf (control);
    const auto width = baseline.image.getWidth();
    const auto height = baseline.image.getHeight();
    const auto target = juce::Rectangle<int> (control.bounds.getX(), control.bounds.getY(), width, height) + origin;

    if (! baseline.image.isValid() || ! background.getBounds().contains (control.bounds + origin)
        || ! background.getBounds().contains (target))
        refuse ("FX correction crop escapes order baseline");

    const auto difference = measureDifference (baseline.image, background, target);

    if (! difference.anyDifference)
        return;

    chargeControlBeforeAllocating (decodedBytes, control.frames.size(), width, height);

    const auto frameBytes = mappedArtStride (width) * (size_t) height;
    const auto storage = std::make_shared<MappedArtStorage> (control.frames.size() * frameBytes);

    // Frames that fit the budget, checked as each frame would be in turn;
    // with the whole control charged above, every frame fits.
    size_t fitting = 0;

    while (fitting < control.frames.size()
           && decodedBytes + fitting * frameBytes + bytesAtFourPerPixel (width, height) <= effectsSelectionBudget)
        ++fitting;

    FrameCorrection job { control, difference, backgroundPixels, target, storage, frameBytes, cancelled };
    const auto firstFailure = job.run (fitting);

    // As if the frames had been written one by one: those before the first
    // failure are charged, and the failure of the lowest frame is reported.
    decodedBytes += (firstFailure ? firstFailure->first : fitting) * frameBytes;

    if (firstFailure)
        std::rethrow_exception (firstFailure->second);

    if (fitting < control.frames.size())
        refuse ("FX corrected views exceed memory budget");
}
} // namespace

std::shared_ptr<const Package> correctOrderControls (const Package& source, const juce::Image& background,
                                                     juce::Point<int> origin, std::uint64_t& decodedBytes,
                                                     const CancelTest& cancelled)
{
    auto corrected = createDeferredPackage();
    corrected->id = source.id;
    corrected->canvas = source.canvas;
    corrected->proofOnly = source.proofOnly;
    corrected->controls = source.controls;

    if (! background.isValid())
        refuse ("FX correction crop escapes order baseline");

    const PixelReader backgroundPixels (background);

    for (auto& control : corrected->controls)
        correctControl (control, background, backgroundPixels, origin, decodedBytes, cancelled);

    return corrected;
}
} // namespace vornith::skin::native
