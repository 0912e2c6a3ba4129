/*
 * Builds a page on a model, look and registry that live in the same object, so a test can drive
 * real components and then read plain vectors. A test constructs the rig, calls wireEverything if
 * it wants the callbacks recorded, finds a component by its code and clicks it. Failed lookups
 * throw instead of returning null, and GoogleTest reports the exception as a failure of that test
 * alone. Menus go to a separate catcher, which holds the result callback until the test calls it.
 */
#pragma once

// A synth page over the recording model, with every one of its callbacks
// written down, and the lookups the tests share.

#include "RecordingModel.h"
#include "SyntheticMouse.h"

#include "UI/Controls/MenuEntries.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Main/MainPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace quarmelo::test
{
// The environment points at members and the callbacks capture this, so a rig has to stay at the
// address where it was built.
class MainPageRig
{
public:
    // With withModel false the page gets a null model but still receives the parameter tree. The
    // environment is filled in before the page is constructed from it.
    explicit MainPageRig (bool withModel = true)
    {
        environment.model = withModel ? &model : nullptr;
        environment.parameters = &model.tree();
        environment.lookAndFeel = &look;
        environment.registry = &registry;
        page = std::make_unique<vornith::ui::r73::MainPage> (environment);
        page->setVisible (true);
    }

    /** Sets every callback the page has, each writing down what it hears. */
    void wireEverything()
    {
        // Two of these record nothing: onLfoEditStarting only answers true, and onLfoShapeEdited
        // drops its arguments. The refresh comes last, when all the callbacks are in place.
        auto& p = *page;
        p.onOneNoteAction = [this] (const juce::String& action, juce::Component*) { oneNoteActions.push_back (action); };
        p.onArpeggiatorSetting = [this] (const juce::String& key, int value) { arpeggiatorSettings.emplace_back (key, value); };
        p.onArpeggiatorRate = [this] (float hz) { rates.push_back (hz); };
        p.onArpeggiatorRateGesture = [this] (bool starting) { rateGestures.push_back (starting); };
        p.onNavigate = [this] (const juce::String& screen) { navigations.push_back (screen); };
        p.onPresetAction = [this] (const juce::String& action, juce::Component*) { presetActions.push_back (action); };
        p.onLfoBankSelected = [this] (int bank) { lfoBanks.push_back (bank); };
        p.onEnvelopeBankSelected = [this] (int bank) { envelopeBanks.push_back (bank); };
        p.onLfoEditStarting = [] { return true; };
        p.onLfoShapeEdited = [] (int, const vornith::dsp::mod::EditableShape&) {};
        p.onLfoShapeMenu = [this] (int lfo, juce::Component*) { lfoShapeMenus.push_back (lfo); };
        p.onPitchWheel = [this] (float v) { pitch.push_back (v); };
        p.onModWheel = [this] (float v) { modulation.push_back (v); };
        p.refreshFromModel();
    }

    // Writes straight to the model and does not call refreshFromModel itself.
    void store (const char* id, float value)
    {
        model.store (RecordingModel::controlOf (id), value);
    }

    // Throws when the code has no component, so callers can use the reference without a null
    // check.
    juce::Component& ref (const char* code) const
    {
        auto* found = page->findSourceRef (code);
        if (found == nullptr)
            throw std::runtime_error (std::string ("no live component for ") + code);
        return *found;
    }

    // Fails in two distinct ways: ref throws when nothing has the code, and the cast check throws
    // when the component is not a TextButton.
    juce::TextButton& button (const char* code) const
    {
        auto* found = dynamic_cast<juce::TextButton*> (&ref (code));
        if (found == nullptr)
            throw std::runtime_error (std::string ("no button for ") + code);
        return *found;
    }

    /** The component a design source id shows now; its id, or "" for none. */
    juce::String shownAt (const char* sourceId) const
    {
        // A hidden component gives "" just as a missing one does. isVisible reads the component's
        // own flag, not those of its parents.
        auto* node = page->findSourceNode (sourceId);
        return node != nullptr && node->isVisible() ? node->getComponentID() : juce::String();
    }

    /** The page's children stamped with the source id that are visible. */
    int visibleAt (const char* sourceId) const
    {
        // Looks at direct children only. A child without the property reads as an empty string, so
        // it does not match a real id.
        auto count = 0;
        for (auto* child : page->getChildren())
            if (child->isVisible() && child->getProperties()["r73.sourceId"].toString() == sourceId)
                ++count;
        return count;
    }

    static void click (juce::Component& component)
    {
        SyntheticMouse mouse (component);
        mouse.click (component.getLocalBounds().getCentre().toFloat());
    }

    // Members are destroyed in reverse order, so the page goes before the model, look, registry
    // and environment declared above it.
    RecordingModel model;
    vornith::wireframe::QuarmeloLookAndFeel look;
    std::vector<vornith::ui::BoundControl*> registry;
    vornith::ui::ControlEnvironment environment;
    std::unique_ptr<vornith::ui::r73::MainPage> page;

    std::vector<juce::String> oneNoteActions;
    std::vector<std::pair<juce::String, int>> arpeggiatorSettings;
    std::vector<float> rates;
    std::vector<bool> rateGestures;
    std::vector<juce::String> navigations;
    std::vector<juce::String> presetActions;
    std::vector<int> lfoBanks;
    std::vector<int> envelopeBanks;
    std::vector<int> lfoShapeMenus;
    std::vector<float> pitch;
    std::vector<float> modulation;
};

/** Stands in for popup menus: keeps each menu's entries and result callback. */
class MenuCatcher
{
public:
    struct Shown
    {
        vornith::ui::MenuEntries entries;
        vornith::ui::MenuResultCallback choose;
    };

    MenuCatcher()
        : presenter ([this] (const vornith::ui::MenuEntries& entries, const juce::PopupMenu::Options&,
                             vornith::ui::MenuResultCallback done) { shown.push_back ({ entries, std::move (done) }); })
    {
    }

    /** The newest menu; fails the test when none opened. */
    Shown& last()
    {
        // The reference is good only until the next menu opens, since adding to the vector may
        // move its elements.
        if (shown.empty())
            throw std::runtime_error ("no menu opened");
        return shown.back();
    }

    // Declared before the presenter, whose callback appends here, so the list is built first and
    // destroyed last.
    std::vector<Shown> shown;

private:
    vornith::ui::ScopedMenuPresenter presenter;
};
} // namespace quarmelo::test
