/*
 * Turns the pictures of one skin into its files on disk. The projection comes first, because the
 * digest of its bytes goes into both the manifest and the keyboard. Pictures then pass through a
 * store that hides whether they end up in one package or in separate PNG files, and that hands
 * back the references the manifest needs. The package can be written only after the last picture
 * has been added, and the manifest comes last of all, when everything it refers to is known.
 */
#include "MainPageFiles.h"

#include "SortedJson.h"

#include "ArtPackageWriter.h"
#include "EffectsSkinWriter.h"
#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"

#include "UI/Skin/ArtworkDigest.h"

namespace quarmelo::skinart
{
namespace
{
using quarmelo::test::jsonObject;
using quarmelo::test::RgbaPicture;
using quarmelo::test::setKey;

// Copies the image into tightly packed rows of four bytes per pixel. Alpha is forced to 255, so a
// translucent pixel keeps its colour but becomes opaque.
RgbaPicture rgbaOf (const juce::Image& image)
{
    RgbaPicture picture;
    picture.width = image.getWidth();
    picture.height = image.getHeight();
    picture.bytes.resize ((size_t) picture.width * (size_t) picture.height * 4);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            auto* p = picture.pixel (x, y);
            p[0] = c.getRed();
            p[1] = c.getGreen();
            p[2] = c.getBlue();
            p[3] = 255;
        }
    return picture;
}

juce::var numbers (std::initializer_list<double> values)
{
    juce::Array<juce::var> list;
    for (const auto v : values)
        list.add (v);
    return list;
}

juce::var integers (std::initializer_list<int> values)
{
    juce::Array<juce::var> list;
    for (const auto v : values)
        list.add (v);
    return list;
}

// The order is x, y, width, height, not the two corners.
juce::var rectangle (juce::Rectangle<int> r)
{
    return integers ({ r.getX(), r.getY(), r.getWidth(), r.getHeight() });
}

// Writes each corner as an [x, y] pair, in the order the quad holds them.
juce::var quadValue (const Quad& quad)
{
    juce::Array<juce::var> corners;
    for (const auto& p : quad)
        corners.add (numbers ({ p.x, p.y }));
    return corners;
}

juce::String digestOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return quarmelo::test::sha256Hex (bytes);
}

/** Where the pictures go: one art package with an asset per picture, or a
    PNG file per picture. Either way a picture becomes an image reference. */
class PictureStore
{
public:
    PictureStore (juce::File folder, bool packed) : folder (std::move (folder)), packed (packed) {}

    // The name must be unique within a skin, as it becomes either the asset id or the file name
    // under art/. The result is an object the caller may extend, as the rotary frames do with
    // their value.
    juce::var add (const juce::String& name, const juce::Image& image)
    {
        const auto picture = rgbaOf (image);
        auto reference = jsonObject();
        if (packed)
        {
            writer.addAsset (name, writer.addPicture (picture));
            setKey (reference, "assetId", name);
            return reference;
        }
        return quarmelo::test::writeReferencedFile (folder, "art/" + name + ".png", quarmelo::test::pngBytes (picture, false));
    }

    /** The manifest's "artPackage" entry, after the package is written; void
        for PNG files. */
    juce::var finish()
    {
        // A void result tells writeMainPageFiles to leave the "artPackage" entry out.
        if (! packed)
            return {};
        const auto file = folder.getChildFile ("art/main.qoblirn");
        file.getParentDirectory().createDirectory();
        auto reference = jsonObject();
        setKey (reference, "path", "art/main.qoblirn");
        // This is where the package is written; its digest comes back from the same call, so the
        // file need not be read again.
        setKey (reference, "sha256", writer.layout().writeTo (file));
        return reference;
    }

private:
    juce::File folder;
    bool packed;
    quarmelo::test::ArtPackageWriter writer;
};

/** Glass over every display: a clear pane that passes most of the screen's
    light and reflects a sheen brighter towards its top, reflection plus
    transmission within the linear maximum. */
