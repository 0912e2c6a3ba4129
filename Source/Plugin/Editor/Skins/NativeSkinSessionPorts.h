#pragma once

#include "Plugin/Editor/Skins/SkinSessionPort.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vornith::ui::r73
{
class MainPage;
class EffectsPage;
} // namespace vornith::ui::r73

namespace vornith::plugin
{
/** The real main-page session over `page`, behind the editor's port. */
std::unique_ptr<MainSkinSessionPort> makeNativeMainSession (ui::r73::MainPage& page,
                                                            juce::AudioProcessorValueTreeState& parameters,
                                                            juce::Component* owner);

/** The real pedal-board session over `page`, behind the editor's port. */
std::unique_ptr<EffectsSkinSessionPort> makeNativeEffectsSession (ui::r73::EffectsPage& page,
                                                                  juce::AudioProcessorValueTreeState& parameters,
                                                                  juce::Component* owner);
} // namespace vornith::plugin
