#include "OneShotScenario.h"

#include "State/Samples/OneShotBundle.h"
#include "State/Samples/OneShotState.h"
#include "UI/Pages/Main/MainPageGeometry.h"

#include <cmath>
#include <optional>

namespace quarmelo::host
{
namespace
{
namespace geometry = vornith::ui::r73::geometry;

// Points of the one-shot panel's own 660 x 440 design.
constexpr int panelWidth = 660;
constexpr int panelHeight = 440;
const juce::Point<float> firstListRow { 316.0f, 162.0f };
const juce::Point<float> editButton { 157.0f, 81.0f };
/** The waveform area of the edit page starts at x 26 and is 608 wide; y 118
    is in its upper half, where START and END are picked. */
constexpr float waveformLeft = 26.0f;
constexpr float waveformWidth = 608.0f;
constexpr float markerRow = 118.0f;
constexpr double draggedStart = 0.125;

/** Where the editor window shows a point of the panel, which is centred in
    the window and scaled down to leave a 12-pixel margin (never up). */
juce::Point<int> windowPointOfPanel (const EditorSession& editor, juce::Point<float> panelPoint)
{
    const auto size = editor.windowSize();
    const float scale = std::min ({ 1.0f, (float) (size.getWidth() - 24) / (float) panelWidth,
                                    (float) (size.getHeight() - 24) / (float) panelHeight });
    const float left = ((float) size.getWidth() - (float) panelWidth * scale) * 0.5f;
    const float top = ((float) size.getHeight() - (float) panelHeight * scale) * 0.5f;
    return juce::Point<float> (left + panelPoint.x * scale, top + panelPoint.y * scale).roundToInt();
}

/** The synth page's frame of oscillator 1's source row, where its one-shot
    file button shows once the oscillator plays a one-shot. */
std::optional<juce::Point<float>> oscillatorOneFileButton()
{
    for (const auto& row : geometry::controls)
        if (row.bankKind == geometry::oscillatorSource && row.oscIndex == 0)
            return juce::Point<float> ((float) row.frame.x + (float) row.frame.w * 0.5f,
                                       (float) row.frame.y + (float) row.frame.h * 0.5f);
    return std::nullopt;
}

std::shared_ptr<const vornith::state::OneShotBundle> savedOneShots (const EditorSession& editor, juce::String& error)
{
    return vornith::state::OneShotState::decode (editor.stateProperty ("oneShotsV1").toString(), error);
}

const vornith::state::OneShotAsset* savedLaneOne (const EditorSession& editor)
{
    static std::shared_ptr<const vornith::state::OneShotBundle> kept;
    juce::String error;
    kept = savedOneShots (editor, error);
    if (kept == nullptr || kept->assets[0].sample == nullptr)
        return nullptr;
    return &kept->assets[0];
}

/** Waits (pumping the event loops) until the lane's saved sample passes the
    test: samples load in the background, so within the bound for such work. */
template <typename Test>
const vornith::state::OneShotAsset* waitForLaneOne (const EditorSession& editor, Test&& test)
{
    const vornith::state::OneShotAsset* found = nullptr;
    EditorSession::pumpUntil ([&]
    {
        const auto* asset = savedLaneOne (editor);
        found = asset != nullptr && test (*asset) ? asset : nullptr;
        return found != nullptr;
    });
    return found;
}
} // namespace

bool oneShotBrowse (EditorSession& editor, juce::String& failure)
{
    // Oscillator 1's one-shot switch; its host name is its id.
    if (! editor.host().setParameterByName ("osc1.oneshot.enabled", 1.0f))
        return (failure = "The host has no parameter \"osc1.oneshot.enabled\""), false;
    EditorSession::pump (300);

    const auto button = oscillatorOneFileButton();
    if (! button)
        return (failure = "The synth page has no source row for oscillator 1"), false;
    editor.clickPage (*button);
    EditorSession::pump (300);

    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (windowPointOfPanel (editor, firstListRow)));
    const auto* loaded = waitForLaneOne (editor, [] (const vornith::state::OneShotAsset& asset)
                                         { return asset.factoryId.isNotEmpty(); });
    if (loaded == nullptr)
        return (failure = "Clicking the first library row loaded no factory sample into oscillator 1 "
                          "(is the factory one-shot library installed?)"),
               false;
    EditorSession::pump (300);
    std::printf ("oneshot-browse: loaded \"%s\"\n", loaded->name.toRawUTF8());
    return true;
}

bool oneShotEdit (EditorSession& editor, juce::String& failure)
{
    if (! oneShotBrowse (editor, failure))
        return false;
    editor.extraPictures.push_back ({ "oneshot-browse", editor.capture() });

    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (windowPointOfPanel (editor, editButton)));
    EditorSession::pump (300);
    const auto from = windowPointOfPanel (editor, { waveformLeft + 1.0f, markerRow });
    const auto to = windowPointOfPanel (editor, { waveformLeft + waveformWidth * (float) draggedStart, markerRow });
    editor.dragWindow (from, to);

    const auto* moved = waitForLaneOne (editor, [] (const vornith::state::OneShotAsset& asset)
                                        { return std::abs (asset.sample->playback.start - draggedStart) < 0.01; });
    if (moved == nullptr)
    {
        const auto* now = savedLaneOne (editor);
        return (failure = "Dragging START did not reach the saved state (start "
                          + juce::String (now != nullptr ? now->sample->playback.start : -1.0, 4) + ")"),
               false;
    }
    const auto name = moved->name;
    const double start = moved->sample->playback.start;

    // Through the host's saved project: a new instance restores the sample and
    // its start, and its panel shows them (the picture of this scenario).
    const auto saved = editor.host().saveState();
    if (! editor.loadNewInstance (failure))
        return false;
    editor.host().restoreState (saved);
    if (! editor.openEditor (failure))
        return false;
    const auto* restored = waitForLaneOne (editor, [&] (const vornith::state::OneShotAsset& asset)
                                           { return asset.name == name && asset.sample->playback.start == start; });
    if (restored == nullptr)
        return (failure = "The restored instance does not hold \"" + name + "\" starting at "
                          + juce::String (start, 4)),
               false;
    editor.clickPage (*oscillatorOneFileButton());
    EditorSession::pump (300);
    editor.clickWindow (juce::Rectangle<int> (1, 1).withCentre (windowPointOfPanel (editor, editButton)));
    EditorSession::pump (500);
    std::printf ("oneshot-edit: \"%s\" starts at %.4f in the saved state and after restoring it\n",
                 name.toRawUTF8(), start);
    return true;
}
} // namespace quarmelo::host
