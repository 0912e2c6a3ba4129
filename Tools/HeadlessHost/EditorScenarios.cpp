#include "EditorScenarios.h"

#include "ContentImportScenario.h"
#include "EnvelopeEditorScenario.h"
#include "OneShotScenario.h"
#include "ScopeScenarios.h"
#include "PeripheryScenarios.h"
#include "PresetScenarios.h"
#include "SkinScenarios.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Pages/Routing/RoutingPage.h"

#include <X11/keysym.h>
#include "State/StateIdentifiers.h"
#include "UI/Panels/LfoExpandedEditor.h"

#include <cmath>
#include <optional>

namespace quarmelo::host
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

/** The synth page's filter cutoff knob, in the page's design. */
const juce::Point<float> cutoffKnob { 645.0f, 146.0f };
/** A point on the saturation pedal's body, clear of its controls, in the
    effects page's design (the pedal starts in the first slot). */
const juce::Point<float> saturationBody { 150.0f, 440.0f };
/** How far right the pedal's module moves from the first slot to the last. */
constexpr float firstToLastSlot = 4.0f * 260.0f;

layout::Chrome chromeOf (const EditorSession& editor)
{
    const auto size = editor.windowSize();
    return layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f);
}

bool knobThenUndo (EditorSession& editor, juce::String& failure)
{
    const auto before = editor.parameter ("Filter Frequency");
    if (! before)
    {
        failure = "The host has no parameter \"Filter Frequency\"";
        return false;
    }
    editor.dragPage (cutoffKnob, 80);
    const auto dragged = editor.parameter ("Filter Frequency").value_or (*before);
    if (std::abs (dragged - *before) < 1e-3f)
    {
        failure = "Dragging the cutoff knob did not change the parameter the host reads";
        return false;
    }
    editor.clickWindow (chromeOf (editor).undo);
    const auto undone = editor.parameter ("Filter Frequency").value_or (dragged);
    if (std::abs (undone - *before) > 1e-4f)
    {
        failure = "Undo did not restore the cutoff: " + juce::String (*before) + " before, " + juce::String (undone)
                + " after";
        return false;
    }
    std::printf ("knob-undo: cutoff %.4f -> %.4f -> %.4f\n", (double) *before, (double) dragged, (double) undone);
    return true;
}

bool lightCpuToggles (EditorSession& editor, juce::String& failure)
{
    const juce::Identifier key ("lightCpuMode");
    const bool before = (bool) editor.stateProperty (key);
    const auto button = chromeOf (editor).lightCpu;
    if (button.isEmpty())
    {
        failure = "The window is too narrow for the Light CPU toggle";
        return false;
    }
    editor.clickWindow (button);
    if ((bool) editor.stateProperty (key) == before)
    {
        failure = "Clicking Light CPU did not change the instrument's Light CPU mode";
        return false;
    }
    std::printf ("light-cpu: %s -> %s\n", before ? "on" : "off", before ? "off" : "on");
    return true;
}

bool resizingKeepsTheAspect (EditorSession& editor, juce::String& failure)
{
    const auto start = editor.windowSize();
    editor.resizeWindow (start.getWidth() + 40, start.getHeight() + 160);
    const auto size = editor.windowSize();
    if (! layout::isSettledSize (size.getWidth(), size.getHeight()))
    {
        failure = "After an off-aspect resize the window is " + juce::String (size.getWidth()) + " x "
                + juce::String (size.getHeight());
        return false;
    }
    std::printf ("resize: asked %d x %d, got %d x %d\n", start.getWidth() + 40, start.getHeight() + 160,
                 size.getWidth(), size.getHeight());
    editor.resizeWindow (start.getWidth(), start.getHeight());
    return true;
}

