/*
 * Lays a skin session over an editor's synth page and lets a test drive it while the test itself
 * pumps the message loop. Loads are asynchronous: the session reports each outcome through a
 * callback that bumps a counter, and the waiting helpers dispatch messages until that counter
 * reaches a target. Questions about the picture go through the session's interaction layer or its
 * projection, so they need a session that has not been destroyed yet.
 */
#include "SessionOverEditor.h"

#include "MessagePump.h"

#include "Plugin/Editor/Artboard.h"
#include "UI/Pages/Main/MainPage.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace quarmelo::test
{
SessionOverEditor::SessionOverEditor (VornithAudioProcessor& processor, VornithAudioProcessorEditor& shownEditor)
    : editor (shownEditor)
{
    auto& artboard = editor.getArtboard();
    mainPage = artboard.getMainPage();
    if (mainPage == nullptr || mainPage->getParentComponent() == nullptr)
        throw std::logic_error ("The editor shows no synth page to lay a skin over");

    skinSession = std::make_unique<Session> (*mainPage, processor.getParameterTree(), &artboard);
    skinSession->onStatusChanged = [this] { ++statusChanges; };
    // Added after the page to the same parent, so the session lies in front of it. Transform and
    // bounds are copied once here.
    mainPage->getParentComponent()->addAndMakeVisible (*skinSession);
    skinSession->setTransform (mainPage->getTransform());
    skinSession->setBounds (mainPage->getBounds());
}

SessionOverEditor::~SessionOverEditor()
{
    destroySession();
}

void SessionOverEditor::destroySession()
{
    skinSession.reset();
}

void SessionOverEditor::startLoad (const SessionSkin& skin, std::shared_ptr<const vornith::skin::native::Package> previous)
{
    // Kept for firstControlWhere, which falls back on it while the session has no projection
    // object.
    latestProjection = skin.projection;
    skinSession->loadAsync (skin.manifest, skin.sha256, skin.projection, false, std::move (previous));
}

bool SessionOverEditor::load (const SessionSkin& skin, std::shared_ptr<const vornith::skin::native::Package> previous)
{
    // Counted before the load starts, because a refusal can be reported before loadAsync returns.
    // With 2 outcomes so far the wait is for a third; a count taken afterwards could wait for a
    // report that never comes.
    const auto before = statusChanges;
    startLoad (skin, std::move (previous));
    return waitForStatusChanges (before + 1);
}

bool SessionOverEditor::waitForStatusChanges (int count, int timeoutMs)
{
    return runMessagesUntil ([this, count] { return statusChanges >= count; }, timeoutMs);
}

juce::Rectangle<float> SessionOverEditor::pictured (const juce::String& sourceId) const
{
    auto* layer = skinSession->interactionLayer();
    if (layer == nullptr)
        return {};
    const auto inLayer = layer->projectedBounds (sourceId);
    if (inLayer.isEmpty())
        return {};
    return editor.getLocalArea (layer, inLayer);
}

juce::String SessionOverEditor::firstControlWhere (const std::function<bool (juce::Component&)>& accept) const
{
    // Before a package is mounted the session has no projection of its own;
    // the one handed to the latest load names the same widgets.
    const auto& projection = skinSession->projectionInUse().isObject() ? skinSession->projectionInUse() : latestProjection;
    if (const auto* controls = projection["controls"].getArray())
        for (const auto& control : *controls)
        {
            const auto sourceId = control["sourceId"].toString();
            const auto target = skinSession->resolve (sourceId, control["ref"].toString());
            // `accept` is tested last, so it is only handed a widget that exists and is showing.
            if (auto* component = target.component.getComponent(); component != nullptr && component->isShowing() && accept (*component))
                return sourceId;
        }
    return {};
}

void runMessagesFor (int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    // Even 0 ms gives one full pass, and the dispatch after the loop delivers what arrived during
    // the last sleep.
    do
    {
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    } while (std::chrono::steady_clock::now() < until);
    dispatchPendingMessages();
}

bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // The condition is tested before the deadline, so one that came true during the last sleep
    // still counts as success.
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

void sendPointer (juce::Component& window, juce::Point<float> at, bool buttonDown, juce::int64 time)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        throw std::logic_error ("The editor is not on the desktop");
    const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    // JUCE keeps the current modifiers globally; setting them too lets code that asks there see
    // the same button as the event does.
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    dispatchPendingMessages();
}
} // namespace quarmelo::test
