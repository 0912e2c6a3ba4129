#pragma once

#include "Plugin/Editor/Artboard.h"

#include <functional>
#include <utility>

namespace vornith::plugin
{
/** Runs `action` on a later message-loop turn, and only while the artboard
    and the page that asked still exist and that page is still the one
    `openPage` reports: a page never switches pages while its own code runs. */
template <typename Page, typename OpenPage, typename Action>
void postWhilePageIsOpen (VornithAudioProcessorEditor::Artboard& artboard, Page& page, OpenPage openPage, Action action)
{
    using Artboard = VornithAudioProcessorEditor::Artboard;
    juce::MessageManager::callAsync ([safeArtboard = juce::Component::SafePointer<Artboard> (&artboard),
                                      safePage = juce::Component::SafePointer<Page> (&page), openPage,
                                      action = std::move (action)]
    {
        if (safeArtboard != nullptr && safePage != nullptr
            && std::invoke (openPage, *safeArtboard) == safePage.getComponent())
            action (*safeArtboard);
    });
}
} // namespace vornith::plugin
