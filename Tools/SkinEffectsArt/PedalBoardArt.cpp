/*
 * Paints the pictures of the effects board: a chassis with rail, keys and knobs, and one
 * see-through layer per pedal. PedalBoardArtist takes four paintings of the live page when it is
 * built, and chassis and pedal then lay finishes, printed ink, widget chrome, bevels and knobs
 * over one another in that order. pedalView and orderBackground later set the pedal layers on the
 * grounded chassis, which already holds the shadows of all five slots. All positions go through
 * PixelGrid, so separately made pictures line up.
 */
#include "PedalBoardArt.h"

#include "EffectsProjection.h"

#include "UI/Pages/Effects/EffectsGeometry.h"
#include "UI/SkinSession/Effects/EffectsBoardMarks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace quarmelo::skinart::effects
{
namespace fx = vornith::ui::r73::effectsGeometry;

namespace
{
juce::Rectangle<int> frameOf (const fx::Frame& frame)
{
    return { frame.x, frame.y, frame.w, frame.h };
}

// Looks in the paint table first and the rail aliases second, so a ref in both takes its frame
// from the paint table.
juce::Rectangle<int> paintFrame (const char* ref)
{
    for (const auto& row : fx::paint)
        if (juce::String (row.sourceRef) == ref)
            return frameOf (row.frame);
    for (const auto& row : fx::railAliases)
        if (juce::String (row.sourceRef) == ref)
            return frameOf (row.frame);
    throw std::runtime_error ("The pedal board paints no " + std::string (ref));
}

/** The knob's cap and pointer over the patch already holding its
    surroundings; the pointer sweeps 270 degrees as the live knob does. */
void drawKnob (juce::Image& patch, float value, juce::Colour cap, juce::Colour pointer)
{
    // Angles run clockwise from straight up. Value 0 gives 225 degrees, lower left; 0.5 gives 360,
    // straight up; 1 gives 495, the same as 135, lower right.
    constexpr auto start = juce::MathConstants<float>::pi * 1.25f;
    constexpr auto end = juce::MathConstants<float>::pi * 2.75f;

    juce::Graphics g (patch);
    const auto area = patch.getBounds().toFloat();
    const auto centre = area.getCentre();
    // The factor 0.86 leaves room for the shadow: its radius of 1.04 plus its shift of 0.1 reach
    // 1.14 * 0.86 = 0.98 of the half size, just inside the patch.
    const auto radius = std::min (area.getWidth(), area.getHeight()) * 0.5f * 0.86f;
    const auto circle = [centre] (float r) { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre); };

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillEllipse (circle (radius * 1.04f).translated (0.0f, radius * 0.1f));

    g.setGradientFill (juce::ColourGradient (cap.brighter (0.45f), centre.x, centre.y - radius, cap.darker (0.55f),
                                             centre.x, centre.y + radius, false));
    g.fillEllipse (circle (radius));

    const auto top = radius * 0.78f;
    // Radial, with its bright centre up and to the left, while the rim below it shades straight
    // down; together they make the top read as a separate face.
    g.setGradientFill (juce::ColourGradient (cap.brighter (0.6f), centre.x - top * 0.45f, centre.y - top * 0.55f,
                                             cap.darker (0.15f), centre.x + top * 0.7f, centre.y + top * 0.8f, true));
    g.fillEllipse (circle (top));

    const auto angle = start + value * (end - start);
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    g.setColour (pointer);
    // The pointer runs past the top face onto the rim, and the minimum width of one pixel keeps it
    // visible on small pictures.
    g.drawLine ({ centre + direction * (top * 0.2f), centre + direction * (radius * 0.94f) },
                std::max (1.0f, radius * 0.13f));
}

std::vector<RgbaPicture> knobStatesOver (const juce::Image& surroundings, juce::Colour cap, juce::Colour pointer)
{
    std::vector<RgbaPicture> frames;
    frames.reserve (knobStates);
    // Dividing by knobStates - 1 lets the first and last pictures reach both ends of the sweep.
    // With 129 states, state 64 gives 64 / 128 = 0.5, pointing straight up.
    for (int state = 0; state < knobStates; ++state)
    {
        // juce::Image copies share their pixels, so each state needs a real copy; otherwise the
        // knobs would be drawn over one another.
        auto patch = surroundings.createCopy();
        drawKnob (patch, (float) state / (float) (knobStates - 1), cap, pointer);
        frames.push_back (pictureOf (patch));
    }
    return frames;
}

// Replaces the pixels outright and ignores the picture's alpha. The picture must lie wholly inside
// the image, as nothing is clipped here.
void pasteOpaque (juce::Image& image, const RgbaPicture& picture, juce::Point<int> at)
{
    const juce::Image::BitmapData pixels (image, at.x, at.y, picture.width, picture.height, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const auto* p = picture.pixel (x, y);
            pixels.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2]));
        }
}

