// Matching rotary frames to an order background: one difference table per
// control, added to each of its frames in a fresh mapped block.

#include "UI/Skin/OrderRailCorrection.h"

#include "UI/Skin/IndexedWork.h"
#include "UI/Skin/MappedArtStorage.h"
#include "UI/Skin/SharedPackageCache.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <cstring>
#include <exception>
#include <utility>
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

/** Background minus frame 0.25, per pixel and channel, for one control,
    laid out as the bytes of an RGB picture so a row adds in one pass. */
struct DifferenceTable
{
    static constexpr int red = juce::PixelRGB::indexR, green = juce::PixelRGB::indexG, blue = juce::PixelRGB::indexB;

    int width = 0;
    int height = 0;
    std::vector<std::int16_t> entries;
    bool anyDifference = false;

    const std::int16_t* row (int y) const { return entries.data() + (size_t) y * (size_t) width * 3; }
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
    table.entries.resize ((size_t) table.width * (size_t) table.height * 3);

    const PixelReader framePixels (frame);
    const PixelReader backgroundPixels (background);
    std::vector<Rgba> backgroundRow ((size_t) table.width);

    for (int y = 0; y < table.height; ++y)
    {
        backgroundPixels.forRow (target.getX(), target.getY() + y, table.width,
                                 [&] (int x, Rgba m) { backgroundRow[(size_t) x] = m; });
        auto* row = table.entries.data() + (size_t) y * (size_t) table.width * 3;

        framePixels.forRow (0, y, table.width, [&] (int x, Rgba k)
        {
            const auto& m = backgroundRow[(size_t) x];

            if (k.alpha != 255 || m.alpha != 255)
                refuse ("Order correction requires fully opaque rotary support");

            auto* d = row + (size_t) x * 3;
            d[DifferenceTable::red] = (std::int16_t) (m.red - k.red);
            d[DifferenceTable::green] = (std::int16_t) (m.green - k.green);
            d[DifferenceTable::blue] = (std::int16_t) (m.blue - k.blue);
            table.anyDifference = table.anyDifference || m.red != k.red || m.green != k.green || m.blue != k.blue;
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

void addClamped (const std::uint8_t* source, const std::int16_t* difference, std::uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = (std::uint8_t) std::clamp (source[i] + difference[i], 0, 255);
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
    const juce::Image::BitmapData sourceBits (frame.image, juce::Image::BitmapData::readOnly);
    const bool isBaseline = frame.value == baselineValue;

    for (int y = 0; y < difference.height; ++y)
    {
        const auto* row = difference.row (y);
        auto* out = output.getLinePointer (y);

        // An RGB frame is opaque throughout, and its bytes line up with the
        // table's: the row adds as plain bytes.
        if (sourceBits.pixelFormat == juce::Image::RGB && sourceBits.pixelStride == 3)
            addClamped (sourceBits.getLinePointer (y), row, out, (size_t) difference.width * 3);
        else
            source.forRow (0, y, difference.width, [&] (int x, Rgba s)
            {
                if (s.alpha != 255)
                    refuse ("Order correction state has transparent rotary support");

                const auto* d = row + (size_t) x * 3;
                reinterpret_cast<juce::PixelRGB*> (out + (size_t) x * 3)
                    ->setARGB (255, clampedChannel (s.red + d[DifferenceTable::red]),
                               clampedChannel (s.green + d[DifferenceTable::green]),
                               clampedChannel (s.blue + d[DifferenceTable::blue]));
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

/** Where on the background the correction of `control` reads: its 0.25
    frame's size at the control's place. */
juce::Rectangle<int> backgroundAreaOf (const ControlArt& control, const juce::Image& baselineImage, juce::Point<int> origin)
{
    return juce::Rectangle<int> (control.bounds.getX(), control.bounds.getY(), baselineImage.getWidth(),
                                 baselineImage.getHeight())
           + origin;
}

bool sameBackgroundPixels (const juce::Image& previous, const juce::Image& background, juce::Rectangle<int> area)
{
    if (! previous.getBounds().contains (area))
        return false;

    const juce::Image::BitmapData before (previous, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData after (background, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) area.getWidth() * (size_t) before.pixelStride;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (std::memcmp (before.getPixelPointer (area.getX(), y), after.getPixelPointer (area.getX(), y), rowBytes) != 0)
            return false;

    return true;
}

/** The block every corrected frame of one view is written into, made when
    the first control needs it and sized for all of them: one block of whole
    large pages per view instead of one per control, whose ends would fall
    on small pages. Each control takes the next slice. */
class CorrectedFrameStorage
{
public:
    explicit CorrectedFrameStorage (const Package& source)
    {
        for (const auto& control : source.controls)
            if (! control.frames.empty())
            {
                const auto& baseline = control.closestFrame (baselineValue).image;
                capacity += control.frames.size() * mappedArtStride (baseline.getWidth()) * (size_t) baseline.getHeight();
            }
    }

    /** The block, and where a slice of `bytes` starts in it. */
    std::pair<std::shared_ptr<MappedArtStorage>, size_t> take (size_t bytes)
    {
        if (block == nullptr)
            block = std::make_shared<MappedArtStorage> (capacity);

        const auto offset = used;
        used += bytes;
        return { block, offset };
    }

private:
    size_t capacity = 0;
    size_t used = 0;
    std::shared_ptr<MappedArtStorage> block;
};

/** Replaces the frames of one control with corrected ones, or leaves them
    shared with the source when its 0.25 frame already matches. */
void correctControl (ControlArt& control, const juce::Image& background, const PixelReader& backgroundPixels,
                     juce::Point<int> origin, CorrectedFrameStorage& frameStorage, std::uint64_t& decodedBytes,
                     const CancelTest& cancelled)
{
    throwIfCorrectionObsolete (cancelled);

    const auto& baseline = baselineFrameOf (control);
    const auto width = baseline.image.getWidth();
    const auto height = baseline.image.getHeight();
    const auto target = backgroundAreaOf (control, baseline.image, origin);

    if (! baseline.image.isValid() || ! background.getBounds().contains (control.bounds + origin)
        || ! background.getBounds().contains (target))
        refuse ("FX correction crop escapes order baseline");

    const auto difference = measureDifference (baseline.image, background, target);

    if (! difference.anyDifference)
        return;

    chargeControlBeforeAllocating (decodedBytes, control.frames.size(), width, height);

    const auto frameBytes = mappedArtStride (width) * (size_t) height;
    const auto slice = frameStorage.take (control.frames.size() * frameBytes);
    const auto& storage = slice.first;
    const auto firstOffset = slice.second;

    // Frames that fit the budget, checked as each frame would be in turn;
    // with the whole control charged above, every frame fits.
    size_t fitting = 0;

    while (fitting < control.frames.size()
           && decodedBytes + fitting * frameBytes + bytesAtFourPerPixel (width, height) <= effectsSelectionBudget)
        ++fitting;

    // Frames are independent and each has its own slice of the block, so a
    // large control shares them among threads; the cancel test is asked
    // before every frame, one thread at a time.
    std::mutex cancelMutex;
    const auto pixels = (size_t) width * (size_t) height * fitting;
    const auto firstFailure = runIndexedWork (fitting, extraThreadsForPixels (pixels), [&] (size_t i)
    {
        {
            const std::lock_guard<std::mutex> lock (cancelMutex);
            throwIfCorrectionObsolete (cancelled);
        }

        auto& frame = control.frames[i];
        frame.image = correctFrame (frame, difference, backgroundPixels, target, storage, firstOffset + i * frameBytes);
    });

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
    CorrectedFrameStorage frameStorage (source);

    for (auto& control : corrected->controls)
        correctControl (control, background, backgroundPixels, origin, frameStorage, decodedBytes, cancelled);

    return corrected;
}

std::uint64_t mostCorrectionBytes (const Package& source)
{
    std::uint64_t most = 0;

    for (const auto& control : source.controls)
        if (! control.frames.empty())
        {
            const auto& baseline = control.closestFrame (baselineValue).image;
            most += bytesAtFourPerPixel (baseline.getWidth(), baseline.getHeight()) * control.frames.size();
        }

    return most;
}

std::shared_ptr<const Package> reuseOrderControls (const Package& source, const std::shared_ptr<const Package>& previous,
                                                   const juce::Image& previousBackground,
                                                   const juce::Image& background, juce::Point<int> origin,
                                                   std::uint64_t& decodedBytes)
{
    if (previous == nullptr || ! previousBackground.isValid() || ! background.isValid()
        || previousBackground.getBounds() != background.getBounds()
        || previousBackground.getFormat() != background.getFormat()
        || previous->controls.size() != source.controls.size())
        return nullptr;

    std::uint64_t charged = 0;

    for (size_t i = 0; i < source.controls.size(); ++i)
    {
        const auto& control = source.controls[i];
        const auto& corrected = previous->controls[i];

        if (control.frames.empty() || corrected.frames.size() != control.frames.size())
            return nullptr;

        const auto& baseline = control.closestFrame (baselineValue).image;

        if (! sameBackgroundPixels (previousBackground, background, backgroundAreaOf (control, baseline, origin)))
            return nullptr;

        // A control whose frames were copied was charged for every frame.
        if (corrected.frames.front().image != control.frames.front().image)
            charged += control.frames.size() * mappedArtStride (baseline.getWidth()) * (size_t) baseline.getHeight();
    }

    decodedBytes += charged;
    return previous;
}
} // namespace vornith::skin::native
