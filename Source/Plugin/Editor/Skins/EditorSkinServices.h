#pragma once

#include "Plugin/Editor/Skins/SkinSessionPort.h"
#include "UI/Skin/SkinArtDisposal.h"
#include "UI/SkinReload/SkinReloadJob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace vornith::ui::r73
{
class MainPage;
class EffectsPage;
} // namespace vornith::ui::r73

namespace vornith::plugin
{
/** What the editor's skin state reaches outside itself: the background
    reload, the sessions it lays over the pages, the thread decoded art is
    freed on and where skins are looked for. `forEditor` gives the real
    ones; tests put their own in place before a page opens. */
struct EditorSkinServices
{
    using StartReload = std::function<void (skin::SkinReloadRequest, skin::SkinReloadJob::Completion)>;
    using MainSessionFactory = std::function<std::unique_ptr<MainSkinSessionPort> (ui::r73::MainPage&)>;
    using EffectsSessionFactory = std::function<std::unique_ptr<EffectsSkinSessionPort> (ui::r73::EffectsPage&)>;

    /** The reload job on its one-thread pool. */
    StartReload startReload;
    MainSessionFactory makeMainSession;
    EffectsSessionFactory makeEffectsSession;
    /** Lets go of decoded art on the one-thread disposal pool. */
    std::function<void (skin::SkinArtDisposal::Batch)> dispose;
    /** The installed skin root; the empty File when there is none. */
    std::function<juce::File()> skinRoot;
    /** The user preset folder; expansion skins are found beside it. */
    std::function<juce::File()> userFolder;

    /** The real services of an editor over `parameters`; `owner` parents the
        sessions' popups. */
    static EditorSkinServices forEditor (juce::AudioProcessorValueTreeState& parameters, juce::Component* owner,
                                         std::function<juce::File()> userFolder);
};
} // namespace vornith::plugin
