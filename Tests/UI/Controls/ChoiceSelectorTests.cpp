// The choice selector: the text it shows, the menu it offers, what a chosen
// item does, and the keys that open it.

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::RecordingModel;
using vornith::preview::controlAt;
using vornith::ui::ChoiceSelector;
using vornith::ui::MenuEntry;
using vornith::ui::SelectorChoice;
using Calls = std::vector<RecordingModel::Call>;

// Built from the code point because the triangle is not ASCII. Expected texts append this
// constant, so a change of marker is made here once.
const juce::String suffix = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x25BE);

struct Selectors : ::testing::Test, quarmelo::test::ControlRig
{
    // Builds the preview a wavetable lane reports. The name is fixed, so a text of "Glass Bells"
    // proves that it came from the preview; `imported` becomes hasSample and `key` becomes
    // factoryId, which the menu compares with the imported tables.
    std::shared_ptr<vornith::preview::OneShotPreview> lanePreview (bool imported, bool busy, std::string key)
    {
        auto preview = std::make_shared<vornith::preview::OneShotPreview>();
        preview->name = "Glass Bells";
        preview->hasSample = imported;
        preview->busy = busy;
        preview->factoryId = std::move (key);
        return preview;
    }
};
} // namespace

TEST_F (Selectors, TextIsTheNameWithTwoSpacesAndATriangle)
{
    // Stored before the selector is built, which reads its first text from the model. The expected
    // name is the parameter's own text for the same value, so the test doesn't depend on the
    // wording.
    model.store (controlAt (80), 0.0f); // lfo1.shape
    ChoiceSelector shape (environment, controlAt (80), 9.0f);
    const auto first = model.tree().getParameter ("lfo1.shape")->getText (0.0f, 64);
    EXPECT_EQ (shape.getText(), first + suffix);
    EXPECT_EQ (shape.getComponentID(), "lfo1.shape");
    EXPECT_TRUE (shape.getWantsKeyboardFocus());

    // A name supplied by the model wins over the parameter's text, and shows after a refresh.
    model.choiceDisplayNames[80] = "MODEL TEXT";
    shape.refreshFromModel();
    EXPECT_EQ (shape.getText(), "MODEL TEXT" + suffix);

    // No model, no tree: nothing to name.
    vornith::ui::ControlEnvironment bare;
    // The marker is still appended to the "--" placeholder.
    ChoiceSelector empty (bare, controlAt (80), 9.0f);
    EXPECT_EQ (empty.getText(), "--" + suffix);
}

TEST_F (Selectors, SpecialSelectorsNameTheirOwnChoices)
{
    struct Case
    {
        int control;
        // Control and value pairs written to the model before the selector is built; some texts
        // depend on two controls.
        std::vector<std::pair<int, float>> stored;
        const char* text;
    };
    // A normalised value picks the index value * (count - 1), rounded half to even: with 110
    // destinations, 0.5 * 109 = 54.5. The last three rows pair an oscillator mode with its
    // one-shot flag (222 with 473, 225 with 474, 228 with 475); a set flag decides the text, and
    // otherwise the mode does.
    const Case cases[] {
        { 81, { { 81, 0.5f } }, "OSC1 GLIDE" },                      // 54.5 goes to the even 54
        { 81, { { 81, 0.0f } }, "FILTER 1 CUTOFF" },
        { 312, { { 312, 1.0f } }, "AFTERTOUCH AMOUNT" },
        { 205, { { 205, 0.5f } }, "LINKED" },
        { 205, { { 205, 1.0f } }, "PER OSC" },
        { 217, { { 217, 0.0f } }, "UNLOCKED" },
        { 219, { { 219, 1.0f } }, "LOCKED" },
        { 222, { { 222, 0.0f }, { 473, 0.0f } }, "Analog" },
        { 225, { { 225, 1.0f }, { 474, 0.0f } }, "Wavetable" },
        { 228, { { 228, 0.0f }, { 475, 1.0f } }, "One-Shot" },      // whatever the mode
    };
    for (const auto& c : cases)
    {
        for (const auto& [control, value] : c.stored)
            model.store (controlAt ((std::size_t) control), value);
        ChoiceSelector selector (environment, controlAt ((std::size_t) c.control), 9.0f);
        EXPECT_EQ (selector.getText(), c.text + suffix) << c.control;
    }
}

