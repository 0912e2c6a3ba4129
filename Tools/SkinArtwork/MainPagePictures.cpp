#include "MainPagePictures.h"

#include "PanelMaterial.h"

#include "UI/Controls/PianoKey.h"
#include "UI/Presets/PresetBarPainting.h"
#include "UI/Skin/DisplayContent.h"
#include "UI/Skin/DisplayPlane.h"

#include <cmath>
#include <map>

namespace quarmelo::skinart
{
namespace
{
using vornith::skin::native::DisplayPlane;

juce::Colour pointerColour (const SkinRecipe& recipe)
{
    switch (recipe.material)
    {
        case PanelMaterial::brushedAluminium: return juce::Colour (0xFF1C1E20u);
        case PanelMaterial::walnutWithBrass:  return juce::Colour (0xFF2A1A10u);
        case PanelMaterial::blackAnodised:    return recipe.palette.accent;
        case PanelMaterial::patinatedCopper:  return juce::Colour (0xFF1E140Eu);
    }
    return juce::Colour (0xFF1C1E20u);
}

/** The colour most pixels of the page have: its bare panel. */
juce::Colour dominantColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            ++counts[pixels.getPixelColour (x, y).getARGB()];
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    return juce::Colour (best->first);
}

/** The page painted on the material. The page's bare panel takes the
    material, and what the page prints straight onto it (legends, lines) is
    printed in the material's legend ink, with the coverage it had on the
    plain panel: ink coverage is how far a pixel has gone from the panel's
    colour towards the page's own panel ink. Widgets (`keep`, canvas pixels)
    and the panels the page paints in colours of their own (`insets`) keep
    their faces; panels in the bare panel's colour are the material too. */
juce::Image onMaterial (const juce::Image& page, const juce::Image& material, juce::RectangleList<int> keep,
                        const std::vector<std::pair<juce::Rectangle<int>, juce::Colour>>& insets, juce::Colour ink)
{
    const auto panel = dominantColour (page);
    const juce::Colour pageInk (0xFF303330u);
    const auto distance = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };
    for (const auto& [area, fill] : insets)
        if (distance (fill, panel) > 24)
            keep.add (area);
    const auto inkDistance = (float) juce::jmax (1, distance (pageInk, panel));

    juce::Image result (juce::Image::ARGB, page.getWidth(), page.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData source (page, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData surface (material, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < page.getHeight(); ++y)
        for (int x = 0; x < page.getWidth(); ++x)
        {
            const auto p = source.getPixelColour (x, y);
            if (keep.containsPoint ({ x, y }))
            {
                out.setPixelColour (x, y, p);
                continue;
            }
            const auto coverage = juce::jlimit (0.0f, 1.0f, (float) distance (p, panel) / inkDistance);
            out.setPixelColour (x, y, surface.getPixelColour (x, y).interpolatedWith (ink, coverage));
        }
    return result;
}

/** Edges `width` deep inside `area`: `topLeft` over its top and left ones,
    `bottomRight` over its bottom and right ones. */
void edges (juce::Graphics& g, juce::Rectangle<float> area, float width, juce::Colour topLeft, juce::Colour bottomRight)
{
    g.setColour (topLeft);
    g.fillRect (area.getX(), area.getY(), area.getWidth(), width);
    g.fillRect (area.getX(), area.getY(), width, area.getHeight());
    g.setColour (bottomRight);
    g.fillRect (area.getX(), area.getBottom() - width, area.getWidth(), width);
    g.fillRect (area.getRight() - width, area.getY(), width, area.getHeight());
}

/** A machined edge round a display: a shadow falling inside along the top and
    left, a lit chamfer along the bottom and right. */
void bevel (juce::Graphics& g, juce::Rectangle<float> area, float unit)
{
    edges (g, area, juce::jmax (1.0f, 1.5f * unit), juce::Colours::black.withAlpha (0.45f), juce::Colours::white.withAlpha (0.16f));
}

/** A display well: dark glass tinted in the material's screen colour, a
    touch lighter at the top where the panel's light falls on it, with a soft
    reflection across its upper left. The live display is drawn over it
    through the glass; without it the well reads as a dark screen. */
void displayWell (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour screen)
{
    g.setGradientFill (juce::ColourGradient (screen.brighter (0.35f), area.getX(), area.getY(), screen.darker (0.35f),
                                             area.getX(), area.getBottom(), false));
    g.fillRect (area);

    // The reflection: a band falling from the top edge towards the lower
    // left, brightest along the top and gone by the well's middle.
    const auto reach = juce::jmin (area.getWidth(), area.getHeight());
    juce::Path band;
    band.startNewSubPath (area.getX(), area.getY());
    band.lineTo (area.getX() + area.getWidth() * 0.62f, area.getY());
    band.lineTo (area.getX() + area.getWidth() * 0.62f - reach * 0.9f, area.getY() + reach * 0.9f);
    band.lineTo (area.getX(), area.getY() + reach * 0.9f);
    band.closeSubPath();
    g.saveState();
    g.reduceClipRegion (area.toNearestIntEdges());
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), area.getX(), area.getY(),
                                             juce::Colours::white.withAlpha (0.0f), area.getX() + reach * 0.35f,
                                             area.getY() + reach * 0.7f, false));
    g.fillPath (band);
    g.restoreState();
}

