// The synth page as built from its rows: ids, frames and lookups, the
// components other parts of the editor and the skin layer find, and what a
// click on each of the page's own buttons reports.

#include "AllocationCounter.h"
#include "MessagePump.h"
#include "PageRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/Panels/OneShotSelector.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
namespace geometry = vornith::ui::r73::geometry;
using quarmelo::test::ControlRig;
using quarmelo::test::PageRig;

juce::Rectangle<int> boundsOf (geometry::Frame f)
{
    return { f.x, f.y, f.w, f.h };
}

// The plain juce::String constructor expects ASCII, so ids and symbols with multi-byte characters
// have to be decoded as UTF-8 before they are compared.
juce::String text (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

/** Every component on the page, children of children included. */
std::vector<juce::Component*> allComponents (juce::Component& root)
{
    std::vector<juce::Component*> found;
    for (auto* child : root.getChildren())
    {
        found.push_back (child);
        for (auto* below : allComponents (*child))
            found.push_back (below);
    }
    return found;
}

struct MainPageConstruction : ::testing::Test
{
    // The reference below is bound to the page this rig owns, so rig has to be declared first:
    // members are initialised in the order of declaration.
    PageRig rig;
    vornith::ui::r73::MainPage& page = *rig.page;
};

TEST_F (MainPageConstruction, IsItsDesignSizeWithItsId)
{
    EXPECT_EQ (page.getComponentID(), "r73.main.page");
    EXPECT_EQ (page.getWidth(), 1536);
    EXPECT_EQ (page.getHeight(), 872);
}

TEST_F (MainPageConstruction, EveryRowResolvesToAComponentStampedWithItsIdsAtItsFrame)
{
    // Looks a row up by its design id and checks that the component is a direct, visible child of
    // the page with both ids stamped on it and the row's frame. The lookup by code only has to
    // find something, because it may pick a different component from the one found by id.
    auto expectRow = [&] (const char* sourceId, const char* sourceRef, geometry::Frame frame)
    {
        SCOPED_TRACE (std::string (sourceRef) + " " + sourceId);
        auto* node = page.findSourceNode (text (sourceId));
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getParentComponent(), &page);
        EXPECT_EQ (node->getProperties()["r73.sourceId"].toString(), text (sourceId));
        EXPECT_EQ (node->getProperties()["r73.sourceRef"].toString(), text (sourceRef));
        EXPECT_EQ (node->getBounds(), boundsOf (frame));
        EXPECT_TRUE (node->isVisible());
        EXPECT_NE (page.findSourceRef (text (sourceRef)), nullptr);
    };

    // The five tables together describe the page, so a row added to one of them is covered without
    // any change here.
    for (const auto& row : geometry::controls)
        expectRow (row.sourceId, row.sourceRef, row.frame);
    expectRow (geometry::destinationSpec.sourceId, geometry::destinationSpec.sourceRef, geometry::destinationSpec.frame);
    for (const auto& row : geometry::navigation)
        expectRow (row.sourceId, row.sourceRef, row.frame);
    for (const auto& row : geometry::special)
        expectRow (row.sourceId, row.sourceRef, row.frame);
    for (const auto& row : geometry::keys)
        expectRow (row.sourceId, row.sourceRef, row.frame);
}

TEST_F (MainPageConstruction, EveryDirectChildCarriesItsSourceId)
{
    // A new child without a design code raises this count and fails the test, even when its design
    // id is present.
    int withoutRef = 0;
    for (auto* child : page.getChildren())
    {
        EXPECT_TRUE (child->getProperties().contains ("r73.sourceId")) << child->getComponentID();
        if (! child->getProperties().contains ("r73.sourceRef"))
            ++withoutRef;
    }
    // The One Note header and the three glide bank buttons are the page's
    // own and carry a design id only.
    EXPECT_EQ (withoutRef, 4);
}