bool reopensAtTheStoredWidth (EditorSession& editor, juce::String& failure)
{
    const auto start = editor.windowSize();
    const int width = start.getWidth() == 1512 ? 1210 : 1512;
    editor.resizeWindow (width, layout::heightForWidth (width));

    auto fail = [&failure] (const juce::String& when, int got)
    {
        failure = when + " the editor opened " + juce::String (got) + " wide, not at its stored width";
        return false;
    };

    editor.closeEditor();
    if (! editor.openEditor (failure))
        return false;
    if (editor.windowSize().getWidth() != width)
        return fail ("Reopened,", editor.windowSize().getWidth());

    // Through the host's saved project: a new instance restores the state.
    const auto saved = editor.host().saveState();
    if (! editor.loadNewInstance (failure))
        return false;
    editor.host().restoreState (saved);
    if (! editor.openEditor (failure))
        return false;
    if (editor.windowSize().getWidth() != width)
        return fail ("After the saved state was restored,", editor.windowSize().getWidth());
    std::printf ("reopen: stored width %d kept\n", width);
    editor.resizeWindow (start.getWidth(), start.getHeight());
    return true;
}
/** How many pixels below the chrome band differ between two pictures. */
int differingBelowBand (const juce::Image& a, const juce::Image& b, int bandBottom)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int differing = 0;
    for (int y = bandBottom; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

/** Waits until the pixels below the chrome band agree with `expected` (at
    most `allowed` of them differ): a restored page draws its values at its
    first refresh and a page shown anew loads its skin, both later on a busy
    machine. How many differ at the end. */
int differingOnceShown (EditorSession& editor, const juce::Image& expected, int bandBottom, int allowed)
{
    int differing = 0;
    EditorSession::pumpUntil ([&]
    {
        differing = differingBelowBand (expected, editor.capture(), bandBottom);
        return differing <= allowed;
    });
    return differing;
}

juce::String afterTheBound()
{
    return juce::String (EditorSession::backgroundWorkBoundMs / 60000) + " min";
}

/** Opens MOD MATRIX from the chrome, then restores the saved project in a new
    instance: the restored page has to look exactly as the one the chrome
    opened, and its CLOSE has to show the synth page. The picture is the
    restored page of a second restore. */
bool reopensTheMatrixPage (EditorSession& editor, juce::String& failure)
{
    const int bandBottom = chromeOf (editor).band.getBottom();
    const auto synthPage = editor.capture();
    editor.clickWindow (chromeOf (editor).pageButtons[2]);
    if (! editor.waitUntilSettled (failure))
        return (failure = "The matrix page the chrome opened: " + failure), false;
    const auto fromChrome = editor.capture();
    const auto saved = editor.host().saveState();

    const auto restore = [&]
    {
        editor.closeEditor();
        if (! editor.loadNewInstance (failure))
            return false;
        editor.host().restoreState (saved);
        return editor.openEditor (failure);
    };
    if (! restore())
        return false;
    if (const int differing = differingOnceShown (editor, fromChrome, bandBottom, 0); differing != 0)
        return (failure = "The restored matrix page differs from the one the chrome opens in "
                          + juce::String (differing) + " pixels, " + afterTheBound() + " after it opened"), false;

    // The CLOSE well at the page's top right. The pointer then rests where
    // CLOSE was, over the synth page, and may light what lies under it: a
    // few pixels may differ, a page may not.
    editor.clickMatrixPage ({ 1680.0f, 22.0f });
    const int allowed = synthPage.getWidth() * synthPage.getHeight() / 200;
    if (const int differing = differingOnceShown (editor, synthPage, bandBottom, allowed); differing > allowed)
        return (failure = "CLOSE on the restored matrix page did not show the synth page ("
                          + juce::String (differing) + " pixels differ " + afterTheBound() + " later)"), false;
    editor.extraPictures.push_back ({ "matrix-reopen-closed", editor.capture() });
    std::printf ("matrix-reopen: restored as the chrome opens it; CLOSE shows the synth page\n");
    return restore();
}

bool pedalToLastSlot (EditorSession& editor, juce::String& failure)
{
    const juce::Identifier key ("rackOrder");
    const auto chrome = chromeOf (editor);
    editor.clickWindow (chrome.pageButtons[1]);
    const auto before = editor.stateProperty (key).toString();
    if (before != "2,3,4,0,1")
    {
        failure = "The saved rack order before the drag is \"" + before + "\", not the default 2,3,4,0,1";
        return false;
    }

    editor.dragPageTo (saturationBody, saturationBody + juce::Point<float> (firstToLastSlot, 0.0f));
    const auto after = editor.stateProperty (key).toString();
    if (after != "3,4,0,1,2")
    {
        failure = "Dragging SATURATION to the last slot left the saved rack order at \"" + after + "\"";
        return false;
    }
    std::printf ("fx-reorder: rack order %s -> %s\n", before.toRawUTF8(), after.toRawUTF8());
    return true;
}

/** The centre of a route button on the artboard: the routing page sits at
    96, 122, 1344 x 700 with its canvas scaled into it. */
juce::Point<float> routeButtonCentre (int oscillator, int column)
{
    using vornith::ui::RoutingPage;
    const auto centre = RoutingPage::routeButtonArea (oscillator, column).getCentre().toFloat();
    return centre.transformedBy (RoutingPage::canvasTransformFor (1344, 700).translated (96.0f, 122.0f));
}

bool routeButtonReachesTheHost (EditorSession& editor, juce::String& failure)
{
    // The routing page is dark where the synth page shows its light backdrop.
    editor.clickWindow (chromeOf (editor).pageButtons[3]);
    const auto groundPoint = editor.windowPointOfArtboard ({ 110.0f, 700.0f });
    const auto ground = editor.capture().getPixelAt (groundPoint.x, groundPoint.y);
    if (ground.getBrightness() > 0.2f)
    {
        failure = "The ROUTING button did not open the routing page";
        return false;
    }

    // Oscillator 2's DELAY route is host parameter 422 ("osc2.fx.delay").
    constexpr std::size_t delayRoute = 422;
    const auto before = editor.parameterValues();
    editor.clickArtboard (routeButtonCentre (2, 3));
    const auto after = editor.parameterValues();
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < std::min (before.size(), after.size()); ++i)
        if (before[i] != after[i])
            changed.push_back (i);
    if (changed != std::vector<std::size_t> { delayRoute })
    {
        failure = "Clicking oscillator 2's DELAY route changed " + juce::String ((int) changed.size())
                + " host parameters, not just the route";
        return false;
    }
    std::printf ("routing: oscillator 2 -> DELAY %.0f -> %.0f\n", (double) before[delayRoute], (double) after[delayRoute]);
    return true;
}

