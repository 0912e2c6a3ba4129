/*
 * Checks that a controller's session survives being written as JSON text and read back, and that
 * damaged text is refused as a whole. Input text comes from a controller's own save or from a
 * StateText, whose fields are set before it is turned into JSON; one helper alters a property of
 * that tree and another decodes text without a controller. The tests of refused restores compare
 * the history text, played root and held key from before and after, so a refusal that still
 * changed something shows up. A plain restore moves the root, while a history restore leaves it
 * where the player has it.
 */
#include "ControllerRig.h"
#include "SmallStackRun.h"

#include "engine/Catalogue.h"

#include <gtest/gtest.h>

#include <functional>

using namespace onenote_test;
using vornith::onenote::Catalogue;
using vornith::onenote::Session;

namespace
{
// Edits the JSON tree instead of the text, so a case can change one property and still print
// well-formed JSON. Each call builds its own tree, which keeps the edit of one case out of the
// next. The result is printed on one line.
juce::String edited (const StateText& base, const std::function<void (juce::DynamicObject&)>& edit)
{
    auto state = base.build();
    edit (*state.getDynamicObject());
    return juce::JSON::toString (state, true, 15);
}

// The session is copied to out even when decoding fails, so its fields mean something only after a
// true result.
bool decodes (const juce::String& text, Session* out = nullptr)
{
    auto session = std::make_unique<Session>();
    const bool ok = Controller::decode (text, *session);
    if (out != nullptr)
        *out = *session;
    return ok;
}
} // namespace

// Pins the exact layout of the saved text, key order included. A key added, dropped or moved on
// the writing side fails here and calls for a decision about the format number.
TEST (OneNoteSavedState, AFreshSessionSavesFormatFive)
{
    auto controller = makeController();
    controller->resetSession();
    const auto text = controller->saveState();
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto saved = juce::JSON::parse (text);
    ASSERT_NE (saved.getDynamicObject(), nullptr);
    EXPECT_EQ (saved.getDynamicObject()->getProperties().size(), 18);
    EXPECT_EQ ((int) saved["format"], 5);
    EXPECT_EQ ((int) saved["genre"], -1);
    EXPECT_EQ ((int) saved["soundBankVersion"], 2);
    EXPECT_EQ ((int) saved["catalogueVersion"], 17);
    for (int part = 0; part < 3; ++part)
        EXPECT_EQ (saved["soundPresetIds"][part].toString(), "");

    // JUCE keeps an object's properties in the order they were inserted, so checking names by
    // position checks the order in which they stand in the text.
    const auto& names = saved.getDynamicObject()->getProperties();
    const char* order[] { "format", "performanceVersion", "catalogueVersion", "enabled", "index", "cursor", "root", "random",
                          "mood", "genre", "key", "resolvedKey", "soundBankVersion", "soundPresetIds", "bag", "sounds",
                          "mute", "locks" };
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (names.getName (i).toString(), order[i]);

    // A complexity of 0 turns the text into format 6. It has 18 + 1 = 19 keys, and the extra one
    // comes straight after the format, at position 1.
    controller->setComplexity (0);
    const auto complex = juce::JSON::parse (controller->saveState());
    EXPECT_EQ ((int) complex["format"], 6);
    EXPECT_EQ ((int) complex["complexity"], 0);
    EXPECT_EQ (complex.getDynamicObject()->getProperties().size(), 19);
    EXPECT_EQ (complex.getDynamicObject()->getProperties().getName (1).toString(), "complexity");
}