/** A window the page leaves empty: a dark nameplate behind glass with the
    maker's logo on it, so it reads as a badge rather than a dead screen. */
void nameplate (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour screen)
{
    displayWell (g, area, screen);
    const auto& logo = vornith::ui::suppliedVendorLogo();
    if (! logo.isValid())
        return;

    g.setColour (juce::Colours::white.withAlpha (0.78f));
    g.drawImage (logo, area.reduced (area.getHeight() * 0.22f), juce::RectanglePlacement::centred, true);
}

/** The tall narrow panels closing the page at either side: the case's end
    cheeks, machined from the panel's own material rather than painted. */
bool isEndCheek (const MeasuredWidget& widget)
{
    return widget.paintedPanel && widget.frame.getWidth() * 12 < pageWidth && widget.frame.getHeight() * 2 > pageHeight;
}

/** A panel the page reserves without filling it: a window in the panel,
    photographed as a nameplate. */
bool isEmptyWindow (const MeasuredWidget& widget)
{
    return widget.paintedPanel && widget.fill.getAlpha() == 0;
}

/** A raised cheek lit from the top left: a bright chamfer along its top and
    left, a shadowed one along its bottom and right, its face falling off
    from the light towards the bottom. */
void endCheek (juce::Graphics& g, juce::Rectangle<float> area, float unit)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.10f), area.getX(), area.getY(),
                                             juce::Colours::black.withAlpha (0.14f), area.getX(), area.getBottom(), false));
    g.fillRect (area);
    edges (g, area, juce::jmax (1.0f, 2.5f * unit), juce::Colours::white.withAlpha (0.30f), juce::Colours::black.withAlpha (0.40f));
}

/** A knob at value `value` drawn into `g` over the area (canvas pixels). */
void drawRotary (juce::Graphics& g, juce::Rectangle<float> area, const MeasuredWidget& widget, float value,
                 const SkinRecipe& recipe)
{
    const auto centre = area.getCentre();
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f * 0.86f;
    const auto metal = capMetal (recipe.material);

    // Shadow cast down and to the right by a light above the panel.
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.1f, radius * 2.1f).withCentre (centre.translated (radius * 0.07f, radius * 0.12f)));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre.translated (radius * 0.04f, radius * 0.07f)));

    // Knurled skirt, then the domed cap lit from the top left.
    const auto skirt = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (metal.darker (0.5f), skirt.getTopLeft(), metal.darker (1.4f), skirt.getBottomRight(), false));
    g.fillEllipse (skirt);
    const auto cap = skirt.reduced (radius * 0.2f);
    juce::ColourGradient dome (metal.brighter (0.35f), cap.getX() + cap.getWidth() * 0.3f, cap.getY() + cap.getHeight() * 0.25f,
                               metal.darker (0.6f), cap.getRight(), cap.getBottom(), true);
    g.setGradientFill (dome);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawEllipse (cap, juce::jmax (0.5f, radius * 0.03f));

    const auto angle = widget.startAngle + value * (widget.endAngle - widget.startAngle);
    const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    g.setColour (pointerColour (recipe));
    g.drawLine ({ centre + direction * (radius * 0.22f), centre + direction * (radius * 0.9f) }, juce::jmax (1.0f, radius * 0.11f));
}

