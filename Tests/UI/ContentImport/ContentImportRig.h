#pragma once

#include "ComponentById.h"
#include "ContentImportFakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace content_import_test
{
/** A panel for "Drums.quarmelopack" on a fake library, with the children a
    user reaches and the results its callback received. */
struct PanelRig
{
    FakeLibrary fake;
    juce::File userFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("User Presets");
    juce::File package = userFolder.getSiblingFile ("Drums.quarmelopack");
    std::shared_ptr<std::vector<juce::String>> results = std::make_shared<std::vector<juce::String>>();
    std::unique_ptr<ContentImportPanel> panel;

    ~PanelRig()
    {
        panel.reset();
        pumpUntil ([this] { return fake.idle(); });
    }

    ContentImportPanel& open()
    {
        panel = std::make_unique<ContentImportPanel> (
            package, userFolder, [results = results] (const Result& result) { results->push_back (result.message); },
            fake.library());
        panel->setSize (700, 490);
        panel->setVisible (true);
        return *panel;
    }

    /** Opens the panel and waits for its review. */
    ContentImportPanel& review()
    {
        open();
        EXPECT_TRUE (pumpUntil ([this] { return fake.idle() && ! spinnerShown(); }));
        return *panel;
    }

    template <typename Type = juce::Component>
    Type& child (const juce::String& id)
    {
        auto* found = dynamic_cast<Type*> (quarmelo::test::findById (*panel, id));
        if (found == nullptr)
            throw std::runtime_error ("no child " + id.toStdString());
        return *found;
    }

    juce::ToggleButton& toggle (int index) { return child<juce::ToggleButton> ("content.import.type." + juce::String (index)); }
    juce::TextButton& importButton() { return child<juce::TextButton> ("content.import.confirm"); }
    juce::TextButton& cancelButton() { return child<juce::TextButton> ("content.import.cancel"); }
    juce::String details() { return child<juce::TextEditor> ("content.import.details").getText(); }

    bool spinnerShown()
    {
        for (auto* component : panel->getChildren())
            if (dynamic_cast<vornith::ui::LoadingSpinner*> (component) != nullptr)
                return component->isVisible();
        return false;
    }

    /** Clicks as a user would (a disabled button ignores it) and runs what
        the click posts. */
    void click (juce::Button& button)
    {
        button.triggerClick();
        quarmelo::test::dispatchPendingMessages();
    }
};
} // namespace content_import_test