/** Points of the matrix page's design: the LFO 1 chip of the palette and
    the SOURCE and DESTINATION wells of the first row. */
const juce::Point<float> lfoOneChip { 84.0f, 91.0f };
const juce::Point<float> firstRowSource { 448.0f, 102.0f };
const juce::Point<float> firstRowDestination { 1360.0f, 102.0f };

bool matrixRouteFromThePalette (EditorSession& editor, juce::String& failure)
{
    const auto read = [&editor] (const char* name) { return editor.parameter (name).value_or (-1.0f); };
    if (read ("Matrix 01 Source") != 0.0f)
        return (failure = "The first matrix slot is not empty at the start"), false;

    editor.clickWindow (chromeOf (editor).pageButtons[2]);
    editor.dragMatrixPage (lfoOneChip, firstRowSource);
    const float source = read ("Matrix 01 Source");
    const float depth = read ("Matrix 01 Depth");
    if (source <= 0.0f)
        return (failure = "Dropping the LFO 1 chip on row 1 made no route the host sees"), false;
    if (std::abs (depth - 0.625f) > 1e-3f)
        return (failure = "A new route should start at +25 %; the host reads depth " + juce::String (depth)), false;

    // The destination menu, by keyboard: the second group, its first entry.
    const float destinationBefore = read ("Matrix 01 Destination");
    editor.clickMatrixPage (firstRowDestination);
    for (const auto key : { XK_Down, XK_Down, XK_Right, XK_Return })
        editor.typeKey ((unsigned long) key);
    const float destination = read ("Matrix 01 Destination");
    if (destination == destinationBefore)
        return (failure = "Choosing a destination in row 1's menu changed nothing the host sees"), false;

    std::printf ("matrix-route: source %.4f, depth %.4f, destination %.4f -> %.4f\n", (double) source,
                 (double) depth, (double) destinationBefore, (double) destination);
    return true;
}

//==============================================================================
// The LFO editor over the synth page.

