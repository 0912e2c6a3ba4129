#include "UI/Pages/Main/MainPagePerformance.h"

#include <cmath>

namespace vornith::ui::r73
{
namespace
{
constexpr int meterSegments = 16;
constexpr double rollMilliseconds = 360.0;
} // namespace

//==============================================================================
MainPage::Impl::Meter::Meter()
{
    setInterceptsMouseClicks (false, false);
    getProperties().set ("r73.meter.lit", 0);
}

void MainPage::Impl::Meter::setLevel (float newLevel)
{
    const float limited = std::isfinite (newLevel) ? std::clamp (newLevel, 0.0f, 1.0f) : 0.0f;
    if (limited == level)
        return;
    level = limited;
    getProperties().set ("r73.meter.lit", std::clamp ((int) std::ceil (level * meterSegments), 0, meterSegments));
    repaint();
}

void MainPage::Impl::Meter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1D1110u));
    const int lit = (int) getProperties().getWithDefault ("r73.meter.lit", 0);
    const float step = std::max ((float) getWidth() - 2.0f, 0.0f) / meterSegments;
    for (int i = 0; i < meterSegments; ++i)
    {
        g.setColour (juce::Colour (i < lit ? 0xFFFF6255u : 0xFF4B2421u));
        g.fillRect (1.0f + (float) i * step, 1.0f, std::max (step - 1.2f, 0.5f), std::max ((float) getHeight() - 2.0f, 0.0f));
    }
}

//==============================================================================
MainPage::Impl::Wheel::Wheel (Impl& ownerImpl, bool springLoaded)
    : owner (ownerImpl), spring (springLoaded), value (springLoaded ? 0.5f : 0.0f)
{
    getProperties().set ("performance.value", value);
    setTooltip (spring ? "Pitch bend (returns to center)" : "Modulation wheel (CC1)");
    setEnabled (false);
}

void MainPage::Impl::Wheel::store (float newValue)
{
    value = std::clamp (newValue, 0.0f, 1.0f);
    getProperties().set ("performance.value", value);
    repaint();
}

void MainPage::Impl::Wheel::setValue (float newValue)
{
    if (dragging || std::clamp (newValue, 0.0f, 1.0f) == value)
        return;
    store (newValue);
}

void MainPage::Impl::Wheel::send (float newValue)
{
    store (newValue);
    auto& callback = spring ? owner.page.onPitchWheel : owner.page.onModWheel;
    if (callback)
        callback (value);
}

void MainPage::Impl::Wheel::stopDrag()
{
    if (! dragging)
        return;
    dragging = false;
    if (spring)
        send (0.5f);
}

void MainPage::Impl::Wheel::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    dragging = true;
    valueAtDragStart = value;
    send (valueAtDragStart);
}

void MainPage::Impl::Wheel::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging || ! isEnabled())
        return;
    const float height = getHeight() < 2 ? 1.0f : (float) getHeight();
    send (valueAtDragStart - (float) event.getDistanceFromDragStartY() / height);
}

void MainPage::Impl::Wheel::mouseUp (const juce::MouseEvent&)
{
    stopDrag();
}

void MainPage::Impl::Wheel::enablementChanged()
{
    if (! isEnabled())
        stopDrag();
}

void MainPage::Impl::Wheel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (isEnabled() ? 0xFF343A39u : 0xFF777C75u));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    paintPerformanceWheelSurface (g, getLocalBounds().toFloat(), value, isEnabled());
}

//==============================================================================
MainPage::Impl::DiceButton::DiceButton() : juce::TextButton ("Randomize", "Randomize")
{
    getProperties().set ("one.note.roll.phase", 0.0);
}

void MainPage::Impl::DiceButton::animateRoll()
{
    rollStart = juce::Time::getMillisecondCounterHiRes();
    getProperties().set ("one.note.roll.phase", 0.0);
    startTimerHz (30);
    repaint();
}

void MainPage::Impl::DiceButton::timerCallback()
{
    const double phase = (juce::Time::getMillisecondCounterHiRes() - rollStart) / rollMilliseconds;
    getProperties().set ("one.note.roll.phase", std::min (phase, 1.0));
    repaint();
    if (phase >= 1.0)
        stopTimer();
}

void MainPage::Impl::DiceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = std::max ((float) getWidth() - 4.0f, 0.0f), h = std::max ((float) getHeight() - 4.0f, 0.0f);
    const juce::Rectangle<float> body (2.5f, 2.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));
    g.setColour (juce::Colour (down ? 0xFF737E74u : highlighted ? 0xFF505B52u : 0xFF323C35u));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (juce::Colour (0xFFEEE9DBu));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);

    const juce::Point<float> centre (2.0f + w / 2.0f, 2.0f + h / 2.0f);
    const float angle = oneNoteDiceRotation ((float) (double) getProperties().getWithDefault ("one.note.roll.phase", 0.0));
    const auto turn = juce::AffineTransform::rotation (angle, centre.x, centre.y);
    const float pip = 0.12f * w, offset = 0.28f * w;
    for (const auto& at : { juce::Point<float> (0, 0), { -offset, -offset }, { offset, -offset }, { -offset, offset }, { offset, offset } })
    {
        juce::Path dot;
        dot.addEllipse (centre.x + at.x - pip / 2.0f, centre.y + at.y - pip / 2.0f, pip, pip);
        g.fillPath (dot, turn);
    }
}

//==============================================================================
MainPage::Impl::ArpRateButton::ArpRateButton (Impl& ownerImpl) : owner (ownerImpl) {}

//==============================================================================
MainPage::Impl::PresetLabel::PresetLabel()
{
    setInterceptsMouseClicks (true, false);
}

void MainPage::Impl::PresetLabel::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && onLabelClick)
        onLabelClick();
}

//==============================================================================
float oneNoteDiceRotation (float progress)
{
    if (! std::isfinite (progress) || progress <= 0.0f || progress >= 1.0f)
        return 0.0f;
    const float rest = 1.0f - progress;
    return (1.0f - rest * rest * rest) * juce::MathConstants<float>::twoPi;
}

void paintPerformanceWheelSurface (juce::Graphics& g, juce::Rectangle<float> bounds, float value, bool enabled)
{
    const float v = std::isfinite (value) ? std::clamp (value, 0.0f, 1.0f) : 0.5f;
    const juce::Rectangle<float> face (bounds.getX() + 4.0f, bounds.getY() + 8.0f, std::max (bounds.getWidth() - 8.0f, 0.0f),
                                       std::max (bounds.getHeight() - 16.0f, 0.0f));
    if (face.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (face, 3.0f);
    g.reduceClipRegion (clip);
    g.setColour (juce::Colour (0xFF252727u));
    g.fillRect (face);
    g.setColour (juce::Colour (0xFFE6E1D3u).withAlpha (enabled ? 0.85f : 0.4f));
    g.fillRect (face.getX() + 2.0f, face.getY() + 2.0f + (face.getHeight() - 4.0f) * (1.0f - v) - 0.75f, face.getWidth() - 4.0f, 1.5f);
}
} // namespace vornith::ui::r73
