#pragma once

#include "UI/Controls/ChoiceSelectorMenu.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vornith::ui
{
/** The click-for-menu display of a choice parameter: it shows the current
    choice followed by a drop-down mark and opens a menu of all choices. The
    filter, oscillator, wavetable and LFO-destination selectors list and
    apply their choices in their own ways (see SelectorRole). It can take
    file drops on its owner's behalf. */
class ChoiceSelector : public juce::Component,
                       public RegisteredControl,
                       public juce::FileDragAndDropTarget
{
public:
    ChoiceSelector (const ControlEnvironment& environment, preview::Control control, float textSize);

    /** Whether the owner welcomes dragged files; unset takes no file drops. */
    std::function<bool (const juce::StringArray&)> acceptsFileDrag;
    std::function<void (const juce::StringArray&)> onFilesDropped;

    void refreshFromModel() override;

    /** What the selector shows, ending with two spaces and U+25BE. */
    const juce::String& getText() const noexcept { return text; }

    /** The control this selector shows and edits. */
    preview::Control getControl() const noexcept { return control; }

    /** What the menu would offer if it opened now. */
    SelectorMenuState menuState() const;

    /** Opens the menu asynchronously; nothing when there is nothing to list. */
    void showMenu();

    /** Applies menu item `result` chosen from a menu opened in `state`. */
    void applyMenuResult (const SelectorMenuState& state, int result);

    /** Filter model 0..3 (3 = VINTAGE) as one undo step over the mode and
        its vintage flag; false when this is no filter-mode selector, there is
        no model or the other filter already holds a Polivoks model. */
    bool chooseFilterMode (int index);

    /** Oscillator source 0..2 as one undo step over the mode and the lane's
        one-shot flag; false when this is no oscillator-mode selector or
        there is no model. */
    bool chooseOscillatorMode (int index);

    static wireframe::QuarmeloLookAndFeel& fallbackLookAndFeel();

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    juce::String composeText() const;
    juce::String roleText (juce::String shown) const;
    juce::StringArray listNames() const;
    int currentIndex (int count) const;
    float stored (preview::Control other) const;
    bool acceptsFiles (const juce::StringArray& files) const;

    /** What the text is made from; the text is only composed again when one
        of these moved, so a refresh that finds nothing new allocates nothing. */
    struct Inputs
    {
        std::string modelText;
        float value = -1.0f;
        float partnerFlag = -1.0f;
        const void* preview = nullptr;
        std::uint64_t previewRevision = 0;
        bool previewBusy = false;
        bool previewImported = false;

        bool operator== (const Inputs&) const = default;
    };

    /** Reads the inputs into `into`; true when they differ from before. */
    bool readInputs (Inputs& into) const;

    preview::Control control;
    float textSize;
    juce::String text;
    Inputs shownInputs;
    bool textComposed = false;
};
} // namespace vornith::ui