/** The synth page's LFO "EDIT" button, in the page's design. */
const juce::Point<float> lfoEditButton { 1392.0f, 208.0f };
/** The large LFO editor's graph and SHAPE button, in the editor's design. */
const juce::Rectangle<float> lfoEditorGraph { 24.0f, 110.0f, 736.0f, 244.0f };
const juce::Point<float> lfoEditorShapeButton { 421.0f, 76.0f };

/** The window point of a point of the large LFO editor's design. */
juce::Point<int> lfoEditorPoint (const EditorSession& editor, juce::Point<float> point)
{
    const auto placement = vornith::ui044::expandedLfoEditorPlacement (layout::menuArea());
    return editor.windowPointOfArtboard (point.transformedBy (placement));
}

/** The window point of shape position (x, y) in the large editor's graph. */
juce::Point<int> lfoGraphPoint (const EditorSession& editor, float x, float y)
{
    const auto plot = lfoEditorGraph.reduced (8.0f);
    return lfoEditorPoint (editor, { plot.getX() + x * plot.getWidth(), plot.getCentreY() - y * plot.getHeight() * 0.5f });
}

bool openLfoEditor (EditorSession& editor, juce::String& failure)
{
    editor.clickWindow (chromeOf (editor).pageButtons[0]);
    const auto before = editor.capture();
    editor.clickPage (lfoEditButton);
    const auto corner = lfoEditorPoint (editor, { 400.0f, 30.0f });
    const auto opened = [&] { return before.getPixelAt (corner.x, corner.y) != editor.capture().getPixelAt (corner.x, corner.y); };
    if (! EditorSession::pumpUntil (opened))
    {
        failure = "The LFO EDIT button did not open the LFO editor";
        return false;
    }
    return true;
}

juce::String shapesText (const EditorSession& editor)
{
    return editor.stateProperty (vornith::state::editableShapesProperty).toString();
}

bool editableSwitchIs (const EditorSession& editor, bool on)
{
    const auto value = editor.parameter ("lfo1.shape.editable");
    return value.has_value() && (*value >= 0.5f) == on;
}

bool drawLfoShape (EditorSession& editor, juce::String& failure)
{
    if (! openLfoEditor (editor, failure))
        return false;
    const auto before = shapesText (editor);
    if (! editableSwitchIs (editor, false))
        return (failure = "The fresh instance's LFO 1 already plays a user shape"), false;

    // Two points on the sine preview, then the segment between them bent up.
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (lfoGraphPoint (editor, 0.375f, 0.75f)));
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (lfoGraphPoint (editor, 0.625f, -0.5f)));
    editor.dragWindowBy (lfoGraphPoint (editor, 0.5f, -0.9f), { 0, -60 }, true);

    const auto drawn = shapesText (editor);
    if (drawn == before)
        return (failure = "Drawing in the LFO editor did not change the saved shapes"), false;
    if (! editableSwitchIs (editor, true))
        return (failure = "The saved state does not have \"lfo1.shape.editable\" on after drawing"), false;

    // Three steps back restore the sine; three forward bring the drawing back.
    const auto chrome = chromeOf (editor);
    for (int i = 0; i < 3; ++i)
        editor.clickWindow (chrome.undo);
    if (shapesText (editor) != before || ! editableSwitchIs (editor, false))
        return (failure = "Undo did not restore the LFO shape and its switch"), false;
    for (int i = 0; i < 3; ++i)
        editor.clickWindow (chrome.redo);
    if (shapesText (editor) != drawn || ! editableSwitchIs (editor, true))
        return (failure = "Redo did not bring the drawn LFO shape back"), false;
    std::printf ("lfo-editor: two points added and a segment bent; undo and redo restore both\n");
    return true;
}

bool showLfoShapeMenu (EditorSession& editor, juce::String& failure)
{
    if (! openLfoEditor (editor, failure))
        return false;
    const auto before = editor.capture();
    const auto button = lfoEditorPoint (editor, lfoEditorShapeButton);
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (button));
    const auto below = lfoEditorPoint (editor, lfoEditorShapeButton + juce::Point<float> (0.0f, 60.0f));
    if (! EditorSession::pumpUntil ([&]
            { return editor.capture().getPixelAt (below.x, below.y) != before.getPixelAt (below.x, below.y); }))
        return (failure = "The SHAPE button opened no menu over the LFO editor"), false;
    std::printf ("lfo-shape-menu: the SHAPE menu is open\n");
    return true;
}

