#pragma once

// A main-page skin session laid over the synth page of a real editor, as the
// editor lays one: in front of the page, with the page's bounds and fit, the
// artboard owning its popups. The editor keeps running its own 30 Hz refresh
// (scope, meters, model values), so what the session captures is what a
// musician's page shows.

#include "GeneratedSessionSkins.h"
#include "MessagePump.h"

#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "UI/SkinSession/NativeSkinSession.h"

#include <functional>
#include <memory>

namespace quarmelo::test
{
class SessionOverEditor
{
public:
    using Session = vornith::skin::native::NativeSkinSession;

    /** The editor must have its synth page open. */
    SessionOverEditor (VornithAudioProcessor& processor, VornithAudioProcessorEditor& editor);
    ~SessionOverEditor();

    /** Starts loading `skin` without waiting for it. */
    void startLoad (const SessionSkin& skin, std::shared_ptr<const vornith::skin::native::Package> previous = {});
    /** Starts loading `skin` and runs messages until the session reports
        the outcome; false when it never does. */
    bool load (const SessionSkin& skin, std::shared_ptr<const vornith::skin::native::Package> previous = {});
    /** Runs messages until the session has reported `count` outcomes in all. */
    bool waitForStatusChanges (int count, int timeoutMs = quarmelo::test::backgroundWorkBoundMs);

    /** Where the picture shows a projected control, in editor coordinates;
        empty when it shows none. */
    juce::Rectangle<float> pictured (const juce::String& sourceId) const;
    /** The first projected control whose live widget is showing and passes
        `accept`; before a mount, of the projection handed to the latest load. */
    juce::String firstControlWhere (const std::function<bool (juce::Component&)>& accept) const;

    /** Destroys the session, as closing the page would. */
    void destroySession();

    Session& session() const { return *skinSession; }
    vornith::ui::r73::MainPage& page() const { return *mainPage; }

    int statusChanges = 0;

private:
    VornithAudioProcessorEditor& editor;
    vornith::ui::r73::MainPage* mainPage = nullptr;
    std::unique_ptr<Session> skinSession;
    juce::var latestProjection;
};

/** Runs timers and messages for about `ms` milliseconds. */
void runMessagesFor (int ms);

/** Runs timers and messages until `done` holds; false when it still does
    not after `timeoutMs`. */
bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs);

/** A pointer event through the editor's window, in editor coordinates. */
void sendPointer (juce::Component& window, juce::Point<float> at, bool buttonDown, juce::int64 time);
} // namespace quarmelo::test
