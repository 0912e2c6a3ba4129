/*
 * Runs the welcome tour as an overlay that starts hidden and is driven by a timer, buttons, keys
 * and clicks. The timer polls until the parent is on screen and showing is allowed, then serves a
 * waiting replay or makes one first-run attempt. Each change of step goes through `showStep`,
 * which sets the step, picture and texts before laying out and repainting. Layout, painting and
 * hit-testing read the same frame through the same mapping, so they agree on where things lie.
 */
#include "UI/Tour/WelcomeTour.h"

#include <algorithm>

namespace vornith::ui
{
namespace
{
namespace colours
{
const juce::Colour ground { 0xff191819 };
const juce::Colour sectionText { 0xffff948a };
const juce::Colour text { 0xfff5f5f5 };
const juce::Colour skip { 0xff302a2b };
const juce::Colour back { 0xff393536 };
const juce::Colour primary { 0xffa92e32 };
// The one translucent colour here: an alpha of 0x8f, 143 of 255, lets about 44 per cent of the
// picture through.
const juce::Colour dim { 0x8f090808 };
const juce::Colour highlight { 0xffff6c60 };
const juce::Colour card { 0xff292526 };
const juce::Colour cardOutline { 0xff725b58 };
const juce::Colour cardBar { 0xffec605b };
} // namespace colours

void setUpLabel (juce::Label& label, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setJustificationType (juce::Justification::centredLeft);
    // Clicks on a label fall through to the tour, so `mouseUp` can still match a highlight lying
    // under the text.
    label.setInterceptsMouseClicks (false, false);
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

WelcomeTour::WelcomeTour (tour::FirstRunPlaces places) : firstRunCheck (std::move (places))
{
    setUpLabel (section, colours::sectionText);
    setUpLabel (title, colours::text);
    setUpLabel (body, colours::text);
    skip.setColour (juce::TextButton::buttonColourId, colours::skip);
    back.setColour (juce::TextButton::buttonColourId, colours::back);
    primary.setColour (juce::TextButton::buttonColourId, colours::primary);

    for (auto* child : std::initializer_list<juce::Component*> { &section, &title, &body, &skip, &back, &primary })
        addAndMakeVisible (child);

    back.onClick = [this] { showStep (step - 1); };
    primary.onClick = [this] { advance(); };
    skip.onClick = [this] { setVisible (false); };

    setComponentID ("quarmelo.welcomeTour");
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    setVisible (false);
    startTimer (firstCheckMs);
}

WelcomeTour::~WelcomeTour()
{
    // The callback uses the members, so ticks must end before those are destroyed.
    stopTimer();
}

void WelcomeTour::setPictureLookup (PictureLookup lookup)
{
    pictureLookup = lookup;

    // The name is empty while no picture is wanted; the next `showStep` then loads through the new
    // lookup.
    if (pictureName.isNotEmpty())
        loadPicture (frame().image);
}

void WelcomeTour::showStep (int n)
{
    // Clamping keeps `frame()` within the table whatever the caller asks for: -1 becomes 0.
    step = std::clamp (n, 0, tour::lastStep);

    if (pictureName != frame().image)
        loadPicture (frame().image);

    section.setText (utf8 (frame().section), juce::dontSendNotification);
    title.setText (utf8 (frame().title), juce::dontSendNotification);
    body.setText (utf8 (frame().body), juce::dontSendNotification);
    primary.setButtonText (utf8 (frame().primary));
    back.setVisible (step > 0);

    // Each step has its own rectangles, so the children must be placed again although the tour's
    // size is unchanged.
    resized();
    repaint();
}

void WelcomeTour::loadPicture (const char* name)
{
    int size = 0;
    const auto* bytes = pictureLookup != nullptr ? pictureLookup (name, size) : nullptr;

    // Missing or undecodable bytes leave an invalid image, and `paint` then shows only the ground
    // behind the step.
    picture = bytes != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (bytes, (size_t) size) : juce::Image();
    // Recorded even when loading failed, so steps sharing that picture do not try it again.
    pictureName = name;
}

void WelcomeTour::replay()
{
    if (! canShowNow())
    {
        replayPending = true;
        startTimer (gateRetryMs);
        return;
    }

    present();
}

void WelcomeTour::present()
{
    replayPending = false;
    // The step is complete before the tour becomes visible, and it is visible before `toFront`
    // asks for the keyboard focus that `keyPressed` depends on.
    showStep (0);
    setVisible (true);
    toFront (true);
}

void WelcomeTour::advance()
{
    if (step == tour::lastStep)
        setVisible (false);
    else
        showStep (step + 1);
}

void WelcomeTour::resized()
{
    const auto map = mapping();
    const auto& places = frame().rectangles;

    title.setBounds (map.map (places[tour::titleLabel]));
    body.setBounds (map.map (places[tour::bodyLabel]));
    skip.setBounds (map.map (places[tour::skipButton]));
    back.setBounds (map.map (places[tour::backButton]));
    primary.setBounds (map.map (places[tour::primaryButton]));

    // The section label runs to the card's inner margin whatever its text,
    // so a long section name is never cut short by its stored width.
    const auto label = map.map (places[tour::sectionLabel]);
    const auto cardRight = map.map (places[tour::card]).getRight();
    // With the card's right edge at 500, a scale of 0.625 and the label at 100, the width is 500 -
    // 15 - 100 = 385. The floor of 0 covers very small tours.
    section.setBounds (label.withWidth (std::max (0, cardRight - map.length (24) - label.getX())));

    setFonts (map.scale());
}

void WelcomeTour::setFonts (double k)
{
    // An empty tour has scale 0, which would ask for fonts of no height; the earlier fonts stay
    // instead.
    if (k <= 0.0)
        return;

    section.setFont (juce::Font ((float) (14.0 * k), juce::Font::bold));
    title.setFont (juce::Font ((float) (31.0 * k), juce::Font::bold));
    body.setFont (juce::Font ((float) (20.0 * k), juce::Font::plain));
}

void WelcomeTour::paint (juce::Graphics& g)
{
    const auto map = mapping();

    g.fillAll (colours::ground);

    if (picture.isValid())
        g.drawImage (picture, map.content().toFloat());

    paintHighlights (g, map);
    paintCard (g, map);
}

void WelcomeTour::paintHighlights (juce::Graphics& g, const tour::TourMapping& map) const
{
    const auto count = std::clamp ((int) frame().highlightCount, 0, tour::maxHighlights);

    {
        // Cutting the highlights out of the clip leaves them undimmed. The clip must be restored
        // before the outlines are drawn, because each stroke is centred on a highlight's edge and
        // its inner half would be lost.
        juce::Graphics::ScopedSaveState unclipped (g);

        for (int i = 0; i < count; ++i)
            g.excludeClipRegion (map.map (frame().highlight (i)));

        g.setColour (colours::dim);
        g.fillRect (map.content());
    }

    const auto k = (float) map.scale();
    g.setColour (colours::highlight);

    for (int i = 0; i < count; ++i)
        g.drawRoundedRectangle (map.map (frame().highlight (i)).toFloat(), 3.0f * k, 3.0f * k);
}

void WelcomeTour::paintCard (juce::Graphics& g, const tour::TourMapping& map) const
{
    const auto k = (float) map.scale();
    const auto card = map.map (frame().rectangles[tour::card]).toFloat();

    g.setColour (colours::card);
    g.fillRoundedRectangle (card, 9.0f * k);
    g.setColour (colours::cardOutline);
    g.drawRoundedRectangle (card, 9.0f * k, 1.0f * k);
    g.setColour (colours::cardBar);
    // Taking 10 units off the width after moving in by 5 leaves the same gap at both ends.
    g.fillRect (card.getX() + 5.0f * k, card.getY(), card.getWidth() - 10.0f * k, 4.0f * k);
}

bool WelcomeTour::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        setVisible (false);
        return true;
    }

