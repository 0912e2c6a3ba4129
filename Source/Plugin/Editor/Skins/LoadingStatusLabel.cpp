/*
 * Paints a status label in two ways, with its own timer as the switch: while the timer runs, each
 * tick asks for a repaint that draws a turning arc beside the caption; once it stops, the plain
 * juce::Label drawing returns. Hiding the label stops the timer and showing it again does not
 * restart it, so setAnimating must be called anew.
 */
#include "Plugin/Editor/Skins/LoadingStatusLabel.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::plugin
{
namespace
{
    /** Below this height the band has room for the title only. */
    constexpr float twoLineHeight = 26.0f;
} // namespace

const juce::Colour LoadingStatusLabel::background { 0xff121211 };
const juce::Colour LoadingStatusLabel::ringColour { 0xff3c3b3a };
const juce::Colour LoadingStatusLabel::subtitleColour { 0xff949b9c };

LoadingStatusLabel::LoadingStatusLabel()
{
    setComponentID (componentId);
    setFont (ui::artworkFont (13.0f, ui::printedFace));
    setColour (juce::Label::textColourId, skin::ActiveSkinPalette::storage().palette.menuAccent);
    setColour (juce::Label::backgroundColourId, background);
    setJustificationType (juce::Justification::centred);
    // Opaque obliges every paint path to fill the whole bounds, which is why paintAnimated starts
    // with fillAll.
    setOpaque (true);
    setAlwaysOnTop (true);
    // A status, not a cover: clicks go to the chrome and the page beneath.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void LoadingStatusLabel::setAnimating (bool animate)
{
    // Repeated status updates stop here, so they neither restart the timer nor repaint.
    if (animate == isTimerRunning())
        return;

    if (animate)
        startTimerHz (framesPerSecond);
    else
        stopTimer();

    // After a stop no tick follows, so without this the last arc would stay on screen.
    repaint();
}

float LoadingStatusLabel::arcStartAngle (juce::uint32 milliseconds) noexcept
{
    // The angle follows the time, not a count of frames, so late ticks do not slow the turn. A
    // quarter of turnMilliseconds gives a quarter turn.
    return (float) (milliseconds % turnMilliseconds) / (float) turnMilliseconds
           * juce::MathConstants<float>::twoPi;
}

void LoadingStatusLabel::timerCallback()
{
    repaint();
}

void LoadingStatusLabel::visibilityChanged()
{
    // A hidden status must not keep repainting twenty times a second.
    if (! isVisible())
        setAnimating (false);
}

void LoadingStatusLabel::paint (juce::Graphics& g)
{
    if (isTimerRunning())
        paintAnimated (g);
    else
        juce::Label::paint (g);
}

void LoadingStatusLabel::paintAnimated (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    g.fillAll (findColour (juce::Label::backgroundColourId));

    const auto side = area.getHeight();
    paintSpinner (g, area.removeFromLeft (side).reduced (side * 0.18f));
    paintCaption (g, area.withTrimmedLeft (side * 0.15f).withTrimmedRight (side * 0.25f));
}

void LoadingStatusLabel::paintSpinner (juce::Graphics& g, juce::Rectangle<float> square)
{
    const auto radius = square.getHeight() / 2.0f;
    const auto thickness = juce::jmax (1.5f, radius * 0.18f);
    const auto centre = square.getCentre();
    // A stroke is centred on its path: with radius 10 and thickness 1.8, r is 9.1 and the outer
    // edge stays at 10.
    const auto r = radius - thickness / 2.0f;

    g.setColour (ringColour);
    g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), thickness);

    const auto start = arcStartAngle (clock ? clock() : 0u);
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, start, start + arcLength, true);
    g.setColour (findColour (juce::Label::textColourId));
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void LoadingStatusLabel::paintCaption (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto height = area.getHeight();
    const bool twoLines = height >= twoLineHeight;
    // removeFromTop shrinks `area`, leaving the subtitle the lower 45 percent. At height 30 the
    // title gets 16.5 with a 7.2 font; at 20 it has the full height with 8.4.
    const auto titleArea = twoLines ? area.removeFromTop (height * 0.55f) : area;
    const auto left = juce::Justification::centredLeft;

    g.setColour (findColour (juce::Label::textColourId));
    g.fillPath (ui::menuTextPath (getText(), ui::artworkFont (juce::jmin (13.0f, height * (twoLines ? 0.24f : 0.42f)),
                                                              ui::printedFace),
                                  titleArea, left));

    if (! twoLines)
        return;

    g.setColour (subtitleColour);
    g.fillPath (ui::menuTextPath (preparingText, ui::menuFont (juce::jmin (10.0f, height * 0.2f), false), area, left));
}
} // namespace vornith::plugin
