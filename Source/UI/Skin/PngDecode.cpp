/*
 * Decodes PNG bytes held in memory with libpng and makes a software image of them. The public
 * functions wrap a row buffer in a Decoding; decodeRows reads the header, sizes the buffer and
 * reads the rows; then imageOf or argbImageOf copies the pixels out. An error inside libpng jumps
 * back to the setjmp of the step under way, which returns false, and the caller gets a null image.
 */
#include "UI/Skin/PngDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace vornith::skin
{
namespace
{
struct MemoryReader
{
    const png_byte* data;
    size_t size;
    // Never passes size, so size - position cannot wrap below zero.
    size_t position;
};

void readFromMemory (png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*> (png_get_io_ptr (png));

    // png_error does not return, so nothing is copied. With 100 bytes, position 96 and a request
    // for 8, only 4 are left and decoding ends.
    if (length > reader->size - reader->position)
        png_error (png, "read past the end of the data");

    std::memcpy (out, reader->data + reader->position, length);
    reader->position += length;
}

void stopDecoding (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

struct Decoding
{
    explicit Decoding (std::vector<png_byte>& buffer) : rgba (buffer) {}

    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    // The caller's buffer, which must outlive this object; its storage can serve several decodes.
    std::vector<png_byte>& rgba;
};

/** Runs libpng over the bytes into 8-bit RGBA rows, with the transforms the
    framework's decoder asks for. No C++ object is created between the
    setjmp and the last libpng call, so an error jump skips no destructor. */
bool readRgba (png_structp png, png_infop info, MemoryReader& reader, Decoding& result)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, &reader, readFromMemory);
    png_read_info (png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &result.width, &result.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    if (bitDepth == 16)
        png_set_strip_16 (png);

    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    const bool hasTransparency = png_get_valid (png, info, PNG_INFO_tRNS) != 0;

    if (hasTransparency)
        png_set_expand (png);

    // Adds an opaque fourth byte where the file has no alpha, so both image makers can step 4
    // bytes a pixel.
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);

    // Taken from the file's own type, since after the filler every row has a fourth byte.
    result.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

    return png_get_rowbytes (png, info) == (png_size_t) result.width * 4;
}

bool readRows (png_structp png, png_infop info, std::vector<png_bytep>& rows)
{
    // A fresh setjmp is needed: the one in readRgba became invalid when that function returned.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_image (png, rows.data());
    // Reads on to the end of the PNG, so data cut off after the last row still fails.
    png_read_end (png, info);
    return true;
}

juce::Image imageOf (const Decoding& decoding)
{
    const auto width = (int) decoding.width;
    const auto height = (int) decoding.height;
    juce::Image image (decoding.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false,
                       juce::SoftwareImageType());
    const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* source = decoding.rgba.data() + (size_t) y * (size_t) width * 4;
        auto* line = target.getLinePointer (y);

        for (int x = 0; x < width; ++x, source += 4)
        {
            if (decoding.hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (line + x * target.pixelStride);
                pixel->setARGB (source[3], source[0], source[1], source[2]);
                // JUCE keeps ARGB pixels premultiplied: red 255 at alpha 128 is stored as about
                // half.
                pixel->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (line + x * target.pixelStride)->setARGB (255, source[0], source[1], source[2]);
            }
        }
    }

    return image;
}
/** The decoded rows as premultiplied ARGB, whether or not the file has
    alpha: the picture decodePng gives, converted to ARGB, in one pass. */
juce::Image argbImageOf (const Decoding& decoding)
{
    const auto width = (int) decoding.width;
    const auto height = (int) decoding.height;
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* source = decoding.rgba.data() + (size_t) y * (size_t) width * 4;
        auto* line = target.getLinePointer (y);

        // Without alpha in the file every filler byte is 255, where
        // premultiplying changes nothing.
        for (int x = 0; x < width; ++x, source += 4)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line + x * target.pixelStride);
            pixel->setARGB (source[3], source[0], source[1], source[2]);
            pixel->premultiply();
        }
    }

    return image;
}

/** Runs libpng over the bytes into `buffer`; false when they do not decode. */
bool decodeRows (const void* data, size_t size, Decoding& decoding)
{
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, stopDecoding, ignoreWarning);

    if (png == nullptr)
        return false;

    auto* info = png_create_info_struct (png);
    MemoryReader reader { static_cast<const png_byte*> (data), size, 0 };
    std::vector<png_bytep> rows;
    bool decoded = false;

    // Dividing by 4 keeps the row's byte count within a signed 32-bit int: at most 536870911
    // pixels a row. A zero size is refused as well.
    if (info != nullptr && readRgba (png, info, reader, decoding) && decoding.width > 0 && decoding.height > 0
        && decoding.width <= 0x7fff'ffff / 4 && decoding.height <= 0x7fff'ffff)
    {
        // Widening first keeps a 64-bit build from multiplying in 32 bits, where 40000 by 40000 by
        // 4 would overflow.
        decoding.rgba.resize ((size_t) decoding.width * decoding.height * 4);
        rows.resize (decoding.height);

        for (size_t y = 0; y < rows.size(); ++y)
            rows[y] = decoding.rgba.data() + y * (size_t) decoding.width * 4;

        decoded = readRows (png, info, rows);
    }

    // Reached after failed steps too, so libpng's structures are freed either way.
    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    return decoded;
}
} // namespace

juce::Image decodePng (const void* data, size_t size)
{
    std::vector<std::uint8_t> rows;
    return decodePng (data, size, rows);
}

juce::Image decodePng (const void* data, size_t size, std::vector<std::uint8_t>& buffer)
{
    Decoding decoding (buffer);
    // The image owns a copy of the pixels, so the buffer can be reused at once.
    return decodeRows (data, size, decoding) ? imageOf (decoding) : juce::Image();
}

juce::Image decodePngAsArgb (const void* data, size_t size, std::vector<std::uint8_t>& rows)
{
    Decoding decoding (rows);
    // Differs from decodePng only in the last step: a file without alpha also becomes ARGB.
    return decodeRows (data, size, decoding) ? argbImageOf (decoding) : juce::Image();
}
} // namespace vornith::skin