TEST_F (MainPageConstruction, NamedComponentsSitWhereTheDesignPutsThem)
{
    struct Case
    {
        // The lookup uses the design id, while componentId is the name the component itself
        // carries. The table ties the two together, so renaming either one shows up here.
        const char* lookup;  ///< a design source id
        const char* componentId;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // The three glide bank buttons exist from the start but stay hidden; they appear when the
    // glide mode is switched on. They are 22 wide with 3 between them: 502, 527, 552.
    const Case cases[] {
        { "r48-ART-003-tab-1", "r73.main.BU-305", { 690, 10, 156, 32 }, true },
        { "r34-ff061f88247488789d086c61", "r73.main.BU-029", { 178, 162, 20, 20 }, true },
        { "r39-8ca4096059a19e0cc8967b35", "r73.main.BU-164", { 1264, 196, 24, 24 }, true },
        { "r73-glide-bank-1", "r73.glide.bank.1", { 502, 244, 22, 18 }, false },
        { "r73-glide-bank-2", "r73.glide.bank.2", { 527, 244, 22, 18 }, false },
        { "r73-glide-bank-3", "r73.glide.bank.3", { 552, 244, 22, 18 }, false },
        { "r73-one-note-header", "one.note.enable", { 1041, 549, 242, 17 }, true },
        { "r41-b8e9ae13851f10b2d2d46c24", "one.note.roll", { 1368, 552, 40, 40 }, true },
        { "r34-3b99332650d2728fc06a6e3f", "one.note.mood", { 976, 570, 190, 24 }, true },
        { "r34-f6dc1867e55856dd98a7b2e3", "one.note.export", { 1234, 570, 96, 24 }, true },
        { "r34-f3c4fe217e56af9eba066f75", "r73.key.36", { 230, 621, 42, 200 }, true },
        { "r34-da322354386c39d03cf7b0ce", "r73.key.84", { 1391, 621, 41, 200 }, true },
        { "r34-0932a439579449d5f386d413", "output.scope", { 602, 408, 318, 108 }, true },
        { "r34-d00caf36d58e6d6f73998497", "lfo.curve", { 1196, 261, 224, 110 }, true },
        { "r34-a4d5f53431f7c8736b1a1aad", "macro1.source", { 586, 591, 74, 15 }, true },
        { "r34-33483a852c3813733e35e6ef", "macro4.source", { 862, 591, 74, 15 }, true },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.componentId);
        auto* node = page.findSourceNode (expected.lookup);
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getComponentID(), expected.componentId);
        EXPECT_EQ (node->getBounds(), expected.bounds);
        EXPECT_EQ (node->isVisible(), expected.visible);
    }

    auto* header = dynamic_cast<juce::TextButton*> (page.findSourceNode ("r73-one-note-header"));
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getTooltip(), "Enable or disable One Note Engine");
    EXPECT_EQ (header->getButtonText(), "ONE NOTE ENGINE");
    auto* dice = dynamic_cast<juce::TextButton*> (page.findSourceRef ("BU-300"));
    ASSERT_NE (dice, nullptr);
    EXPECT_EQ (dice->getButtonText(), "ROLL");
    EXPECT_EQ (dice->getTooltip(), "Randomize");
}

// In JUCE a child added later lies in front, and getComponentAt answers with the front one, so the
// order of adding decides who gets the click. The page has to be visible first, as a hidden
// component reports no hit.
TEST_F (MainPageConstruction, KeysAreAddedWhitesFirstSoBlackKeysTakeTheOverlap)
{
    // (259 + 1, 630) lies in both the first white key (230..272) and the
    // black key C#2 (259..284): the black key is on top.
    page.setVisible (true);
    auto* hit = page.getComponentAt (260, 630);
    ASSERT_NE (hit, nullptr);
    EXPECT_EQ (hit->getComponentID(), "r73.key.37");
    // Further down at the same x the black key has ended and only the white key, which reaches to
    // x 272, is left.
    EXPECT_EQ (page.getComponentAt (260, 780)->getComponentID(), "r73.key.36");
}

