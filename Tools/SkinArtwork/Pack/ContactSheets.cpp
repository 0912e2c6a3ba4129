/*
 * Turns finished skin artwork into PNG sheets for people to look at, reading it through the skin
 * package loaders. Each sheet takes three steps: a loader opens a manifest, a draw function paints
 * what it holds into a software image, and writePng saves the image and adds the file to a list.
 * That list passes by reference through the helpers and becomes the result. A failure to load or
 * write is thrown as std::runtime_error, so sheets written before it stay on disk but are not
 * reported.
 */
#include "ContactSheets.h"


#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/KeyboardArt.h"
#include "UI/Skin/MatrixMacroArtwork.h"
#include "UI/Skin/Package.h"
#include "UI/Skin/SkinId.h"
#include "UI/Skin/SkinManifests.h"

#include <juce_graphics/juce_graphics.h>

#include <stdexcept>

namespace quarmelo::skinart
{
namespace native = vornith::skin::native;

namespace
{
// An upper limit: a narrower canvas keeps its own size and is not enlarged.
constexpr int sheetWidth = 1536;
constexpr int positionsShown = 9;
constexpr int knobsShown = 8;
const juce::Colour sheetBackground { 0xff2b2d2e };

[[noreturn]] void fail (const juce::String& text)
{
    throw std::runtime_error (text.toStdString());
}

// The loaders take a digest beside the path; it is computed from the very file about to be opened.
juce::String digestOf (const juce::File& file)
{
    return kembrot::ui::runtime::artworkFileSha256 (file);
}

// Encodes in memory first, so a failed encode leaves an existing file untouched. Only a file that
// was written joins the list.
void writePng (const juce::Image& image, const juce::File& file, juce::Array<juce::File>& written)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png) || ! file.replaceWithData (png.getData(), png.getDataSize()))
        fail ("cannot write " + file.getFullPathName());
    written.add (file);
}

/** The C major triad and the octave above middle C, so a few keys are down. */
native::KeyboardArt::HeldNotes heldChord()
{
    native::KeyboardArt::HeldNotes held {};
    for (auto note : { 60, 64, 67, 72 })
        held[(size_t) note] = true;
    return held;
}

/** An empty picture of a canvas at most the sheet's width, and a context
    that draws into it in canvas pixels. */
struct ScaledSheet
{
    // A canvas of 3072 x 1000 gets scale 0.5 and an image of 1536 x 500; one of 1000 x 600 keeps
    // scale 1. The jmax calls keep the division and the image size valid for an empty canvas.
    explicit ScaledSheet (juce::Point<int> canvas)
        : scale (juce::jmin (1.0f, (float) sheetWidth / (float) juce::jmax (1, canvas.x))),
          image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) canvas.x * scale)),
                 juce::jmax (1, juce::roundToInt ((float) canvas.y * scale)), true, juce::SoftwareImageType()),
          g (image)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.addTransform (juce::AffineTransform::scale (scale));
    }

    // Members are built in this order: the image size needs the scale, and the context needs the
    // image.
    float scale;
    juce::Image image;
    juce::Graphics g;
};

// Layers go from back to front, with the foreground last so that it lies over controls and keys.
juce::Image drawMainPage (const native::Package& page)
{
    ScaledSheet sheet (page.canvas);
    auto& g = sheet.g;
    page.drawBackground (g);
    for (const auto& control : page.controls)
        page.drawControl (g, control.id, 0.5f);
    if (page.keyboard != nullptr)
        page.keyboard->draw (g, heldChord());
    page.drawForeground (g);
    return sheet.image;
}

/** Rows of controls, each shown at positions 0, 1/8 ... 1 from its own
    frames, so a pointer that does not follow the value shows at a glance. */