TEST_F (Selectors, WavetableSelectorShowsLoadingAndImportedTables)
{
    // Control 226 reads wavetablePreviews[1], as 223 reads wavetablePreviews[0] in the menu test
    // below. The factory text is kept to compare with at the end.
    ChoiceSelector table (environment, controlAt (226), 9.0f); // lane 1
    const auto factoryText = table.getText();
    EXPECT_TRUE (factoryText.endsWith (suffix));

    // Busy takes precedence: the preview already has a sample and a name, yet the text says it is
    // loading.
    model.wavetablePreviews[1] = lanePreview (true, true, "k");
    table.refreshFromModel();
    EXPECT_EQ (table.getText(), "LOADING..." + suffix);

    model.wavetablePreviews[1] = lanePreview (true, false, "k");
    table.refreshFromModel();
    EXPECT_EQ (table.getText(), "Glass Bells" + suffix);

    // The preview still carries the name "Glass Bells", so this shows that hasSample, not the
    // name, decides between imported and factory text.
    model.wavetablePreviews[1] = lanePreview (false, false, "");
    table.refreshFromModel();
    EXPECT_EQ (table.getText(), factoryText);
}

TEST_F (Selectors, FilterMenuRefusesASecondPolivoksAndVintageIsOneNestedGesture)
{
    // filter.mode has three choices, so 0.5 is index 1 of 0 to 2. That one Polivoks on filter 2 is
    // enough to block both Polivoks models on filter 1.
    model.store (controlAt (209), 0.5f); // filter 2 plays POLIVOKS LP
    model.store (controlAt (51), 0.0f);
    ChoiceSelector filter1 (environment, controlAt (51), 9.0f);

    // The state is a snapshot: entries are built from it, and applyMenuResult takes it again to
    // interpret the chosen id.
    const auto state = filter1.menuState();
    const auto entries = vornith::ui::selectorMenuEntries (state);
    // Three modes, the added VINTAGE item and the line that explains the refusal.
    ASSERT_EQ (entries.size(), 5u);
    auto names = vornith::ui::choiceNamesOf (model.tree().getParameter ("filter.mode"));
    ASSERT_EQ (names.size(), 3);
    names.add ("VINTAGE");
    for (int i = 0; i < 4; ++i)
    {
        // Ids are the index plus one, because a popup menu returns 0 when it is dismissed.
        EXPECT_EQ (entries[(std::size_t) i].id, i + 1);
        EXPECT_EQ (entries[(std::size_t) i].text, names[i]);
        EXPECT_EQ (entries[(std::size_t) i].enabled, i != 1 && i != 2);
        EXPECT_EQ (entries[(std::size_t) i].ticked, i == 0);
    }
    // The notice has an id far above the choices, so it can't be taken for one of them.
    EXPECT_EQ (entries[4].id, 10001);
    EXPECT_EQ (entries[4].text, "One Soviet filter maximum (CPU): choose another filter mode");
    EXPECT_FALSE (entries[4].enabled);

    // A refused model, even if it got through, changes nothing.
    filter1.applyMenuResult (state, 2);
    // Result 3 is index 2, the other blocked model. chooseFilterMode below takes the index itself,
    // not the menu id, and has to refuse as well, without even opening a gesture.
    filter1.applyMenuResult (state, 3);
    EXPECT_FALSE (filter1.chooseFilterMode (1));
    EXPECT_TRUE (model.calls.empty());

    // VINTAGE is no value of filter.mode but a flag of its own, control 432. Choosing it sets the
    // mode to 0 and the flag to 1, with the flag's gesture opened and closed inside the mode's, so
    // a host sees the pair as one change.
    filter1.applyMenuResult (state, 4);
    EXPECT_EQ (model.calls, (Calls { RecordingModel::begin (51), RecordingModel::begin (432),
                                     RecordingModel::set (51, 0.0f), RecordingModel::set (432, 1.0f),
                                     RecordingModel::end (432), RecordingModel::end (51) }));
    // The stored mode is 0, so index 3 can come only from the vintage flag.
    EXPECT_EQ (filter1.menuState().currentIndex, 3);

    // With filter 2 back on the ladder, both Polivoks models are offered.
    model.store (controlAt (209), 0.0f);
    // Four entries: the notice goes away together with the restriction.
    const auto free = vornith::ui::selectorMenuEntries (filter1.menuState());
    EXPECT_EQ (free.size(), 4u);
    EXPECT_TRUE (free[1].enabled && free[2].enabled);
    model.calls.clear();
    // Result 3 is index 2, stored as 2 / 2 = 1. The vintage flag set above has to be cleared in
    // the same gesture, or the selector would go on showing VINTAGE.
    filter1.applyMenuResult (filter1.menuState(), 3);
    EXPECT_EQ (model.calls, (Calls { RecordingModel::begin (51), RecordingModel::begin (432),
                                     RecordingModel::set (51, 1.0f), RecordingModel::set (432, 0.0f),
                                     RecordingModel::end (432), RecordingModel::end (51) }));
}