/** The camera of a tilted skin: the page's rectangle seen a little from
    below, so its top edge is narrower than its bottom. */
struct Camera
{
    static Quad pageQuad (juce::Point<int> canvas)
    {
        const auto w = (double) canvas.x, h = (double) canvas.y;
        return { { { w * 0.035, h * 0.03 }, { w * 0.965, h * 0.03 }, { w, h }, { 0.0, h } } };
    }

    /** The projective map of the unit square onto `quad` (content corner k
        lands on quad corner k). */
    explicit Camera (const Quad& quad)
    {
        const auto& p = quad;
        const auto dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x, dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y;
        const auto sx = p[0].x - p[1].x + p[2].x - p[3].x, sy = p[0].y - p[1].y + p[2].y - p[3].y;
        const auto den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        a = p[1].x - p[0].x + g * p[1].x;
        b = p[3].x - p[0].x + h * p[3].x;
        c = p[0].x;
        d = p[1].y - p[0].y + g * p[1].y;
        e = p[3].y - p[0].y + h * p[3].y;
        f = p[0].y;
    }

    juce::Point<double> operator() (double u, double v) const
    {
        const auto w = g * u + h * v + 1.0;
        return { (a * u + b * v + c) / w, (d * u + e * v + f) / w };
    }

    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
};

juce::Image cropOf (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Image crop (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (crop);
    g.drawImageAt (image, -area.getX(), -area.getY());
    return crop;
}

/** Everything the camera sees of a flat picture: the picture warped onto the
    page quad over a dark surround. */
juce::Image throughCamera (const juce::Image& flat, const DisplayPlane& pagePlane, juce::Point<int> canvas)
{
    juce::Image result (juce::Image::ARGB, canvas.x, canvas.y, false, juce::SoftwareImageType());
    juce::Graphics g (result);
    g.fillAll (juce::Colour (0xFF0C0D0Eu));
    g.drawImageAt (vornith::skin::native::projectContent (pagePlane, flat, {}), pagePlane.bounds.getX(), pagePlane.bounds.getY());
    return result;
}


bool isBlackNote (int note)
{
    const auto pitch = note % 12;
    return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
}

/** One key photographed from above the panel, ivory or ebony, lit from the
    top. */
void drawKey (juce::Graphics& g, juce::Rectangle<float> key, bool black, float unit)
{
    if (black)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (key.translated (0.8f * unit, 1.2f * unit));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3A3A3Eu), key.getX(), key.getY(), juce::Colour (0xFF151517u),
                                                 key.getX(), key.getBottom(), false));
        g.fillRoundedRectangle (key, 1.2f * unit);
        // The polished front face.
        g.setColour (juce::Colour (0xFF46464Au));
        g.fillRect (key.removeFromBottom (4.0f * unit));
        return;
    }
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFF7F3E8u), key.getX(), key.getY(), juce::Colour (0xFFE8E2D2u),
                                             key.getX(), key.getBottom(), false));
    g.fillRect (key);
    g.setColour (juce::Colour (0xFF5A564Eu));
    g.drawRect (key, juce::jmax (0.5f, 0.5f * unit));
    g.setColour (juce::Colour (0xFF9A9486u));
    g.fillRect (key.removeFromBottom (juce::jmax (1.0f, 3.0f * unit)));
}

/** A held key has gone down: below `fromY` it sinks into shadow towards its
    front, and its front edge all but disappears. Above `fromY` it looks as
    it did, so the pictures of held keys join the panel's picture seamlessly. */
void pressKey (juce::Graphics& g, juce::Rectangle<float> key, bool black, float unit, float fromY)
{
    const auto lower = key.withTop (juce::jmax (key.getY(), fromY));
    if (lower.isEmpty())
        return;
    if (black)
    {
        g.setColour (juce::Colour (0xFF2A2A2Eu));
        g.fillRect (lower.withTrimmedBottom (1.5f * unit));
        g.setColour (juce::Colour (0xFF3A3A3Eu));
        g.fillRect (lower.withTop (key.getBottom() - 1.5f * unit));
        return;
    }
    g.setColour (juce::Colour (0xFFE8E2D2u));
    g.fillRect (lower.withTop (key.getBottom() - 3.0f * unit));
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), key.getX(), lower.getY(),
                                             juce::Colours::black.withAlpha (0.22f), key.getX(), key.getBottom(), false));
    g.fillRect (lower.reduced (juce::jmax (0.5f, 0.5f * unit), 0.0f));
    g.setColour (juce::Colour (0xFF9A9486u));
    g.fillRect (key.withTop (key.getBottom() - juce::jmax (1.0f, 1.0f * unit)));
}

