#pragma once

#include "OneShotFakeModel.h"

#include "UI/Panels/OneShotPanel.h"

#include <memory>

namespace quarmelo::test
{
/** A panel of lane 0 over the fake model, with the lane holding a loaded
    sample "kick" (root 60, library key "k1") unless told otherwise, and the
    import chooser and message dialog replaced by recorders. */
struct OneShotPanelRig
{
    explicit OneShotPanelRig (bool editPage = true, bool withSample = true)
    {
        if (withSample)
            model.previews[0] = OneShotFakeModel::sample ("kick", 60, "k1");
        makePanel (editPage);
    }

    void makePanel (bool editPage)
    {
        panel = std::make_unique<vornith::ui::OneShotPanel> (&model, 0, owner, editPage);
        panel->setImportChooser ([this] (std::function<void (const juce::StringArray&)> done)
                                 { done (chosenFiles); });
        panel->setMessageSink ([this] (const juce::String& title, const juce::String& text)
                               { messages.push_back (title + "|" + text); });
    }

    juce::Button& button (const juce::String& id)
    {
        for (auto* child : panel->getChildren())
            if (child->getComponentID() == id)
                if (auto* b = dynamic_cast<juce::Button*> (child))
                    return *b;
        for (auto* child : panel->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == id)
                return *b;
        throw std::runtime_error (("no button " + id).toStdString());
    }

    /** The slider dragged through the values, as JUCE reports a drag. */
    void dragSlider (std::size_t index, std::initializer_list<double> values)
    {
        auto& s = panel->slider (index);
        s.onDragStart();
        for (double v : values)
            s.setValue (v, juce::sendNotificationSync);
        s.onDragEnd();
    }

    OneShotFakeModel model;
    juce::Component owner;
    std::unique_ptr<vornith::ui::OneShotPanel> panel;
    juce::StringArray chosenFiles;
    std::vector<juce::String> messages;
};
} // namespace quarmelo::test
