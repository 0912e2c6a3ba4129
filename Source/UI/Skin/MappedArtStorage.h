#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <memory>

namespace kembrot::ui::runtime
{
/** One anonymous private mapping that the decoded pictures of a package
    share; unmapped when the last holder lets go. Pages come from the kernel
    zeroed and untouched until written, and the whole block goes back at once
    instead of fragmenting the heap with hundreds of picture buffers. */
class MappedArtStorage
{
public:
    /** Maps `size` readable, writable bytes. Throws std::runtime_error
        "Empty artwork pixel storage" for 0 and std::bad_alloc when the
        mapping fails. */
    explicit MappedArtStorage (size_t size);
    ~MappedArtStorage();

    MappedArtStorage (const MappedArtStorage&) = delete;
    MappedArtStorage& operator= (const MappedArtStorage&) = delete;

    unsigned char* base = nullptr;
    size_t size = 0;

private:
    size_t mappedLength = 0;
};

/** Bytes one row of an RGB picture of this width takes in the storage:
    three per pixel, rounded up to a multiple of four. */
constexpr size_t mappedArtStride (int width) noexcept
{
    return ((size_t) width * 3 + 3) & ~size_t (3);
}

/** A 3-byte RGB picture over a slice of shared storage. Drawing into its
    image writes into the mapping; clone() makes an ordinary private copy. */
class MappedArtPixelData : public juce::ImagePixelData
{
public:
    MappedArtPixelData (std::shared_ptr<MappedArtStorage> storage, size_t offset, int width, int height);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override;

private:
    std::shared_ptr<MappedArtStorage> storage;
    unsigned char* data = nullptr;
    size_t lineStride = 0;
};
} // namespace kembrot::ui::runtime