// Several settings are changed before saving, so that a field lost in writing or reading would
// alter the second text. The two controllers are made with different arguments, 77 and 5, which
// keeps them from matching just because they started alike.
TEST (OneNoteSavedState, SavedSessionsComeBackUnchanged)
{
    auto source = makeController (77);
    source->setMood (3);
    source->setKey (0);
    source->setMuted (2, true);
    source->setSoundLocked (1, true);
    source->setComplexity (2);
    source->setEnabled (true);
    const auto text = source->saveStateForHistory();

    auto target = makeController (5);
    ASSERT_TRUE (target->restoreStateForHistory (text));
    // Comparing the two texts covers the saved fields at once. The published values checked below
    // show that the restore also took effect and did not merely store the session.
    EXPECT_EQ (target->saveStateForHistory(), text);
    EXPECT_TRUE (target->hasSessionState());
    EXPECT_EQ (target->publishedIndex(), source->publishedIndex());
    EXPECT_TRUE (target->publishedEnabled());
}

TEST (OneNoteSavedState, EveryFormatIsRead)
{
    struct Case { int format; int catalogueVersion; };
    for (const auto c : { Case { 1, 1 }, Case { 2, 13 }, Case { 3, 15 }, Case { 4, 16 }, Case { 5, 17 }, Case { 6, 17 } })
    {
        StateText state;
        state.format = c.format;
        state.catalogueVersion = c.catalogueVersion;
        // Keys come in major and minor pairs counted up from C, so this picks the minor key on the
        // root's pitch class: a root of 62 gives 62 % 12 = 2 and then 2 * 2 + 2 = 6. Format 1
        // implies the same key from the root.
        state.key = state.resolvedKey = (state.root % 12) * 2 + 2;
        Session session;
        EXPECT_TRUE (decodes (state.text(), &session)) << "format " << c.format;
        EXPECT_EQ (session.catalogueVersion, c.catalogueVersion);
        // What an older format does not carry gets a fixed value: formats 1 to 4 decode with
        // performance version 0, and formats 1 to 3 with sound bank version 0.
        EXPECT_EQ (session.performanceVersion, c.format >= 5 ? 1 : 0);
        EXPECT_EQ (session.soundBankVersion, c.format >= 4 ? 2 : 0);
        EXPECT_EQ (session.complexity, 1);

        // Decoding does not prove that the phrase can be built, so each format also goes through a
        // full restore on a fresh controller.
        auto controller = makeController();
        EXPECT_TRUE (controller->restoreState (state.text())) << "format " << c.format;
    }
}

// Key and sounds are derived here. Root 62 has pitch class 2, which gives key 2 * 2 + 2 = 6, and
// the three parts take the phrase index, 5, as their sound.
TEST (OneNoteSavedState, FormatOneImpliesKeyAndSounds)
{
    StateText state;
    state.format = 1;
    state.catalogueVersion = 1;
    state.index = 5;
    state.root = 62;
    Session session;
    ASSERT_TRUE (decodes (state.text(), &session));
    EXPECT_EQ (session.resolvedKey, 6);
    EXPECT_EQ (session.key, 6);
    for (int part = 0; part < 3; ++part)
        EXPECT_EQ (session.sounds[part], 5);

    // The highest index allowed depends on the catalogue version: 640 is refused under version 1,
    // while 2130 passes under version 16 in the next test.
    state.index = 640;
    EXPECT_FALSE (decodes (state.text()));
}

TEST (OneNoteSavedState, WithdrawnPhrasesOnlyInTheLatestCatalogue)
{
    // The mood is read from the phrase's own address so that index and mood agree. That leaves the
    // catalogue version as the only difference between the accepted text and the refused one.
    const int mood = Catalogue::addressAt (2130).mood;
    StateText state;
    state.mood = mood;
    state.index = 2130;
    state.catalogueVersion = 16;
    EXPECT_TRUE (decodes (state.text()));
    state.catalogueVersion = 17;
    EXPECT_FALSE (decodes (state.text()));
}

