/*
 * Turns the seven controls of one envelope into a draggable trace, and drags back into control
 * writes. `refresh` reads the values into a cache and derives the segment lengths; `positions`
 * maps those lengths and the cached sustain level to pixels, and the trace, the hit test and the
 * time drags work from those corners. `mouseDown` opens the gestures, `mouseDrag` writes to the
 * model and refreshes, and `finish` closes the gestures on release, before a new press, on
 * disabling and on destruction. The time span is frozen during a drag, so pixels and seconds keep
 * one scale.
 */
#include "UI/Panels/EnvelopeGraph.h"

#include <cmath>

namespace vornith::ui044
{
namespace
{
using preview::controlAt;

// The three curve controls have consecutive numbers, so the first is enough: 236 stands for 236,
// 237 and 238. The order of the result must match the `Part` enum, whose values index it.
constexpr std::array<preview::Control, 7> bankOf (std::size_t attack, std::size_t decay, std::size_t sustain,
                                                  std::size_t release, std::size_t firstCurve)
{
    return { controlAt (attack), controlAt (decay), controlAt (sustain), controlAt (release),
             controlAt (firstCurve), controlAt (firstCurve + 1), controlAt (firstCurve + 2) };
}

// The plot's margins and the hold segment's fixed width, in pixels.
constexpr float marginLeft = 8.0f;
constexpr float marginRight = 8.0f;
constexpr float marginTop = 19.0f;
constexpr float marginBottom = 18.0f;
// The painting code repeats this width as a plain 30 and the two side margins as 16, so a change
// here has to be made there too.
constexpr float holdWidth = 30.0f;

// A handle is grabbed within this distance; a curve moves over its whole
// range in this many pixels of vertical drag.
constexpr float grabRadius = 12.0f;
constexpr float curveDragPixels = 200.0f;

// A span is kept while the envelope fills at least this share of it.
constexpr double smallestFilledShare = 0.15;

// The hold is left out because it takes a fixed number of pixels, not a share of the time span.
double totalOf (const dsp::AmpEnvelope::Timing& t)
{
    return t.attackSeconds + t.decaySeconds + t.releaseSeconds;
}

dsp::AmpEnvelope::Parameters parametersOf (const std::array<float, 7>& v)
{
    return { v[0], v[1], v[2], v[3], v[4], v[5], v[6] };
}
} // namespace

// The position in this table is the `bank` number. EnvelopePanel's tables of sources and banks
// hold the same numbers, so a reordering here has to be carried through there.
const std::array<std::array<preview::Control, 7>, 6> EnvelopeGraph::banks {{
    bankOf (31, 32, 33, 34, 236),    // amp
    bankOf (35, 36, 37, 38, 239),    // filter envelope 1
    bankOf (232, 233, 234, 235, 242), // filter envelope 2
    bankOf (100, 101, 102, 103, 299), // utility envelope 1
    bankOf (379, 380, 381, 382, 383), // filter envelope 3
    bankOf (302, 303, 304, 305, 306), // utility envelope 2
}};

// The environment is kept by reference and used again in the destructor, so it must outlive the
// graph.
EnvelopeGraph::EnvelopeGraph (ui::ControlEnvironment& environmentToUse) : environment (environmentToUse)
{
    setComponentID ("envelope.curve");
    refresh();
}

EnvelopeGraph::~EnvelopeGraph()
{
    finish();
}

//==============================================================================
juce::String EnvelopeGraph::timeText (double seconds)
{
    if (seconds < 1.0)
        return juce::String (seconds * 1000.0, seconds < 0.01 ? 2 : 1) + "ms";
    return juce::String (seconds, 2) + "s";
}

double EnvelopeGraph::roundedSpan (double length)
{
    // A length that is not finite counts as 0 and gets the 5 ms minimum, which also keeps the
    // logarithm below away from 0.
    const double s = std::max (1.4 * (std::isfinite (length) ? length : 0.0), 0.005);
    // The power of ten at or below s, so that the result has one significant digit. A length of
    // 0.25 gives s = 0.35 and m = 0.1; 3.5 rounds up to 4, and the span is 0.4 s.
    const double m = std::pow (10.0, std::floor (std::log10 (s)));
    // A quotient that is a whole number but for rounding (0.005 / 0.001)
    // must not step up a digit.
    return std::ceil (s / m - 1.0e-9) * m;
}

juce::Point<float> EnvelopeGraph::curvePoint (juce::Point<float> from, juce::Point<float> to, float curve, float t)
{
    const float c = std::isfinite (curve) ? juce::jlimit (-1.0f, 1.0f, curve) : 0.0f;
    float s = t;
    if (c != 0.0f && t > 0.0f && t < 1.0f)
    {
        // The factor f is 1 for a straight line and its reciprocal when the curve changes sign, so
        // opposite curves mirror each other. At t = 0.5 a curve of 0.5 gives f = 3 and s = 0.25,
        // while -0.5 gives f = 1/3 and s = 0.75. The divisor below runs from f to 1 and so never
        // reaches 0.
        const float f = c >= 0.0f ? 4.0f * c + 1.0f : 1.0f / (1.0f - 4.0f * c);
        s = t / ((1.0f - f) * t + f);
    }
    return { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * s };
}

//==============================================================================
preview::Control EnvelopeGraph::controlAt (int index) const
{
    // Inside the class this name hides `preview::controlAt`: the index here is a place in the
    // current bank, not a control number. Both indices are clamped, so a bad one picks the nearest
    // entry.
    return banks[(std::size_t) juce::jlimit (0, 5, bank)][(std::size_t) juce::jlimit (0, 6, index)];
}

juce::RangedAudioParameter* EnvelopeGraph::parameterAt (int index) const
{
    // Both the bank and the parameter tree are part of the cache key, since the stored pointers
    // belong to one tree. A parameter that was not found is remembered as null until one of the
    // two changes.
    if (parametersBank != bank || parametersTree != environment.parameters)
    {
        parametersBank = bank;
        parametersTree = environment.parameters;
        for (int i = 0; i < 7; ++i)
            parameters[(std::size_t) i] = ui::parameterFor (environment, controlAt (i));
    }
    return parameters[(std::size_t) juce::jlimit (0, 6, index)];
}

float EnvelopeGraph::raw (int index) const
{
    const auto* parameter = parameterAt (index);
    if (parameter == nullptr)
        return 0.0f;
    return parameter->convertFrom0to1 (ui::storedValue (environment, controlAt (index)));
}

void EnvelopeGraph::setRaw (int index, float plain)
{
    // Opens no gesture of its own; the drag that calls it has done so in `beginDrag`.
    auto* parameter = parameterAt (index);
    if (parameter == nullptr || environment.model == nullptr || ! std::isfinite (plain))
        return;

    const auto& range = parameter->getNormalisableRange();
    // Clamped before snapping, so a drag far past the edge lands on the end of the range. The
    // legal value is then normalised, because the model stores 0..1.
    const float legal = range.snapToLegalValue (juce::jlimit (range.start, range.end, plain));
    const float normalised = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (legal));
    environment.model->setNormalizedValue (controlAt (index), normalised);
}

