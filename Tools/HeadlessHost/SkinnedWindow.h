#pragma once

#include "EditorSession.h"

#include <optional>
#include <vector>

namespace quarmelo::host
{
/** What the skin scenarios and the open benchmark share about an editor
    shown under a skin: the skin chosen in settings of the run's own, the
    skin root switched off for vector mode and back on, and the wait until
    a page shows under its skin, judged from the window's pictures alone
    (the plug-in's own state is out of the host's reach). */
namespace skinwindow
{
/** Points the plug-in at appearance settings of the run's own, which the
    next editor reads, and marks the welcome tour as shown there for this
    installation so that it does not cover the page: after the main command
    installed the factory library the tour greets the first editor. */
bool useRunAppearanceSettings (juce::String& failure);

/** Stores `skinId` as the skin choice in the run's appearance settings
    (useRunAppearanceSettings). */
bool selectSkinForTheRun (const juce::String& skinId, juce::String& failure);

/** The skin choice the run's appearance settings hold now. */
juce::String savedSkin();

/** A relative QUARMELO_SKIN_ROOT: the plug-in then has no skin root. */
void useNoSkinRoot();

/** The skin root the run started with: its QUARMELO_SKIN_ROOT, or none
    set, so that the plug-in finds the installed bundle's store. */
void useRunSkinRoot();

/** Closes and opens the editor again at its size, or at its stored size
    when it is closed (a new editor reads the skin settings and the skin
    root afresh), then waits until it has settled. */
bool reopen (EditorSession& editor, juce::String& failure);

/** Clicks the chrome's button of "synth" or "fx". */
void showPage (EditorSession& editor, const juce::String& page);

/** The page as vector mode shows it, from the editor of a new instance
    without a skin root (the instance before is gone, with it any art the
    process kept). */
std::optional<juce::Image> vectorPicture (EditorSession& editor, const juce::String& page, juce::String& failure);

/** Whether the picture's page differs from every picture in `others` in at
    least a fifth of its pixels. */
bool differsFromAll (const EditorSession& editor, const juce::Image& picture, const std::vector<juce::Image>& others);

/** Whether the band left of the page buttons, where the loading status
    shows, looks as it does in `vector`. */
bool statusAreaClear (const EditorSession& editor, const juce::Image& picture, const juce::Image& vector);

/** The picture of the page once it shows under a skin: it differs from
    every picture in `others` (vector mode, another skin), two pictures in a
    row agree, and the band shows no loading status. Empty, with the reason,
    after 30 s. */
std::optional<juce::Image> waitForSkinnedPage (EditorSession& editor, const juce::Image& vector,
                                               const std::vector<juce::Image>& others, juce::String& failure);

/** The share of the page's pixels that differ between two pictures. */
double pageDifference (const EditorSession& editor, const juce::Image& a, const juce::Image& b);
} // namespace skinwindow
} // namespace quarmelo::host
