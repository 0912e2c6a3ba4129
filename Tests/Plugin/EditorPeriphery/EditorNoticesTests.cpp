// The editor's one-line notices: which notice hides the strip and when, the
// strip's place, and the missing-skin notice told once per process, by name
// when the chosen expansion skin has one stored.

#include "ManualDelay.h"

#include "EditorShellFixture.h"
#include "SettingsFilesFixture.h"

#include "Plugin/Editor/EditorNotices.h"
#include "UI/Preferences/SkinPreference.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using vornith::plugin::EditorNotices;

// The members are built in the order written. The notices take a function that captures the clock,
// and the strip refers to a label the notices hand out, so moving either one up would use a member
// before it is built.
struct Notices : ::testing::Test
{
    quarmelo::test::ManualDelay clock;
    EditorNotices notices { clock.function() };
    juce::Label& strip = notices.strip();
};

TEST_F (Notices, ANoticeShowsForItsTimeThenHides)
{
    notices.show ("Skin removed.", 7000);
    EXPECT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.getText(), "Skin removed.");

    // The hide falls due at 0 + 7000, and advanceTo runs what is due at or before the time it is
    // given, so 6999 leaves the strip up and 7000 hides it.
    clock.advanceTo (6999);
    EXPECT_TRUE (strip.isVisible());
    clock.advanceTo (7000);
    EXPECT_FALSE (strip.isVisible());
}

TEST_F (Notices, TwoNoticesASecondApartShowTheSecondUntilEightSecondsAfterTheFirst)
{
    notices.show ("First", 7000);
    clock.advanceTo (1000);
    notices.show ("Second", 7000);

    // Runs the first notice's callback, due at 7000, while the second's waits until 1000 + 7000 =
    // 8000. Showing a new notice does not take the old callback off the clock, so that callback
    // has to leave a newer notice alone.
    clock.advanceTo (7000);
    EXPECT_TRUE (strip.isVisible()) << "the first notice's time must not hide the second";
    EXPECT_EQ (strip.getText(), "Second");
    clock.advanceTo (7999);
    EXPECT_TRUE (strip.isVisible());
    clock.advanceTo (8000);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (notices.shownCount(), 2u);
}

TEST_F (Notices, AShorterNewerNoticeHidesTheStripAtItsOwnTime)
{
    notices.show ("Long", 9000);
    clock.advanceTo (1000);
    notices.show ("Short", 2000);
    // Short is due at 1000 + 2000 = 3000, well before Long's 9000: the newest notice sets the
    // hiding time even when that is earlier.
    clock.advanceTo (2999);
    EXPECT_TRUE (strip.isVisible());
    clock.advanceTo (3000);
    EXPECT_FALSE (strip.isVisible());
}

TEST_F (Notices, AnEmptyNoticeHidesTheStripAtOnce)
{
    notices.show ("Something", 7000);
    // The clock is not moved after this, so the hiding comes from show itself and not from the
    // 7000 ms passed along.
    notices.show ("", 7000);
    EXPECT_FALSE (strip.isVisible());
}

TEST (NoticeTimers, ATimerThatFiresAfterTheNoticesAreGoneDoesNothing)
{
    quarmelo::test::ManualDelay clock;
    auto gone = std::make_unique<EditorNotices> (clock.function());
    gone->show ("Gone soon", 100);
    // The callback due at 100 stays in the clock after its notices are destroyed, because the
    // clock owns the pending functions, so it must cope with a missing owner.
    gone.reset();
    // A new strip, quite possibly where the old one was, with a notice of the
    // same number: the old timer must not hide it.
    auto next = std::make_unique<EditorNotices> (clock.function());
    next->show ("Still here", 5000);
    // Only the old callback is due at 100. The new notice's own waits until 5000, so it cannot be
    // what hides the strip.
    clock.advanceTo (100);
    EXPECT_TRUE (next->strip().isVisible());
}

TEST (NoticeStrip, SitsAlongTheBottomAndNeverGoesNegative)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> strip;
    };
    // The strip leaves 16 pixels at each side and below and is 26 high: for 1210 x 679 the width
    // is 1210 - 32 = 1178 and the top is 679 - 16 - 26 = 637. At 20 x 30 both sums give -12, so
    // width and top are held at 0.
    for (const auto& c : { Case { 1210, 679, { 16, 637, 1178, 26 } }, Case { 768, 431, { 16, 389, 736, 26 } },
                           Case { 20, 30, { 16, 0, 0, 26 } } })
        EXPECT_EQ (EditorNotices::stripBounds (c.width, c.height), c.strip) << c.width << " x " << c.height;
}