EnvelopeGraph::Values EnvelopeGraph::readValues() const
{
    Values values {};
    for (int i = 0; i < 7; ++i)
        values[(std::size_t) i] = raw (i);
    return values;
}

void EnvelopeGraph::computeTiming (const Values& values)
{
    lengths = dsp::AmpEnvelope::previewTiming (parametersOf (values), sampleRate);
}

//==============================================================================
void EnvelopeGraph::refresh()
{
    const auto values = readValues();
    // The cache starts with bank -1 and rate 0, so the first call always gets past this test.
    if (values == cached && sampleRate == cachedSampleRate && bank == cachedBank)
        return;

    cached = values;
    cachedSampleRate = sampleRate;
    cachedBank = bank;
    computeTiming (values);

    // A new span in the middle of a drag would rescale the plot under the pointer, and the same x
    // would suddenly mean another time. `finish` makes up for it afterwards.
    if (dragHandle < 0)
        chooseSpan();
    repaint();
}

void EnvelopeGraph::chooseSpan()
{
    const double total = totalOf (lengths);
    // A span of 0.4 s is kept for totals from 0.06 to 0.4 s, so small edits do not rescale the
    // plot. Another bank always gets a span of its own.
    const bool fits = spanBank == bank && total <= displaySpan && total >= smallestFilledShare * displaySpan;
    if (fits)
        return;
    displaySpan = roundedSpan (total);
    spanBank = bank;
}

