/*
 * Finds the amp envelope's handles by looking for near-white dots in a screen picture, drags one
 * with the pointer and judges the outcome by the two parameter values the host reads. The steps
 * depend on each other: the editor must be open before a picture is searched, and the values from
 * before and after the drag are what Undo and Redo are compared with. Each step that fails puts
 * its reason in failure and ends the run.
 */
#include "EnvelopeEditorScenario.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Panels/EnvelopePanel.h"

#include <cmath>
#include <optional>

namespace quarmelo::host
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

/** The synth page's envelope editor button ("☰" beside the envelope), in the
    page's design. */
const juce::Point<float> envelopeButton { 1166.0f, 208.0f };

/** The expanded editor's upper graph, in the editor's own design, and the rows
    of its plot where the handles sit (its margins are 19 above, 18 below). */
const juce::Rectangle<float> upperGraph { 24.0f, 108.0f, 736.0f, 140.0f };
// Both rows reach 5 units past the margins, giving 14 to 127 of the graph's 140, so a dot centred
// on the plot's edge is not cut and its averaged row stays true.
constexpr float plotTop = 19.0f - 5.0f;
constexpr float plotBottom = 140.0f - 18.0f + 5.0f;

/** Expanded-editor design coordinates to window coordinates. */
juce::AffineTransform editorToWindow (const EditorSession& editor)
{
    // The window size is read on each call, so a transform must not be kept across a resize. The
    // order matters: first editor to artboard, then artboard to window.
    const auto size = editor.windowSize();
    return vornith::ui044::EnvelopePanel::expandedPlacement (layout::menuArea())
        .followedBy (layout::placementFor (size.getWidth(), size.getHeight()).transform);
}

bool isHandleInk (juce::Colour c)
{
    return c.getRed() >= 235 && c.getGreen() >= 235 && c.getBlue() >= 235;
}

/** The centres of the white handle dots in the upper graph, left to right:
    runs of columns holding handle ink, each run one handle. */
std::vector<juce::Point<int>> findHandles (const juce::Image& picture, juce::Rectangle<int> plot)
{
    // Dots that share a column merge into one run, so handles lying close together lower the
    // count. Ink in columns 40 to 46 closes at x = 47 and gives (40 + 47 - 1) / 2 = 43; y is the
    // mean row of all inked pixels in the run.
    std::vector<juce::Point<int>> handles;
    int runStart = -1, sumY = 0, count = 0;
    const auto closeRun = [&] (int x)
    {
        if (runStart >= 0 && count > 0)
            handles.push_back ({ (runStart + x - 1) / 2, sumY / count });
        runStart = -1;
        sumY = count = 0;
    };
    for (int x = plot.getX(); x < plot.getRight(); ++x)
    {
        bool inked = false;
        for (int y = plot.getY(); y < plot.getBottom(); ++y)
            if (isHandleInk (picture.getPixelAt (x, y)))
            {
                inked = true;
                sumY += y;
                ++count;
            }
        if (inked && runStart < 0)
            runStart = x;
        else if (! inked)
            closeRun (x);
    }
    // A run that touches the right edge meets no empty column, so it is closed here.
    closeRun (plot.getRight());
    return handles;
}

struct EnvelopeValues
{
    float decay = 0.0f, sustain = 0.0f;

    // The host's values are floats that may come back slightly rounded, so equality is a
    // difference below 0.0001 in both.
    bool near (const EnvelopeValues& other) const
    {
        return std::abs (decay - other.decay) < 1e-4f && std::abs (sustain - other.sustain) < 1e-4f;
    }
    juce::String text() const { return "decay " + juce::String (decay, 4) + ", sustain " + juce::String (sustain, 4); }
};

std::optional<EnvelopeValues> ampValues (const EditorSession& editor)
{
    const auto decay = editor.parameter ("Amp Decay");
    const auto sustain = editor.parameter ("Amp Sustain");
    if (! decay || ! sustain)
        return std::nullopt;
    return EnvelopeValues { *decay, *sustain };
}

bool openFromThePage (EditorSession& editor, juce::String& failure)
{
    editor.clickPage (envelopeButton);
    // One pixel of the open editor's background is compared with its exact colour, so a change of
    // that colour in the skin fails this check too.
    const auto ground = juce::Point<float> (400.0f, 650.0f).transformedBy (editorToWindow (editor)).roundToInt();
    if (editor.capture().getPixelAt (ground.x, ground.y) != juce::Colour (0xff191c1au))
    {
        failure = "The envelope button did not open the expanded envelope editor";
        return false;
    }
    return true;
}

bool dragDecayHandle (EditorSession& editor, juce::String& failure)
{
    const auto plot = juce::Rectangle<float> (upperGraph.getX(), upperGraph.getY() + plotTop, upperGraph.getWidth(),
                                              plotBottom - plotTop)
                          .transformedBy (editorToWindow (editor))
                          .getSmallestIntegerContainer();
    const auto handles = findHandles (editor.capture(), plot);
    if (handles.size() != 4)
    {
        failure = "Found " + juce::String ((int) handles.size()) + " handles on the amp envelope, not 4";
        return false;
    }
    // Handles come left to right, so the second is the decay's end. The drag is diagonal to change
    // time and level at once: in a window 1210 wide, step is 30 and the pointer goes 60 right and
    // 30 down.
    const auto decayEnd = handles[1];
    const int step = std::max (8, editor.windowSize().getWidth() / 40);
    editor.dragWindow (decayEnd, decayEnd + juce::Point<int> (step * 2, step));
    return true;
}
} // namespace

bool envelopeEditorDrag (EditorSession& editor, juce::String& failure)
{
    const auto before = ampValues (editor);
    if (! before)
        return (failure = "The host has no \"Amp Decay\" or \"Amp Sustain\" parameter"), false;
    if (! openFromThePage (editor, failure) || ! dragDecayHandle (editor, failure))
        return false;

    // Each value_or in this function falls back to the reading that makes its check fail, so a
    // lost parameter cannot pass.
    const auto dragged = ampValues (editor).value_or (*before);
    // Both values must have moved; a negated near() would accept a change in just one.
    if (std::abs (dragged.decay - before->decay) < 1e-4f || std::abs (dragged.sustain - before->sustain) < 1e-4f)
        return (failure = "Dragging the decay handle did not move both decay and sustain: " + before->text()
                          + " before, " + dragged.text() + " after"),
               false;

    const auto size = editor.windowSize();
    const auto chrome = layout::chromeFor (size.getWidth(), size.getHeight(), 60.0f);
    // A single click has to restore both values, which proves that the whole drag is one undo
    // step.
    editor.clickWindow (chrome.undo);
    if (const auto undone = ampValues (editor).value_or (dragged); ! undone.near (*before))
        return (failure = "One Undo did not restore the drag: " + before->text() + " before, " + undone.text()
                          + " after"),
               false;

    editor.clickWindow (chrome.redo);
    if (const auto redone = ampValues (editor).value_or (*before); ! redone.near (dragged))
        return (failure = "Redo did not bring the drag back: " + redone.text()), false;

    std::printf ("envelope-editor: %s -> %s, undone and redone\n", before->text().toRawUTF8(),
                 dragged.text().toRawUTF8());
    return true;
}
} // namespace quarmelo::host