TEST (OneNoteSavedState, RandomStateAndPresetIds)
{
    StateText state;
    // Sixteen hex digits pass, in upper case too. The next two texts are 17 characters long: one
    // is a 0x prefix with 15 digits, the other has one digit too many.
    EXPECT_TRUE (decodes (edited (state, [] (auto& o) { o.setProperty ("random", "9E3779B97F4A7C15"); })));
    EXPECT_FALSE (decodes (edited (state, [] (auto& o) { o.setProperty ("random", "0x9e3779b97f4a7c1"); })));
    EXPECT_FALSE (decodes (edited (state, [] (auto& o) { o.setProperty ("random", "19e3779b97f4a7c15"); })));
    EXPECT_FALSE (decodes (edited (state, [] (auto& o) { o.setProperty ("random", ""); })));

    StateText presets;
    // Under sound bank 1 the text names presets by id, and decoding has to lead back to the
    // numbers that the ids were made from.
    presets.soundBankVersion = 1;
    presets.presetNumbers[0] = 3;
    presets.presetNumbers[1] = 9;
    presets.presetNumbers[2] = 10;
    Session session;
    ASSERT_TRUE (decodes (presets.text(), &session));
    EXPECT_EQ (session.soundPresets[0], 3);
    EXPECT_EQ (session.soundPresets[1], 9);
    EXPECT_EQ (session.soundPresets[2], 10);

    // Ids must match in case, unlike the random state above. The array pointer leads into the tree
    // itself, so setting an entry changes what is printed below.
    auto upper = presets.build();
    auto* ids = upper["soundPresetIds"].getArray();
    ids->set (1, ids->getReference (1).toString().toUpperCase());
    EXPECT_FALSE (decodes (juce::JSON::toString (upper, true, 15)));
    // An id of another group does not name this part's preset.
    EXPECT_FALSE (decodes (edited (presets, [&presets] (auto& o)
    {
        auto* list = o.getProperty ("soundPresetIds").getArray();
        list->set (0, list->getReference (2));
    })));
}

// A project file's session text can hide its depth behind a single-quoted
// string that a double quote cannot close. Restores run on worker threads,
// whose stacks are small, so the text must be refused before the parser
// recurses once per bracket.
TEST (OneNoteSavedState, HiddenDeepTextIsRefusedOnASmallStack)
{
    // The 8000 opening and 8000 closing brackets plus seven other characters make 16007, under the
    // limit of 16384, so the length check cannot be what refuses this text.
    constexpr int levels = 8000;
    const auto text = "['\"', " + juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels) + "]";
    ASSERT_LE (text.length(), Controller::maxStateCharacters);

    // Starts as true so that the final check also fails if the lambda never assigns a result.
    bool valid = true;
    ASSERT_TRUE (quarmelo::test::runOnSmallStack ([&] { valid = Controller::validState (text); }));
    EXPECT_FALSE (valid);
}