TEST_F (MainPageConstruction, FindSourceNodeFollowsTheVisibleSlotAndFindSourceRefSkipsHiddenOnes)
{
    // These numbers are positions in the controls table. Inserting a row before them makes the
    // tests that use such numbers look at a different control.
    const auto typeRow = text (geometry::controls[0].sourceId);
    const auto positionRow = text (geometry::controls[53].sourceId);
    auto& model = rig.rig.model;

    struct Case
    {
        float mode, oneShot;
        const char* typeSlot;
        const char* positionSlot;
    };
    // One-shot wins over the oscillator mode: with it on, both modes show the same two slots. The
    // position slot is the same in modes 0 and 1 and changes for one-shot only. The last case
    // repeats the first to check that the page also finds its way back.
    const Case cases[] {
        { 0.0f, 0.0f, "osc1.type", "osc1.wavetable.position" },
        { 1.0f, 0.0f, "osc1.wavetable.table", "osc1.wavetable.position" },
        { 0.0f, 1.0f, "osc1.oneshot.file", "osc1.oneshot.root" },
        { 1.0f, 1.0f, "osc1.oneshot.file", "osc1.oneshot.root" },
        { 0.0f, 0.0f, "osc1.type", "osc1.wavetable.position" },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.typeSlot);
        model.store (ControlRig::control ("osc1.mode"), expected.mode);
        model.store (ControlRig::control ("osc1.oneshot.enabled"), expected.oneShot);
        page.refreshFromModel();

        // Looked up again after each refresh, since the component that stands for the row changes
        // with the mode.
        auto* typeSlot = page.findSourceNode (typeRow);
        ASSERT_NE (typeSlot, nullptr);
        EXPECT_EQ (typeSlot->getComponentID(), expected.typeSlot);
        EXPECT_TRUE (typeSlot->isVisible());
        EXPECT_EQ (page.findSourceRef ("MENU-012"), typeSlot);

        auto* positionSlot = page.findSourceNode (positionRow);
        ASSERT_NE (positionSlot, nullptr);
        EXPECT_EQ (positionSlot->getComponentID(), expected.positionSlot);
        EXPECT_EQ (page.findSourceRef ("VAL-037"), positionSlot);
    }
    // Unknown codes and ids give a null pointer, which callers have to expect.
    EXPECT_EQ (page.findSourceRef ("NO-SUCH-CODE"), nullptr);
    EXPECT_EQ (page.findSourceNode ("no-such-id"), nullptr);
}

TEST_F (MainPageConstruction, ASelectorThatStopsShowingIsReplacedByAFreshOne)
{
    auto& model = rig.rig.model;
    // A SafePointer becomes null when its component is deleted, so the check below can tell a
    // deleted menu from one that is merely hidden. A plain pointer kept across a refresh would
    // dangle.
    juce::Component::SafePointer<juce::Component> typeMenu (page.findSourceNode (text (geometry::controls[0].sourceId)));
    ASSERT_NE (typeMenu.getComponent(), nullptr);

    model.store (ControlRig::control ("osc1.mode"), 1.0f);
    page.refreshFromModel();
    EXPECT_EQ (typeMenu.getComponent(), nullptr) << "the menu left behind was kept";

    // Switching back must build a new menu, and that menu needs everything the first one was
    // given: id, design code, frame and the handler for dropped files.
    model.store (ControlRig::control ("osc1.mode"), 0.0f);
    page.refreshFromModel();
    auto* fresh = dynamic_cast<vornith::ui::ChoiceSelector*> (page.findSourceNode (text (geometry::controls[0].sourceId)));
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (fresh->getComponentID(), "osc1.type");
    EXPECT_EQ (fresh->getProperties()["r73.sourceRef"].toString(), "MENU-012");
    EXPECT_EQ (fresh->getBounds(), boundsOf (geometry::controls[0].frame));
    // The fresh menu still takes one-shot drops.
    EXPECT_TRUE (static_cast<bool> (fresh->onFilesDropped));
}