TEST_F (Selectors, OscillatorModeSwitchesModeAndOneShotFlagTogether)
{
    // With the one-shot flag set, the selector reports index 2 without regard to the stored mode.
    model.store (controlAt (473), 1.0f);
    ChoiceSelector mode (environment, controlAt (222), 9.0f);
    EXPECT_EQ (mode.menuState().currentIndex, 2);

    // Result 2 is index 1, stored as 1.0. The flag is cleared alongside, since it would otherwise
    // hide the new mode.
    mode.applyMenuResult (mode.menuState(), 2); // Wavetable
    EXPECT_EQ (model.calls, (Calls { RecordingModel::begin (222), RecordingModel::begin (473),
                                     RecordingModel::set (222, 1.0f), RecordingModel::set (473, 0.0f),
                                     RecordingModel::end (473), RecordingModel::end (222) }));
    EXPECT_EQ (mode.getText(), "Wavetable" + suffix);

    model.calls.clear();
    // The mode's gesture is still opened and closed, but no value is set for it, so the earlier
    // Wavetable choice survives under the flag.
    mode.applyMenuResult (mode.menuState(), 3); // One-Shot leaves the mode alone
    EXPECT_EQ (model.calls, (Calls { RecordingModel::begin (222), RecordingModel::begin (473),
                                     RecordingModel::set (473, 1.0f), RecordingModel::end (473),
                                     RecordingModel::end (222) }));
}

TEST_F (Selectors, WavetableMenuListsImportedTablesAfterTheFactoryOnes)
{
    ChoiceSelector table (environment, controlAt (223), 9.0f);

    auto state = table.menuState();
    auto entries = vornith::ui::selectorMenuEntries (state);
    const auto factoryCount = state.names.size();
    ASSERT_GT (factoryCount, 1);
    // The three extra entries are the separator, the heading and, while nothing is imported, a
    // disabled hint.
    ASSERT_EQ (entries.size(), (std::size_t) factoryCount + 3);
    EXPECT_EQ (entries[(std::size_t) factoryCount].kind, MenuEntry::Kind::separator);
    EXPECT_EQ (entries[(std::size_t) factoryCount + 1].text, "Imported wavetables");
    EXPECT_EQ (entries.back().id, 19999);
    EXPECT_EQ (entries.back().text, "Use Settings > Import content... to add tables");
    EXPECT_FALSE (entries.back().enabled);

    model.importedTables = { { "key-a", "Alpha", "" }, { "key-b", "Beta", "" } };
    // The lane now plays an imported table. Its key, "key-b", is matched against the list to find
    // the item to tick, and no factory item may stay ticked.
    model.wavetablePreviews[0] = lanePreview (true, false, "key-b");
    state = table.menuState();
    entries = vornith::ui::selectorMenuEntries (state);
    for (int i = 0; i < factoryCount; ++i)
        EXPECT_FALSE (entries[(std::size_t) i].ticked) << i;
    // Imported tables are numbered from 20000 in list order, clear of the factory ids and of the
    // hint at 19999.
    const auto* alpha = vornith::ui::findMenuEntry (entries, 20000);
    const auto* beta = vornith::ui::findMenuEntry (entries, 20001);
    ASSERT_TRUE (alpha != nullptr && beta != nullptr);
    EXPECT_EQ (alpha->text, "Alpha");
    EXPECT_FALSE (alpha->ticked);
    EXPECT_TRUE (beta->ticked);

    // Of these four results two reach the model: 20001 requests the table by its key, and 3
    // requests factory table 2. The hint's id and 20002, one past the two imported tables, do
    // nothing.
    table.applyMenuResult (state, 20001);
    table.applyMenuResult (state, 3);
    table.applyMenuResult (state, 19999);
    table.applyMenuResult (state, 20002);
    EXPECT_EQ (model.calls.size(), 2u);
    EXPECT_EQ (model.calls[0].kind, RecordingModel::Kind::requestWavetableLibrary);
    EXPECT_EQ (model.calls[0].text, "key-b");
    EXPECT_EQ (model.calls[1].kind, RecordingModel::Kind::requestFactoryWavetable);
    // The factory request carries the plain index, not a normalised value: menu id 3 minus one.
    EXPECT_EQ (model.calls[1].value, 2.0f);
}

