/*
 * Pictures what one oscillator row plays, from a cached copy of the model's state. A refresh reads
 * the model, and only a difference from the cache leads to a new size and a repaint; painting
 * works from the cache alone. A caption takes precedence over a trace, and the trace is either a
 * set of vertical overview strokes or one cycle sampled point by point from the analog, built-in
 * or custom wave. File drops go to the shared one-shot loader.
 */
#include "UI/Panels/OscillatorPreview.h"

#include "UI/Look/Fonts.h"
#include "UI/Panels/OneShotDrop.h"

#include <cfloat>
#include <cmath>

namespace vornith::ui044
{
namespace
{
// 201 points make 200 equal steps, with phase 0 and phase 1 both drawn and phase 0.5 exactly on
// point 100.
constexpr std::size_t cyclePoints = 201;
constexpr float traceInset = 4.0f;
// Share of the plot height that a full-scale value reaches on either side of the centre: 34 pixels
// less two insets leave 26, so a peak is 10.4 pixels away.
constexpr float traceHeightShare = 0.4f;
const juce::Colour traceColour { 0xffa5a5a5u };
const juce::Colour captionColour { 0xffaaaaaau };

/** The oscillator's controls: analog type, wavetable mode, built-in table,
    wavetable position and the one-shot switch. */
struct LaneControls
{
    preview::Control type, mode, table, position, oneShot;
};

// The type controls lie nine apart, the three wavetable controls form groups of three from 222,
// and the one-shot switches are consecutive from 473. Oscillator 2 gets 18, 228, 229, 230 and 475.
// The index is not checked here, so the caller must keep it within range.
LaneControls controlsOf (int oscillator) noexcept
{
    const auto n = oscillator;
    return { preview::controlAt (9 * n), preview::controlAt (222 + 3 * n), preview::controlAt (223 + 3 * n),
             preview::controlAt (224 + 3 * n), preview::controlAt (473 + n) };
}

/** A normalised value as one of count + 1 steps. */
int stepOf (float normalised, int last) noexcept
{
    // With last = 7, a value of 0.43 gives 3.01 and so step 3.
    return std::clamp ((int) std::lround (std::clamp (normalised, 0.0f, 1.0f) * (float) last), 0, last);
}

/** Equal within a float step of the larger value; exact when either is not finite. */
bool nearlyEqual (float a, float b) noexcept
{
    // Two equal infinities would subtract to NaN and count as different below, so they are
    // compared directly.
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const float difference = std::abs (a - b);
    // The FLT_MIN test covers values near zero, where the relative tolerance shrinks to almost
    // nothing.
    return difference <= FLT_MIN || difference <= std::max (std::abs (a), std::abs (b)) * FLT_EPSILON;
}

float pulse (double phase, double width) noexcept
{
    return phase < width ? 1.0f : -1.0f;
}

float analogValue (int shape, double p) noexcept
{
    switch (shape)
    {
        // A triangle from -1 at phase 0 through 0 at 0.25 up to 1 at 0.5, then back down to -1.
        case 0: return (float) (1.0 - 4.0 * std::abs (p - 0.5));
        case 1: return (float) (1.0 - 2.0 * p);
        case 2: return pulse (p, 0.5);
        case 3: return pulse (p, 0.29);
        case 4: return pulse (p, 0.15);
        case 7: return (float) std::sin (juce::MathConstants<double>::twoPi * p);
        // Shapes 5 and 6 end here; the preview shows them as noise captions instead of a trace.
        default: return 0.0f;
    }
}

float frameValue (const dsp::CustomWavetable& wavetable, std::size_t frame, double phase) noexcept
{
    const float* samples = wavetable.level (frame, 0);
    const double at = phase * (double) dsp::CustomWavetable::frameSize;
    // At phase 1 the index stays on the last sample and f becomes 1, so the interpolation reads
    // samples[frameSize]. The level must therefore hold one sample beyond the frame.
    const auto j = std::min ((std::size_t) std::floor (at), dsp::CustomWavetable::frameSize - 1);
    const auto f = (float) (at - (double) j);
    return samples[j] + f * (samples[j + 1] - samples[j]);
}
} // namespace

OscillatorPreview::OscillatorPreview (ui::ControlEnvironment& environmentToUse, int oscillatorIndex)
    : environment (environmentToUse),
      oscillator (oscillatorIndex),
      wavetableBank (&dsp::WavetableBank::shared())
{
    setComponentID ("osc" + juce::String (oscillator + 1) + ".source.preview");
    setInterceptsMouseClicks (false, false);
}

OscillatorPreview::~OscillatorPreview() = default;

void OscillatorPreview::refresh()
{
    auto* model = environment.model;
    // Without a model or a valid lane, the defaults below describe an analog source with shape 0.
    const bool laneExists = model != nullptr && oscillator >= 0 && oscillator <= 2;
    int kind = analogSource;
    int width = wideWidth;
    std::shared_ptr<const preview::OneShotPreview> shot;
    std::shared_ptr<const dsp::CustomWavetable> custom;
    int newShape = 0, newTable = 0;
    float newPosition = 0.0f;

    if (laneExists)
    {
        const auto controls = controlsOf (oscillator);
        const auto lane = (std::size_t) oscillator;
        // The one-shot switch outranks the wavetable mode, so the mode is read only when the
        // switch is off.
        if (model->getNormalizedValue (controls.oneShot) >= 0.5f)
        {
            kind = oneShotSource;
            shot = model->oneShotPreview (lane);
        }
        else if (model->getNormalizedValue (controls.mode) >= 0.5f)
        {
            kind = wavetableSource;
            custom = model->customWavetable (lane);
            width = wavetableWidth;
        }
        newShape = stepOf (model->getNormalizedValue (controls.type), 7);
        newTable = stepOf (model->getNormalizedValue (controls.table), 9);
        newPosition = std::clamp (model->getNormalizedValue (controls.position), 0.0f, 1.0f);
    }

    // Sample and table are compared by pointer, so a new object counts as a change even if its
    // content is equal. The initial shape of -1 matches no step, which makes the first refresh
    // always apply the size.
    if (kind == sourceKind && shot == oneShot && custom == customTable && newShape == shape && newTable == table
        && nearlyEqual (newPosition, position))
        return;

    sourceKind = kind;
    oneShot = std::move (shot);
    customTable = std::move (custom);
    shape = newShape;
    table = newTable;
    position = newPosition;

    const bool clickable = kind == oneShotSource;
    // Only the one-shot source takes clicks; for the others the pointer passes through to whatever
    // lies behind.
    setInterceptsMouseClicks (clickable, false);
    setMouseCursor (clickable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setSize (width, height);
    repaint();
}

juce::String OscillatorPreview::getPreviewText() const
{
    if (sourceKind == analogSource)
        return shape == 5 ? "WHITE NOISE" : shape == 6 ? "PINK NOISE" : juce::String();
    if (sourceKind == oneShotSource)
    {
        // A sample that is present hides the loading caption, so its overview stays visible even
        // when the preview is busy.
        if (oneShot != nullptr && oneShot->hasSample)
            return {};
        return oneShot != nullptr && oneShot->busy ? "LOADING..." : "LOAD ONE-SHOT";
    }
    return {};
}

juce::Path OscillatorPreview::getTracePath() const
{
    juce::Path path;
    // This exit also protects addOverview, which uses the one-shot preview without a null check: a
    // missing preview or sample always yields a caption.
    if (getPreviewText().isNotEmpty())
        return path;

    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> plot (bounds.getX() + traceInset, bounds.getY() + traceInset,
                                       std::max (bounds.getWidth() - 2.0f * traceInset, 0.0f),
                                       std::max (bounds.getHeight() - 2.0f * traceInset, 0.0f));
    if (sourceKind == oneShotSource)
    {
        addOverview (path, plot);
        return path;
    }

    // Each point takes three floats in the path: a marker, x and y.
    path.preallocateSpace ((int) (3 * cyclePoints + 3));
    const float centre = plot.getY() + plot.getHeight() / 2.0f;
    for (std::size_t i = 0; i < cyclePoints; ++i)
    {
        const double p = (double) i / (double) (cyclePoints - 1);
        const float x = plot.getX() + (float) p * plot.getWidth();
        const float y = centre - cycleValue (p) * traceHeightShare * plot.getHeight();
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

void OscillatorPreview::addOverview (juce::Path& path, juce::Rectangle<float> plot) const
{
    constexpr auto columns = preview::OneShotPreview::overviewColumns;
    path.preallocateSpace ((int) (6 * columns));
    const float centre = plot.getY() + plot.getHeight() / 2.0f;
    const float scale = traceHeightShare * plot.getHeight();
    for (std::size_t i = 0; i < columns; ++i)
    {
        // Dividing by columns - 1 puts the last stroke on the plot's right edge.
        const float x = plot.getX() + (float) i * plot.getWidth() / (float) (columns - 1);
        const float highest = std::clamp (oneShot->overviewMaximum[i], -1.0f, 1.0f);
        const float lowest = std::clamp (oneShot->overviewMinimum[i], -1.0f, 1.0f);
        path.startNewSubPath (x, centre - highest * scale);
        path.lineTo (x, centre - lowest * scale);
    }
}

float OscillatorPreview::cycleValue (double phase) const
{
    if (sourceKind != wavetableSource)
        return analogValue (shape, phase);
    return customTable != nullptr ? customTableValue (phase) : builtInTableValue (phase);
}

float OscillatorPreview::customTableValue (double phase) const
{
    const auto frames = (std::size_t) customTable->frames;
    if (frames == 0)
        return 0.0f;
    // With 5 frames and position 0.3, this is about 1.2: frame 1 blended with 20 percent of the
    // way to frame 2.
    const double at = (double) position * (double) (frames - 1);
    const auto a = std::min ((std::size_t) at, frames - 1);
    const auto b = std::min (a + 1, frames - 1);
    const auto g = (float) (at - (double) a);
    const float first = frameValue (*customTable, a, phase);
    // On an exact frame, as at position 1 or in a table of one frame, the second lookup would add
    // nothing.
    if (g == 0.0f)
        return first;
    return first + g * (frameValue (*customTable, b, phase) - first);
}

float OscillatorPreview::builtInTableValue (double phase) const
{
    const auto builtIn = (dsp::WavetableBank::Table) table;
    // The built-in tables are read as five frames, 0 to 4. Position 0.625 gives 2.5, halfway
    // between frames 2 and 3.
    const double at = 4.0 * (double) position;
    const auto m = std::min ((std::size_t) std::floor (at), std::size_t (4));
    const auto m2 = std::min (m + 1, std::size_t (4));
    const auto g = (float) (at - (double) m);
    const float first = wavetableBank->sample (builtIn, m, 0, phase);
    if (g == 0.0f)
        return first;
    return first + g * (wavetableBank->sample (builtIn, m2, 0, phase) - first);
}

void OscillatorPreview::mouseUp (const juce::MouseEvent& event)
{
    // A release after a drag does not count as a click.
    if (sourceKind == oneShotSource && ! event.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

void OscillatorPreview::paint (juce::Graphics& g)
{
    const auto caption = getPreviewText();
    if (caption.isNotEmpty())
    {
        g.setColour (captionColour);
        g.setFont (ui::artworkFont (7.0f, 0));
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    g.setColour (traceColour);
    if (sourceKind == oneShotSource)
    {
        // The overview's 256 vertical strokes, filled as the 1-pixel-wide
        // rectangles a butt-capped stroke of each would cover: stroking 256
        // separate sub-paths costs ten times as much for the same ink.
        g.fillRectList (overviewColumns());
        return;
    }
    g.strokePath (getTracePath(), juce::PathStrokeType (1.0f));
}

juce::RectangleList<float> OscillatorPreview::overviewColumns() const
{
    juce::RectangleList<float> columns;
    columns.ensureStorageAllocated ((int) preview::OneShotPreview::overviewColumns);
    // The iterator only refers to the path, so the path must outlive it.
    const auto trace = getTracePath();
    // Each pass consumes two path elements, the start and the end of one stroke, so it depends on
    // addOverview writing them strictly in pairs.
    for (juce::Path::Iterator it (trace); it.next();)
    {
        const float x = it.x1;
        const float from = it.y1;
        if (! it.next())
            break;
        const auto top = std::min (from, it.y1);
        const auto bottom = std::max (from, it.y1);
        // Columns whose maximum equals their minimum have no height and are left out.
        if (bottom > top)
            columns.addWithoutMerging ({ x - 0.5f, top, 1.0f, bottom - top });
    }
    return columns;
}

bool OscillatorPreview::isInterestedInFileDrag (const juce::StringArray& files)
{
    return environment.model != nullptr && ui::isOneShotDrop (files);
}

void OscillatorPreview::filesDropped (const juce::StringArray& files, int, int)
{
    ui::loadOneShotDrop (environment.model, oscillator, files, ui::defaultOneShotPlayback());
}
} // namespace vornith::ui044