/** The One Note controls of the synth page, in the page's design. */
const juce::Point<float> oneNoteHeader { 1162.0f, 557.0f };
const juce::Point<float> oneNoteMood { 1071.0f, 582.0f };
const juce::Point<float> oneNoteEdit { 1200.0f, 582.0f };
const juce::Point<float> oneNoteExport { 1282.0f, 582.0f };

/** Whether the pictures differ anywhere inside the area (window pixels). */
bool changedWithin (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    area = area.getIntersection (before.getBounds()).getIntersection (after.getBounds());
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                return true;
    return false;
}

/** Whether the saved state has One Note switched on. */
bool oneNoteEnabled (const EditorSession& editor)
{
    const auto session = juce::JSON::parse (editor.stateProperty (vornith::state::oneNoteSessionProperty).toString());
    return (bool) session.getProperty ("enabled", false);
}

/** Clicks the synth page's One Note header and waits for the saved state to
    have One Note on. */
bool switchOneNoteOn (EditorSession& editor, juce::String& failure)
{
    editor.clickPage (oneNoteHeader);
    if (! EditorSession::pumpUntil ([&editor] { return oneNoteEnabled (editor); }))
        return (failure = "The One Note header did not switch One Note on"), false;
    return true;
}

/** Switches One Note on from the synth page's header, then clicks one of its
    controls and checks that something opened above or below it (the
    control's own row is left out: the pointer over it lights it). */
bool openFromOneNote (EditorSession& editor, juce::Point<float> control, const char* what, juce::String& failure)
{
    if (! switchOneNoteOn (editor, failure))
        return false;
    const auto before = editor.capture();
    editor.clickPage (control);
    const auto near = [&] (float top, float bottom)
    {
        return juce::Rectangle<int> (editor.windowPointOf (control + juce::Point<float> (-90.0f, top)),
                                     editor.windowPointOf (control + juce::Point<float> (90.0f, bottom)));
    };
    const auto opened = [&]
    {
        const auto after = editor.capture();
        return changedWithin (before, after, near (-200.0f, -20.0f)) || changedWithin (before, after, near (20.0f, 90.0f));
    };
    if (! EditorSession::pumpUntil (opened))
        return (failure = juce::String ("The One Note ") + what + " did not open"), false;
    std::printf ("%s: open\n", what);
    return true;
}

bool showOneNoteMoodMenu (EditorSession& editor, juce::String& failure)
{
    return openFromOneNote (editor, oneNoteMood, "mood menu", failure);
}

bool showOneNotePartEditor (EditorSession& editor, juce::String& failure)
{
    return openFromOneNote (editor, oneNoteEdit, "part editor", failure);
}

/** The export card's size at the scale the window's width gives. */
juce::Point<int> exportCardSize (const EditorSession& editor)
{
    const float s = juce::jlimit (0.6f, 1.5f, (float) editor.windowSize().getWidth() / 1536.0f);
    return (juce::Point<float> (520.0f, 336.0f) * s).roundToInt();
}

/** Where the export card shows, found from the pixels it changed: the
    vector page centres it over the window, a skin places it by the EXPORT
    MIDI button it shows. Columns and rows where much of a card's height or
    width changed are the card's; the One Note row's own changes (the header
    paused) are far smaller. Empty when no card of its size appeared. */
std::optional<juce::Rectangle<int>> exportCardArea (const EditorSession& editor, const juce::Image& before,
                                                    const juce::Image& after)
{
    const auto size = exportCardSize (editor);
    const auto bounds = before.getBounds().getIntersection (after.getBounds());
    std::vector<int> columns ((size_t) bounds.getWidth()), rows ((size_t) bounds.getHeight());
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            const auto a = before.getPixelAt (x, y), b = after.getPixelAt (x, y);
            if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                    + std::abs (a.getBlue() - b.getBlue()) > 60)
                ++columns[(size_t) x], ++rows[(size_t) y];
        }

    const auto span = [] (const std::vector<int>& counts, int least) -> juce::Range<int>
    {
        int first = -1, last = -1;
        for (int i = 0; i < (int) counts.size(); ++i)
            if (counts[(size_t) i] >= least)
                last = i, first = first < 0 ? i : first;
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    };
    const auto across = span (columns, size.y * 3 / 10);
    const auto down = span (rows, size.x * 3 / 10);
    const auto near = [] (int a, int b) { return std::abs (a - b) <= 6; };
    if (! near (across.getLength(), size.x) || ! near (down.getLength(), size.y))
        return std::nullopt;
    return juce::Rectangle<int> (across.getStart(), down.getStart(), size.x, size.y);
}

