// The main-page skin session over the real synth page of a real editor, on
// the real processor, in a window on an X server (run under xvfb-run; ctest
// labels skin-session and gui). Each test runs with the generated
// "silver-console" skin, photographed straight on, and "black-console",
// photographed through a tilted camera, so every projected place differs
// from its native one. Pointer input enters through the window's peer as the
// X server's would.
//
// With QUARMELO_SCREENSHOT_DIR set, the skins are drawn at their installed
// size and the picture test also writes the skinned editor at the three
// reference widths there (skin-session-<skin>-<W>x<H>.png).

#include "EditorShellFixture.h"
#include "GeneratedSessionSkins.h"
#include "SessionOverEditor.h"
#include "WindowPictures.h"
#include "TestFolders.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/Panels/OutputScopeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string_view>

namespace
{
using quarmelo::test::GeneratedSessionSkins;
using quarmelo::test::runMessagesFor;
using quarmelo::test::runMessagesUntil;
using quarmelo::test::SessionOverEditor;
using quarmelo::test::SessionSkin;
using quarmelo::test::differingShare;
using quarmelo::test::screenshotFolder;
using quarmelo::test::windowTestSkinScale;

/** Colour distance a resampled picture may drift by without counting as changed. */
constexpr int beyondResampling = 24;
using vornith::skin::SkinId;
namespace geometry = vornith::ui::r73::geometry;


struct RealWindowSkinSession : quarmelo::test::ShownEditor, ::testing::WithParamInterface<SkinId>
{
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<quarmelo::test::ScratchFolder>();
        skins = std::make_unique<GeneratedSessionSkins> (scratch->child ("skins"), windowTestSkinScale());
    }

    static void TearDownTestSuite()
    {
        skins.reset();
        scratch.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (skins->failure().isEmpty()) << skins->failure();
        ShownEditor::SetUp();
        rig = std::make_unique<SessionOverEditor> (processor, *editor);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessagesFor (50);
        rig.reset();
        ShownEditor::TearDown();
    }

    SessionSkin skin() const { return skins->skin (GetParam()); }

    /** Loads the test's skin and checks it is mounted over the page. */
    void mount()
    {
        ASSERT_TRUE (rig->load (skin())) << "the load never finished";
        ASSERT_TRUE (session().message().isEmpty()) << session().message();
        ASSERT_NE (session().interactionLayer(), nullptr);
        ASSERT_TRUE (session().skinSurface().isVisible());
        runMessagesFor (100);
    }

    SessionOverEditor::Session& session() const { return rig->session(); }

    /** One block of the host's audio with `midi` in it; the peak it played. */
    float playBlock (const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        auto events = midi;
        processor.processBlock (buffer, events);
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }

    float playBlocks (int count)
    {
        float peak = 0.0f;
        for (int i = 0; i < count; ++i)
            peak = std::max (peak, playBlock());
        return peak;
    }

    /** A press, moves and a release at points of the window. */
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        auto time = juce::Time::currentTimeMillis();
        quarmelo::test::sendPointer (*editor, from, false, time += 20);
        quarmelo::test::sendPointer (*editor, from, true, time += 20);
        for (int step = 1; step <= 4; ++step)
            quarmelo::test::sendPointer (*editor, from + (to - from) * ((float) step / 4.0f), true, time += 20);
        quarmelo::test::sendPointer (*editor, to, false, time += 20);
    }

    void click (juce::Point<float> at)
    {
        auto time = juce::Time::currentTimeMillis();
        quarmelo::test::sendPointer (*editor, at, false, time += 20);
        quarmelo::test::sendPointer (*editor, at, true, time += 20);
        quarmelo::test::sendPointer (*editor, at, false, time += 60);
    }

    /** The editor as the window shows it, cut to `area`. */
    juce::Image shown (juce::Rectangle<int> area) { return editor->createComponentSnapshot (area, true, 1.0f); }

    /** A knob on the page with its value in the middle of its travel. */
    juce::String movableKnob() const
    {
        return rig->firstControlWhere ([] (juce::Component& component) {
            auto* knob = dynamic_cast<vornith::ui::ParameterRotary*> (&component);
            return knob != nullptr && knob->valueToProportionOfLength (knob->getValue()) > 0.1
                && knob->valueToProportionOfLength (knob->getValue()) < 0.9;
        });
    }

    juce::Component* widgetOf (const juce::String& sourceId) const
    {
        return session().resolve (sourceId, {}).component.getComponent();
    }

    static std::unique_ptr<quarmelo::test::ScratchFolder> scratch;
    static std::unique_ptr<GeneratedSessionSkins> skins;
    std::unique_ptr<SessionOverEditor> rig;
};
std::unique_ptr<quarmelo::test::ScratchFolder> RealWindowSkinSession::scratch;
std::unique_ptr<GeneratedSessionSkins> RealWindowSkinSession::skins;