/** The keyboard drawn into `g` (canvas pixels of the whole page): every key
    up, then the keys `held` says are down pressed below `pressFrom`; a black
    key goes over its white neighbours either way. */
void drawKeyboard (juce::Graphics& g, const std::vector<MeasuredWidget>& keys, const CanvasGeometry& geometry,
                   const std::function<bool (int)>& held, float pressFrom)
{
    const auto unit = (float) geometry.pixelsPerUnit;
    for (const bool black : { false, true })
        for (const auto& key : keys)
            if (auto* piano = dynamic_cast<vornith::ui::PianoKey*> (key.component))
                if (isBlackNote (piano->getNote()) == black)
                {
                    drawKey (g, key.frame.toFloat() * unit, black, unit);
                    if (held (piano->getNote()))
                        pressKey (g, key.frame.toFloat() * unit, black, unit, pressFrom);
                }
}

std::vector<MeasuredWidget> keysOf (LiveMainPage& page)
{
    std::vector<MeasuredWidget> keys;
    for (const auto& widget : page.widgets())
        if (widget.kind == WidgetKind::key)
            keys.push_back (widget);
    return keys;
}

/** The keyboard in its 32 key states: for mask m, key position i of every
    strip (note - first note, modulo 5) is held when bit i of m is set. The
    live keys paint themselves held. */
std::optional<KeyboardPictures> photographKeyboard (LiveMainPage& page, const CanvasGeometry& geometry,
                                                    const juce::Image& background)
{
    auto keys = keysOf (page);
    if (keys.size() < 5)
        return std::nullopt;

    std::map<int, vornith::ui::PianoKey*> byNote;
    juce::Rectangle<int> area;
    for (const auto& key : keys)
        if (auto* piano = dynamic_cast<vornith::ui::PianoKey*> (key.component))
        {
            byNote[piano->getNote()] = piano;
            area = area.isEmpty() ? key.frame : area.getUnion (key.frame);
        }

    KeyboardPictures keyboard;
    keyboard.firstNote = byNote.begin()->first;
    keyboard.lastNote = byNote.rbegin()->first;
    keyboard.bounds = keyboardArtBounds (geometry.pixels (area));

    // Each strip shows five consecutive keys; a key's picture state is bit
    // (note - first note) mod 5 of the strip's frame, so any five consecutive
    // notes make a strip. Every key's columns must lie in a strip holding its
    // note, and a black key straddles two white ones, so each octave has
    // three strips: C to E, F to A (up to the middle of G#) and G# to the
    // next C (from the middle of G#). A strip that would run past the top
    // key is left out and the one before it runs to the keyboard's end.
    const auto columnOf = [&] (int note) {
        const auto frame = page.page().getLocalArea (byNote[note], byNote[note]->getLocalBounds()).toFloat();
        const auto x = isBlackNote (note) ? frame.getCentreX() : frame.getX();
        return (int) std::floor (x * (float) geometry.pixelsPerUnit) - keyboard.bounds.getX();
    };
    std::vector<int> starts;
    for (int note = keyboard.firstNote; note + 4 <= keyboard.lastNote; ++note)
        if (const auto pitch = note % 12; note == keyboard.firstNote || pitch == 0 || pitch == 5 || pitch == 8)
            starts.push_back (note);

    int previousEdge = 0;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        const auto edge = i + 1 < starts.size()
                              ? juce::jlimit (previousEdge + 1, keyboard.bounds.getWidth() - 1, columnOf (starts[i + 1]))
                              : keyboard.bounds.getWidth();
        keyboard.strips.push_back ({ previousEdge, edge - previousEdge, starts[i] });
        previousEdge = edge;
    }

    for (int mask = 0; mask < 32; ++mask)
    {
        auto frame = cropOf (background, keyboard.bounds);
        juce::Graphics g (frame);
        g.setOrigin (-keyboard.bounds.getX(), -keyboard.bounds.getY());
        drawKeyboard (g, keys, geometry, [&] (int note) {
            return ((mask >> ((note - keyboard.firstNote) % 5)) & 1) != 0;
        }, (float) keyboard.bounds.getY());
        keyboard.frames[(size_t) mask] = frame;
    }
    return keyboard;
}

