#pragma once

#include "ArtPackageWriter.h"
#include "OrderArchiveWriter.h"
#include "TestFolders.h"

#include "UI/Skin/ArtPackage.h"
#include "UI/Skin/LosslessOrderArchive.h"

#include <memory>

namespace quarmelo::test
{
inline constexpr size_t skinPackageBudget = size_t (512) * 1024 * 1024;

/** Three small opaque pictures (one of them named by two assets), the
    package most art tests start from and change one thing in. */
ArtPackageWriter smallArtPackage();

/** Writes a package into a scratch folder and opens it as the main skin
    reader does, with the digest of the bytes written. */
struct WrittenArtPackage
{
    WrittenArtPackage (const ArtPackageLayout& layout, size_t budget = skinPackageBudget,
                       std::function<bool()> cancel = {});

    std::unique_ptr<kembrot::ui::runtime::ArtPackage> open() const;
    /** The refusal of opening it, or "" when it opens. */
    juce::String openRefusal() const;

    ScratchFolder scratch;
    juce::File file;
    juce::String sha256;
    size_t budget;
    std::function<bool()> cancel;
};

/** Writes an order archive and opens it with its true index digest. */
struct WrittenOrderArchive
{
    WrittenOrderArchive (const OrderArchiveLayout& layout, juce::Point<int> canvas);

    std::unique_ptr<vornith::skin::native::LosslessOrderArchive> open (std::function<bool()> cancel = {}) const;
    juce::String openRefusal() const;

    ScratchFolder scratch;
    juce::File file;
    juce::String indexSha256;
    juce::Point<int> canvas;
};

/** The RGBA bytes of an image, read pixel by pixel (alpha 255 for RGB). */
RgbaPicture picturePixels (const juce::Image& image);

/** How many threads this process runs. */
int runningThreads();

/** How many threads this process runs once the count has come down to
    `expected`, or after a second: a thread leaves /proc/self/task only when
    the kernel has reaped it, which can be just after it was joined. */
int runningThreadsSettlingTo (int expected);
} // namespace quarmelo::test
