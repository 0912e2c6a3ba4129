// The macro knob manifest: its header, its four controls with their source
// ids, and the choice of frame for a knob position.

#include "UI/Skin/MatrixMacroArtwork.h"

#include "UI/Skin/CanonicalPath.h"
#include "UI/Skin/MatrixMacroFrameReading.h"
#include "UI/Skin/PngDecode.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinRefusal.h"
#include "UI/Skin/StrictJson.h"

#include <algorithm>
#include <cmath>

namespace vornith::skin::native
{
// Loading checks the manifest header, then files each control under the index it declares, so
// controls may come in any order, but the id listed here at that index must match. Frames are read
// one by one through a replaceable pair of read and decode functions. A refusal at any point
// throws, so a caller gets a complete artwork or none. Drawing goes from drawFrame through
// frameFor to nearestMacroFrame, which relies on the frames being sorted by position.
const std::array<const char*, MatrixMacroArtwork::controlCount> MatrixMacroArtwork::sourceIds {
    "r34-77211c33999c38278c4d33ad",
    "r34-527b442406e07bff96e4074b",
    "r34-c112e069d490bd116015d902",
    "r34-530bd88457c338bd7b4ba962",
};

namespace
{
// An empty function means the request cannot be cancelled; calling it untested would throw
// std::bad_function_call.
void throwIfArtworkRequestObsolete (const std::function<bool()>& cancelled)
{
    if (cancelled && cancelled())
        refuse ("Obsolete matrix artwork request");
}

/** The manifest as JSON, or void when it is not JSON at all; the header
    checks that follow then refuse it. */
juce::var manifestDocument (const juce::File& manifest)
{
    const auto bytes = readWholeSkinFile (manifest, 1, MatrixMacroArtwork::largestManifestBytes);

    if (! bytes)
        refuse ("Missing or oversized matrix macro manifest");

    try
    {
        // Only std::runtime_error is turned into a void document; other exceptions, such as a
        // failed allocation, pass through to the caller.
        return kembrot::ui::parseStrictJson (*bytes);
    }
    catch (const std::runtime_error&)
    {
        return {};
    }
}

// Fills proofOnly and sourceSceneSha256. The order of the checks decides which sentence a manifest
// with several faults gets.
void readHeader (const juce::var& document, bool allowProof, MatrixMacroArtwork& artwork)
{
    const auto& schema = document["schema"];

    if (! schema.isString() || schema.toString() != "quarmelo-matrix-macros/v1")
        refuse ("Invalid matrix macro schema");

    const auto& proofOnly = document["proofOnly"];

    // A missing flag is refused rather than read as false, so artwork cannot pass as finished
    // merely by leaving it out.
    if (! proofOnly.isBool())
        refuse ("Missing matrix macro proof status");

    artwork.proofOnly = static_cast<bool> (proofOnly);

    if (artwork.proofOnly && ! allowProof)
        refuse ("Matrix macro artwork is still a proof");

    const auto& scene = document["sourceSceneSha256"];

    if (! scene.isString() || scene.toString().length() != 64)
        refuse ("Missing macro scene identity");

    artwork.sourceSceneSha256 = scene.toString();
}

/** The control's index; a whole number written as 2.0 counts as 2. */
int controlIndex (const juce::var& value, std::array<bool, MatrixMacroArtwork::controlCount>& seen)
{
    // Anything that is not a number becomes NaN, so the one test below refuses it together with
    // infinities. A string such as "2" is not converted.
    const auto number = (value.isInt() || value.isInt64() || value.isDouble()) ? static_cast<double> (value) : std::nan ("");

    if (! std::isfinite (number) || number != std::floor (number))
        refuse ("Missing matrix macro index");

    // The range is tested first, so the lookup in seen stays inside the array. With exactly
    // controlCount controls and no index used twice, every index ends up covered.
    if (number < 0 || number >= MatrixMacroArtwork::controlCount || seen[(size_t) number])
        refuse ("Invalid matrix macro index");

    seen[(size_t) number] = true;
    return static_cast<int> (number);
}

void readControl (const juce::var& control, matrix_macro::ControlReading reading,
                  std::array<bool, MatrixMacroArtwork::controlCount>& seen, const std::function<bool()>& cancelled)
{
    const auto index = controlIndex (control["index"], seen);
    const auto& sourceId = control["sourceId"];

    // Index and id must agree, so two controls with swapped indices are refused instead of showing
    // each other's pictures.
    if (! sourceId.isString() || sourceId.toString() != MatrixMacroArtwork::sourceIds[(size_t) index])
        refuse ("Matrix macro source mismatch");

    const auto* entries = control["frames"].getArray();

    if (entries == nullptr || entries->size() != MatrixMacroArtwork::framesPerControl)
        refuse ("Matrix macro requires all 129 positions");

    auto& frames = reading.artwork.frames[(size_t) index];
    frames.reserve ((size_t) MatrixMacroArtwork::framesPerControl);

    for (int k = 0; k < MatrixMacroArtwork::framesPerControl; ++k)
    {
        // Asked before every frame, so an obsolete request costs at most the frame already being
        // read.
        throwIfArtworkRequestObsolete (cancelled);
        // Frames are appended in manifest order, and k tells readFrame which place the entry
        // holds.
        frames.push_back (matrix_macro::readFrame (entries->getReference (k), k, reading));
    }
}
} // namespace

// The default pair: the first function reads the file within the size limit, the second decodes
// its bytes as PNG. The longer load() accepts another pair in its place.
MatrixMacroArtwork::FrameAccess MatrixMacroArtwork::FrameAccess::fromDisk()
{
    return { [] (const juce::File& file) { return readWholeSkinFile (file, 1, largestFrameBytes); },
             [] (const juce::MemoryBlock& bytes) { return decodePng (bytes.getData(), bytes.getSize()); } };
}

std::shared_ptr<const MatrixMacroArtwork> MatrixMacroArtwork::load (const juce::File& manifest, bool allowProof,
                                                                    const std::function<bool()>& cancelled)
{
    return load (manifest, allowProof, cancelled, FrameAccess::fromDisk());
}

std::shared_ptr<const MatrixMacroArtwork> MatrixMacroArtwork::load (const juce::File& manifest, bool allowProof,
                                                                    const std::function<bool()>& cancelled,
                                                                    const FrameAccess& access)
{
    // Tested before the disk is touched, so a request that is already obsolete reads nothing.
    throwIfArtworkRequestObsolete (cancelled);
    const auto document = manifestDocument (manifest);
    auto artwork = std::make_shared<MatrixMacroArtwork>();
    readHeader (document, allowProof, *artwork);

    const auto* controls = document["controls"].getArray();

    if (controls == nullptr || controls->size() != controlCount)
        refuse ("Incomplete matrix macro coverage");

    const auto folder = manifest.getParentDirectory();
    const auto canonicalFolder = canonicalPath (folder);
    std::array<bool, controlCount> seen {};

    // The reading is built anew for each control with its last member empty, while the artwork
    // being filled and the seen flags are shared by all four.
    for (const auto& control : *controls)
        readControl (control, { folder, canonicalFolder, access, *artwork, std::nullopt }, seen, cancelled);

    return artwork;
}

// Needs frames in ascending position, because it searches by halving. With frames at 0, 0.5 and 1,
// position 0.6 first finds 1, then compares distances 0.4 and 0.1 and returns index 1. An empty
// list also gives 0, so callers must test for that before using the result.
size_t nearestMacroFrame (const std::vector<MatrixMacroArtwork::Frame>& frames, double position)
{
    if (frames.empty())
        return 0;

    const auto m = juce::jlimit (0.0, 1.0, position);
    const auto above = std::partition_point (frames.begin(), frames.end(),
                                             [m] (const MatrixMacroArtwork::Frame& f) { return f.position < m; });
    // When every frame lies below the position, the search ends past the list and the last frame
    // is taken.
    const auto chosen = above == frames.end() ? frames.size() - 1 : (size_t) (above - frames.begin());

    // The first frame has no lower neighbour to compare with.
    if (chosen == 0)
        return 0;

    const auto distanceAbove = (double) frames[chosen].position - m;
    const auto distanceBelow = m - (double) frames[chosen - 1].position;
    // A tie goes to the lower frame: 0.75 between 0.5 and 1 picks 0.5.
    return distanceAbove >= distanceBelow ? chosen - 1 : chosen;
}

// Returns null for an index out of range or a control without frames. Otherwise the pointer leads
// into this artwork's own list and must not outlive it.
const MatrixMacroArtwork::Frame* MatrixMacroArtwork::frameFor (int index, double position) const
{
    if (index < 0 || index >= controlCount || frames[(size_t) index].empty())
        return nullptr;

    const auto& list = frames[(size_t) index];
    return &list[nearestMacroFrame (list, position)];
}

// False means that nothing was drawn, which leaves the caller free to paint something else.
bool MatrixMacroArtwork::drawFrame (juce::Graphics& g, int index, double position, juce::Rectangle<int> area) const
{
    const auto* frame = frameFor (index, position);

    if (frame == nullptr)
        return false;

    // The picture keeps its proportions and is centred, so an area of another shape keeps
    // uncovered margins. The final false draws the image's own colours instead of using its alpha
    // as a mask for the current brush.
    g.drawImageWithin (frame->image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                       juce::RectanglePlacement::centred, false);
    return true;
}
} // namespace vornith::skin::native