bool isPaintedRow (const juce::String& sourceId)
{
    for (const auto& row : geometry::paint)
        if (sourceId == juce::String::fromUTF8 (row.sourceId))
            return true;
    return false;
}

TEST_P (RealWindowSkinSession, EveryProjectedControlResolvesToItsLiveWidgetAtItsRecordedFrame)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    const auto* controls = session().projectionInUse()["controls"].getArray();
    ASSERT_NE (controls, nullptr);

    // The recording already measured the settings menu's buttons and the LFO
    // destination on the live page; the session adds none of them again.
    std::set<juce::String> sourceIds;
    for (const auto& control : *controls)
        EXPECT_TRUE (sourceIds.insert (control["sourceId"].toString()).second) << "listed twice: " << control["sourceId"].toString();

    int widgets = 0;
    for (const auto& control : *controls)
    {
        const auto sourceId = control["sourceId"].toString();
        if (isPaintedRow (sourceId))
            continue; // panels, texts and lines the page paints itself have no widget

        SCOPED_TRACE (sourceId);
        const auto target = session().resolve (sourceId, control["ref"].toString());
        auto* component = target.component.getComponent();
        ASSERT_NE (component, nullptr);
        ++widgets;

        // Controls the recording measured lie exactly where it found them;
        // the measured additions (settings menu, templates) are placed by
        // their own frames, which must be those of the live node too.
        const auto& frame = control["frameNativeDocument"];
        const juce::Rectangle<int> recorded ((int) frame["x"], (int) frame["y"], (int) frame["width"], (int) frame["height"]);
        const auto onPage = control["derivedFromMeasuredPlane"].isVoid()
                              ? rig->page().getLocalArea (component, component->getLocalBounds())
                              : component->getBoundsInParent();
        EXPECT_EQ (onPage, recorded);
        // Every control a pointer can use now is reachable on the picture.
        if (! target.paintOnly && target.enabled && component->isShowing())
            EXPECT_FALSE (rig->pictured (sourceId).isEmpty()) << "not shown in the picture: " << control["ref"].toString() << " "
                                                          << typeid (*component).name();
    }
    EXPECT_GT (widgets, 100);
}

TEST_P (RealWindowSkinSession, AKnobDraggedOnThePictureIsOneUndoStepAndItsFrameFollows)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    const auto sourceId = movableKnob();
    ASSERT_TRUE (sourceId.isNotEmpty());
    const auto target = session().resolve (sourceId, {});
    ASSERT_EQ (target.parameterIds.size(), 1);
    auto* parameter = processor.getParameterTree().getParameter (target.parameterIds[0]);
    ASSERT_NE (parameter, nullptr);

    const auto picture = rig->pictured (sourceId);
    ASSERT_FALSE (picture.isEmpty());
    const auto knobArea = picture.getSmallestIntegerContainer();
    const auto frameBefore = shown (knobArea);
    const auto before = parameter->getValue();
    const auto stepsBefore = undoSteps();

    drag (picture.getCentre(), picture.getCentre().translated (0.0f, -80.0f));
    runMessagesFor (150);

    EXPECT_GT (parameter->getValue(), before + 0.02f);
    EXPECT_EQ (undoSteps(), stepsBefore + 1);

    // The surface shows the frame of the new value: its value for the
    // package's control of that parameter follows, and the pictured knob
    // changed.
    const auto& package = *session().skinSurface().installedPackage();
    int shownControl = -1;
    for (std::size_t i = 0; i < package.controls.size(); ++i)
        if (package.controls[i].parameterIds.contains (target.parameterIds[0]))
            shownControl = (int) i;
    ASSERT_GE (shownControl, 0);
    auto* knob = dynamic_cast<juce::Slider*> (target.component.getComponent());
    ASSERT_NE (knob, nullptr);
    EXPECT_NEAR (session().skinSurface().controlValues()[(std::size_t) shownControl],
                 knob->valueToProportionOfLength (knob->getValue()), 1e-4);
    EXPECT_GT (differingShare (frameBefore, shown (knobArea), beyondResampling), 0.02);

    ASSERT_TRUE (processor.undoEdit());
    EXPECT_NEAR (parameter->getValue(), before, 1e-6f);
}

