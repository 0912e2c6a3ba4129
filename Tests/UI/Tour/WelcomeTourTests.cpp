// The welcome tour as a component: its children, steps, buttons, keys, the
// click on a step's target, the picture it keeps and what it paints. No
// window: the first-run check is in RealWindowFirstRunTests.cpp.

#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Tour/WelcomeTour.h"

#include <gtest/gtest.h>

namespace
{
using vornith::ui::WelcomeTour;
namespace tour = vornith::ui::tour;

// The stand-in pictures: every name gives the same small JPEG of one colour,
// and the lookups are counted.
const juce::Colour pictureColour { 0xff3080c0 };
// The encoded JPEG, made on the first lookup and then shared by the tests that follow in the same
// process.
juce::MemoryBlock pictureBytes;
int lookups = 0;

// Ignores the name and returns a pointer into pictureBytes. The pointer stays good because the
// block is filled once and not changed afterwards.
const char* fakePictures (const char*, int& size)
{
    // Counted before the cached bytes are considered, so the number is that of the tour's
    // requests, not of encodings.
    ++lookups;

    if (pictureBytes.isEmpty())
    {
        // 160 x 90 has the 16:9 shape of the tour's content area.
        juce::Image image (juce::Image::RGB, 160, 90, false);
        image.clear (image.getBounds(), pictureColour);
        // The stream must be destroyed at the end of this block before the size is read below: it
        // grows the memory block ahead of need and trims it to the written length when it goes.
        juce::MemoryOutputStream out (pictureBytes, false);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (1.0f);
        jpeg.writeImageToStream (image, out);
    }

    size = (int) pictureBytes.getSize();
    return static_cast<const char*> (pictureBytes.getData());
}

tour::FirstRunPlaces nowhere()
{
    // The check never runs here (no window), but nothing may point at the
    // user's folders either.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return { home.getChildFile ("no-installer"), "quarmelo-tour-component-tests", home.getChildFile ("no-marker") };
}

// Gives each test a fresh tour, hidden and without a window, plus helpers to drive it.
struct Tour : ::testing::Test
{
    Tour()
    {
        // At this size the mapping's scale is 1 and its offset 0, so design units are pixels.
        // Tests of scaling set other bounds.
        tourUnderTest.setBounds (0, 0, 1600, 900);
        // The counter is global and would otherwise carry over from the test before.
        lookups = 0;
    }

    // triggerClick only posts a message, so the button's action has not run until the pending
    // messages are dispatched.
    void click (juce::Button& button)
    {
        button.triggerClick();
        quarmelo::test::dispatchPendingMessages();
    }

    // Calls the key handler directly, as there is no window to deliver keys. The result tells
    // whether the tour used the key.
    bool press (int keyCode) { return tourUnderTest.keyPressed (juce::KeyPress (keyCode)); }

    void clickAt (int x, int y)
    {
        quarmelo::test::SyntheticMouse mouse (tourUnderTest);
        mouse.click ({ (float) x, (float) y });
    }

    // Paints into an image without a window, at scale 1, so a pixel of the image is a pixel of the
    // component.
    juce::Image snapshot() { return tourUnderTest.createComponentSnapshot (tourUnderTest.getLocalBounds(), true, 1.0f); }

    WelcomeTour tourUnderTest { nowhere() };
};

// Compares red, green and blue, not alpha. The default tolerance leaves room for JPEG loss and the
// rounding of blends; flat colours can be checked with 0.
void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance = 4)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << actual.toDisplayString (true);
}

// The colour expected under the tour's shade: a blend of 143 / 255, about 56 percent, towards a
// near-black. The picture's red of 48, for example, goes to about 26.
juce::Colour dimmed (juce::Colour under)
{
    return under.interpolatedWith (juce::Colour (0xff090808), 0x8f / 255.0f);
}
} // namespace

