#pragma once

// An effects skin session laid over the pedal board of a real editor, as the
// editor lays one: in front of the page, with the page's bounds and fit, the
// artboard owning its popups. The editor keeps refreshing the page from the
// processor, so what the session shows and captures is what a musician's
// board shows.

#include "GeneratedEffectsSkins.h"
#include "MessagePump.h"

#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/SkinSession/Effects/NativeEffectsSkinSession.h"

#include <cstdint>
#include <memory>

namespace quarmelo::test
{
class EffectsSessionOverEditor
{
public:
    using Session = vornith::skin::native::NativeEffectsSkinSession;

    /** Opens the pedal board on the editor (shown in a window) and lays a
        session over it. */
    EffectsSessionOverEditor (VornithAudioProcessor& processor, VornithAudioProcessorEditor& editor);
    ~EffectsSessionOverEditor();

    /** Starts loading `skin` without waiting for it. */
    void startLoad (const EffectsSessionSkin& skin, bool proofAllowed = false,
                    std::shared_ptr<const vornith::skin::native::EffectsSkinPackage> previous = {});
    /** Starts loading `skin` and runs messages until the session no longer
        loads; false when it never gets there. */
    bool load (const EffectsSessionSkin& skin, bool proofAllowed = false,
               std::shared_ptr<const vornith::skin::native::EffectsSkinPackage> previous = {});
    /** Runs messages until no load is pending. */
    bool waitUntilSettled (int timeoutMs = quarmelo::test::backgroundWorkBoundMs);

    /** Where the picture shows a projected control, in editor coordinates;
        empty when it shows none. */
    juce::Rectangle<float> pictured (const juce::String& sourceId) const;
    /** Where the picture shows a pedal's grip (the live grip carried through
        the projection), in editor coordinates; throws std::logic_error when
        the picture routes that place to anything but the pedal's face. */
    juce::Point<float> picturedGrip (std::uint8_t effectId) const;
    /** Where the pointer has to go in the picture to carry the pedal picked
        up at its grip `alongBoard` page units sideways: the picture's scale
        and perspective are not the page's. Ask before the drag starts. */
    juce::Point<float> picturedGripMovedBy (std::uint8_t effectId, float alongBoard) const;

    /** Destroys the session, as closing the board would. */
    void destroySession();

    Session& session() const { return *skinSession; }
    vornith::ui::r73::EffectsPage& page() const { return *board; }

    int statusChanges = 0;

private:
    juce::Point<float> gripInLayer (std::uint8_t effectId, float alongBoard) const;

    VornithAudioProcessorEditor& editor;
    vornith::ui::r73::EffectsPage* board = nullptr;
    std::unique_ptr<Session> skinSession;
};
} // namespace quarmelo::test