juce::Image drawKnobSheet (const native::Package& page)
{
    const auto rows = juce::jmin (knobsShown, (int) page.controls.size());
    // One square cell serves the whole sheet, as large as the widest or tallest control shown and
    // at least 8 pixels.
    int cell = 8;
    for (int row = 0; row < rows; ++row)
        cell = juce::jmax (cell, page.controls[(size_t) row].bounds.getWidth(), page.controls[(size_t) row].bounds.getHeight());

    juce::Image image (juce::Image::RGB, juce::jmax (1, cell * positionsShown), juce::jmax (1, cell * rows), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (sheetBackground);

    for (int row = 0; row < rows; ++row)
    {
        const auto& control = page.controls[(size_t) row];
        for (int column = 0; column < positionsShown; ++column)
        {
            // Column 4 asks for 4 / 8 = 0.5. The frame is drawn unscaled from the cell's top left
            // corner.
            const auto& frame = control.closestFrame ((float) column / (float) (positionsShown - 1));
            g.drawImageAt (frame.image, column * cell, row * cell);
        }
    }
    return image;
}

juce::Image drawPedalBoard (const native::EffectsSkinPackage& board)
{
    ScaledSheet sheet (board.canvas);
    auto& g = sheet.g;
    // A valid orderBaseline is the backdrop in place of the chassis; with neither, the backdrop
    // stays black.
    if (board.orderBaseline.isValid())
        g.drawImageAt (board.orderBaseline, 0, 0);
    else if (board.chassis != nullptr)
        board.chassis->drawBackground (g);

    for (const auto& pedal : board.pedals)
    {
        // A corrected view takes precedence over the plain one; a pedal with neither is skipped.
        const auto view = pedal.correctedView != nullptr ? pedal.correctedView : pedal.view;
        if (view == nullptr)
            continue;
        // setOrigin moves the current origin, so without restoring it after each pedal the offsets
        // would add up.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (pedal.rasterOrigin);
        view->drawBackground (g);
        for (const auto& control : view->controls)
            view->drawControl (g, control.id, 0.5f);
        view->drawForeground (g);
    }
    return sheet.image;
}

juce::Image drawMacroSheet (const native::MatrixMacroArtwork& artwork)
{
    // Unlike the knob sheet, the cell is sized from the frame images themselves, over all stored
    // positions and not just the nine shown.
    int cell = 8;
    for (const auto& frames : artwork.frames)
        for (const auto& frame : frames)
            cell = juce::jmax (cell, frame.image.getWidth(), frame.image.getHeight());

    juce::Image image (juce::Image::RGB, cell * positionsShown, cell * native::MatrixMacroArtwork::controlCount, true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (sheetBackground);
    for (int index = 0; index < native::MatrixMacroArtwork::controlCount; ++index)
        for (int column = 0; column < positionsShown; ++column)
            artwork.drawFrame (g, index, (double) column / (positionsShown - 1), { column * cell, index * cell, cell, cell });
    return image;
}

// Runs a loader and puts the name of what was being opened in front of its error. fail never
// returns, so the catch path needs no value and the return type follows from load alone.
template <typename Load>
auto opened (const juce::String& what, Load&& load)
{
    try
    {
        return load();
    }
    catch (const std::exception& e)
    {
        fail (what + ": " + juce::String::fromUTF8 (e.what()));
    }
}

void writeSkinSheets (const juce::File& manifest, const juce::File& effects, const juce::String& name,
                      const juce::File& out, juce::Array<juce::File>& written)
{
    const auto page = opened (name, [&] { return native::Package::load (manifest, digestOf (manifest), {}); });
    writePng (drawMainPage (*page), out.getChildFile (name + "-main.png"), written);
    writePng (drawKnobSheet (*page), out.getChildFile (name + "-knobs.png"), written);

    // Effects are optional: a default juce::File or a missing one just leaves out the pedal board
    // sheet.
    if (effects.existsAsFile())
    {
        const auto board = opened (name + " effects", [&]
        {
            return native::EffectsSkinPackage::load (effects, digestOf (effects),
                                                     native::EffectsSkinPackage::defaultPositions, {});
        });
        writePng (drawPedalBoard (*board), out.getChildFile (name + "-effects.png"), written);
    }
}
} // namespace

juce::Array<juce::File> writeSkinRootSheets (const juce::File& skinRoot, const juce::File& outFolder)
{
    if (! outFolder.createDirectory())
        fail ("cannot create " + outFolder.getFullPathName());

    juce::Array<juce::File> written;
    for (auto skin : { vornith::skin::SkinId::silverConsole, vornith::skin::SkinId::emberWalnut, vornith::skin::SkinId::blackConsole })
    {
        const auto manifest = native::availableSkinManifest (skinRoot, skin, false);
        // An empty file means the root has no page for this skin; it is skipped, so a partial root
        // still gives sheets.
        if (manifest != juce::File())
            writeSkinSheets (manifest, native::availableEffectsSkinManifest (skinRoot, skin, false),
                             vornith::skin::skinIdentifier (skin), outFolder, written);
    }

    const auto macros = skinRoot.getChildFile ("matrix/macros.json");
    if (macros.existsAsFile())
    {
        const auto artwork = opened ("matrix macros", [&] { return native::MatrixMacroArtwork::load (macros, false, {}); });
        writePng (drawMacroSheet (*artwork), outFolder.getChildFile ("matrix-macros.png"), written);
    }

    return written;
}

juce::Array<juce::File> writeExpansionSheets (const juce::File& expansion, const juce::File& outFolder)
{
    if (! outFolder.createDirectory())
        fail ("cannot create " + outFolder.getFullPathName());

    juce::Array<juce::File> written;
    // An expansion is read from this single layout folder, so one writeSkinSheets call covers its
    // page, knobs and pedals.
    const auto layout = expansion.getChildFile ("silver-console");
    writeSkinSheets (layout.getChildFile ("skin.json"), layout.getChildFile ("effects/effects.json"),
                     expansion.getFileName(), outFolder, written);

    const auto preview = layout.getChildFile ("preview.png");
    if (preview.existsAsFile())
    {
        const auto copy = outFolder.getChildFile (expansion.getFileName() + "-preview.png");
        if (! preview.copyFileTo (copy))
            fail ("cannot write " + copy.getFullPathName());
        written.add (copy);
    }
    return written;
}
} // namespace quarmelo::skinart
