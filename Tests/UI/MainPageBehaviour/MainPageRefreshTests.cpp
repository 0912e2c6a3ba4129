// The synth page's refresh and the state its owner pushes: the slot each
// place shows, the arpeggiator, One Note, macro captions, scope, wiring and
// LFO shape.

#include "MainPageRig.h"

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OutputScopeView.h"

#include <functional>
#include <limits>

namespace
{
using quarmelo::test::MainPageRig;
using vornith::ui::r73::MainPage;

// Design source ids of the places the cases look at.
constexpr const char* osc1Source = "r34-c64b6d7d51182529276faaf6";   // osc1.type / wavetable / one-shot file
// The matching place of oscillator 2, used to check that one-shot mode replaces its source control
// too.
constexpr const char* osc2Source = "r34-ada6f62c2e2dc33736ab3166";
// Shows the wavetable position, or the root note while one-shot mode is on.
constexpr const char* osc1Position = "r38-040d94d71a609a5856ea3dfb"; // osc1.wavetable.position / root
// Shows the voice's glide in linked mode, otherwise the glide of the selected oscillator bank.
constexpr const char* glideKnobKey = "r34-ee935e54ec3cf356bb61d7d7";
// Shared by the attack controls of the six envelope banks.
constexpr const char* attackKnob = "r34-6e6e03a5e1ae80d7e86e4fa8";
// Shared by the rate controls of the three LFOs.
constexpr const char* lfoRateKnob = "r34-6250acb0134ac4776b773028";
constexpr const char* lfoDestination = "r74-lfo-destination";

// Several controls can share one place on the page, and a rule picks the one to show. A case
// prepares that rule's inputs and names the control expected at the place.
struct SlotCase
{
    const char* name;
    // Runs on a new rig before the refresh, so it may store model values or select a bank.
    std::function<void (MainPageRig&)> setUp;
    const char* sourceId;
    // The id of the control that must be on show.
    const char* shown;
};

TEST (MainPageRefresh, EachPlaceShowsTheSlotItsBankRuleChooses)
{
    // These helpers return functions that run later, from the table, so the lambdas copy what they
    // capture. References to the helpers' parameters would dangle by then.
    const auto value = [] (const char* id, float v) { return [id, v] (MainPageRig& rig) { rig.store (id, v); }; };
    // Runs `a` before `b` on the same rig.
    const auto both = [] (std::function<void (MainPageRig&)> a, std::function<void (MainPageRig&)> b)
    { return [a, b] (MainPageRig& rig) { a (rig); b (rig); }; };
    const auto envelope = [] (int bank) { return [bank] (MainPageRig& rig) { rig.page->selectEnvelopeBank (bank); }; };
    const auto lfo = [] (int bank) { return [bank] (MainPageRig& rig) { rig.page->selectLfoBank (bank); }; };

    // The oscillator's source follows two values, and one-shot comes first: mode 1 alone shows the
    // wavetable, but with one-shot on the file is shown. The stored 0.7 counts as on. Envelope
    // banks are not grouped by kind: bank 3 is the first modulation envelope and bank 4 the third
    // filter envelope.
    const SlotCase cases[] = {
        { "analog source", value ("osc1.mode", 0.0f), osc1Source, "osc1.type" },
        { "wavetable source", value ("osc1.mode", 1.0f), osc1Source, "osc1.wavetable.table" },
        { "one-shot source", both (value ("osc1.mode", 1.0f), value ("osc1.oneshot.enabled", 1.0f)), osc1Source,
          "osc1.oneshot.file" },
        { "one-shot wins over analog", value ("osc2.oneshot.enabled", 0.7f), osc2Source, "osc2.oneshot.file" },
        { "position field", value ("osc1.oneshot.enabled", 0.0f), osc1Position, "osc1.wavetable.position" },
        { "root note in one-shot mode", value ("osc1.oneshot.enabled", 1.0f), osc1Position, "osc1.oneshot.root" },
        { "amp envelope", envelope (0), attackKnob, "amp.attack" },
        { "filter envelope 1", envelope (1), attackKnob, "filter.env.attack" },
        { "filter envelope 2", envelope (2), attackKnob, "filter2.env.attack" },
        { "modulation envelope 1", envelope (3), attackKnob, "aux.env.attack" },
        { "filter envelope 3", envelope (4), attackKnob, "filter3.env.attack" },
        { "modulation envelope 2", envelope (5), attackKnob, "aux2.env.attack" },
        { "LFO 1", lfo (0), lfoRateKnob, "lfo1.rate" },
        { "LFO 2", lfo (1), lfoRateKnob, "lfo2.rate" },
        { "LFO 3", lfo (2), lfoRateKnob, "lfo3.rate" },
        { "LFO 2 destination", lfo (1), lfoDestination, "lfo2.dest" },
        { "linked glide", value ("voice.glide.mode", 0.0f), glideKnobKey, "voice.glide" },
        { "per-oscillator glide", value ("voice.glide.mode", 1.0f), glideKnobKey, "osc1.glide" },
        { "glide bank 3", both (value ("voice.glide.mode", 1.0f),
                                [] (MainPageRig& rig)
                                {
                                    // The bank buttons appear when a refresh sees per oscillator
                                    // mode, so it has to come before the click.
                                    rig.page->refreshFromModel(); // shows the bank buttons
                                    MainPageRig::click (*rig.page->findChildWithID ("r73.glide.bank.3"));
                                }),
          glideKnobKey, "osc3.glide" },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps stored values and selected banks from leaking into the
        // next one.
        MainPageRig rig;
        c.setUp (rig);
        rig.page->refreshFromModel();
        EXPECT_EQ (rig.shownAt (c.sourceId), c.shown) << c.name;
        // Guards against two controls lying on top of each other, which the check of the shown id
        // alone could miss.
        EXPECT_EQ (rig.visibleAt (c.sourceId), 1) << c.name << ": exactly one slot shows";
    }
}

// With no model to read, the bank rules do not apply: envelope bank 3 and LFO bank 2 are
// requested, yet the places keep the controls they list first.
TEST (MainPageRefresh, WithoutAModelEveryPlaceShowsItsFirstSlot)
{
    MainPageRig rig (false);
    rig.page->selectEnvelopeBank (3);
    rig.page->selectLfoBank (2);
    rig.page->refreshFromModel();
    EXPECT_EQ (rig.shownAt (osc1Source), "osc1.type");
    EXPECT_EQ (rig.shownAt (osc1Position), "osc1.wavetable.position");
    EXPECT_EQ (rig.shownAt (attackKnob), "amp.attack");
    EXPECT_EQ (rig.shownAt (lfoRateKnob), "lfo1.rate");
    EXPECT_EQ (rig.shownAt (glideKnobKey), "voice.glide");
}

// Menus and fields are deleted when they leave the page and a hidden replacement takes their
// position, while knobs merely change visibility. Code that holds a pointer to a menu or field
// across a refresh must expect it to die.
TEST (MainPageRefresh, AMenuOrFieldThatStopsShowingIsReplacedByAFreshHiddenOne)
{
    MainPageRig rig;
    rig.store ("osc1.mode", 0.0f);
    rig.page->refreshFromModel();
    // A SafePointer turns null when its component is deleted, which is how the replacement is
    // detected. A raw pointer would dangle.
    const juce::Component::SafePointer<juce::Component> typeMenu (rig.page->findSourceNode (osc1Source));
    const juce::Component::SafePointer<juce::Component> positionField (rig.page->findSourceNode (osc1Position));
    ASSERT_NE (typeMenu, nullptr);
    ASSERT_NE (positionField, nullptr);

    rig.store ("osc1.oneshot.enabled", 1.0f);
    rig.page->refreshFromModel();
    EXPECT_EQ (typeMenu, nullptr) << "the type menu left the page";
    EXPECT_EQ (positionField, nullptr) << "the position field left the page";
    // Looked up by control id, because findSourceNode is used in these tests for the control on
    // show at a place and the replacement is still hidden.
    auto* freshMenu = rig.page->findChildWithID ("osc1.type");
    ASSERT_NE (freshMenu, nullptr);
    EXPECT_FALSE (freshMenu->isVisible());
    // The replacement must carry the place's source id, or the page could not find it there once
    // it is shown again.
    EXPECT_EQ (freshMenu->getProperties()["r73.sourceId"].toString(), osc1Source);

    rig.store ("osc1.oneshot.enabled", 0.0f);
    rig.page->refreshFromModel();
    // Coming back shows the replacement made earlier and does not build yet another one.
    EXPECT_EQ (rig.page->findSourceNode (osc1Source), freshMenu);
    EXPECT_TRUE (freshMenu->isVisible());
    EXPECT_EQ (rig.shownAt (osc1Position), "osc1.wavetable.position");

    // Knobs are kept: only their visibility changes.
    const juce::Component::SafePointer<juce::Component> ampAttack (rig.page->findSourceNode (attackKnob));
    // Away to another bank and back: the same knob object must return, unlike the menu above.
    rig.page->selectEnvelopeBank (1);
    rig.page->selectEnvelopeBank (0);
    EXPECT_EQ (rig.page->findSourceNode (attackKnob), ampAttack.getComponent());
}

// The three-bank choice makes sense only in per oscillator mode, so linked mode hides its buttons.
// Clicking one changes the glide control on show and moves the toggle to that button.
TEST (MainPageRefresh, PerOscillatorGlideShowsTheBankButtons)
{
    MainPageRig rig;
    const auto* bank1 = rig.page->findChildWithID ("r73.glide.bank.1");
    ASSERT_NE (bank1, nullptr);
    rig.store ("voice.glide.mode", 0.0f);
    rig.page->refreshFromModel();
    EXPECT_FALSE (bank1->isVisible());

    rig.store ("voice.glide.mode", 1.0f);
    rig.page->refreshFromModel();
    EXPECT_TRUE (bank1->isVisible());
    MainPageRig::click (*rig.page->findChildWithID ("r73.glide.bank.2"));
    EXPECT_EQ (rig.shownAt (glideKnobKey), "osc2.glide");
    EXPECT_TRUE (dynamic_cast<const juce::Button*> (rig.page->findChildWithID ("r73.glide.bank.2"))->getToggleState());
    EXPECT_FALSE (dynamic_cast<const juce::Button*> (bank1)->getToggleState());
}

// The shown LFO's own sync value decides, so bank 1 is selected first and lfo2.sync is the value
// that changes.
TEST (MainPageRefresh, LfoDivisionIsEnabledOnlyWhileItsLfoSyncs)
{
    // Source id of the place that shows the selected LFO's division.
    constexpr const char* division = "r34-e17c810f18e1cb3f365e443b";
    MainPageRig rig;
    rig.page->selectLfoBank (1);
    rig.store ("lfo2.sync", 0.0f);
    rig.page->refreshFromModel();
    EXPECT_FALSE (rig.page->findSourceNode (division)->isEnabled());
    rig.store ("lfo2.sync", 1.0f);
    rig.page->refreshFromModel();
    EXPECT_TRUE (rig.page->findSourceNode (division)->isEnabled());
    EXPECT_EQ (rig.shownAt (division), "lfo2.division");
}

TEST (MainPageRefresh, BankSelectionIgnoresInvalidAndCurrentBanks)
{
    MainPageRig rig;
    rig.wireEverything();
    // Envelope banks run from 0 to 5, so 6 and -1 are out of range, and 0 is already selected. The
    // LFO loop does the same for banks 0 to 2. None of these may call the owner.
    for (const int bank : { 6, -1, 0 })
        rig.page->selectEnvelopeBank (bank);
    for (const int bank : { 3, -1, 0 })
        rig.page->selectLfoBank (bank);
    EXPECT_TRUE (rig.envelopeBanks.empty());
    EXPECT_TRUE (rig.lfoBanks.empty());
    EXPECT_EQ (rig.page->selectedEnvelopeBank(), 0);
    EXPECT_EQ (rig.page->selectedLfoBank(), 0);

    // Valid new banks after the refused ones: the owner hears of each once.
    rig.page->selectEnvelopeBank (4);
    rig.page->selectLfoBank (2);
    EXPECT_EQ (rig.envelopeBanks, (std::vector<int> { 4 }));
    EXPECT_EQ (rig.lfoBanks, (std::vector<int> { 2 }));
}

//==============================================================================
struct ArpCase
{
    // Shown when the case fails.
    const char* name;
    MainPage::ArpeggiatorState state;
    // The button whose caption is checked.
    const char* code;
    const char* text;
};

// Starts from the default state and applies one change, so a table row spells out just what
// differs from the defaults.
MainPage::ArpeggiatorState arp (std::function<void (MainPage::ArpeggiatorState&)> change)
{
    MainPage::ArpeggiatorState state;
    change (state);
    return state;
}

TEST (MainPageArpeggiator, ButtonsShowThePushedState)
{
    // Indices past the end show the last name: mode 7 reads "AS PLAYED", rate 9 reads "1/32T". The
    // rate button shows a note value with tempo sync and a frequency without it. In the last row
    // enabled is true but One Note is active, and the button must still say "OFF".
    const ArpCase cases[] = {
        { "mode", arp ([] (auto& s) { s.mode = 2; }), "MENU-170", "UP / DOWN" },
        { "mode past the end", arp ([] (auto& s) { s.mode = 7; }), "MENU-170", "AS PLAYED" },
        { "synced rate", arp ([] (auto& s) { s.rateIndex = 5; }), "MENU-171", "1/8T" },
        { "synced rate past the end", arp ([] (auto& s) { s.rateIndex = 9; }), "MENU-171", "1/32T" },
        { "free rate below 10 Hz", arp ([] (auto& s) { s.tempoSync = false; s.rateHz = 9.994f; }), "MENU-171", "9.99 Hz" },
        { "free rate from 10 Hz", arp ([] (auto& s) { s.tempoSync = false; s.rateHz = 12.25f; }), "MENU-171", "12.2 Hz" },
        { "octaves", arp ([] (auto& s) { s.octaves = 3; }), "MENU-172", "OCT 3" },
        { "on", arp ([] (auto& s) { s.enabled = true; }), "BU-323", "ON" },
        { "off", arp ([] (auto&) {}), "BU-323", "OFF" },
        { "on but One Note holds it", arp ([] (auto& s) { s.enabled = true; s.oneNoteActive = true; }), "BU-323", "OFF" },
    };
    for (const auto& c : cases)
    {
        MainPageRig rig;
        rig.wireEverything();
        rig.page->setArpeggiatorState (c.state);
        EXPECT_EQ (rig.button (c.code).getButtonText(), c.text) << c.name;
    }
}

// Tempo sync also decides how the rate button is used. Synced, it is clicked and has a pointing
// hand; free, it is dragged and has an up-down cursor and a tooltip that explains the drag.
TEST (MainPageArpeggiator, OnLatchCursorAndTooltipsFollowTheState)
{
    MainPageRig rig;
    rig.wireEverything();
    auto& on = rig.button ("BU-323");
    auto& latch = rig.button ("BU-324");
    auto& rate = rig.button ("MENU-171");

    rig.page->setArpeggiatorState (arp ([] (auto& s) { s.enabled = true; s.latch = true; }));
    EXPECT_TRUE (on.getToggleState());
    EXPECT_TRUE (latch.getToggleState());
    EXPECT_EQ (rate.getTooltip(), "Arpeggiator");
    EXPECT_EQ (rate.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // A push replaces the whole state. This one starts from the defaults, so "on" and "latch"
    // switch off although it names neither.
    rig.page->setArpeggiatorState (arp ([] (auto& s) { s.tempoSync = false; }));
    EXPECT_FALSE (on.getToggleState());
    EXPECT_FALSE (latch.getToggleState());
    EXPECT_EQ (rate.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (rate.getTooltip(), "Drag up/down to adjust Hz; Shift for fine adjustment. Click for tempo sync.");

    rig.page->setArpeggiatorState (arp ([] (auto& s) { s.enabled = true; s.oneNoteActive = true; s.tempoSync = false; }));
    EXPECT_FALSE (on.getToggleState());
    // The on button stays usable as the way out of the One Note lock; the other four are disabled
    // and their tooltips point to it.
    EXPECT_TRUE (on.isEnabled());
    EXPECT_EQ (on.getTooltip(), "Enable arpeggiator and turn off One Note Engine");
    for (const auto* code : { "BU-324", "MENU-170", "MENU-171", "MENU-172" })
    {
        EXPECT_FALSE (rig.button (code).isEnabled()) << code;
        EXPECT_EQ (rig.button (code).getTooltip(), "Enable the arpeggiator to edit its settings") << code;
    }
}

// A pushed state alone does not make the buttons usable. They wait for the owner's callbacks, and
// once those are wired the test pushes no second state.
TEST (MainPageArpeggiator, ButtonsAreDisabledUntilTheOwnerListens)
{
    MainPageRig rig;
    rig.page->setArpeggiatorState ({});
    for (const auto* code : { "BU-323", "BU-324", "MENU-170", "MENU-171", "MENU-172" })
        EXPECT_FALSE (rig.button (code).isEnabled()) << code;
    rig.wireEverything();
    for (const auto* code : { "BU-323", "BU-324", "MENU-170", "MENU-171", "MENU-172" })
        EXPECT_TRUE (rig.button (code).isEnabled()) << code;
}

//==============================================================================
TEST (MainPageState, OneNoteHeaderAndMoodShowThePushedState)
{
    MainPageRig rig;
    // The arguments are whether One Note is active, the mood and the key. The header shows the key
    // and the toggle, the mood button its own text.
    rig.page->setOneNoteState (true, "DARK", "C MINOR");
    auto* header = dynamic_cast<juce::Button*> (rig.page->findSourceNode ("r73-one-note-header"));
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getButtonText(), "ONE NOTE ENGINE - C MINOR");
    EXPECT_TRUE (header->getToggleState());
    // The escaped bytes are the UTF-8 forms of the long dash U+2014 and the small triangle U+25BE.
    EXPECT_EQ (rig.button ("MENU-018").getButtonText(), juce::String::fromUTF8 ("MOOD \xe2\x80\x94 DARK \xe2\x96\xbe"));

    rig.page->setOneNoteState (false, "BRIGHT", "A");
    EXPECT_EQ (header->getButtonText(), "ONE NOTE ENGINE - A");
    EXPECT_FALSE (header->getToggleState());
}

TEST (MainPageState, MacroCaptionsSitUnderTheirKnobs)
{
    MainPageRig rig;
    // The frames are 74 wide and 92 apart, which leaves 18 between neighbours. The painting test
    // at the end of this file uses the first and last of them, so a moved caption needs a change
    // there too.
    const std::pair<const char*, juce::Rectangle<int>> captions[] = {
        { "TXT-126", { 586, 591, 74, 15 } },
        { "TXT-127", { 678, 591, 74, 15 } },
        { "TXT-128", { 770, 591, 74, 15 } },
        { "TXT-129", { 862, 591, 74, 15 } },
    };
    for (const auto& [code, bounds] : captions)
        EXPECT_EQ (rig.ref (code).getBounds(), bounds) << code;
}

// Two things follow the bank: which of the three buttons is lit, and the captions of the two menu
// buttons. A menu button names the bank while it belongs to its own group and otherwise returns to
// its default caption.
TEST (MainPageState, EnvelopeButtonsShowTheSelectedBank)
{
    MainPageRig rig;
    const auto mark = juce::String::fromUTF8 (" \xe2\x96\xbe");
    struct Case
    {
        int bank;
        // The code of the one button that must be lit; the loop checks that the others are not.
        const char* toggled;
        const char* filterText;
        const char* modText;
    };
    // Bank 4 lies between the two modulation banks but lights the filter button as "FILTER ENV 3".
    // Banks 3 and 5 light the modulation button and put the filter button back to "FILTER".
    const Case cases[] = {
        { 0, "BU-034", "FILTER", "MOD 1" },       { 1, "BU-035", "FILTER ENV 1", "MOD 1" },
        { 2, "BU-035", "FILTER ENV 2", "MOD 1" }, { 3, "BU-036", "FILTER", "MOD 1" },
        { 4, "BU-035", "FILTER ENV 3", "MOD 1" }, { 5, "BU-036", "FILTER", "MOD 2" },
    };
    for (const auto& c : cases)
    {
        rig.page->selectEnvelopeBank (c.bank);
        for (const auto* code : { "BU-034", "BU-035", "BU-036" })
            EXPECT_EQ (rig.button (code).getToggleState(), juce::String (code) == c.toggled) << c.bank << " " << code;
        EXPECT_EQ (rig.button ("BU-035").getButtonText(), c.filterText + mark) << c.bank;
        EXPECT_EQ (rig.button ("BU-036").getButtonText(), c.modText + mark) << c.bank;
    }
}

TEST (MainPageState, LfoShapeButtonNamesTheShapeOfTheShownLfo)
{
    MainPageRig rig;
    const auto mark = juce::String::fromUTF8 (" \xe2\x96\xbe");
    // The name is given to LFO 2 alone, so "SAW" on the button proves that it follows the selected
    // LFO. It is set before the bank is selected, because the test reads the caption without
    // another refresh.
    rig.model.choiceDisplayNames[vornith::preview::indexOf (quarmelo::test::RecordingModel::controlOf ("lfo2.shape"))] = "SAW";
    rig.page->selectLfoBank (1);
    EXPECT_EQ (rig.button ("MENU-015").getButtonText(), "SAW" + mark);

    // An editable shape takes precedence over the name of the chosen one, which is still "SAW" in
    // the model.
    rig.store ("lfo2.shape.editable", 1.0f);
    rig.page->refreshFromModel();
    EXPECT_EQ (rig.button ("MENU-015").getButtonText(), "CUSTOM" + mark);

    // Without a model there is no shape to name, so a neutral caption stands in.
    MainPageRig modelless (false);
    EXPECT_EQ (modelless.button ("MENU-015").getButtonText(), "SHAPE" + mark);
}

TEST (MainPageState, MetersAndWheelsShowThePushedValues)
{
    MainPageRig rig;
    // Two edge cases in one push: a very low level still lights one segment, and a level that is
    // not a number lights none.
    rig.page->setMeterLevels ({ 0.01f, std::numeric_limits<float>::quiet_NaN() });
    EXPECT_EQ ((int) rig.ref ("MTR-003").getProperties()["r73.meter.lit"], 1);
    EXPECT_EQ ((int) rig.ref ("MTR-004").getProperties()["r73.meter.lit"], 0);

    rig.page->setWheelValues (0.25f, 0.75f);
    // The property is a juce::var, read as a double and then narrowed to float for the comparison.
    EXPECT_FLOAT_EQ ((float) (double) rig.ref ("SH-653").getProperties()["performance.value"], 0.25f);
    EXPECT_FLOAT_EQ ((float) (double) rig.ref ("SH-654").getProperties()["performance.value"], 0.75f);
}

TEST (MainPageState, PreviewRateAndPresetTextReachTheirComponents)
{
    MainPageRig rig;
    auto* envelope = dynamic_cast<vornith::ui044::EnvelopeGraph*> (&rig.ref ("DSP-005"));
    ASSERT_NE (envelope, nullptr);

    rig.page->setPreviewSampleRate (96000.0);
    EXPECT_EQ (envelope->sampleRate, 96000.0);
    // Zero, negative, infinite and NaN rates are ignored and the last good one stays. The check
    // after each refused value would catch a rate that slipped through and was overwritten by the
    // next.
    for (const double refused : { 0.0, -44100.0, std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN() })
    {
        rig.page->setPreviewSampleRate (refused);
        EXPECT_EQ (envelope->sampleRate, 96000.0) << refused;
    }

    rig.page->setPresetText ("Glass Choir / Pads");
    auto* label = dynamic_cast<juce::Label*> (&rig.ref ("VAL-002"));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Glass Choir / Pads");
}

//==============================================================================
TEST (MainPageScope, ThreeEmptyFramesKeepThePictureTheFourthClearsItOnce)
{
    MainPageRig rig;
    auto* scope = dynamic_cast<vornith::ui044::OutputScopeView*> (&rig.ref ("DSP-004"));
    ASSERT_NE (scope, nullptr);

    vornith::dsp::OutputScopeSnapshot sound;
    // The picture is recognised later by its count of 512 and by the one sample set below.
    sound.count = 512;
    sound.left[3] = 0.5f;
    rig.page->updateOutputScope (sound);
    // The counter goes up when the view takes a new frame, so comparing it shows whether an empty
    // push reached the view at all.
    const auto counterWithSound = scope->getFrameCounter();
    EXPECT_EQ (scope->getFrame().count, 512u);
    EXPECT_FLOAT_EQ (scope->getFrame().left[3], 0.5f);

    const vornith::dsp::OutputScopeSnapshot empty;
    // Short gaps in the sound must not make the picture flicker, so the first three empty frames
    // are held back.
    for (int i = 0; i < 3; ++i)
        rig.page->updateOutputScope (empty);
    EXPECT_EQ (scope->getFrame().count, 512u) << "three empty frames keep the picture";
    EXPECT_EQ (scope->getFrameCounter(), counterWithSound);

    rig.page->updateOutputScope (empty);
    EXPECT_EQ (scope->getFrame().count, 0u);
    // Clearing resets the sample data as well as the count, so the old 0.5 is gone.
    EXPECT_FLOAT_EQ (scope->getFrame().left[3], 0.0f);
    EXPECT_EQ (scope->getFrame().sampleRate, 48000.0);
    EXPECT_EQ (scope->getFrameCounter(), counterWithSound + 1) << "cleared once";

    // Once the view is empty, further empty frames must not count as new pictures.
    for (int i = 0; i < 5; ++i)
        rig.page->updateOutputScope (empty);
    EXPECT_EQ (scope->getFrameCounter(), counterWithSound + 1) << "later empty frames change nothing";

    rig.page->updateOutputScope (sound);
    // Two frames since the first sound: the clearing and this one.
    EXPECT_EQ (scope->getFrameCounter(), counterWithSound + 2);
    // Three more empty frames are tolerated again. If the earlier ones still counted, the first of
    // these would already clear the picture.
    for (int i = 0; i < 3; ++i)
        rig.page->updateOutputScope (empty);
    EXPECT_EQ (scope->getFrame().count, 512u) << "the count of empty frames starts again after sound";
}

//==============================================================================
TEST (MainPageWiring, UnsetCallbacksDisableTheirComponents)
{
    MainPageRig rig;
    // Components that become usable through the owner's callbacks alone. BU-436 is left out
    // because it has a second condition, checked separately below.
    const char* wiredCodes[] = { "BU-300", "MENU-018", "MENU-020", "MENU-015", "DSP-006", "SH-653", "SH-654" };
    auto* header = rig.page->findSourceNode ("r73-one-note-header");
    ASSERT_NE (header, nullptr);

    EXPECT_FALSE (header->isEnabled());
    for (const auto* code : wiredCodes)
        EXPECT_FALSE (rig.ref (code).isEnabled()) << code;
    EXPECT_FALSE (rig.ref ("BU-436").isEnabled()) << "One Note EDIT";
    EXPECT_TRUE (rig.ref ("KN-093").isEnabled()) << "controls stay usable";
    EXPECT_TRUE (rig.ref ("BU-034").isEnabled()) << "envelope buttons need no owner";

    rig.wireEverything();
    EXPECT_TRUE (header->isEnabled());
    for (const auto* code : wiredCodes)
        EXPECT_TRUE (rig.ref (code).isEnabled()) << code;
    EXPECT_FALSE (rig.ref ("BU-436").isEnabled()) << "EDIT also needs One Note edits to be available";
    // Availability is pushed by the owner and takes effect at once, without a refresh in the test.
    rig.page->setOneNoteEditAvailable (true);
    EXPECT_TRUE (rig.ref ("BU-436").isEnabled());

    // The rule holds in the other direction too: a callback removed later disables its component
    // at the next refresh.
    rig.page->onPitchWheel = nullptr;
    rig.page->refreshFromModel();
    EXPECT_FALSE (rig.ref ("SH-653").isEnabled());
}

//==============================================================================
vornith::dsp::mod::EditableShape twoPointShape (float y)
{
    vornith::dsp::mod::EditableShape shape;
    // Points from this index on are not part of the shape, which the test below relies on.
    shape.count = 2;
    shape.points[0] = { 0.0f, y, 0.0f, 0 };
    shape.points[1] = { 1.0f, -y, 0.0f, 0 };
    return shape;
}

TEST (MainPageState, AnEqualShapeAfterSanitisingChangesNothing)
{
    MainPageRig rig;
    auto* graph = dynamic_cast<vornith::ui044::LfoGraph*> (&rig.ref ("DSP-006"));
    ASSERT_NE (graph, nullptr);

    rig.page->setLfoShape (0, twoPointShape (0.5f));
    // The graph holds the sanitised form, so the expected shape has to pass through sanitizeShape
    // as well.
    EXPECT_EQ (graph->shape, vornith::dsp::mod::sanitizeShape (twoPointShape (0.5f)));

    // The user is editing: the same shape, with leftovers that sanitising
    // drops, must not interrupt the edit.
    graph->dragging = true;
    graph->selectedPoint = 1;
    // The copy differs from the shown shape in its raw fields: a point at index 5, beyond the
    // count of 2, and another time grid. Comparing before sanitising would see a new shape and end
    // the user's drag.
    auto same = twoPointShape (0.5f);
    same.points[5] = { 0.3f, 0.9f, 0.0f, 0 };
    same.timeGrid = 16;
    rig.page->setLfoShape (0, same);
    EXPECT_TRUE (graph->dragging);
    EXPECT_EQ (graph->selectedPoint, 1);

    // LFO 1 is shown by default, so a shape for LFO 2 must leave the graph and the edit under way
    // alone.
    rig.page->setLfoShape (1, twoPointShape (-0.25f));
    EXPECT_TRUE (graph->dragging) << "only the LFO shown is taken";

    // A shape that really differs does replace the one being edited. The drag ends and the
    // selection goes to -1, since the selected index might not fit the new points.
    rig.page->setLfoShape (0, twoPointShape (-0.25f));
    EXPECT_FALSE (graph->dragging);
    EXPECT_EQ (graph->selectedPoint, -1);
    EXPECT_EQ (graph->shape, vornith::dsp::mod::sanitizeShape (twoPointShape (-0.25f)));
}
} // namespace

namespace
{
//==============================================================================
juce::Image pageGround (MainPage& page)
{
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    page.paint (g); // the page's own drawing, without its children
    return image;
}

// Requires an exact match and stops at the first other pixel, so a single anti-aliased one is
// enough for false. An empty area gives true.
bool onlyColourIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return false;
    return true;
}

TEST (MainPagePainting, DrawsPanelsOutlinesAndTextsButNotTheMacroCaptions)
{
    MainPageRig rig;
    const auto image = pageGround (*rig.page);

    // Sampled away from edges and text, so the fill can be compared exactly.
    EXPECT_EQ (image.getPixelAt (20, 860).getARGB(), 0xFFE5E1D7u) << "the page's ground";
    EXPECT_EQ (image.getPixelAt (130, 598).getARGB(), 0xFF101214u) << "the preset display panel's fill";
    EXPECT_EQ (image.getPixelAt (114, 572).getARGB(), 0xFF666A6Du) << "its outline, inset by half its width";

    // A printed caption leaves ink in its frame; the macro captions' rows are
    // left to the live captions, so their frames keep the panel's white.
    EXPECT_FALSE (onlyColourIn (image, { 106, 162, 60, 20 }, juce::Colour (0xFFDEDBD6u))) << "OSC 1";
    // The first and last macro caption frames. Ink here would mean that the page prints these
    // captions itself, under the live ones.
    for (const auto& frame : { juce::Rectangle<int> (586, 591, 74, 15), juce::Rectangle<int> (862, 591, 74, 15) })
        EXPECT_TRUE (onlyColourIn (image, frame, juce::Colours::white)) << frame.toString();
}
} // namespace