/** A soft shadow under a plate lit from above: full under the plate, fading
    out over `spread` pixels, `drop` pixels lower. */
RgbaPicture dropShadow (juce::Rectangle<int> plate, int spread, int drop, float depth)
{
    // Only the plate's size matters; the caller places the result so that the picture starts
    // `spread` pixels left of and above the plate.
    RgbaPicture shadow = RgbaPicture::filled (plate.getWidth() + 2 * spread, plate.getHeight() + 2 * spread, 0, 0, 0, 0);
    for (int y = 0; y < shadow.height; ++y)
        for (int x = 0; x < shadow.width; ++x)
        {
            const auto px = x - spread, py = y - spread - drop;
            const auto dx = (float) std::max ({ -px, 0, px - plate.getWidth() + 1 });
            const auto dy = (float) std::max ({ -py, 0, py - plate.getHeight() + 1 });
            // The fade is squared, so it softens towards the edge. With spread 14 and depth 0.55
            // the alpha is 140 under the plate and, 7 pixels out, 255 * 0.55 * 0.25 = 35.
            const auto fade = std::max (0.0f, 1.0f - std::hypot (dx, dy) / (float) spread);
            shadow.pixel (x, y)[3] = (std::uint8_t) std::lround (255.0f * depth * fade * fade);
        }
    return shadow;
}

// Scales the colours towards black and leaves the target's alpha alone. With alpha 140 a value of
// 200 becomes (200 * 115 + 127) / 255 = 90. The shadow must fit inside the target, since no pixel
// is clipped.
void darkenUnder (RgbaPicture& target, const RgbaPicture& shadow, int x0, int y0)
{
    for (int y = 0; y < shadow.height; ++y)
        for (int x = 0; x < shadow.width; ++x)
        {
            const auto alpha = shadow.pixel (x, y)[3];
            auto* p = target.pixel (x0 + x, y0 + y);
            for (int c = 0; c < 3; ++c)
                p[c] = (std::uint8_t) ((p[c] * (255 - alpha) + 127) / 255);
        }
}

/** The plate the reorder hint is printed on, in canvas pixels: set into the
    board's top round the hint's ink, where the editor prints it whatever
    the picture's scale, and no wider than the hint, so it reads as a plate
    fitted to it rather than a band across the board. Empty on a board too
    small for the hint. */
juce::Rectangle<int> hintPlatePixels (const PixelGrid& grid)
{
    // Both margins are added to ink bounds already in canvas pixels, so they don't grow with the
    // grid's scale.
    constexpr float sideMargin = 24.0f, edgeMargin = 10.0f;
    const auto ink = vornith::skin::native::effects::reorderHintInkBounds (grid.canvas().x);
    if (ink.isEmpty())
        return {};
    // The intersection keeps the plate from spilling over the board's edge onto the cheeks.
    return ink.expanded (sideMargin, edgeMargin).getSmallestIntegerContainer().getIntersection (
        grid.toPixels (paintFrame ("PN-100")));
}

/** Regions of the board in canvas pixels, each filled over the ones before
    it, and the finish each one has. */
