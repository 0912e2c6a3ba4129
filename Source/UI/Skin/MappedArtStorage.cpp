#include "UI/Skin/MappedArtStorage.h"

#include "UI/Skin/SkinRefusal.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace kembrot::ui::runtime
{
namespace
{
constexpr size_t largePage = size_t (2) * 1024 * 1024;

/** A block of at least one large page is mapped as a whole number of them:
    the kernel then places it on a large-page boundary, so all of it, not
    only the large pages that happen to fit inside, is backed by them. */
size_t mappedLengthFor (size_t size)
{
    return size < largePage ? size : (size + largePage - 1) / largePage * largePage;
}
} // namespace

MappedArtStorage::MappedArtStorage (size_t sizeToMap)
{
    if (sizeToMap == 0)
        vornith::skin::refuse ("Empty artwork pixel storage");

    mappedLength = mappedLengthFor (sizeToMap);
    auto* mapping = ::mmap (nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapping == MAP_FAILED)
        throw std::bad_alloc();

    // Large pages where the system offers them: hundreds of megabytes of
    // pictures are written once, and each small page costs a fault.
    ::madvise (mapping, mappedLength, MADV_HUGEPAGE);

    base = static_cast<unsigned char*> (mapping);
    size = sizeToMap;
}

MappedArtStorage::~MappedArtStorage()
{
    ::munmap (base, mappedLength);
}

//==============================================================================
MappedArtPixelData::MappedArtPixelData (std::shared_ptr<MappedArtStorage> storageToUse, size_t offset,
                                        int pictureWidth, int pictureHeight)
    : juce::ImagePixelData (juce::Image::RGB, pictureWidth, pictureHeight),
      storage (std::move (storageToUse)),
      lineStride (mappedArtStride (pictureWidth))
{
    if (width <= 0 || height <= 0 || storage == nullptr || offset > storage->size
        || (std::uint64_t) height > (storage->size - offset) / lineStride)
        vornith::skin::refuse ("Artwork pixel span exceeds storage");

    data = storage->base + offset;
}

std::unique_ptr<juce::LowLevelGraphicsContext> MappedArtPixelData::createLowLevelContext()
{
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (juce::ImagePixelData::Ptr (this)));
}

juce::ImagePixelData::Ptr MappedArtPixelData::clone()
{
    juce::Image copy (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        std::memcpy (target.getLinePointer (y), data + (size_t) y * lineStride, (size_t) width * 3);

    return copy.getPixelData();
}

std::unique_ptr<juce::ImageType> MappedArtPixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void MappedArtPixelData::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                               juce::Image::BitmapData::ReadWriteMode mode)
{
    const auto start = (size_t) y * lineStride + (size_t) x * 3;
    bitmap.data = data + start;
    bitmap.size = lineStride * (size_t) height - start;
    bitmap.pixelFormat = juce::Image::RGB;
    bitmap.lineStride = (int) lineStride;
    bitmap.pixelStride = 3;

    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}
} // namespace kembrot::ui::runtime