void EnvelopeGraph::finish()
{
    if (dragHandle < 0)
        return;

    // The controls are looked up through `bank`, so the bank must still be the one the drag began
    // on. The sustain gesture is closed under the same condition that opened it in `beginDrag`.
    if (auto* model = environment.model)
    {
        model->endControlGesture (controlAt (dragHandle));
        if (! curveDrag && dragHandle == decayHandle)
            model->endControlGesture (controlAt (sustainHandle));
    }
    dragHandle = -1;

    // The drag may have drawn past the right edge: widen the span, never
    // narrow it here.
    const auto drawn = dsp::AmpEnvelope::previewTiming (parametersOf (readValues()), sampleRate);
    // The total comes from values read afresh, since the model may have moved on since the last
    // refresh.
    if (const double total = totalOf (drawn); displaySpan < total)
    {
        displaySpan = roundedSpan (total);
        repaint();
    }
}

//==============================================================================
EnvelopeGraph::Plot EnvelopeGraph::plot() const
{
    const auto bounds = getLocalBounds().toFloat();
    // Each step is held at 0, so a very small component has a height of 0. The width returned
    // below can still be negative, as low as -30, and its users replace it with at least 1. A
    // graph of 244 by 94 gets a plot of 198 by 57.
    const float height = std::max (std::max (bounds.getHeight(), 0.0f) - marginTop, 0.0f) - marginBottom;
    return { bounds.getX() + marginLeft, bounds.getY() + marginTop,
             std::max (bounds.getWidth() - marginLeft - marginRight, 0.0f) - holdWidth, std::max (height, 0.0f) };
}

EnvelopeGraph::Positions EnvelopeGraph::positions() const
{
    // Works from the cached values, so `refresh` must have run after a change. With a width of 198
    // and a span of 0.4 s there are 495 pixels per second, and an attack of 0.1 s puts the peak
    // 49.5 pixels from the left.
    const auto p = plot();
    const double pixelsPerSecond = (p.width > 1.0f ? (double) p.width : 1.0) / displaySpan;
    const float bottom = p.top + p.height;
    const float sustain = cached[sustainHandle];

    Positions corners;
    corners.start = { p.left, bottom };
    corners.peak = { corners.start.x + (float) (lengths.attackSeconds * pixelsPerSecond), p.top };
    corners.sustainStart = { corners.peak.x + (float) (lengths.decaySeconds * pixelsPerSecond),
                             bottom - sustain * p.height };
    corners.sustainEnd = { corners.sustainStart.x + holdWidth, corners.sustainStart.y };
    corners.end = { corners.sustainEnd.x + (float) (lengths.releaseSeconds * pixelsPerSecond), bottom };
    return corners;
}

juce::Path EnvelopeGraph::getTracePath() const
{
    constexpr int steps = 32;
    const auto corners = positions();
    juce::Path path;

    const auto addSegment = [&path] (juce::Point<float> from, juce::Point<float> to, float curve)
    {
        // Starts at 1 because the subpath already begins at `from`.
        for (int j = 1; j <= steps; ++j)
            path.lineTo (curvePoint (from, to, curve, (float) j / (float) steps));
    };

    path.startNewSubPath (corners.start);
    addSegment (corners.start, corners.peak, cached[attackCurve]);
    addSegment (corners.peak, corners.sustainStart, cached[decayCurve]);
    // A new subpath leaves a gap for the hold, which `paintTrace` draws dashed.
    path.startNewSubPath (corners.sustainEnd);
    addSegment (corners.sustainEnd, corners.end, cached[releaseCurve]);
    return path;
}