/** The point of the card's close cross. */
juce::Point<int> exportCardCloseCross (const EditorSession& editor, juce::Rectangle<int> card)
{
    const float s = (float) card.getWidth() / 520.0f;
    return card.getPosition() + (juce::Point<float> (486.0f, 29.0f) * s).roundToInt();
}

/** Switches One Note on, opens the MIDI export card from EXPORT MIDI and
    checks it paused One Note; closes it with its cross and checks the saved
    state has One Note on again; then opens it once more for the picture. */
bool showOneNoteExportCard (EditorSession& editor, juce::String& failure)
{
    if (! switchOneNoteOn (editor, failure))
        return false;

    std::optional<juce::Rectangle<int>> card;
    const auto openCard = [&]
    {
        const auto before = editor.capture();
        editor.clickPage (oneNoteExport);
        return EditorSession::pumpUntil ([&] { return (card = exportCardArea (editor, before, editor.capture())).has_value(); });
    };
    if (! openCard())
        return (failure = "EXPORT MIDI opened no card"), false;
    if (! EditorSession::pumpUntil ([&editor] { return ! oneNoteEnabled (editor); }))
        return (failure = "The open export card left One Note playing"), false;

    editor.clickWindow (juce::Rectangle<int> (2, 2).withCentre (exportCardCloseCross (editor, *card)));
    if (! EditorSession::pumpUntil ([&editor] { return oneNoteEnabled (editor); }))
        return (failure = "Closing the export card left One Note off"), false;
    std::printf ("one-note-export-card: One Note on again after closing the card\n");

    if (! openCard())
        return (failure = "EXPORT MIDI did not open the card a second time"), false;
    std::printf ("export card: open at %s\n", card->toString().toRawUTF8());
    return true;
}
} // namespace

