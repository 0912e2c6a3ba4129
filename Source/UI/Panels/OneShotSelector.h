#pragma once

#include "UI/Controls/ControlEnvironment.h"

#include <memory>

namespace vornith::preview
{
struct OneShotPreview;
}

namespace vornith::ui
{
class OneShotPanel;

/** The one-shot button of an oscillator lane. The file variant shows the
    sample's name and takes one to four dropped audio files; the root variant
    shows "EDIT" and the sample's root note. Both follow the lane's preview on
    every refresh. */
class OneShotSelector : public juce::TextButton,
                        public RegisteredControl,
                        public juce::FileDragAndDropTarget
{
public:
    OneShotSelector (ControlEnvironment& environment, int lane, bool rootVariant);
    ~OneShotSelector() override;

    int getLane() const noexcept { return lane; }
    bool isRootVariant() const noexcept { return rootVariant; }

    /** Opens the lane's one-shot panel over the editor window while the lane
        is switched on: the root variant on its edit page, the file variant on
        its browse page. Any other one-shot panel in that window closes. */
    void openPanel();

    /** The panel this selector opened last, open or closed; null when none. */
    OneShotPanel* panel() const noexcept { return openedPanel.get(); }

    void refreshFromModel() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    bool laneSwitchedOn() const;
    void showPreview (std::shared_ptr<const preview::OneShotPreview> preview);
    void destroyPanel();
    juce::Component* panelHost();

    const int lane;
    const bool rootVariant;
    bool shown = false;
    std::shared_ptr<const preview::OneShotPreview> shownPreview;
    std::unique_ptr<OneShotPanel> openedPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneShotSelector)
};
} // namespace vornith::ui
