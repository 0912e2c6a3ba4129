#include "EditorScenarios.h"

#include "EnvelopeEditorScenario.h"

#include "Plugin/Editor/EditorLayout.h"

#include <cmath>

namespace quarmelo::host
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

/** The synth page's filter cutoff knob, in the page's design. */
const juce::Point<float> cutoffKnob { 645.0f, 146.0f };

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
} // namespace

const std::vector<EditorScenario>& editorScenarios()
{
    static const std::vector<EditorScenario> scenarios {
        { "knob-undo", "drags the cutoff knob, checks the host sees it, then Undo restores it", knobThenUndo },
        { "light-cpu", "clicks the Light CPU toggle and checks the instrument's mode changed", lightCpuToggles },
        { "resize", "resizes the window off the aspect and checks the editor keeps it", resizingKeepsTheAspect },
        { "reopen", "resizes, closes and reopens (also from the saved state) at the stored width", reopensAtTheStoredWidth },
        { "envelope-editor", "opens the expanded envelope editor from the synth page, drags the decay handle, "
                             "then Undo restores decay and sustain in one step and Redo brings them back",
          envelopeEditorDrag },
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