std::vector<std::pair<juce::Rectangle<int>, Surface>> boardRegions (const BoardLook& look, const PixelGrid& grid)
{
    const auto board = paintFrame ("PN-100");
    // The rail's finish starts 6 page units above the rail panel itself, and the board region ends
    // at that same line.
    const auto railTop = paintFrame ("PN-103").getY() - 6;
    std::vector<std::pair<juce::Rectangle<int>, Surface>> regions {
        { { 0, 0, LiveBoard::pageWidth, board.getY() }, look.cheek },
        { { 0, board.getY(), board.getX(), LiveBoard::pageHeight - board.getY() }, look.cheek },
        { { board.getRight(), board.getY(), LiveBoard::pageWidth - board.getRight(), LiveBoard::pageHeight - board.getY() }, look.cheek },
        { { board.getX(), board.getBottom(), board.getWidth(), LiveBoard::pageHeight - board.getBottom() }, look.cheek },
        { { board.getX(), railTop, board.getWidth(), board.getBottom() - railTop }, look.rail },
    };

    // Comes after the cheeks and the rail: toPixels rounds outwards, so neighbours can share a row
    // or column of pixels, and the board takes it.
    regions.push_back ({ { board.getX(), board.getY(), board.getWidth(), railTop - board.getY() }, look.board });
    for (auto& region : regions)
        region.first = grid.toPixels (region.first);
    // Filled last, over the board it is set into.
    if (look.hintPlate && ! hintPlatePixels (grid).isEmpty())
        regions.push_back ({ hintPlatePixels (grid), Surface { Material::smokedSatin, look.board.seed + 5 } });
    return regions;
}

/** Lays the page painted in its widgets' chrome only over `area` of the
    picture (`chromeOrigin`: where the picture's origin lies on the page
    painting): the widget's windows exactly as the page draws them, and
    where the page shows its bare white face, blending into the finish
    already there, so rounded corners keep the surface round them. */
void showChrome (juce::Image& image, const juce::Image& chrome, juce::Rectangle<int> area, juce::Point<int> chromeOrigin)
{
    // Clips to both pictures, with the chrome's bounds moved into the image's coordinates, so that
    // neither BitmapData reaches outside its image.
    area = area.getIntersection (image.getBounds()).getIntersection (chrome.getBounds() - chromeOrigin);
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData target (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (chrome, area.getX() + chromeOrigin.x, area.getY() + chromeOrigin.y,
                                          area.getWidth(), area.getHeight());
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto paint = source.getPixelColour (x, y);
            // The smallest channel tells white from bright colour: pure red has a whiteness of 0
            // and stays as painted.
            const auto whiteness = (float) std::min ({ paint.getRed(), paint.getGreen(), paint.getBlue() }) / 255.0f;
            // Whiteness up to one half keeps the painting, and full white gives way to the finish.
            // In between it blends: 0.75 gives half of each.
            const auto finish = juce::jlimit (0.0f, 1.0f, 2.0f * whiteness - 1.0f);
            const auto bare = target.getPixelColour (x, y);
            // The target's alpha is kept, so the chrome changes colour only.
            target.setPixelColour (x, y, paint.withAlpha (1.0f).interpolatedWith (bare, finish).withAlpha (bare.getAlpha()));
        }
}

/** The rail's keyboard as keys: ivory naturals and ebony sharps over the
    printed outlines, whatever the console's finish. */
void paintKeys (juce::Image& image, const std::vector<LiveControl>& controls, float scale)
{
    juce::Graphics g (image);
    // Lets keys be drawn in page units, so frames, corner radii and line widths grow together with
    // the picture.
    g.addTransform (juce::AffineTransform::scale (scale));
    // Naturals go first and sharps second, because the sharps lie over the naturals and would
    // otherwise be painted out.
    for (const bool sharps : { false, true })
        for (const auto& control : controls)
        {
            // Height alone tells the keys apart: a pad less than 160 page units high is a sharp,
            // any other a natural.
            if (! control.ref.startsWith ("PAD-") || (control.frame.getHeight() < 160) != sharps)
                continue;
            const auto key = control.frame.toFloat();
            if (sharps)
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3C3C41), key.getX(), key.getY(),
                                                         juce::Colour (0xFF151517), key.getX(), key.getBottom(), false));
                g.fillRoundedRectangle (key, 2.0f);
                g.setColour (juce::Colours::white.withAlpha (0.18f));
                g.fillRect (juce::Rectangle<float> (key.getX() + 4.0f, key.getY() + 2.0f, 2.0f, key.getHeight() - 8.0f));
            }
            else
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFF4F1E8), key.getX(), key.getY(),
                                                         juce::Colour (0xFFDCD7CA), key.getX(), key.getBottom(), false));
                g.fillRect (key);
                g.setColour (juce::Colour (0xFF6E6A62));
                g.drawRect (key, 0.75f);
            }
        }
}
} // namespace