TEST (MissingSkinNotice, NamesTheSkinOrSaysTheSelectedSkinAndTheFallback)
{
    struct Case
    {
        const char* name;
        const char* fallback;
        const char* text;
    };
    // An empty name switches the sentence to "The selected skin". The fallback goes in as an id
    // and comes out as a display name, which for silver-console does not follow from the id's
    // spelling.
    for (const auto& c : {
             Case { "Copper Dawn", "ember-walnut",
                    "Skin \"Copper Dawn\" is not installed on this computer, or could not be read. Showing Ember "
                    "Walnut; your choice is kept." },
             Case { "", "black-console",
                    "The selected skin is not installed on this computer, or could not be read. Showing Black "
                    "Console; your choice is kept." },
             Case { "", "silver-console",
                    "The selected skin is not installed on this computer, or could not be read. Showing Zivare "
                    "Viduvor; your choice is kept." },
         })
        EXPECT_EQ (EditorNotices::missingSkinText (c.name, c.fallback), c.text);
}

TEST (MissingSkinNotice, IsToldOncePerProcessWhateverTheEditor)
{
    quarmelo::test::ManualDelay clock;
    // The record of ids already told is shared by both objects and lasts as long as the process,
    // so an id used here must not be told by another test that runs earlier in it.
    EditorNotices first { clock.function() }, second { clock.function() };

    EXPECT_TRUE (first.noteMissingSkin ("copper-dawn-once", "silver-console", "Copper Dawn"));
    EXPECT_EQ (first.strip().getText(), EditorNotices::missingSkinText ("Copper Dawn", "silver-console"));
    ASSERT_EQ (clock.pending.size(), 1u);
    EXPECT_EQ (clock.pending.begin()->first, 9000);

    EXPECT_FALSE (second.noteMissingSkin ("copper-dawn-once", "silver-console", "Copper Dawn"));
    // A different fallback and an empty name do not make this news: the id alone decides.
    EXPECT_FALSE (first.noteMissingSkin ("copper-dawn-once", "ember-walnut", ""));
    EXPECT_EQ (second.shownCount(), 0u);
    EXPECT_FALSE (second.strip().isVisible());

    EXPECT_TRUE (second.noteMissingSkin ("another-missing-skin", "silver-console", ""));
}

using NoticesInTheEditor = quarmelo::test::EditorShell;

TEST_F (NoticesInTheEditor, TheStripIsAHiddenDarkChildPlacedAlongTheBottom)
{
    open();
    auto* strip = dynamic_cast<juce::Label*> (editor->findChildWithID ("preset.import.status"));
    ASSERT_NE (strip, nullptr);
    EXPECT_FALSE (strip->isVisible());
    EXPECT_TRUE (strip->isAlwaysOnTop());
    bool takesClicks = true, childrenTakeClicks = true;
    strip->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_EQ (strip->findColour (juce::Label::textColourId), juce::Colour (0xffdce0deu));
    EXPECT_EQ (strip->findColour (juce::Label::backgroundColourId), juce::Colour (0xff121211u));

    editor->setSize (1512, 849);
    EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (16, 807, 1480, 26));

    editor->showNotice ("Interface size applies now, but its default could not be saved.", 7000);
    EXPECT_TRUE (strip->isVisible());
    EXPECT_EQ (strip->getText(), "Interface size applies now, but its default could not be saved.");
    EXPECT_EQ (editor->getIndexOfChildComponent (strip), editor->getNumChildComponents() - 1)
        << "a notice comes to the front";
}
} // namespace

namespace
{
/** Two editors over the real processor, with the skin choice in a settings
    file of the test's own. */
struct MissingSkinInTheEditor : quarmelo::test::SettingsFilesFixture
{
    void SetUp() override
    {
        first.reset (dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
        second.reset (dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_TRUE (first != nullptr && second != nullptr);
    }

    // Destroys both editors while the processor that created them and the settings fixture are
    // still whole.
    void TearDown() override
    {
        first.reset();
        second.reset();
    }

    VornithAudioProcessor processor;
    std::unique_ptr<VornithAudioProcessorEditor> first, second;
};

TEST_F (MissingSkinInTheEditor, NamesTheChosenExpansionOnceForEveryWindowOfTheProcess)
{
    // A shared resource pointer gives every holder in the process the same object, so the name
    // stored here is the one the editors find. They are passed only the id and the fallback, never
    // the name.
    const juce::SharedResourcePointer<vornith::skin::SkinPreference> preference;
    ASSERT_TRUE (preference->setIdentifier ("expansion.editor-missing-copper", "Copper Dawn"));

    first->noteMissingSkin ("expansion.editor-missing-copper", "black-console");
    second->noteMissingSkin ("expansion.editor-missing-copper", "black-console");

    EXPECT_TRUE (first->getNotices().strip().isVisible());
    EXPECT_EQ (first->getNotices().strip().getText(),
               "Skin \"Copper Dawn\" is not installed on this computer, or could not be read. Showing Black "
               "Console; your choice is kept.");
    EXPECT_FALSE (second->getNotices().strip().isVisible());
    EXPECT_EQ (preference->getIdentifier(), "expansion.editor-missing-copper") << "the choice is kept";
}
} // namespace