/** The flat keyboard pictures as the tilted camera sees them: each warped
    onto the quad of its flat area over the tilted background, in the
    smallest rectangle holding that quad. The camera is gentle and the
    pictures cover only the keys' fronts, so strips stay upright columns:
    each boundary is carried through the camera at the band's middle. */
KeyboardPictures throughCamera (const KeyboardPictures& flatKeys, const MainPagePictures& pictures, const CanvasGeometry& geometry)
{
    const auto toPicture = [&] (double x, double y) {
        return pictures.toPicture ({ x / geometry.pixelsPerUnit, y / geometry.pixelsPerUnit });
    };
    const auto flat = flatKeys.bounds.toDouble();
    const Quad quad { { toPicture (flat.getX(), flat.getY()), toPicture (flat.getRight(), flat.getY()),
                        toPicture (flat.getRight(), flat.getBottom()), toPicture (flat.getX(), flat.getBottom()) } };
    const auto plane = DisplayPlane::fromQuad ("keyboard", quad, pictures.canvas);

    // The quad's enclosing rectangle can outgrow the budget the flat band
    // was cut to; the pictures then lose rows at the top, where the panel's
    // picture already shows the keys up.
    KeyboardPictures keys = flatKeys;
    const auto warped = enclosingPixels (quad).getIntersection ({ 0, 0, pictures.canvas.x, pictures.canvas.y });
    keys.bounds = keyboardArtBounds (warped);
    for (size_t mask = 0; mask < keys.frames.size(); ++mask)
    {
        auto frame = cropOf (pictures.background, keys.bounds);
        juce::Graphics g (frame);
        g.drawImageAt (vornith::skin::native::projectContent (plane, flatKeys.frames[mask], {}),
                       plane.bounds.getX() - keys.bounds.getX(), plane.bounds.getY() - keys.bounds.getY());
        keys.frames[mask] = frame;
    }

    const auto middle = flat.getCentreY();
    int previousEdge = 0;
    for (size_t i = 0; i < keys.strips.size(); ++i)
    {
        const auto flatEdge = flatKeys.strips[i][0] + flatKeys.strips[i][1];
        const auto edge = i + 1 == keys.strips.size()
                              ? keys.bounds.getWidth()
                              : juce::jlimit (previousEdge + 1, keys.bounds.getWidth() - 1,
                                              juce::roundToInt (toPicture (flat.getX() + flatEdge, middle).x) - keys.bounds.getX());
        keys.strips[i][0] = previousEdge;
        keys.strips[i][1] = edge - previousEdge;
        previousEdge = edge;
    }
    return keys;
}
} // namespace

juce::Rectangle<int> enclosingPixels (const Quad& quad)
{
    auto left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
    for (const auto& p : quad)
    {
        left = juce::jmin (left, p.x); right = juce::jmax (right, p.x);
        top = juce::jmin (top, p.y); bottom = juce::jmax (bottom, p.y);
    }
    const auto x0 = (int) std::floor (left), y0 = (int) std::floor (top);
    return { x0, y0, juce::jmax (1, (int) std::ceil (right) - x0), juce::jmax (1, (int) std::ceil (bottom) - y0) };
}

juce::Rectangle<int> keyboardArtBounds (juce::Rectangle<int> keys)
{
    const auto mostPixels = (std::int64_t) (keyboardArtBudget / (32 * 4));
    const auto tallest = (int) (mostPixels / juce::jmax (1, keys.getWidth()));
    return keys.withTop (keys.getBottom() - juce::jmin (keys.getHeight(), tallest));
}

Quad pictureQuad (const MainPagePictures& pictures, juce::Rectangle<int> frame)
{
    const auto at = [&] (int x, int y) { return pictures.toPicture ({ (double) x, (double) y }); };
    return { { at (frame.getX(), frame.getY()), at (frame.getRight(), frame.getY()), at (frame.getRight(), frame.getBottom()),
               at (frame.getX(), frame.getBottom()) } };
}