TEST_P (RealWindowSkinSession, AClickOnThePicturedKeyboardPlaysTheNoteAndShowsTheKeyDown)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    ASSERT_TRUE (session().status().hasKeyboard);
    const auto sourceId = rig->firstControlWhere ([] (juce::Component& c) { return dynamic_cast<vornith::ui::PianoKey*> (&c) != nullptr; });
    ASSERT_TRUE (sourceId.isNotEmpty());
    auto* key = dynamic_cast<vornith::ui::PianoKey*> (widgetOf (sourceId));
    ASSERT_NE (key, nullptr);

    EXPECT_EQ (playBlocks (8), 0.0f) << "sound before the key was pressed";
    const auto picture = rig->pictured (sourceId);
    const auto keyboardArea = picture.getSmallestIntegerContainer().expanded (4);
    const auto up = shown (keyboardArea);

    auto time = juce::Time::currentTimeMillis();
    quarmelo::test::sendPointer (*editor, picture.getCentre(), false, time += 20);
    quarmelo::test::sendPointer (*editor, picture.getCentre(), true, time += 20);
    runMessagesFor (100);

    EXPECT_TRUE (key->isPressed());
    EXPECT_TRUE (vornith::skin::native::heldKeyboardNotes (rig->page())[key->getNote()]);
    EXPECT_GT (playBlocks (8), 0.01f) << "the key played nothing";
    EXPECT_GT (differingShare (up, shown (keyboardArea), beyondResampling), 0.05) << "the pictured key did not go down";

    quarmelo::test::sendPointer (*editor, picture.getCentre(), false, time += 20);
    runMessagesFor (100);
    EXPECT_FALSE (key->isPressed()); // the note may still ring, and its key show held, in its release
}

TEST_P (RealWindowSkinSession, ASelectorMenuOpensAtItsProjectedPlace)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    const auto sourceId = rig->firstControlWhere ([] (juce::Component& c) { return dynamic_cast<vornith::ui::ChoiceSelector*> (&c) != nullptr && c.isEnabled(); });
    ASSERT_TRUE (sourceId.isNotEmpty());
    const auto picture = rig->pictured (sourceId);
    click (picture.getCentre());
    // The menu opens from a message of its own; a loaded machine takes longer.
    runMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; },
                      quarmelo::test::backgroundWorkBoundMs);

    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr) << "no menu opened";
    const auto drawn = editor->localAreaToGlobal (picture.getSmallestIntegerContainer());
    const auto menuArea = menu->getScreenBounds();
    EXPECT_TRUE (menuArea.getHorizontalRange().intersects (drawn.getHorizontalRange()))
        << "menu at " << menuArea.toString() << ", selector drawn at " << drawn.toString();
    EXPECT_TRUE (std::abs (menuArea.getY() - drawn.getBottom()) <= 4 || std::abs (menuArea.getBottom() - drawn.getY()) <= 4)
        << "menu at " << menuArea.toString() << ", selector drawn at " << drawn.toString();
}

TEST_P (RealWindowSkinSession, APlayingNoteChangesTheScopePatch)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    const auto scopeId = rig->firstControlWhere ([] (juce::Component& c) { return dynamic_cast<vornith::ui044::OutputScopeView*> (&c) != nullptr; });
    ASSERT_TRUE (scopeId.isNotEmpty());
    const auto scopeArea = rig->pictured (scopeId).getSmallestIntegerContainer();

    // A silent page settles: ticks find nothing new and post nothing.
    runMessagesFor (300);
    const auto quiet = session().contentMetrics();
    const auto silentScope = shown (scopeArea);
    runMessagesFor (300);
    const auto settled = session().contentMetrics();
    EXPECT_EQ (settled[0], quiet[0]) << "patches projected on a silent page";
    EXPECT_GT (settled[4], quiet[4]) << "no tick was skipped";

    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 0);
    playBlock (noteOn);
    for (int frame = 0; frame < 12; ++frame)
    {
        playBlocks (6);
        editor->getArtboard().runRefreshTick();
        runMessagesFor (60);
    }

    const auto playing = session().contentMetrics();
    EXPECT_GT (playing[0], settled[0]) << "no patch was warped for the moving scope";
    EXPECT_GT (playing[2], settled[2]) << "no result was published";
    EXPECT_GT (playing[3], settled[3]) << "no request was posted";
    EXPECT_GT (differingShare (silentScope, shown (scopeArea), beyondResampling), 0.01) << "the pictured scope shows no trace";
}