TEST_F (MainPageConstruction, BankSelectionShowsTheBanksControls)
{
    const auto attackRow = text (geometry::controls[22].sourceId);
    const auto lfoRateRow = text (geometry::controls[26].sourceId);
    const auto glideRow = text (geometry::controls[19].sourceId);
    auto& model = rig.rig.model;

    EXPECT_EQ (page.findSourceNode (attackRow)->getComponentID(), "amp.attack");
    page.selectEnvelopeBank (4);
    EXPECT_EQ (page.findSourceNode (attackRow)->getComponentID(), "filter3.env.attack");

    EXPECT_EQ (page.findSourceNode (lfoRateRow)->getComponentID(), "lfo1.rate");
    // Banks count from 0, so bank 2 shows lfo3. The destination belongs to the same bank and has
    // to change with the rate.
    page.selectLfoBank (2);
    EXPECT_EQ (page.findSourceNode (lfoRateRow)->getComponentID(), "lfo3.rate");
    EXPECT_EQ (page.findSourceNode ("r74-lfo-destination")->getComponentID(), "lfo3.dest");

    EXPECT_EQ (page.findSourceNode (glideRow)->getComponentID(), "voice.glide");
    // With the glide mode on, the single voice.glide control gives way to one control for each
    // oscillator, starting with osc1, and the bank buttons become visible.
    model.store (ControlRig::control ("voice.glide.mode"), 1.0f);
    page.refreshFromModel();
    auto* bank2 = dynamic_cast<juce::Button*> (page.findSourceNode ("r73-glide-bank-2"));
    ASSERT_NE (bank2, nullptr);
    EXPECT_TRUE (bank2->isVisible());
    EXPECT_EQ (page.findSourceNode (glideRow)->getComponentID(), "osc1.glide");
    // triggerClick only posts a message. Without running the message loop next, the lookup below
    // would still find the first oscillator's glide.
    bank2->triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (page.findSourceNode (glideRow)->getComponentID(), "osc2.glide");
}

TEST_F (MainPageConstruction, TheMacroCaptionsAreTheLiveCaptionsUnderTheirKnobs)
{
    for (int i = 0; i < 4; ++i)
    {
        // The codes run in step: TXT-126 belongs to KN-094, TXT-127 to KN-095, and so on for the
        // four macros.
        auto* caption = dynamic_cast<vornith::ui044::MacroSourceCaption*> (page.findSourceRef ("TXT-" + juce::String (126 + i)));
        ASSERT_NE (caption, nullptr);
        auto* knob = page.findSourceRef ("KN-" + juce::String (94 + i).paddedLeft ('0', 3));
        ASSERT_NE (knob, nullptr);
        // The caption is 74 wide, so 37 to the left of the knob's middle centres it, 2 pixels
        // below the knob. The frame of macro1.source at (586, 591) thus fits a knob with its
        // middle at 623 and its bottom at 589.
        EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (knob->getX() + knob->getWidth() / 2 - 37, knob->getBottom() + 2, 74, 15));
    }
}

TEST_F (MainPageConstruction, ButtonsReportThroughTheirCallbacks)
{
    rig.recordCallbacks();
    struct Case
    {
        const char* sourceRef;
        // The text the rig writes down for the expected callback, or null where a click must
        // report nothing.
        const char* heard;
    };
    // BU-436 reports nothing here although the callbacks are set, because setOneNoteEditAvailable
    // has not been called.
    const Case cases[] {
        { "BU-304", "navigate ART-003" },     { "BU-305", "navigate ART-005" },     { "BU-306", "navigate ART-008" },
        { "BU-037", "navigate ART-006" },     { "BU-433", "navigate ART-007" },     { "BU-040", "preset previous" },
        { "BU-041", "preset next" },          { "BU-042", "preset save" },          { "BU-043", "preset menu" },
        { "BU-436", nullptr },                { "MENU-018", "oneNote mood" },       { "MENU-020", "oneNote export" },
        { "BU-300", "oneNote roll" },         { "MENU-015", "lfoShapeMenu 0" },     { "BU-034", nullptr },
        { "BU-165", "lfoBank 1" },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.sourceRef);
        // Cleared for each case, so a report can come only from the button just clicked, and a
        // second report from the same click is noticed.
        rig.heard.clear();
        rig.senders.clear();
        auto* button = dynamic_cast<juce::Button*> (page.findSourceRef (expected.sourceRef));
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        quarmelo::test::dispatchPendingMessages();
        if (expected.heard == nullptr)
        {
            EXPECT_TRUE (rig.heard.empty());
            continue;
        }
        ASSERT_EQ (rig.heard.size(), 1u);
        EXPECT_EQ (rig.heard[0], expected.heard);
        // Some callbacks pass no sender. Where one is passed it must be the clicked button.
        if (rig.senders[0] != nullptr)
            EXPECT_EQ (rig.senders[0], button);
    }

    rig.heard.clear();
    dynamic_cast<juce::Button*> (page.findSourceNode ("r73-one-note-header"))->triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (rig.heard, (std::vector<juce::String> { "oneNote enable" }));

    // The preset label opens the browser on a release inside it.
    rig.heard.clear();
    auto* label = page.findSourceRef ("VAL-002");
    ASSERT_NE (label, nullptr);
    // These mouse events go straight to the label, so no message has to be dispatched before the
    // check.
    quarmelo::test::SyntheticMouse (*label).click ({ 20.0f, 10.0f });
    EXPECT_EQ (rig.heard, (std::vector<juce::String> { "preset browse" }));
}