TEST_F (Tour, StartsHiddenWithItsChildrenAndTheFirstRunTimer)
{
    EXPECT_FALSE (tourUnderTest.isVisible());
    EXPECT_EQ (tourUnderTest.getComponentID(), "quarmelo.welcomeTour");
    EXPECT_TRUE (tourUnderTest.isAlwaysOnTop());
    EXPECT_TRUE (tourUnderTest.getWantsKeyboardFocus());
    // The timer runs from construction, before the tour has been shown or given a window.
    EXPECT_TRUE (tourUnderTest.isTimerRunning());
    EXPECT_EQ (tourUnderTest.getTimerInterval(), 180);

    EXPECT_EQ (tourUnderTest.skipButton().getButtonText(), "Skip tour");
    EXPECT_EQ (tourUnderTest.backButton().getButtonText(), "Back");
    // The text before any step is set; showStep replaces it with the step's own.
    EXPECT_EQ (tourUnderTest.primaryButton().getButtonText(), "Next");
    EXPECT_EQ (tourUnderTest.skipButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff302a2b));
    EXPECT_EQ (tourUnderTest.backButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff393536));
    EXPECT_EQ (tourUnderTest.primaryButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xffa92e32));

    EXPECT_EQ (tourUnderTest.sectionLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff948a));

    for (auto* label : { &tourUnderTest.sectionLabel(), &tourUnderTest.titleLabel(), &tourUnderTest.bodyLabel() })
    {
        // Both start as true so that the call has to change self for the check below to pass.
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centredLeft);
        // Without a border the text starts exactly at the label's rectangle, which keeps it on the
        // card's left margin.
        EXPECT_EQ (label->getBorderSize(), juce::BorderSize<int> (0));
    }

    EXPECT_EQ (tourUnderTest.titleLabel().findColour (juce::Label::textColourId), juce::Colour (0xfff5f5f5));
    EXPECT_EQ (tourUnderTest.bodyLabel().findColour (juce::Label::textColourId), juce::Colour (0xfff5f5f5));
}

TEST_F (Tour, AStepSetsTheTextsAndTheBackButtonShowsAfterTheFirst)
{
    // showStep fills in the texts while the tour is still hidden, so no replay is needed here.
    tourUnderTest.showStep (0);
    EXPECT_EQ (tourUnderTest.sectionLabel().getText(), "Welcome");
    EXPECT_EQ (tourUnderTest.titleLabel().getText(), "Welcome to QUARMELO");
    EXPECT_EQ (tourUnderTest.primaryButton().getButtonText(), "Start tour");
    EXPECT_FALSE (tourUnderTest.backButton().isVisible());

    tourUnderTest.showStep (2);
    EXPECT_EQ (tourUnderTest.sectionLabel().getText(), "Presets   1 / 17");
    // The step table holds UTF-8 bytes, so they must be decoded as such to compare equal to the
    // label's text.
    EXPECT_EQ (tourUnderTest.bodyLabel().getText(), juce::String::fromUTF8 (tour::frames[2].body));
    EXPECT_TRUE (tourUnderTest.bodyLabel().getText().contains (juce::String::fromUTF8 ("Ulvo\xe2\x80\x99s")));
    EXPECT_EQ (tourUnderTest.primaryButton().getButtonText(), "Choose Signature Presets");
    EXPECT_TRUE (tourUnderTest.backButton().isVisible());
}

TEST_F (Tour, StepsAreClampedToTheTour)
{
    // Steps run from 0 to 26, which makes 27 the first number past the end.
    for (const auto& [asked, shown] : { std::pair { -5, 0 }, { 0, 0 }, { 26, 26 }, { 27, 26 }, { 1000, 26 } })
    {
        tourUnderTest.showStep (asked);
        EXPECT_EQ (tourUnderTest.getStep(), shown) << asked;
    }
}

TEST_F (Tour, ButtonsGoBackForwardAndAway)
{
    // Shows the tour from step 0, so two clicks on the primary button lead to step 2.
    tourUnderTest.replay();
    ASSERT_TRUE (tourUnderTest.isVisible());

    click (tourUnderTest.primaryButton());
    click (tourUnderTest.primaryButton());
    EXPECT_EQ (tourUnderTest.getStep(), 2);

    click (tourUnderTest.backButton());
    EXPECT_EQ (tourUnderTest.getStep(), 1);

    click (tourUnderTest.skipButton());
    EXPECT_FALSE (tourUnderTest.isVisible());
}

