/*
 * Draws a stretch of a one-shot sample and lets the pointer move its playback markers. The view
 * bounds, the markers and the play position are all fractions of the whole sample, and one mapping
 * to pixels serves both painting and hit testing. A press picks a marker, each move updates the
 * local settings and reports them uncommitted, and the release reports them committed. Wheel and
 * double click change only the view, not the settings.
 */
#include "UI/Panels/OneShotWaveformEditor.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Panels/OneShotPanelLook.h"
#include "UI/Panels/OneShotPlaybackEdit.h"

#include <cmath>

namespace vornith::ui
{
namespace
{
constexpr float areaLeft = 10.0f;
constexpr float areaTop = 23.0f;
// At the closest zoom one sixty-fourth of the sample fills the area. The span therefore never
// reaches zero, which the division in xOf relies on.
constexpr double closestSpan = 1.0 / 64.0;
constexpr juce::uint32 backgroundColour = 0xFF101211u;
constexpr juce::uint32 loopColour = 0xFF8FC3BEu;
constexpr juce::uint32 waveColour = 0xFFDCE0DEu;
} // namespace

OneShotWaveformEditor::OneShotWaveformEditor()
{
    setComponentID ("oneshot.waveform.editor");
    setTooltip ("Scroll to zoom; Shift-scroll to pan; Shift-drag for fine adjustment; double-click to show the "
                "whole sample. Settings apply to every round-robin sample.");
}

OneShotWaveformEditor::~OneShotWaveformEditor() = default;

void OneShotWaveformEditor::setPreview (std::shared_ptr<const preview::OneShotPreview> preview,
                                        const dsp::oneshot::PlaybackSettings& settings)
{
    // New settings or a fresh preview under the same name keep the current zoom, so editing a
    // marker does not throw the view back.
    if (shown != nullptr && preview != nullptr && preview->name != shown->name)
    {
        shownFrom = 0.0;
        shownTo = 1.0;
    }
    shown = std::move (preview);
    playback = settings;
    repaint();
}

void OneShotWaveformEditor::setPlayback (double position, std::shared_ptr<const preview::OneShotPreview> playing)
{
    playPosition = position;
    playingPreview = std::move (playing);
    repaint();
}

void OneShotWaveformEditor::cancelDrag()
{
    // With no marker held, the mouseUp that follows returns early and commits nothing. The
    // settings keep the last dragged value until setPreview replaces them.
    dragged = -1;
}

bool OneShotWaveformEditor::hasSample() const noexcept
{
    return shown != nullptr && shown->hasSample;
}

float OneShotWaveformEditor::areaWidth() const noexcept
{
    // Leaves 10 pixels on each side; a component narrower than that gets width 0 instead of a
    // negative one.
    return std::max (0.0f, (float) getWidth() - 20.0f);
}

float OneShotWaveformEditor::areaHeight() const noexcept
{
    // Leaves 23 pixels above and 23 below the wave for the marker handles and labels.
    return std::max (0.0f, (float) getHeight() - 46.0f);
}

float OneShotWaveformEditor::xOf (double position) const noexcept
{
    // With a view of 0.25 to 0.75, position 0.5 lands in the middle of the area. Positions outside
    // the view give an x outside the area, so painting has to clip or skip them.
    return areaLeft + areaWidth() * (float) ((position - shownFrom) / (shownTo - shownFrom));
}

const preview::OneShotPreview* OneShotWaveformEditor::drawnPreview() const noexcept
{
    // During a drag the picture stays on the lane's own preview, so the wave does not switch to
    // another round-robin sample under the marker.
    if (playPosition >= 0.0 && playingPreview != nullptr && dragged < 0)
        return playingPreview.get();
    return shown.get();
}

int OneShotWaveformEditor::pickMarker (juce::Point<float> pointer) const noexcept
{
    // The lower half of the area reaches the loop markers, but only while a loop mode is set,
    // because paint hides them otherwise.
    const bool loopPair = pointer.y > areaTop + areaHeight() * 0.5f && playback.loopMode != 0;
    const std::size_t first = loopPair ? loopStartPosition : startPosition;
    const float toFirst = std::abs (xOf (playbackPosition (playback, first)) - pointer.x);
    const float toSecond = std::abs (xOf (playbackPosition (playback, first + 1)) - pointer.x);
    // The nearer marker wins at any distance, and a tie goes to the first of the pair. This needs
    // each end position to have the index right after its start.
    return (int) (toSecond < toFirst ? first + 1 : first);
}

void OneShotWaveformEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! hasSample() || ! isEnabled())
        return;

    dragged = pickMarker (e.position);
    dragStartX = e.position.x;
    dragStartValue = playbackPosition (playback, (std::size_t) dragged);
    // A plain press moves the marker to the pointer and reports it at once. With Shift it stays
    // put, so a fine drag begins from its present value.
    if (! e.mods.isShiftDown())
        moveDraggedMarker (e.position.x, false);
}

void OneShotWaveformEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragged >= 0)
        moveDraggedMarker (e.position.x, e.mods.isShiftDown());
}

void OneShotWaveformEditor::moveDraggedMarker (float pointerX, bool fine)
{
    const double span = shownTo - shownFrom;
    // Keeps the divisions below finite when the component has no drawable width.
    const double width = std::max (1.0e-9, (double) areaWidth());
    // Fine movement is measured from the press, not from the previous event, so rounding does not
    // add up. In a full view 400 pixels wide, a 40 pixel Shift-drag changes the value by 1.0 * 0.1
    // * 0.1 = 0.01.
    const double value = fine ? dragStartValue + span * ((pointerX - dragStartX) / width) * 0.1
                              : shownFrom + span * (pointerX - areaLeft) / width;
    // The pointer may leave the component during a drag; the clamp stops the marker at the
    // sample's ends.
    playback = withPlaybackPosition (playback, (std::size_t) dragged, std::clamp (value, 0.0, 1.0));
    repaint();
    report (false);
}

void OneShotWaveformEditor::report (bool committed)
{
    if (onSettingsChange)
        onSettingsChange (playback, committed);
}

void OneShotWaveformEditor::mouseUp (const juce::MouseEvent&)
{
    if (dragged < 0)
        return;
    // Cleared before the report, so a handler that asks for the dragged marker already sees the
    // drag as finished.
    dragged = -1;
    report (true);
}

void OneShotWaveformEditor::mouseDoubleClick (const juce::MouseEvent&)
{
    shownFrom = 0.0;
    shownTo = 1.0;
    repaint();
}

void OneShotWaveformEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The view stays fixed during a drag, because fine movement is scaled by the current span.
    if (dragged >= 0 || ! hasSample())
        return;

    const double span = shownTo - shownFrom;
    if (e.mods.isShiftDown())
    {
        // Both axes count, since some platforms turn a Shift-scroll into a horizontal one. The
        // upper limit 1 - span keeps the zoom unchanged at the sample's end.
        shownFrom = std::clamp (shownFrom - (double) (wheel.deltaX + wheel.deltaY) * span * 0.5, 0.0, 1.0 - span);
        shownTo = shownFrom + span;
    }
    else
    {
        // The zoom is exponential: a deltaY of 0.25 halves the span and -0.25 doubles it, so equal
        // steps up and down cancel out.
        const double newSpan = std::clamp (span * std::pow (2.0, -4.0 * (double) wheel.deltaY), closestSpan, 1.0);
        const double width = std::max (1.0e-9, (double) areaWidth());
        const double anchor = std::clamp ((e.position.x - areaLeft) / width, 0.0, 1.0);
        // Keeps the position under the pointer in place: going from 0..1 to a span of 0.5 with the
        // pointer in the middle gives 0.25..0.75. Near the sample's ends the clamp takes
        // precedence.
        shownFrom = std::clamp (shownFrom + (span - newSpan) * anchor, 0.0, 1.0 - newSpan);
        shownTo = shownFrom + newSpan;
    }
    repaint();
}

void OneShotWaveformEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (backgroundColour));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (juce::Colour (OneShotPanelLook::lineColour));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);

    if (! hasSample())
    {
        g.setColour (juce::Colour (OneShotPanelLook::secondaryTextColour));
        g.fillPath (menuTextPath (placeholderText, menuFont (9.0f, false), bounds, juce::Justification::centred));
        return;
    }

    const bool looping = playback.loopMode != 0;
    paintRegion (g, playback.start, playback.end, OneShotPanelLook::accent().withAlpha (0.07f));
    if (looping)
        paintRegion (g, playback.loopStart, playback.loopEnd, juce::Colour (loopColour).withAlpha (0.15f));

    // hasSample() held above, so drawnPreview() cannot return null here.
    paintWaveform (g, *drawnPreview());

    // A negative position, meaning that nothing plays, fails this test because the view never
    // starts below 0.
    if (playPosition >= shownFrom && playPosition <= shownTo)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> (std::round (xOf (playPosition)), areaTop, 1.0f, areaHeight()));
    }

    paintMarker (g, playback.start, OneShotPanelLook::accent(), "START", true);
    paintMarker (g, playback.end, OneShotPanelLook::accent(), "END", true);
    if (looping)
    {
        paintMarker (g, playback.loopStart, juce::Colour (loopColour), "LOOP IN", false);
        paintMarker (g, playback.loopEnd, juce::Colour (loopColour), "LOOP OUT", false);
    }
}

void OneShotWaveformEditor::paintRegion (juce::Graphics& g, double from, double to, juce::Colour colour) const
{
    const float left = std::max (areaLeft, xOf (from));
    const float right = std::min (areaLeft + areaWidth(), xOf (to));
    // Also covers a region wholly outside the view, where the clipped edges cross.
    if (right - left < 0.0f)
        return;
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (left, areaTop, right - left, areaHeight()));
}

void OneShotWaveformEditor::paintWaveform (juce::Graphics& g, const preview::OneShotPreview& sample) const
{
    constexpr std::size_t columns = preview::OneShotPreview::detailColumns;
    const int n = std::max (1, (int) areaWidth());
    const double span = shownTo - shownFrom;
    const float height = areaHeight();
    const float mid = areaTop + height * 0.5f;

    juce::Path wave;
    wave.preallocateSpace (n * 6);
    for (int i = 0; i < n; ++i)
    {
        const auto first = std::min<std::size_t> ((std::size_t) std::floor ((shownFrom + i * span / n) * columns), columns - 1);
        // At close zoom a pixel can span less than one detail column; the lower limit first + 1
        // still gives it one to read.
        const auto past = std::clamp<std::size_t> ((std::size_t) std::floor ((shownFrom + (i + 1) * span / n) * columns),
                                                   first + 1, columns);
        // Starting from 0 makes each stroke touch the centre line, even where the samples lie on
        // one side of it.
        float lo = 0.0f;
        float hi = 0.0f;
        for (auto k = first; k < past; ++k)
        {
            lo = std::min (lo, sample.detailMinimum[k]);
            hi = std::max (hi, sample.detailMaximum[k]);
        }
        lo = std::clamp (lo, -1.0f, 1.0f);
        hi = std::clamp (hi, -1.0f, 1.0f);
        const float x = areaLeft + (float) i;
        wave.startNewSubPath (x, mid - hi * 0.44f * height);
        wave.lineTo (x, mid - lo * 0.44f * height);
    }
    g.setColour (juce::Colour (waveColour));
    g.strokePath (wave, juce::PathStrokeType (1.0f));
}

void OneShotWaveformEditor::paintMarker (juce::Graphics& g, double position, juce::Colour colour,
                                         const juce::String& label, bool top) const
{
    const float x = xOf (position);
    if (x < areaLeft || x > areaLeft + areaWidth())
        return;

    const float handleY = top ? 16.0f : areaTop + areaHeight() + 7.0f;
    // Centres the 58 pixel label on the marker but keeps it 1 pixel inside the component: at x =
    // 20 the left edge would be -9 and becomes 1.
    const float labelX = x - 29.0f < 1.0f ? 1.0f : std::min ((float) getWidth() - 59.0f, x - 29.0f);
    const float labelY = top ? 1.0f : (float) getHeight() - 17.0f;

    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (std::floor (x), areaTop, 1.0f, areaHeight())); // on the pixel grid: crisp
    g.fillEllipse (x - 4.0f, handleY - 4.0f, 8.0f, 8.0f);
    g.fillPath (artworkTextPath (label, artworkFont (8.0f, 0), { labelX, labelY, 58.0f, 14.0f },
                                 juce::Justification::centred, 1.0f));
}
} // namespace vornith::ui