TEST_P (RealWindowSkinSession, ThePageStaysOperableWhileTheSkinLoads)
{
    // The first load: the vector page takes the drag while the package is
    // still being read (nothing is dispatched, so the load cannot finish).
    rig->startLoad (skin());
    ASSERT_TRUE (session().status().loading);
    EXPECT_FALSE (session().skinSurface().isVisible());
    EXPECT_EQ (session().interactionLayer(), nullptr);
    const auto knobSource = movableKnob();
    ASSERT_TRUE (knobSource.isNotEmpty());
    auto* knob = widgetOf (knobSource);
    ASSERT_NE (knob, nullptr);
    const auto target = session().resolve (knobSource, {});
    ASSERT_EQ (target.parameterIds.size(), 1);
    auto* parameter = processor.getParameterTree().getParameter (target.parameterIds[0]);
    ASSERT_NE (parameter, nullptr);

    const auto nativeKnob = editor->getLocalArea (knob, knob->getLocalBounds()).toFloat();
    auto before = parameter->getValue();
    auto time = juce::Time::currentTimeMillis();
    const auto press = [&] (juce::Point<float> at, bool down) {
        auto* peer = editor->getPeer();
        juce::ModifierKeys::currentModifiers = down ? juce::ModifierKeys::leftButtonModifier : 0;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::currentModifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 20);
    };
    for (const auto& [dy, down] : { std::pair { 0.0f, false }, { 0.0f, true }, { -30.0f, true }, { -60.0f, true }, { -60.0f, false } })
        press (nativeKnob.getCentre().translated (0.0f, dy), down);
    ASSERT_TRUE (session().status().loading) << "the load finished during the drag";
    EXPECT_GT (parameter->getValue(), before + 0.02f) << "the vector page did not take the drag";

    ASSERT_TRUE (rig->waitForStatusChanges (1));
    ASSERT_TRUE (session().message().isEmpty()) << session().message();
    ASSERT_NE (session().interactionLayer(), nullptr);
    runMessagesFor (100);

    // A reload: the mounted picture keeps taking input until the new
    // package is installed.
    rig->startLoad (skin());
    ASSERT_TRUE (session().status().loading);
    const auto pictured = rig->pictured (knobSource);
    ASSERT_FALSE (pictured.isEmpty());
    before = parameter->getValue();
    for (const auto& [dy, down] : { std::pair { 0.0f, false }, { 0.0f, true }, { 30.0f, true }, { 60.0f, true }, { 60.0f, false } })
        press (pictured.getCentre().translated (0.0f, dy), down);
    ASSERT_TRUE (session().status().loading) << "the reload finished during the drag";
    EXPECT_LT (parameter->getValue(), before - 0.02f) << "the mounted picture did not take the drag";
    EXPECT_TRUE (rig->waitForStatusChanges (2));
}

TEST_P (RealWindowSkinSession, AtEachWindowSizeThePictureCoversThePageAndTheScopeShowsTheChord)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    // A held chord, so the pictures show a moving scope and keys down.
    juce::MidiBuffer chord;
    for (const auto note : { 57, 60, 64 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    playBlock (chord);

    const auto folder = screenshotFolder();
    for (const int width : { vornith::plugin::editorlayout::preferredWidth, vornith::plugin::editorlayout::smallestWidth,
                             vornith::plugin::editorlayout::largestWidth })
    {
        const auto height = vornith::plugin::editorlayout::heightForWidth (width);
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor->setSize (width, height);
        for (int frame = 0; frame < 8; ++frame)
        {
            playBlocks (6);
            editor->getArtboard().runRefreshTick();
            runMessagesFor (60);
        }

        const auto skinned = shown (editor->getLocalBounds());
        ASSERT_EQ (skinned.getBounds(), juce::Rectangle<int> (width, height));
        session().setVisible (false);
        const auto vector = shown (editor->getLocalBounds());
        session().setVisible (true);
        EXPECT_GT (differingShare (skinned, vector, beyondResampling), 0.3) << "the picture does not cover the page";

        if (folder.isNotEmpty())
        {
            const auto file = juce::File (folder).getChildFile ("skin-session-" + skin().id + "-" + juce::String (width) + "x"
                                                               + juce::String (height) + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (skinned, stream));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (GeneratedSkins, RealWindowSkinSession, ::testing::Values (SkinId::silverConsole, SkinId::blackConsole),
                          [] (const auto& info) { return info.param == SkinId::silverConsole ? "SilverConsole" : "BlackConsole"; });
} // namespace