TEST_F (Tour, FinishOnTheLastStepHidesTheTour)
{
    tourUnderTest.replay();
    tourUnderTest.showStep (26);
    EXPECT_EQ (tourUnderTest.primaryButton().getButtonText(), "Finish");

    click (tourUnderTest.primaryButton());
    EXPECT_FALSE (tourUnderTest.isVisible());
    // Hiding leaves the step where it was; it is the next replay that goes back to the start.
    EXPECT_EQ (tourUnderTest.getStep(), 26);
}

TEST_F (Tour, TheRightArrowOnTheLastStepHidesTheTourToo)
{
    tourUnderTest.replay();
    tourUnderTest.showStep (26);
    // The key counts as used even though there is no further step.
    EXPECT_TRUE (press (juce::KeyPress::rightKey));
    EXPECT_FALSE (tourUnderTest.isVisible());
}

TEST_F (Tour, ArrowsStepAndTheLeftArrowOnTheFirstStepIsPassedOn)
{
    tourUnderTest.replay();

    // With nothing before step 0 the key is reported as unused, so a parent component may still
    // handle it.
    EXPECT_FALSE (press (juce::KeyPress::leftKey));
    EXPECT_EQ (tourUnderTest.getStep(), 0);

    EXPECT_TRUE (press (juce::KeyPress::rightKey));
    EXPECT_TRUE (press (juce::KeyPress::rightKey));
    EXPECT_EQ (tourUnderTest.getStep(), 2);

    EXPECT_TRUE (press (juce::KeyPress::leftKey));
    EXPECT_EQ (tourUnderTest.getStep(), 1);

    // Keys without a meaning here are refused and change neither the step nor the visibility.
    EXPECT_FALSE (press (juce::KeyPress::upKey));
    EXPECT_FALSE (press ('a'));
    EXPECT_EQ (tourUnderTest.getStep(), 1);
    EXPECT_TRUE (tourUnderTest.isVisible());

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (tourUnderTest.isVisible());
}

TEST_F (Tour, AClickInsideTheFirstTargetAdvancesAndElsewhereDoesNothing)
{
    // Step 1's target, 145, 545, 375 x 34, lands at 91, 510, 234 x 21 in a
    // tour 1000 x 900 (content from y = 169, k = 0.625).
    tourUnderTest.setBounds (0, 0, 1000, 900);

    struct Click
    {
        int x, y;
        bool advances;
    };

    for (const auto& c : { Click { 91, 510, true }, Click { 324, 530, true }, Click { 200, 520, true },
                           Click { 90, 520, false }, Click { 325, 520, false }, Click { 200, 509, false },
                           Click { 200, 531, false }, Click { 145, 545, false }, Click { 150, 300, false } })
    {
        tourUnderTest.replay();
        tourUnderTest.showStep (1);
        clickAt (c.x, c.y);
        EXPECT_EQ (tourUnderTest.getStep(), c.advances ? 2 : 1) << c.x << ", " << c.y;
    }
}

TEST_F (Tour, AClickInAHighlightThatIsNotTheTargetDoesNothing)
{
    tourUnderTest.replay();

    // Step 3 has a highlight but no target; step 8's target is its third.
    tourUnderTest.showStep (3);
    // Ten units inside the highlight's corner, so the click is refused for want of a target and
    // not for missing the area.
    clickAt (342 + 10, 276 + 10);
    EXPECT_EQ (tourUnderTest.getStep(), 3);

    tourUnderTest.showStep (8);
    // Inside the first highlight of step 8, index 0, while the step's target is index 2.
    clickAt (114 + 10, 182 + 10);
    EXPECT_EQ (tourUnderTest.getStep(), 8);
    clickAt (106 + 10, 336 + 10);
    EXPECT_EQ (tourUnderTest.getStep(), 9);
}