// Every way a text can be wrong is refused, and the controller is left exactly as it was.
TEST (OneNoteSavedState, BadInputIsRefusedWithNothingChanged)
{
    StateText base;
    base.format = 6;
    base.complexity = 2;
    auto controller = makeController (8);
    controller->setMood (2);
    controller->setMuted (1, true);
    // The root and held key are recorded beside the text, so that a moved root is noticed even if
    // the history text would not show it.
    const auto before = controller->saveStateForHistory();
    const int playedRoot = controller->playedRoot();
    const int heldKey = controller->heldKey();
    // The unedited base has to decode, otherwise the cases below could be refused for a reason
    // other than their edit.
    ASSERT_TRUE (decodes (base.text()));

    using Edit = std::function<void (juce::DynamicObject&)>;
    struct Case { const char* name; Edit edit; };
    // Some cases sit just past a limit: the last catalogue index is 3475, so 3476 fails both as
    // index and as sound. Others break agreement between fields. A key must be 0 for Random or
    // equal the resolved key, the bag must hold each phrase of the chosen mood exactly once, and
    // the complexity key belongs to format 6, so relabelling the text as format 5 makes it one key
    // too many.
    const Case cases[] {
        // wrong types
        { "format as text", [] (auto& o) { o.setProperty ("format", "6"); } },
        { "enabled as number", [] (auto& o) { o.setProperty ("enabled", 1); } },
        { "index as fraction", [] (auto& o) { o.setProperty ("index", 1.5); } },
        { "random as number", [] (auto& o) { o.setProperty ("random", 12345); } },
        { "mood as bool", [] (auto& o) { o.setProperty ("mood", false); } },
        { "mute entry as number", [] (auto& o) { o.getProperty ("mute").getArray()->set (0, 1); } },
        { "sounds not an array", [] (auto& o) { o.setProperty ("sounds", 3); } },
        { "bag entry as text", [] (auto& o) { o.getProperty ("bag").getArray()->set (0, "0"); } },
        { "preset ids not strings", [] (auto& o) { o.getProperty ("soundPresetIds").getArray()->set (0, 0); } },
        // out of range
        { "format 7", [] (auto& o) { o.setProperty ("format", 7); } },
        { "complexity 3", [] (auto& o) { o.setProperty ("complexity", 3); } },
        { "performance version 2", [] (auto& o) { o.setProperty ("performanceVersion", 2); } },
        { "catalogue version 14", [] (auto& o) { o.setProperty ("catalogueVersion", 14); } },
        { "sound bank 3", [] (auto& o) { o.setProperty ("soundBankVersion", 3); } },
        { "preset id without a preset bank", [] (auto& o) { o.getProperty ("soundPresetIds").getArray()->set (0, juce::String::repeatedString ("a", 64)); } },
        { "index past the catalogue", [] (auto& o) { o.setProperty ("index", 3476); } },
        { "root 128", [] (auto& o) { o.setProperty ("root", 128); } },
        { "mood 7", [] (auto& o) { o.setProperty ("mood", 7); } },
        { "genre 7", [] (auto& o) { o.setProperty ("genre", 7); } },
        { "resolved key 25", [] (auto& o) { o.setProperty ("resolvedKey", 25); } },
        { "key not the resolved key", [] (auto& o) { o.setProperty ("key", 3); } },
        { "sound past the catalogue", [] (auto& o) { o.getProperty ("sounds").getArray()->set (1, 3476); } },
        { "cursor past the bag", [] (auto& o) { o.setProperty ("cursor", o.getProperty ("bag").size() + 1); } },
        { "index of another mood", [] (auto& o) { o.setProperty ("index", 3436); } },
        // the bag
        { "bag missing an entry", [] (auto& o) { o.getProperty ("bag").getArray()->remove (3); } },
        { "bag repeating an entry", [] (auto& o) { auto* bag = o.getProperty ("bag").getArray(); bag->set (3, bag->getReference (4)); } },
        { "bag with another mood", [] (auto& o) { o.getProperty ("bag").getArray()->add (3436); } },
        { "empty bag", [] (auto& o) { o.setProperty ("bag", juce::Array<juce::var>()); } },
        // keys
        { "one key too many", [] (auto& o) { o.setProperty ("extra", 1); } },
        { "one key missing", [] (auto& o) { o.removeProperty ("locks"); } },
        { "key renamed", [] (auto& o) { o.removeProperty ("locks"); o.setProperty ("lock", juce::Array<juce::var> { false, false, false }); } },
        { "format 5 with complexity", [] (auto& o) { o.setProperty ("format", 5); } },
    };

    // One controller takes all the cases without a reset in between. The comparison at the end
    // therefore covers them together, and a failure there does not tell which case caused it.
    for (const auto& c : cases)
    {
        const auto text = edited (base, c.edit);
        EXPECT_FALSE (Controller::validState (text)) << c.name;
        EXPECT_FALSE (controller->restoreState (text)) << c.name;
        EXPECT_FALSE (controller->restoreStateForHistory (text)) << c.name;
    }

    for (const auto* text : { "", "[]", "{", "null", "\"text\"", "{\"format\":5}" })
        EXPECT_FALSE (controller->restoreState (text)) << text;

    // Over 16384 characters: refused even when the JSON itself is fine.
    const auto valid = base.text();
    // Spaces go in before the closing brace, where JSON ignores them. With a valid text of 500
    // characters, 499 + 15885 + 1 gives 16385, one over the limit.
    const auto padded = valid.substring (0, valid.length() - 1) + juce::String::repeatedString (" ", 16385 - valid.length()) + "}";
    ASSERT_EQ (padded.length(), 16385);
    // Taking out one space leaves 16384 characters, which still decode. This fixes the limit as
    // inclusive and shows that length alone causes the refusal below.
    ASSERT_TRUE (decodes (padded.substring (0, padded.length() - 2) + "}"));
    EXPECT_FALSE (controller->restoreState (padded));

    EXPECT_EQ (controller->saveStateForHistory(), before);
    EXPECT_EQ (controller->playedRoot(), playedRoot);
    EXPECT_EQ (controller->heldKey(), heldKey);
}