const std::vector<EditorScenario>& editorScenarios()
{
    static const std::vector<EditorScenario> scenarios {
        { "knob-undo", "drags the cutoff knob, checks the host sees it, then Undo restores it", knobThenUndo },
        { "light-cpu", "clicks the Light CPU toggle and checks the instrument's mode changed", lightCpuToggles },
        { "resize", "resizes the window off the aspect and checks the editor keeps it", resizingKeepsTheAspect },
        { "reopen", "resizes, closes and reopens (also from the saved state) at the stored width", reopensAtTheStoredWidth },
        { "fx-reorder", "opens FX, drags the SATURATION pedal to the last slot and checks the saved rack order",
          pedalToLastSlot },
        { "routing-route", "opens ROUTING, clicks oscillator 2's DELAY route and checks the host sees that one change",
          routeButtonReachesTheHost },
        { "matrix-route", "opens MOD MATRIX, drags LFO 1 onto row 1 and picks a destination from its menu",
          matrixRouteFromThePalette },
        { "matrix-reopen", "opens MOD MATRIX, restores the saved project in a new instance (the same page), "
                           "closes it (the synth page) and restores it once more", reopensTheMatrixPage },
        { "envelope-editor", "opens the expanded envelope editor from the synth page, drags the decay handle, "
                             "then Undo restores decay and sustain in one step and Redo brings them back",
          envelopeEditorDrag },
        { "lfo-editor", "opens the LFO editor from the synth page, adds points, bends a segment; undo and redo",
          drawLfoShape },
        { "lfo-shape-menu", "opens the LFO editor and its SHAPE menu", showLfoShapeMenu },
        { "oneshot-browse", "switches oscillator 1 to one-shot, opens its panel and loads a factory sample",
          oneShotBrowse },
        { "oneshot-edit", "loads a factory one-shot, opens EDIT and drags START; checks the saved state",
          oneShotEdit },
        { "scope-waveform", "holds a chord and shows the classic scope trace", [] (auto& e, auto& f) { return showScopeWithChord (e, "waveform", f); } },
        { "scope-lissajous", "holds a chord and shows the lissajous visualiser", [] (auto& e, auto& f) { return showScopeWithChord (e, "lissajous", f); } },
        { "scope-ribbon", "holds a chord and shows the ribbon visualiser", [] (auto& e, auto& f) { return showScopeWithChord (e, "ribbon", f); } },
        { "oscillator-previews", "shows a sine, a morphing wavetable and an empty one-shot lane's previews", showOscillatorPreviews },
        { "settings-menu", "clicks the settings button and leaves its menu open", openSettingsMenu },
        { "interface-125", "chooses Interface size > 125% from the settings menu: a 1512 x 849 window",
          chooseInterfaceSize125 },
        { "tour", "opens the editor as after a fresh installation: the welcome tour at its first step",
          firstRunTour },
        { "about", "chooses About QUARMELO from the settings menu", openAboutPanel },
        { "one-note-mood-menu", "switches One Note on and opens its mood menu", showOneNoteMoodMenu },
        { "one-note-part-editor", "switches One Note on and opens its part editor card", showOneNotePartEditor },
        { "preset-browser", "clicks the preset name, searches, loads with Down and Return, stars, shows Types and "
                            "LIBRARY ACTIONS", browsePresets },
        { "preset-save-card", "opens the save card, saves without a name, then as \"Night Drive\"; checks the "
                              "saved state and file", saveThroughTheCard },
        { "one-note-export-card", "switches One Note on, opens the MIDI export card, closes it (One Note is on "
                                  "again) and opens it once more", showOneNoteExportCard },
        { "skin-vector", "opens the editor without a skin root: the vector synth page, no loading status, and a "
                         "knob drag the host sees and Undo restores",
          [] (auto& e, auto& f) { return openWithoutSkinRoot (e, f) && knobThenUndo (e, f); } },
        { "skin-silver-console-synth", "shows the synth page under the silver-console skin",
          [] (auto& e, auto& f) { return showUnderSkin (e, "silver-console", "synth", f); } },
        { "skin-silver-console-fx", "shows the pedal board under the silver-console skin",
          [] (auto& e, auto& f) { return showUnderSkin (e, "silver-console", "fx", f); } },
        { "skin-ember-walnut-synth", "shows the synth page under the ember-walnut skin",
          [] (auto& e, auto& f) { return showUnderSkin (e, "ember-walnut", "synth", f); } },
        { "skin-ember-walnut-fx", "shows the pedal board under the ember-walnut skin",
          [] (auto& e, auto& f) { return showUnderSkin (e, "ember-walnut", "fx", f); } },
        { "skin-black-console-synth", "shows the synth page under the black-console skin",
          [] (auto& e, auto& f) { return showUnderSkin (e, "black-console", "synth", f); } },
        { "skin-black-console-fx", "shows the pedal board under the black-console skin",
          [] (auto& e, auto& f) { return showUnderSkin (e, "black-console", "fx", f); } },
        { "skin-menu-ember-walnut", "starts under silver-console, chooses Ember Walnut from the settings menu and "
                                    "checks that the synth page and the pedal board change to it",
          chooseEmberWalnutFromTheMenu },
        { "content-import-done", "drops the packages of QUARMELO_SCENARIO_PACKAGES on a user folder of the run's "
                                 "own: a bank reviewed, imported and found in the preset browser, a loose WAV's "
                                 "kind question, and a skin imported and shown under its own art",
          importContentThroughTheEditor },
        { "content-import-refusals", "drops every damaged or hostile file of QUARMELO_SCENARIO_PACKAGES on a fresh "
                                     "instance: each reviewed and refused, nothing installed, the card closed",
          refuseCraftedContentThroughTheEditor },
    };
    return scenarios;
}

const EditorScenario* findEditorScenario (const juce::String& name)
{
    for (const auto& scenario : editorScenarios())
        if (name == scenario.name)
            return &scenario;
    return nullptr;
}
} // namespace quarmelo::host