TEST_F (Tour, ReplayWaitsWhileTheGateIsClosed)
{
    bool aboutShowing = true;
    // The gate the tour asks before it shows itself. The lambda reads the local flag by reference,
    // so changing the flag opens the gate.
    tourUnderTest.canShow = [&] { return ! aboutShowing; };
    // Moves off step 0, so that the final check proves replay starts again from the beginning.
    tourUnderTest.showStep (5);

    // With the gate closed the request is remembered as pending and the timer is set to 500 ms in
    // place of the initial 180.
    tourUnderTest.replay();
    EXPECT_TRUE (tourUnderTest.isReplayPending());
    EXPECT_FALSE (tourUnderTest.isVisible());
    EXPECT_TRUE (tourUnderTest.isTimerRunning());
    EXPECT_EQ (tourUnderTest.getTimerInterval(), 500);

    aboutShowing = false;
    // Once the gate is open the same call shows the tour and clears the pending request.
    tourUnderTest.replay();
    EXPECT_FALSE (tourUnderTest.isReplayPending());
    EXPECT_TRUE (tourUnderTest.isVisible());
    EXPECT_EQ (tourUnderTest.getStep(), 0);
}

TEST_F (Tour, LayoutPlacesTheCardPartsAndSizesTheFonts)
{
    tourUnderTest.setBounds (0, 0, 1000, 900);
    tourUnderTest.showStep (1);
    // The expected bounds come from the tour's own mapping, so these checks cover which rectangle
    // goes to which child; the mapping's arithmetic has its own tests.
    const auto map = tourUnderTest.mapping();

    EXPECT_EQ (tourUnderTest.titleLabel().getBounds(), map.map (tour::frames[1].rectangles[tour::titleLabel]));
    EXPECT_EQ (tourUnderTest.bodyLabel().getBounds(), map.map (tour::frames[1].rectangles[tour::bodyLabel]));
    EXPECT_EQ (tourUnderTest.skipButton().getBounds(), map.map (tour::frames[1].rectangles[tour::skipButton]));
    EXPECT_EQ (tourUnderTest.backButton().getBounds(), map.map (tour::frames[1].rectangles[tour::backButton]));
    EXPECT_EQ (tourUnderTest.primaryButton().getBounds(), map.map (tour::frames[1].rectangles[tour::primaryButton]));

    // The section label starts where its rectangle does and runs to 24 units
    // before the card's right edge: card 150 + 478 -> 393 px, less 15.
    const auto section = tourUnderTest.sectionLabel().getBounds();
    // 177 * 0.625 = 110.625 gives 111, and 284 * 0.625 = 177.5 goes to the even 178, below the
    // content's top at 169.
    EXPECT_EQ (section.getPosition(), juce::Point<int> (111, 169 + 178));
    EXPECT_EQ (section.getHeight(), 11);
    // Left edge and width are rounded separately: 93.75 to 94 and 298.75 to 299, together 393.
    EXPECT_EQ (section.getRight(), 393 - 15);

    // Font heights are scaled but not rounded to whole pixels: the section's is 8.75.
    EXPECT_FLOAT_EQ (tourUnderTest.sectionLabel().getFont().getHeight(), 14.0f * 0.625f);
    EXPECT_TRUE (tourUnderTest.sectionLabel().getFont().isBold());
    EXPECT_FLOAT_EQ (tourUnderTest.titleLabel().getFont().getHeight(), 31.0f * 0.625f);
    EXPECT_TRUE (tourUnderTest.titleLabel().getFont().isBold());
    EXPECT_FLOAT_EQ (tourUnderTest.bodyLabel().getFont().getHeight(), 20.0f * 0.625f);
    EXPECT_FALSE (tourUnderTest.bodyLabel().getFont().isBold());
}

TEST_F (Tour, AnEmptyTourKeepsItsFonts)
{
    tourUnderTest.showStep (1);
    const auto before = tourUnderTest.titleLabel().getFont().getHeight();
    // Empty bounds give a scale of 0, which would make the fonts zero high; the tour has to keep
    // the last usable height instead.
    tourUnderTest.setBounds (0, 0, 0, 0);
    EXPECT_FLOAT_EQ (tourUnderTest.titleLabel().getFont().getHeight(), before);
}