juce::var glassOver (const juce::File& folder, const MainPagePictures& pictures)
{
    // Builds one colour table for all displays, then one plane per display with its own mask,
    // reflection and transmission.
    quarmelo::test::GlassOpticsWriter glass;
    glass.lutSize = 17;
    glass.linearMax = 1.0;
    glass.shaperStrength = 16.0;
    glass.lut = RgbaPicture (glass.lutSize * glass.lutSize, glass.lutSize, 0);
    for (int b = 0; b < glass.lutSize; ++b)
        for (int g = 0; g < glass.lutSize; ++g)
            for (int r = 0; r < glass.lutSize; ++r)
            {
                // A faintly warm, slightly compressed tone: old glass.
                const auto level = [&] (int i, float warmth) {
                    // Maps the steps 0 to 16 onto a narrower range. Red runs from 6 to 250, green
                    // to 246 and blue to 238, which lifts black slightly and tints white warm.
                    return (std::uint8_t) juce::jlimit (0, 255, juce::roundToInt ((float) i / (float) (glass.lutSize - 1) * 244.0f * warmth + 6.0f));
                };
                // The cube is laid out as 17 tiles side by side, 289 x 17 pixels: blue picks the
                // tile, red the column in it and green the row. Red 16, green 0, blue 1 lies at x
                // = 33, y = 0.
                auto* p = glass.lut.pixel (b * glass.lutSize + r, g);
                p[0] = level (r, 1.0f);
                p[1] = level (g, 0.985f);
                p[2] = level (b, 0.95f);
                p[3] = 255;
            }

    for (const auto& display : pictures.displays)
    {
        quarmelo::test::GlassPlaneFixture plane;
        plane.id = display.widget->sourceId;
        // Clipped to the canvas, since a display's enclosing rectangle may reach past it. The
        // buffers below are sized from the clipped bounds.
        plane.bounds = enclosingPixels (display.quad).getIntersection ({ 0, 0, pictures.canvas.x, pictures.canvas.y });
        const auto w = plane.bounds.getWidth(), h = plane.bounds.getHeight();
        plane.mask = RgbaPicture (w, h, 0);
        plane.reflection.resize ((size_t) w * (size_t) h * 3);
        plane.transmission.resize ((size_t) w * (size_t) h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto* m = plane.mask.pixel (x, y);
                // The mask is full over the whole rectangle, including any corners that lie
                // outside the display's quad.
                m[0] = m[1] = m[2] = m[3] = 255;
                // Falls from 0.10 in the top row to 0.02 in the bottom one. With the transmission
                // of 0.86 the sum peaks at 0.96, below linearMax. The jmax avoids dividing by zero
                // when the plane is a single row high.
                const auto sheen = 0.02f + 0.08f * (1.0f - (float) y / (float) juce::jmax (1, h - 1));
                for (int c = 0; c < 3; ++c)
                {
                    // Rows from the top, three channels side by side per pixel: with w = 10, the
                    // green of pixel (2, 1) is at (10 + 2) * 3 + 1 = 37.
                    const auto i = ((size_t) y * (size_t) w + (size_t) x) * 3 + (size_t) c;
                    plane.reflection[i] = sheen;
                    plane.transmission[i] = 0.86f;
                }
            }
        glass.planes.push_back (std::move (plane));
    }
    return glass.writeTo (folder, "glass/");
}

juce::var keyboardOf (const juce::File& folder, const KeyboardPictures& keys, juce::Point<int> canvas,
                      const juce::String& sceneDigest)
{
    quarmelo::test::KeyboardWriter writer;
    writer.canvas = canvas;
    writer.bounds = keys.bounds;
    writer.firstNote = keys.firstNote;
    writer.lastNote = keys.lastNote;
    writer.strips = keys.strips;
    writer.qualified = true;
    // The same digest that the manifest records, which ties the keyboard to this projection.
    writer.sourceSceneSha256 = sceneDigest;
    // The index is the key state's mask, so the frames must keep the order they have in the
    // pictures.
    for (size_t mask = 0; mask < 32; ++mask)
        writer.frames[mask] = rgbaOf (keys.frames[mask]);
    const auto written = writer.writeTo (folder, "keyboard/");
    auto reference = jsonObject();
    setKey (reference, "path", written.manifestPath);
    setKey (reference, "sha256", written.sha256);
    return reference;
}

// Records one widget in two coordinate systems: its frame in page units, and the quad that
// pictureQuad gives for that frame in the pictures.
juce::var projectionControl (const MeasuredWidget& widget, const MainPagePictures& pictures)
{
    auto control = jsonObject();
    setKey (control, "sourceId", widget.sourceId);
    setKey (control, "ref", widget.ref);
    auto frame = jsonObject();
    setKey (frame, "x", widget.frame.getX());
    setKey (frame, "y", widget.frame.getY());
    setKey (frame, "width", widget.frame.getWidth());
    setKey (frame, "height", widget.frame.getHeight());
    setKey (control, "frameNativeDocument", frame);
    setKey (control, "sourcePlaneQuadFullPixels", quadValue (pictureQuad (pictures, widget.frame)));
    // Written even when empty, so a widget without a parameter still has the key.
    juce::Array<juce::var> ids;
    for (const auto& id : widget.parameterIds)
        ids.add (id);
    setKey (control, "parameterIds", ids);
    return control;
}