//==============================================================================
namespace
{
/** The seed of a skin's k-th surface. */
std::uint32_t surfaceSeed (std::uint64_t seed, std::uint32_t k)
{
    // Both halves of the 64-bit seed go into the hash, and k separates the surfaces, so two
    // surfaces of one material in a skin don't have to share a pattern. The same seed and k repeat
    // the same surface.
    return hashOf ((int) (seed & 0xFFFFFFFFu), (int) (seed >> 32), 0xC0FFEEu + k);
}
} // namespace

BoardLook BoardLook::silverConsole (std::uint64_t seed)
{
    return { "silver-console",
             { Material::brushedAluminium, surfaceSeed (seed, 0) },
             { Material::blackAnodised, surfaceSeed (seed, 1) },
             { Material::satinAluminium, surfaceSeed (seed, 2) },
             { Material::satinAluminium, surfaceSeed (seed, 3) },
             juce::Colour (0xFF2B2C2E), juce::Colour (0xFFF3EFE4),
             juce::Colour (0xFF2B2C2E), juce::Colour (0xFFF3EFE4),
             false };
}

// The fourth surface uses the same material and index as in silverConsole, so one seed gives both
// looks the same pedal finish.
BoardLook BoardLook::emberWalnut (std::uint64_t seed)
{
    // The pedals on Ember are Silver's; only its board and rail are its own.
    return { "ember-walnut",
             { Material::walnut, surfaceSeed (seed, 0) },
             { Material::walnut, surfaceSeed (seed, 1) },
             { Material::brass, surfaceSeed (seed, 2) },
             { Material::satinAluminium, surfaceSeed (seed, 3) },
             juce::Colour (0xFF2B2C2E), juce::Colour (0xFFF3EFE4),
             juce::Colour (0xFF2A1E14), juce::Colour (0xFFE2C687),
             false };
}

// Asks for a hint plate, as verdigris does; boardRegions and chassis then add it where the hint
// has ink.
BoardLook BoardLook::blackConsole (std::uint64_t seed)
{
    return { "black-console",
             { Material::blackAnodised, surfaceSeed (seed, 0) },
             { Material::blackAnodised, surfaceSeed (seed, 1) },
             { Material::blackAnodised, surfaceSeed (seed, 2) },
             { Material::graphiteAnodised, surfaceSeed (seed, 3) },
             juce::Colour (0xFFC9CCCF), juce::Colour (0xFF1D1E20),
             juce::Colour (0xFFC9CCCF), juce::Colour (0xFF1D1E20),
             true };
}

// Bears the same name as silverConsole and differs in the board, the third surface, the last two
// colours and the plate.
BoardLook BoardLook::verdigris (std::uint64_t seed)
{
    // The board is too dark for the editor's dark reorder hint: it is
    // printed on a plate set into the board.
    return { "silver-console",
             { Material::verdigris, surfaceSeed (seed, 0) },
             { Material::blackAnodised, surfaceSeed (seed, 1) },
             { Material::brass, surfaceSeed (seed, 2) },
             { Material::satinAluminium, surfaceSeed (seed, 3) },
             juce::Colour (0xFF2B2C2E), juce::Colour (0xFFF3EFE4),
             juce::Colour (0xFF2A1E14), juce::Colour (0xFFE2C687),
             true };
}

//==============================================================================
juce::Rectangle<int> PixelGrid::toPixels (juce::Rectangle<int> page) const
{
    // Rounds outwards so that no part of a frame is cut off. Frames meeting at x = 101 share a
    // pixel at scale 1.5: the edge is 151.5, so the left one ends at 152 and the right one starts
    // at 151.
    const auto left = (int) std::floor ((float) page.getX() * scale);
    const auto top = (int) std::floor ((float) page.getY() * scale);
    const auto right = (int) std::ceil ((float) page.getRight() * scale);
    const auto bottom = (int) std::ceil ((float) page.getBottom() * scale);
    return { left, top, right - left, bottom - top };
}