    if (key == juce::KeyPress::rightKey)
    {
        advance();
        return true;
    }

    // On the first step the left key is not consumed, so it is passed on as unhandled.
    if (key == juce::KeyPress::leftKey && step > 0)
    {
        showStep (step - 1);
        return true;
    }

    return false;
}

void WelcomeTour::mouseUp (const juce::MouseEvent& event)
{
    const auto target = frame().clickTarget;

    if (target < 0 || target >= frame().highlightCount)
        return;

    if (mapping().map (frame().highlight (target)).contains (event.getEventRelativeTo (this).getPosition()))
        advance();
}

void WelcomeTour::visibilityChanged()
{
    // A hidden tour keeps no picture: it may stay hidden for the editor's
    // whole life.
    if (! isVisible())
    {
        picture = juce::Image();
        // Clearing the name as well makes the next `showStep` load the picture again, even for the
        // same step.
        pictureName.clear();
    }
}

bool WelcomeTour::parentCanShowTour() const
{
    // The parent is asked because the tour itself is hidden while it waits.
    const auto* parent = getParentComponent();
    return parent != nullptr && parent->isShowing() && parent->getPeer() != nullptr;
}

void WelcomeTour::timerCallback()
{
    // Returning without touching the timer keeps polling at the current interval.
    if (! parentCanShowTour())
        return;

    if (! canShowNow())
    {
        startTimer (gateRetryMs);
        return;
    }

    if (replayPending)
    {
        stopTimer();
        present();
        return;
    }

    runFirstRunCheck();
}

void WelcomeTour::runFirstRunCheck()
{
    using Next = tour::TourFirstRun::Next;

    switch (firstRunCheck.check())
    {
        case Next::present:
            // The timer stops before `replay`, which may start it again to wait until showing is
            // allowed; stopping afterwards would cancel that wait. The check already counts this
            // installation as presented, so `replayPending` alone carries the tour over the delay.
            stopTimer();
            replay();
            break;
        case Next::finish:
            stopTimer();
            break;
        case Next::retryRead:
            startTimer (tour::TourFirstRun::readRetryMs);
            break;
        case Next::retryLock:
            startTimer (tour::TourFirstRun::lockRetryMs);
            break;
    }
}
} // namespace vornith::ui
