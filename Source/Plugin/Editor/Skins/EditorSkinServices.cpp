/*
 * Binds the editor's skin state to its working parts: the reload job, one session factory for each
 * page type, the release of decoded art, the skin root search and the caller's user folder.
 */
#include "Plugin/Editor/Skins/EditorSkinServices.h"

#include "Plugin/Editor/Skins/NativeSkinSessionPorts.h"
#include "UI/Skin/SkinLocation.h"

namespace vornith::plugin
{
EditorSkinServices EditorSkinServices::forEditor (juce::AudioProcessorValueTreeState& parameters,
                                                  juce::Component* owner, std::function<juce::File()> userFolder)
{
    EditorSkinServices services;
    services.startReload = skin::SkinReloadJob::start;
    // `parameters` is captured by reference and `owner` as a plain pointer, so both must still
    // exist whenever a factory is called.
    services.makeMainSession = [&parameters, owner] (ui::r73::MainPage& page)
    { return makeNativeMainSession (page, parameters, owner); };
    services.makeEffectsSession = [&parameters, owner] (ui::r73::EffectsPage& page)
    { return makeNativeEffectsSession (page, parameters, owner); };
    services.dispose = skin::SkinArtDisposal::release;
    services.skinRoot = skin::native::resolveNativeSkinRoot;
    services.userFolder = std::move (userFolder);
    return services;
}
} // namespace vornith::plugin