//==============================================================================
int EnvelopeGraph::pickPart (juce::Point<float> at, const Positions& corners) const
{
    // Reads `curveDrag`, so the caller sets that first. Curve picking looks at x alone, at any
    // height.
    if (curveDrag)
    {
        if (at.x > corners.sustainStart.x && at.x < corners.sustainEnd.x)
            return -1; // the hold has no curve
        if (at.x < corners.peak.x)
            return attackCurve;
        return at.x < corners.sustainStart.x ? decayCurve : releaseCurve;
    }

    // In the order of `Part`, so the loop index is the handle number. On equal distances the
    // earlier handle wins, as when a zero decay at full sustain puts two on one spot.
    const std::array<juce::Point<float>, 4> handles { corners.peak, corners.sustainStart, corners.sustainEnd,
                                                      corners.end };
    int nearest = -1;
    float nearestDistance = grabRadius;
    for (int i = 0; i < 4; ++i)
        if (const float distance = at.getDistanceFrom (handles[(std::size_t) i]); distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    return nearest;
}

void EnvelopeGraph::beginDrag (int part, juce::Point<float> at, const Positions& corners)
{
    // The caller has checked that there is a model.
    auto& model = *environment.model;
    dragHandle = part;
    dragStartValue = juce::jlimit (0.0f, 1.0f, model.getNormalizedValue (controlAt (part)));

    const std::array<float, 4> handleX { corners.peak.x, corners.sustainStart.x, corners.sustainEnd.x, corners.end.x };
    // Keeps the handle from jumping to the pointer at the first move. Curve parts are numbered 4
    // to 6 and have no entry in `handleX`, so they must not reach the lookup.
    grabOffset = curveDrag ? 0.0f : at.x - handleX[(std::size_t) part];

    // The decay handle moves both time and level, so it opens two gestures.
    model.beginControlGesture (controlAt (part));
    if (! curveDrag && part == decayHandle)
        model.beginControlGesture (controlAt (sustainHandle));
}

void EnvelopeGraph::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled() || environment.model == nullptr)
        return;

    // Ends a drag that is still open. It must come before `curveDrag` is overwritten, because
    // `finish` uses the old value to decide which gestures to close.
    finish();
    refresh();
    const auto corners = positions();
    curveDrag = event.mods.isAltDown();

    if (const int part = pickPart (event.position, corners); part >= 0)
        beginDrag (part, event.position, corners);
}

void EnvelopeGraph::mouseDrag (const juce::MouseEvent& event)
{
    if (dragHandle < 0 || environment.model == nullptr || ! isEnabled())
        return;

    if (curveDrag)
        dragCurve (event);
    else
    {
        // The decay handle takes both branches, the sustain handle only the level, attack and
        // release only the time.
        if (dragHandle == decayHandle || dragHandle == sustainHandle)
            dragSustain (event.position.y);
        if (dragHandle != sustainHandle)
            dragTime (event.position.x);
    }

    refresh();
    repaint();
}

void EnvelopeGraph::dragCurve (const juce::MouseEvent& event)
{
    const float downwards = event.position.y - event.mouseDownPosition.y;
    // Measured from the press rather than from the last event, so overshoot past a limit adds no
    // drift. From 0.5, a move of 50 pixels up gives 0.75.
    const float value = juce::jlimit (0.0f, 1.0f, dragStartValue - downwards / curveDragPixels);
    environment.model->setNormalizedValue (controlAt (dragHandle), value);
}

void EnvelopeGraph::dragSustain (float y)
{
    // A plot with no height has no level to read: write nothing.
    const auto p = plot();
    if (p.height <= 0.0f)
        return;
    // With the top at 19 and a height of 57, a pointer at y = 47.5 gives 0.5.
    setRaw (sustainHandle, juce::jlimit (0.0f, 1.0f, (p.top + p.height - y) / p.height));
}

void EnvelopeGraph::dragTime (float x)
{
    const auto corners = positions();
    // Each time is measured from where its own segment starts, so moving the decay end leaves the
    // attack alone. The last case is the release.
    const float segmentStart = dragHandle == attackHandle  ? corners.start.x
                               : dragHandle == decayHandle ? corners.peak.x
                                                           : corners.sustainEnd.x;
    const double secondsPerPixel = displaySpan / std::max ((double) plot().width, 1.0);
    // With a span of 0.4 s over 198 pixels, a handle 99 pixels into its segment means 0.2 s. Left
    // of the start counts as 0; the upper limit comes from the parameter's range in `setRaw`.
    const double seconds = std::max (secondsPerPixel * (double) (x - grabOffset - segmentStart), 0.0);
    setRaw (dragHandle, (float) seconds);
}

void EnvelopeGraph::mouseUp (const juce::MouseEvent&)
{
    finish();
}

void EnvelopeGraph::enablementChanged()
{
    // A disabled graph ignores further drag events, so the open gestures are closed at once.
    if (! isEnabled())
        finish();
}
} // namespace vornith::ui044