juce::Point<int> PixelGrid::canvas() const
{
    // Rounds to the nearest pixel, unlike toPixels. At scale 1.5 the canvas is 2304 x 1308.
    return { (int) std::lround (LiveBoard::pageWidth * scale), (int) std::lround (LiveBoard::pageHeight * scale) };
}

juce::Point<int> PixelGrid::rasterOrigin (int slot, juce::Rectangle<int> moduleFrame) const
{
    // Only x depends on the slot; y stays that of the module frame. Slot 1 at scale 1.5 starts at
    // (128 + 260) * 1.5 = 582.
    return toPixels (moduleFrame.withX (slotOriginX (slot))).getPosition();
}

//==============================================================================
RgbaPicture pictureOf (const juce::Image& image)
{
    // Alpha starts at 255 and is never copied from the image, so the result is opaque; pedal
    // writes its own alpha afterwards.
    RgbaPicture picture = RgbaPicture::filled (image.getWidth(), image.getHeight(), 0, 0, 0, 255);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            auto* p = picture.pixel (x, y);
            p[0] = c.getRed();
            p[1] = c.getGreen();
            p[2] = c.getBlue();
        }
    return picture;
}

// Blends by the layer's alpha and leaves the target's alpha as it is. Alpha 255 gives exactly the
// layer's colour and 0 exactly the target's; 200 over 100 at alpha 128 gives 150. The layer must
// fit inside the target at the given place.
void compositeOver (RgbaPicture& target, const RgbaPicture& layer, int x0, int y0)
{
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
        {
            const auto* s = layer.pixel (x, y);
            auto* d = target.pixel (x0 + x, y0 + y);
            const int a = s[3];
            for (int c = 0; c < 3; ++c)
                d[c] = (std::uint8_t) ((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
}

// Cuts the board under the pedal and blends the layer over it, using the same grounded chassis,
// origin and arithmetic as orderBackground, which keeps the two pictures in step.
RgbaPicture pedalView (const ChassisArt& chassis, const PedalArt& pedal, const PixelGrid& grid, int slot)
{
    const auto origin = grid.rasterOrigin (slot, pedal.moduleFrame);
    RgbaPicture view;
    view.width = pedal.layer.width;
    view.height = pedal.layer.height;
    view.bytes.resize ((size_t) view.width * (size_t) view.height * 4);
    const auto block = chassis.grounded.region (origin.x, origin.y, view.width, view.height);
    // The bytes were sized to width * height * 4 above, and the block must not be larger than
    // that.
    std::memcpy (view.bytes.data(), block.getData(), block.getSize());
    compositeOver (view, pedal.layer, 0, 0);
    return view;
}

RgbaPicture orderBackground (const ChassisArt& chassis, const std::array<const PedalArt*, 5>& pedals,
                             const PixelGrid& grid, const EngineOrder& order)
{
    auto board = chassis.grounded;
    for (int slot = 0; slot < 5; ++slot)
    {
        // The pedals are indexed by engine, not by slot: order { 2, 3, 4, 0, 1 } puts pedals[2] in
        // slot 0.
        const auto& pedal = *pedals[(size_t) order[(size_t) slot]];
        const auto origin = grid.rasterOrigin (slot, pedal.moduleFrame);
        compositeOver (board, pedal.layer, origin.x, origin.y);
    }
    return board;
}

std::vector<EngineOrder> allEngineOrders()
{
    std::vector<EngineOrder> orders;
    // Must start in ascending order: next_permutation stops after the last arrangement, so only a
    // sorted start yields all 120.
    EngineOrder order { 0, 1, 2, 3, 4 };
    do
        orders.push_back (order);
    while (std::next_permutation (order.begin(), order.end()));
    return orders;
}

//==============================================================================
PedalBoardArtist::PedalBoardArtist (LiveBoard& liveBoard, PixelGrid pixelGrid) : grid (pixelGrid), board (liveBoard)
{
    // All four paintings are taken at the default order. Code that cuts a module out of them must
    // measure its frame at that order too, which is why pedal goes back to it.
    board.showOrder (defaultEngineOrder);
    boardPaint = board.paint (grid.scale, false);
    modulesPaint = board.paint (grid.scale, true);
    boardChrome = board.paint (grid.scale, false, false);
    modulesChrome = board.paint (grid.scale, true, false);
}

std::vector<juce::Rectangle<int>> PedalBoardArtist::repaintedFrames (const std::vector<LiveControl>& controls,
                                                                     bool presented) const
{
    // Each control asked about as the part's projection will describe it.
    std::vector<juce::Rectangle<int>> frames;
    for (const auto& control : controls)
    {
        // Builds a projection of this one control and takes its single entry, so the session
        // judges the same data that the skin will carry.
        const auto entry = projectionOf ({ control }, grid, presented)["controls"][0];
        if (board.sessionRepaints (control, entry, presented))
            frames.push_back (control.frame);
    }
    return frames;
}

ChassisArt PedalBoardArtist::chassis (const BoardLook& look)
{
    const auto canvas = grid.canvas();
    // The image isn't cleared, so the regions filled next have to cover the whole canvas between
    // them.
    juce::Image image (juce::Image::ARGB, canvas.x, canvas.y, false, juce::SoftwareImageType());

    for (const auto& [region, surface] : boardRegions (look, grid))
    {
        const auto pixels = region.getIntersection (image.getBounds());
        fillSurface (image, pixels, surface, grid.scale);
        // The ink is printed region by region because its colour comes from the surface below it.
        printInk (image, boardPaint, pixels, surface.ink());
    }

    ChassisArt art;
    art.controls = board.chassisControls();
    // The chassis' projection carries no live presentations.
    for (const auto& frame : repaintedFrames (art.controls, false))
        showChrome (image, boardChrome, grid.toPixels (frame), {});

    const auto bevelWidth = std::max (1, (int) std::lround (3.0f * grid.scale));
    bevel (image, grid.toPixels (paintFrame ("PN-100")), bevelWidth, 0.3f);
    bevel (image, grid.toPixels (paintFrame ("PN-103")), std::max (1, bevelWidth / 2), 0.2f);
    if (look.hintPlate && ! hintPlatePixels (grid).isEmpty())
        bevel (image, hintPlatePixels (grid), std::max (1, bevelWidth / 2), 0.25f);

    // The keys must be done before the rail knobs, whose patches are cut from the picture as it
    // stands.
    paintKeys (image, art.controls, grid.scale);
    for (const auto& control : art.controls)
    {
        if (! control.rotary)
            continue;
        KnobArt knob { control, grid.toPixels (control.frame), {} };
        // Every state carries the finished surroundings of its knob, so a frame can replace the
        // rectangle whole, without alpha.
        knob.frames = knobStatesOver (image.getClippedImage (knob.bounds).createCopy(), look.railCap, look.railPointer);
        art.railKnobs.push_back (std::move (knob));
    }
    // A loop of its own, so that all the patches are cut before the first resting knob is pasted
    // and none can pick up a neighbour's cap.
    for (const auto& knob : art.railKnobs)
        pasteOpaque (image, knob.frames[restingState], knob.bounds.getPosition());

    art.plain = pictureOf (image);

    // The first module of the default order stands for all five: one shadow and one offset serve
    // every slot, which relies on the housings having the same size and place in their modules.
    const auto module = board.moduleFrame (defaultEngineOrder[0]);
    const auto housing = grid.toPixels (board.housingFrame (defaultEngineOrder[0]));
    const auto modulePixels = grid.toPixels (module);
    const auto spread = std::max (2, (int) std::lround (7.0f * grid.scale));
    const auto drop = std::max (1, (int) std::lround (4.0f * grid.scale));
    art.shadow = dropShadow (housing.withZeroOrigin(), spread, drop, 0.55f);
    // Leads from a module's raster origin to the shadow's corner. The spread is taken off because
    // the shadow picture begins that far outside the housing.
    art.shadowOffset = housing.getPosition() - modulePixels.getPosition() - juce::Point<int> (spread, spread);

    art.grounded = art.plain;
    // Each slot is shaded here whatever pedal will stand there, so one grounded board serves every
    // order.
    for (int slot = 0; slot < 5; ++slot)
    {
        const auto at = grid.rasterOrigin (slot, module) + art.shadowOffset;
        darkenUnder (art.grounded, art.shadow, at.x, at.y);
    }
    return art;
}

PedalArt PedalBoardArtist::pedal (const BoardLook& look, int engine, bool presented)
{
    PedalArt art;
    art.engine = engine;

    for (int slot = 0; slot < 5; ++slot)
    {
        auto order = defaultEngineOrder;
        // The engine must be 0 to 4, so that find meets it. Swapping it into slot 0 for engine 0
        // turns { 2, 3, 4, 0, 1 } into { 0, 3, 4, 2, 1 }.
        const auto from = std::find (order.begin(), order.end(), engine);
        std::iter_swap (from, order.begin() + slot);
        board.showOrder (order);
        art.controlsAt[(size_t) slot] = board.moduleControls (engine);
    }
    // Needed before anything below: the module frame is used to cut from modulesPaint and
    // modulesChrome, which show the default order.
    board.showOrder (defaultEngineOrder);

    art.moduleFrame = board.moduleFrame (engine);
    const auto modulePixels = grid.toPixels (art.moduleFrame);
    // Converts to pixels first and subtracts the module's pixel corner afterwards, so rounding
    // agrees with the full page.
    const auto local = [&modulePixels, this] (juce::Rectangle<int> page)
    { return grid.toPixels (page) - modulePixels.getPosition(); };

    juce::Image image (juce::Image::ARGB, modulePixels.getWidth(), modulePixels.getHeight(), false, juce::SoftwareImageType());
    fillSurface (image, image.getBounds(), look.pedal, grid.scale);
    printInk (image, modulesPaint.getClippedImage (modulePixels), image.getBounds(), look.pedal.ink());

    art.housing = local (board.housingFrame (engine));
    // Lit before the chrome is laid, so the light falls on the metal and not on the widgets'
    // windows.
    lightFromAbove (image, art.housing, 0.08f, 0.16f);
    for (const auto& frame : repaintedFrames (board.moduleControls (engine), presented))
        showChrome (image, modulesChrome, local (frame), modulePixels.getPosition());
    bevel (image, art.housing, std::max (1, (int) std::lround (3.0f * grid.scale)), 0.35f);

    for (const auto& control : board.moduleControls (engine))
    {
        if (! control.rotary)
            continue;
        KnobArt knob { control, local (control.frame), {} };
        // Outside the housing the mask below covers only the feet, so a knob there could lose part
        // of its picture.
        if (! art.housing.contains (knob.bounds))
            throw std::runtime_error ("A pedal knob lies off its housing: " + control.sourceId.toStdString());
        knob.frames = knobStatesOver (image.getClippedImage (knob.bounds).createCopy(), look.pedalCap, look.pedalPointer);
        art.knobs.push_back (std::move (knob));
    }
    for (const auto& knob : art.knobs)
        pasteOpaque (image, knob.frames[restingState], knob.bounds.getPosition());

    // The housing and its two feet, antialiased, as the picture's alpha.
    juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (art.housing.toFloat(), 3.0f * grid.scale);
        // The feet are the engine's "SH-" rows. Their frames come straight from the table and are
        // taken as page coordinates at the default order.
        for (const auto& row : fx::paint)
            if (row.slot == engine && juce::String (row.sourceRef).startsWith ("SH-"))
                g.fillRect (local (frameOf (row.frame)));
    }

    art.layer = pictureOf (image);
    const juce::Image::BitmapData coverage (mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
            art.layer.pixel (x, y)[3] = coverage.getPixelColour (x, y).getAlpha();

    // Lying inside the housing's rectangle isn't enough, as its rounded corners are partly
    // see-through. Knob frames are opaque, so each pixel below them must have alpha 255 or a
    // square edge would show against the board.
    for (const auto& knob : art.knobs)
        for (int y = 0; y < knob.bounds.getHeight(); ++y)
            for (int x = 0; x < knob.bounds.getWidth(); ++x)
                if (art.layer.pixel (knob.bounds.getX() + x, knob.bounds.getY() + y)[3] != 255)
                    throw std::runtime_error ("A pedal knob lies on a see-through part: " + knob.control.sourceId.toStdString());
    return art;
}
} // namespace quarmelo::skinart::effects
