#pragma once

#include "ControllerRig.h"

#include "UI/Panels/OneNoteActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace onenote_test
{
/** An `Actions` on a real engine whose desktop is recorded: the log holds
    "begin", "end" and "randomize" in call order, the last menu and its
    answer callback are kept, boxes are not launched but their content is
    kept, and messages are collected. */
struct ActionsRig
{
    struct Message
    {
        juce::String title, text;
        juce::Component* parent = nullptr;
    };

    explicit ActionsRig (bool withRandomizer = true, StateText state = {})
    {
        engine = makeController();
        if (! engine->restoreState (state.text()))
            ADD_FAILURE() << "the rig's state was refused";
        actions = std::make_unique<vornith::onenote::Actions> (
            *engine, [this] { log.push_back ("begin"); }, [this] { log.push_back ("end"); },
            withRandomizer ? std::function<void()> ([this] { log.push_back ("randomize"); }) : std::function<void()>());
        auto& platform = actions->platform;
        platform.showMenu = [this] (const juce::PopupMenu& menu, juce::PopupMenu::Options, std::function<void (int)> done)
        {
            lastMenu = menu;
            answerMenu = std::move (done);
        };
        platform.launchBox = [this] (std::unique_ptr<juce::Component> content, juce::Rectangle<int> target, juce::Component*)
        {
            launched = std::move (content);
            launchTarget = target;
            return static_cast<juce::CallOutBox*> (nullptr);
        };
        platform.startDrag = [this] (const juce::StringArray& files, juce::Component*)
        {
            dragged.addArray (files);
            return acceptDrag;
        };
        platform.showMessage = [this] (const juce::String& title, const juce::String& text, juce::Component* parent)
        {
            messages.push_back ({ title, text, parent });
        };
        platform.dragFolder = [this] { return dragFolder; };
        platform.newFileId = [] { return juce::Uuid().toString(); };
    }

    std::vector<juce::String> log;
    std::unique_ptr<Controller> engine;
    std::unique_ptr<vornith::onenote::Actions> actions;
    juce::PopupMenu lastMenu;
    std::function<void (int)> answerMenu;
    std::unique_ptr<juce::Component> launched;
    juce::Rectangle<int> launchTarget;
    juce::StringArray dragged;
    bool acceptDrag = true;
    std::vector<Message> messages;
    juce::File dragFolder;
};

/** A bare top-level window of the given width with one button inside. */
struct HostWindow : juce::Component
{
    explicit HostWindow (int width)
    {
        setSize (width, juce::roundToInt (width * 679.0 / 1210.0));
        button.setBounds (40, getHeight() - 60, 30, 20);
        addAndMakeVisible (button);
    }
    juce::TextButton button;
};
} // namespace onenote_test