// Two conditions have to hold, and the test adds them one at a time: availability alone leaves the
// button disabled. After the callbacks are set, availability is given again so that the page
// judges both together.
TEST_F (MainPageConstruction, TheOneNoteEditButtonNeedsAvailabilityAndItsCallback)
{
    auto* edit = page.findSourceRef ("BU-436");
    ASSERT_NE (edit, nullptr);
    page.setOneNoteEditAvailable (true);
    EXPECT_FALSE (edit->isEnabled()) << "no One Note callback yet";
    rig.recordCallbacks();
    page.setOneNoteEditAvailable (true);
    EXPECT_TRUE (edit->isEnabled());
    dynamic_cast<juce::Button*> (edit)->triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (rig.heard, (std::vector<juce::String> { "oneNote edit" }));
}

// The button tells a click on its edge from a plain click by the mood.step property: -1 and 1 step
// to the previous and the next mood, while a click without a step reports "oneNote mood", as
// tested above.
TEST_F (MainPageConstruction, TheMoodButtonsEdgesStepTheMood)
{
    rig.recordCallbacks();
    auto* mood = dynamic_cast<juce::Button*> (page.findSourceRef ("MENU-018"));
    ASSERT_NE (mood, nullptr);
    for (const auto& [step, heard] : { std::pair { -1, "oneNote previous-mood" }, { 1, "oneNote next-mood" } })
    {
        rig.heard.clear();
        mood->getProperties().set ("mood.step", step);
        mood->triggerClick();
        quarmelo::test::dispatchPendingMessages();
        EXPECT_EQ (rig.heard, (std::vector<juce::String> { heard }));
        // The step has to be used up by the click. If it stayed set, the next plain click would
        // step the mood again.
        EXPECT_EQ ((int) mood->getProperties()["mood.step"], 0);
    }
}

// No callbacks are recorded here, so each click meets an empty one and must neither crash nor
// write to the model.
TEST_F (MainPageConstruction, NothingIsSentWhileTheCallbacksAreUnset)
{
    for (const auto* code : { "BU-305", "BU-040", "MENU-018", "BU-300", "BU-165", "MENU-015" })
    {
        auto* button = dynamic_cast<juce::Button*> (page.findSourceRef (code));
        ASSERT_NE (button, nullptr) << code;
        button->triggerClick();
    }
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (rig.rig.model.calls.empty());
    // Choosing an LFO bank is the page's own state: BU-165 still selects bank 1 with nobody
    // listening.
    EXPECT_EQ (page.selectedLfoBank(), 1);
}