TEST (OneNoteSavedState, RestoreMovesTheRootToTheSavedOne)
{
    auto controller = makeController();
    StateText state;
    state.root = 64;
    // Key 5 has a tonic offset of (5 - 1) / 2 = 2, so a played root of 64 means a held key of 64 -
    // 2 = 62.
    state.key = state.resolvedKey = 5;
    ASSERT_TRUE (controller->restoreState (state.text()));
    EXPECT_EQ (controller->playedRoot(), 64);
    EXPECT_EQ (controller->heldKey(), 62);
    EXPECT_EQ ((int) juce::JSON::parse (controller->saveState())["root"], 64);

    // Undo and redo keep the root the player has.
    state.root = 30;
    // Following the saved root of 30 would put the held key at 30 - 2 = 28, so 62 shows that it
    // was ignored.
    ASSERT_TRUE (controller->restoreStateForHistory (state.text()));
    EXPECT_EQ (controller->heldKey(), 62);
}

// A text that decodes but whose phrase cannot be compiled leaves everything as it was.
TEST (OneNoteSavedState, RestoreIsAllOrNothing)
{
    // Declared before the controller because the callback holds a reference to it and must not
    // outlive it. It stays false during the setup calls, which need their phrases to compile.
    bool failConversion = false;
    auto controller = makeController (4, [&failConversion] (const auto&, auto&)
    {
        if (failConversion)
            throw std::runtime_error ("no such preset");
    });
    controller->setMood (4);
    controller->setKey (9);
    const auto before = controller->saveStateForHistory();
    const int playedRoot = controller->playedRoot();
    const int heldKey = controller->heldKey();
    const int index = controller->publishedIndex();

    StateText presets;
    presets.soundBankVersion = 1;
    presets.presetNumbers[0] = presets.presetNumbers[1] = presets.presetNumbers[2] = 1;
    presets.root = 90;
    presets.key = presets.resolvedKey = 3;
    // The text is valid by itself, so the refusal below has to come from the conversion and not
    // from decoding.
    ASSERT_TRUE (Controller::validState (presets.text()));

    failConversion = true;
    // Starting from true, the flag turns false only if the call returns normally and reports
    // failure. The exception must be caught inside the restore and not reach the caller.
    bool restored = true;
    EXPECT_NO_THROW (restored = controller->restoreState (presets.text()));
    EXPECT_FALSE (restored);
    EXPECT_EQ (controller->saveStateForHistory(), before);
    EXPECT_EQ (controller->playedRoot(), playedRoot);
    EXPECT_EQ (controller->heldKey(), heldKey);
    EXPECT_EQ (controller->publishedIndex(), index);

    // The same text is accepted once the conversion works, which shows that the failed attempt
    // left the controller usable.
    failConversion = false;
    EXPECT_TRUE (controller->restoreState (presets.text()));
    EXPECT_EQ (controller->resolvedKey(), 3);
    EXPECT_NE (controller->saveStateForHistory(), before);
}