TEST_F (Tour, APictureIsLoadedOncePerNameAndDroppedWhenHidden)
{
    // Set before replay, so that the first step's picture already comes from the counted lookup.
    tourUnderTest.setPictureLookup (fakePictures);
    tourUnderTest.replay();
    EXPECT_EQ (lookups, 1);
    EXPECT_TRUE (tourUnderTest.getPicture().isValid());
    EXPECT_EQ (tourUnderTest.getPictureName(), "main_jpg");

    tourUnderTest.showStep (1); // main_jpg again
    EXPECT_EQ (lookups, 1);
    tourUnderTest.showStep (2);
    EXPECT_EQ (lookups, 2);
    EXPECT_EQ (tourUnderTest.getPictureName(), "browser_jpg");

    // Hiding drops the name along with the image. If the name stayed, the next replay would take
    // main_jpg for loaded and show no picture.
    tourUnderTest.setVisible (false);
    EXPECT_FALSE (tourUnderTest.getPicture().isValid());
    EXPECT_TRUE (tourUnderTest.getPictureName().isEmpty());

    tourUnderTest.replay();
    // A third lookup, although main_jpg was loaded before: the kept picture does not outlive a
    // hide.
    EXPECT_EQ (lookups, 3);
    EXPECT_TRUE (tourUnderTest.getPicture().isValid());
}

TEST_F (Tour, WithoutPicturesAStepStillShowsItsCard)
{
    tourUnderTest.replay();
    EXPECT_FALSE (tourUnderTest.getPicture().isValid());
    // The step's picture name is recorded even when no image came of it.
    EXPECT_EQ (tourUnderTest.getPictureName(), "main_jpg");
}

TEST_F (Tour, PaintingDimsAllButTheHighlightsAndDrawsTheCard)
{
    tourUnderTest.setPictureLookup (fakePictures);
    tourUnderTest.replay();
    tourUnderTest.showStep (1);
    const auto image = snapshot();

    // Inside the highlight (145, 545, 375 x 34) the picture shows as it is.
    expectColourNear (image.getPixelAt (332, 562), pictureColour);
    // Its outline.
    expectColourNear (image.getPixelAt (145, 562), juce::Colour (0xffff6c60), 24);
    // Elsewhere it is dimmed.
    expectColourNear (image.getPixelAt (50, 850), dimmed (pictureColour));
    // The card (150, 257, 478 x 257) with its bar along the top edge.
    expectColourNear (image.getPixelAt (160, 500), juce::Colour (0xff292526));
    // The card's top is at y = 257, so this is its third row, still within the bar; the sixth row,
    // checked next, already has the card's colour.
    expectColourNear (image.getPixelAt (400, 259), juce::Colour (0xffec605b));
    expectColourNear (image.getPixelAt (400, 262), juce::Colour (0xff292526));
}

TEST_F (Tour, OutsideThePictureTheGroundShowsAndAMissingPictureDimsTheGround)
{
    tourUnderTest.setBounds (0, 0, 1000, 900);
    tourUnderTest.replay();
    const auto image = snapshot();

    // In a 1000 x 900 tour the content spans y from 169 to 730, so these two points lie above and
    // below it. The ground there is a flat colour without the shade, hence a tolerance of 0.
    expectColourNear (image.getPixelAt (500, 50), juce::Colour (0xff191819), 0);
    expectColourNear (image.getPixelAt (500, 880), juce::Colour (0xff191819), 0);
    // Inside the content area and left of the card. Step 0 has no highlights, so the shade covers
    // this point.
    expectColourNear (image.getPixelAt (20, 700), dimmed (juce::Colour (0xff191819)), 1);

    // A picture fills the content area only, 1000 x 562 from y = 169.
    tourUnderTest.setPictureLookup (fakePictures);
    // No step is shown in between, so the new lookup has to take effect on the step already on
    // screen, even though its picture name is unchanged.
    const auto withPicture = snapshot();
    // The four points sit on either side of the content's edges: row 168 is the last above it, 169
    // the first inside, 730 the last inside and 731, which is 169 + 562, the first below.
    expectColourNear (withPicture.getPixelAt (500, 168), juce::Colour (0xff191819), 0);
    expectColourNear (withPicture.getPixelAt (500, 169), dimmed (pictureColour));
    expectColourNear (withPicture.getPixelAt (999, 730), dimmed (pictureColour));
    expectColourNear (withPicture.getPixelAt (500, 731), juce::Colour (0xff191819), 0);
}