TEST_F (Selectors, LfoDestinationOpensTheGroupedMenuAndSendsTheDestination)
{
    // With 110 destinations this is 54.5, which rounds to the even index 54 and so to menu id 55.
    model.store (controlAt (87), 0.5f);
    ChoiceSelector destination (environment, controlAt (87), 9.0f);
    const auto state = destination.menuState();
    EXPECT_EQ (state.currentIndex, 54);

    const auto entries = vornith::ui::selectorMenuEntries (state);
    // The outer level has far fewer entries than there are destinations, so the ticked one is
    // looked up by id instead of by position.
    ASSERT_EQ (entries.size(), 24u);
    EXPECT_EQ (entries[0].text, "DESTINATION");
    EXPECT_TRUE (vornith::ui::findMenuEntry (entries, 55)->ticked);

    // Written as one plus the index to show the id offset; the value sent is the index over the
    // last index, 109.
    destination.applyMenuResult (state, 1 + 57); // F2 CUTOFF
    EXPECT_EQ (model.calls, (Calls { RecordingModel::begin (87), RecordingModel::set (87, 57.0f / 109.0f),
                                     RecordingModel::end (87) }));
}

TEST_F (Selectors, MenuResultsDispatch)
{
    // Filled in by hand, so the id arithmetic is tested without a selector or a model.
    vornith::ui::SelectorMenuState plain;
    plain.names = { "A", "B", "C" };
    struct Case
    {
        int result;
        SelectorChoice choice;
    };
    // With three names, id n stands for index n - 1 and value (n - 1) / 2. A dismissed menu (0), a
    // negative result, an id past the last name and the notice's id give the default choice, which
    // stands for no change.
    const Case cases[] {
        { 0, {} },
        { -1, {} },
        { 1, { SelectorChoice::Kind::value, 0, 0.0f, {} } },
        { 2, { SelectorChoice::Kind::value, 1, 0.5f, {} } },
        { 3, { SelectorChoice::Kind::value, 2, 1.0f, {} } },
        { 4, {} },
        { 10001, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::selectorChoiceFor (plain, c.result), c.choice) << c.result;

    // With one name, index / (count - 1) would divide by zero; the expected answer is no choice.
    vornith::ui::SelectorMenuState single;
    single.names = { "ONLY" };
    EXPECT_EQ (vornith::ui::selectorChoiceFor (single, 1), SelectorChoice {});
    EXPECT_TRUE (vornith::ui::selectorMenuEntries (vornith::ui::SelectorMenuState {}).empty());
}

TEST_F (Selectors, AChosenPlainItemIsOneGesture)
{
    ChoiceSelector shape (environment, controlAt (80), 9.0f);
    const auto state = shape.menuState();
    const auto n = state.names.size();
    // More than two names put the second one strictly between 0 and 1, so a selector that sent
    // just the ends of the range would fail.
    ASSERT_GT (n, 2);
    shape.applyMenuResult (state, 2);
    EXPECT_EQ (model.calls, (Calls { RecordingModel::begin (80), RecordingModel::set (80, 1.0f / (float) (n - 1)),
                                     RecordingModel::end (80) }));
}

// Menus open windows of their own, so this runs on an X server.
struct RealWindowSelectors : Selectors
{
};

TEST_F (RealWindowSelectors, ReturnSpaceAndAltDownOpenTheMenuDownAloneDoesNot)
{
    // Declared before the selector so that it outlives it: addAndMakeVisible takes no ownership,
    // and the selector leaves its parent when it is destroyed.
    juce::Component artboard;
    artboard.setComponentID ("quarmelo.artboard");
    artboard.setSize (400, 300);
    ChoiceSelector shape (environment, controlAt (80), 9.0f);
    shape.setBounds (10, 10, 100, 20);
    artboard.addAndMakeVisible (shape);

    // The flag is both the expected return of keyPressed and whether a menu appears. A key that
    // opens nothing must return false, so that JUCE can offer it to other components.
    const std::pair<juce::KeyPress, bool> keys[] {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0), true },
        { juce::KeyPress (juce::KeyPress::downKey), false },
        { juce::KeyPress ('a'), false },
    };
    // A menu opens inside the artboard: each one that opens adds a child
    // (closed ones leave only when the message loop runs next).
    auto openedMenu = [&] (auto&& action)
    {
        // Counted afresh for each action, because menus dismissed earlier may still be children.
        // The second count has to come before the dismissal.
        const auto before = artboard.getNumChildComponents();
        action();
        const auto added = artboard.getNumChildComponents() > before;
        juce::PopupMenu::dismissAllActiveMenus();
        return added;
    };
    for (const auto& entry : keys)
    {
        // Named members, not a structured binding: the lambda captures them.
        const auto& key = entry.first;
        const auto opens = entry.second;
        EXPECT_EQ (openedMenu ([&] { EXPECT_EQ (shape.keyPressed (key), opens); }), opens) << key.getTextDescription();
    }

    // A click opens it too; a disabled selector takes neither.
    quarmelo::test::SyntheticMouse mouse (shape);
    EXPECT_TRUE (openedMenu ([&] { mouse.click ({ 5.0f, 5.0f }); }));
    shape.setEnabled (false);
    EXPECT_FALSE (openedMenu ([&] { EXPECT_FALSE (shape.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); }));
    EXPECT_FALSE (openedMenu ([&] { mouse.click ({ 5.0f, 5.0f }); }));
    juce::PopupMenu::dismissAllActiveMenus();
    // Opening and dismissing menus must not send anything to the model, not even an empty gesture.
    EXPECT_TRUE (model.calls.empty());
}