TEST_F (MainPageConstruction, SymbolTextsAreDrawnFromTheLooksVectorGlyphs)
{
    // A symbol the embedded faces lack would draw nothing; each button must
    // show more ink than the same button without its text.
    page.setOneNoteState (true, "DARK", "C");
    struct Case
    {
        const char* sourceRef;
        const char* text;
    };
    const Case cases[] {
        { "BU-029", "\xe2\x98\xb0" },                              // ☰
        { "BU-040", "\xe2\x97\x80" },                              // ◀
        { "BU-041", "\xe2\x96\xb6" },                              // ▶
        { "MENU-018", "MOOD \xe2\x80\x94 DARK \xe2\x96\xbe" },    // — and ▾
    };
    // Takes a picture with the full text and one with the symbols removed, then counts the pixels
    // that differ. The text check comes first, so a wrong text is not mistaken for a glyph that
    // was not drawn.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sourceRef);
        auto* button = dynamic_cast<juce::TextButton*> (page.findSourceRef (c.sourceRef));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), text (c.text));

        const auto withText = button->createComponentSnapshot (button->getLocalBounds());
        const auto shown = button->getButtonText();
        // Without a space upToFirstOccurrenceOf returns the whole text, so a button showing only a
        // symbol is compared with an empty one. The mood text has spaces: its first part is
        // "MOOD", which differs from the whole, so it is compared with its words alone.
        button->setButtonText (shown.upToFirstOccurrenceOf (" ", false, false) == shown ? juce::String() : "MOOD DARK");
        const auto without = button->createComponentSnapshot (button->getLocalBounds());
        button->setButtonText (shown);

        int differing = 0;
        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = 0; x < withText.getWidth(); ++x)
                differing += withText.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (differing, 8) << "the symbol left no ink";
    }
}

// Changes in the model reach the page through refreshFromModel only, so whoever owns the page has
// to call it. Besides not being a timer itself, the page must make no reads during some 200 ms of
// running messages.
TEST_F (MainPageConstruction, ThePageNeverPolls)
{
    EXPECT_EQ (dynamic_cast<juce::Timer*> (&page), nullptr);
    rig.rig.model.valueReads = 0;
    for (int i = 0; i < 5; ++i)
    {
        quarmelo::test::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (40));
    }
    EXPECT_EQ (rig.rig.model.valueReads, 0) << "the page read the model on its own";

    page.refreshFromModel();
    // Shows that the counter does count; otherwise the zero above would prove nothing.
    EXPECT_GT (rig.rig.model.valueReads, 0);
}

TEST_F (MainPageConstruction, ARefreshThatFindsNothingNewAllocatesNothing)
{
    rig.recordCallbacks();
    auto& model = rig.rig.model;
    // Brings the less common states into play before counting: a wavetable slot, a one-shot slot,
    // the glide banks and a lit key. Each of them has its own path through the refresh.
    model.store (ControlRig::control ("osc2.mode"), 1.0f);
    model.store (ControlRig::control ("osc3.oneshot.enabled"), 1.0f);
    model.store (ControlRig::control ("voice.glide.mode"), 1.0f);
    model.heldNotes[64] = true;
    page.refreshFromModel();
    page.refreshFromModel();

    {
        // Counting starts only after two refreshes, when the changes have been applied and one
        // pass has found nothing new. Thirty further passes must then not allocate once, which
        // rules out building strings or components just to compare them.
        quarmelo::test::ScopedAllocationCounter counter;
        for (int tick = 0; tick < 30; ++tick)
            page.refreshFromModel();
        EXPECT_EQ (counter.allocations(), 0u);
    }
    // Confirms that the settings above really took effect and the counted passes ran on the
    // one-shot slot.
    EXPECT_EQ (page.findSourceRef ("MENU-014")->getComponentID(), "osc3.oneshot.file");
}

TEST_F (MainPageConstruction, WithoutAModelThePageShowsTheFirstSlotAndKeysSendNothing)
{
    // The model is taken away before the second page is built, so both its construction and its
    // keys have to cope with null. With no values to read, the first control of a row is the one
    // that shows.
    rig.rig.environment.model = nullptr;
    vornith::ui::r73::MainPage bare (rig.rig.environment);
    EXPECT_EQ (bare.findSourceNode (text (geometry::controls[0].sourceId))->getComponentID(), "osc1.type");
    auto* key = bare.findSourceRef ("PAD-050");
    ASSERT_NE (key, nullptr);
    quarmelo::test::SyntheticMouse (*key).click ({ 10.0f, 100.0f });
    // The rig's model still exists but is no longer in the environment, so a call arriving there
    // would mean that the page had found it some other way.
    EXPECT_TRUE (rig.rig.model.calls.empty());
}
} // namespace