juce::var projectionOf (LiveMainPage& page, const MainPagePictures& pictures)
{
    juce::Array<juce::var> controls;
    for (const auto& widget : page.widgets())
        controls.add (projectionControl (widget, pictures));

    auto framing = jsonObject();
    // The crop covers the full render, so no offset lies between the two.
    setKey (framing, "crop", integers ({ 0, 0, pictures.canvas.x, pictures.canvas.y }));
    setKey (framing, "fullRenderSize", integers ({ pictures.canvas.x, pictures.canvas.y }));

    auto projection = jsonObject();
    setKey (projection, "framing", framing);
    setKey (projection, "logicalCanvas", integers ({ pageWidth, pageHeight }));
    setKey (projection, "controls", controls);

    // The page returns an empty rectangle when it has no such menu, and the entry is then omitted.
    if (const auto source = page.settingsMenuSource(); ! source.isEmpty())
    {
        auto menu = jsonObject();
        setKey (menu, "sourceRect", rectangle (source));
        setKey (menu, "projectedLogicalRect", rectangle (page.settingsMenuOnPage()));
        setKey (projection, "settingsMenu", menu);
    }

    return projection;
}
} // namespace

// Stops at the first failure it detects and returns its message; files written before that point
// are left in the folder.
juce::Result writeMainPageFiles (const juce::File& skinFolder, const SkinRecipe& recipe, const MainPagePictures& pictures,
                                 LiveMainPage& page, const CanvasGeometry&)
{
    if (! skinFolder.createDirectory())
        return juce::Result::fail ("Cannot create " + skinFolder.getFullPathName());

    const auto projection = projectionOf (page, pictures);
    const auto projectionBytes = sortedJsonBytes (projection);
    // Hashes the very bytes that are written below, so the digest matches projection.json as it
    // lies on disk. Serialising a second time for the file would make that depend on identical
    // output.
    const auto sceneDigest = quarmelo::test::sha256Hex (projectionBytes);
    if (! skinFolder.getChildFile ("projection.json").replaceWithData (projectionBytes.getData(), projectionBytes.getSize()))
        return juce::Result::fail ("Cannot write projection.json");

    // Any format other than pngFiles packs the pictures.
    PictureStore store (skinFolder, recipe.mainFormat != MainPageFormat::pngFiles);
    const auto background = store.add ("background", pictures.background);

    juce::Array<juce::var> controls, required;
    for (const auto& rotary : pictures.rotaries)
    {
        juce::Array<juce::var> frames;
        for (size_t k = 0; k < rotary.frames.size(); ++k)
        {
            // The index is padded to three digits, as in "-007", so the names sort in sweep order.
            auto frame = store.add (rotary.widget->sourceId + "-" + juce::String ((int) k).paddedLeft ('0', 3), rotary.frames[k]);
            // Dividing by 128 makes the 129 positions run from 0 to 1 inclusive: frame 64 is 0.5
            // and frame 128 is 1. A different number of frames would need a different divisor.
            setKey (frame, "value", (double) k / 128.0);
            frames.add (frame);
        }
        auto control = jsonObject();
        setKey (control, "id", rotary.widget->sourceId);
        setKey (control, "bounds", rectangle (rotary.bounds));
        juce::Array<juce::var> ids;
        for (const auto& id : rotary.widget->parameterIds)
            ids.add (id);
        setKey (control, "parameterIds", ids);
        setKey (control, "frames", frames);
        controls.add (control);
        // Each rotary written is also listed as required, so the two lists always hold the same
        // ids.
        required.add (rotary.widget->sourceId);
    }

    juce::Array<juce::var> displays;
    for (const auto& display : pictures.displays)
    {
        auto object = jsonObject();
        setKey (object, "id", display.widget->sourceId);
        setKey (object, "quad", quadValue (display.quad));
        displays.add (object);
    }

    auto manifest = jsonObject();
    setKey (manifest, "schema", "quarmelo-native-skin-package/v1");
    setKey (manifest, "id", recipe.id);
    setKey (manifest, "name", recipe.displayName);
    setKey (manifest, "sourceSceneSha256", sceneDigest);
    setKey (manifest, "proofOnly", false);
    setKey (manifest, "canvas", integers ({ pictures.canvas.x, pictures.canvas.y }));
    setKey (manifest, "background", background);
    setKey (manifest, "controls", controls);
    setKey (manifest, "requiredControlIds", required);
    setKey (manifest, "displays", displays);
    // Without displays there is no glass to write, and the manifest has no "optics" entry.
    if (! pictures.displays.empty())
        setKey (manifest, "optics", glassOver (skinFolder, pictures));
    if (pictures.keyboard)
        setKey (manifest, "keyboard", keyboardOf (skinFolder, *pictures.keyboard, pictures.canvas, sceneDigest));
    setKey (manifest, "projectionFile", "projection.json");
    // Has to follow the last store.add, since the package is written here and a picture added
    // later would be missing from it.
    if (const auto package = store.finish(); ! package.isVoid())
        setKey (manifest, "artPackage", package);

    // Written after the files it names, so an earlier failure returns before a manifest pointing
    // at them is saved.
    if (! writeSortedJson (skinFolder.getChildFile ("skin.json"), manifest))
        return juce::Result::fail ("Cannot write skin.json");
    return juce::Result::ok();
}
} // namespace quarmelo::skinart