MainPagePictures photographMainPage (LiveMainPage& page, const SkinRecipe& recipe, const CanvasGeometry& geometry)
{
    MainPagePictures pictures;
    pictures.canvas = geometry.canvas (pageWidth, pageHeight);
    const auto unit = (float) geometry.pixelsPerUnit;

    // The flat page on its material, the displays as dark wells under glass.
    juce::RectangleList<int> widgetFaces;
    std::vector<std::pair<juce::Rectangle<int>, juce::Colour>> insets;
    std::vector<juce::Rectangle<float>> cheeks, windows, plates;
    for (const auto& widget : page.widgets())
    {
        if (widget.kind == WidgetKind::other || widget.kind == WidgetKind::display)
            widgetFaces.add (geometry.pixels (widget.frame));
        if (widget.kind == WidgetKind::display)
            windows.push_back (geometry.pixels (widget.frame).toFloat());
        else if (isEmptyWindow (widget))
            plates.push_back (geometry.pixels (widget.frame).toFloat());
        else if (isEndCheek (widget))
            cheeks.push_back (geometry.pixels (widget.frame).toFloat());
        else if (widget.paintedPanel)
            insets.emplace_back (geometry.pixels (widget.frame), widget.fill);
    }
    auto flat = onMaterial (page.paintWithoutRotaries (unit),
                            materialSurface (recipe.material, recipe.seed, pictures.canvas.x, pictures.canvas.y, unit), widgetFaces,
                            insets, legendInk (recipe.material));
    {
        juce::Graphics g (flat);
        for (const auto& cheek : cheeks)
            endCheek (g, cheek, unit);
        for (const auto& window : windows)
        {
            displayWell (g, window, displayScreen (recipe.material));
            bevel (g, window, unit);
        }
        for (const auto& plate : plates)
        {
            nameplate (g, plate, displayScreen (recipe.material));
            bevel (g, plate, unit);
        }
        drawKeyboard (g, keysOf (page), geometry, [] (int) { return false; }, 0.0f);
    }

    const bool tilted = recipe.mainFormat == MainPageFormat::tiltedArtPackage;
    const auto pageQuad = Camera::pageQuad (pictures.canvas);
    const Camera camera (pageQuad);
    const auto pagePlane = DisplayPlane::fromQuad ("page", pageQuad, pictures.canvas);
    if (tilted)
        pictures.toPicture = [camera] (juce::Point<double> p) { return camera (p.x / pageWidth, p.y / pageHeight); };
    else
        pictures.toPicture = [ppu = geometry.pixelsPerUnit] (juce::Point<double> p) { return p * ppu; };

    pictures.background = tilted ? throughCamera (flat, pagePlane, pictures.canvas) : flat;

    for (const auto& widget : page.widgets())
    {
        if (widget.kind == WidgetKind::display)
            pictures.displays.push_back ({ &widget, pictureQuad (pictures, widget.frame) });
        if (widget.kind != WidgetKind::rotary)
            continue;

        RotaryPictures rotary;
        rotary.widget = &widget;
        const auto flatArea = geometry.pixels (widget.frame);
        const auto quad = pictureQuad (pictures, widget.frame);
        rotary.bounds = tilted ? enclosingPixels (quad).getIntersection ({ 0, 0, pictures.canvas.x, pictures.canvas.y })
                               : flatArea;
        for (int k = 0; k < rotaryStates; ++k)
        {
            auto frame = cropOf (pictures.background, rotary.bounds);
            juce::Image knob (juce::Image::ARGB, flatArea.getWidth(), flatArea.getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (knob);
                drawRotary (g, knob.getBounds().toFloat(), widget, (float) k / 128.0f, recipe);
            }
            juce::Graphics g (frame);
            if (tilted)
            {
                const auto plane = DisplayPlane::fromQuad (widget.sourceId, quad, pictures.canvas);
                g.drawImageAt (vornith::skin::native::projectContent (plane, knob, {}),
                               plane.bounds.getX() - rotary.bounds.getX(), plane.bounds.getY() - rotary.bounds.getY());
            }
            else
                g.drawImageAt (knob, 0, 0);
            rotary.frames.push_back (frame);
        }
        pictures.rotaries.push_back (std::move (rotary));
    }

    pictures.keyboard = photographKeyboard (page, geometry, flat);
    if (tilted && pictures.keyboard)
        pictures.keyboard = throughCamera (*pictures.keyboard, pictures, geometry);
    return pictures;
}
} // namespace quarmelo::skinart