TEST_F (Selectors, FileDropsGoToTheOwnerOnlyWhenWelcome)
{
    ChoiceSelector mode (environment, controlAt (222), 9.0f);
    const juce::StringArray files { "/tmp/a.wav" };
    // Without an acceptsFileDrag callback the selector turns files away.
    EXPECT_FALSE (mode.isInterestedInFileDrag (files));

    juce::StringArray dropped;
    mode.acceptsFileDrag = [] (const juce::StringArray& f) { return f[0].endsWith (".wav"); };
    mode.onFilesDropped = [&] (const juce::StringArray& f) { dropped = f; };
    EXPECT_TRUE (mode.isInterestedInFileDrag (files));
    EXPECT_FALSE (mode.isInterestedInFileDrag ({ "/tmp/a.txt" }));
    // A drop is checked again, not just the drag before it: the unwelcome file never reaches
    // onFilesDropped.
    mode.filesDropped ({ "/tmp/a.txt" }, 0, 0);
    EXPECT_TRUE (dropped.isEmpty());
    mode.filesDropped (files, 0, 0);
    EXPECT_EQ (dropped, files);

    // Being disabled overrides the callback, which would still accept this file.
    mode.setEnabled (false);
    EXPECT_FALSE (mode.isInterestedInFileDrag (files));
}
