#pragma once

#include "UI/Look/MenuLookAndFeel.h"
#include "UI/Panels/OneNoteActions.h"

#include <array>
#include <memory>

namespace vornith::onenote
{
/** The icon button of the One Note card: mute, sound lock, close or a check
    box. Only the icon is drawn; the name is for tooltips and accessibility. */
class Actions::PartButton : public juce::Button
{
public:
    enum Glyph { mute = 0, lock = 1, close = 2, check = 3 };

    PartButton (const juce::String& name, int glyph);

    /** The icon in its 28 x 28 grid, for the toggle state given. */
    static juce::Path iconPath (int glyph, bool on);

    int glyph;

protected:
    void paintButton (juce::Graphics&, bool over, bool down) override;
};

/** The "ONE NOTE ENGINE" card: per phrase part a mute and a sound-lock toggle
    and the name of the sound the part plays, and below them what the dice
    changes. It re-reads the engine twice a second, so undo, preset loads and
    the page's own buttons show here too. */
class Actions::Editor : public juce::Component, private juce::Timer
{
public:
    /** The call-out box's look: the box draws nothing, the card its own frame. */
    class FlatPopupLookAndFeel : public ui::MenuLookAndFeel
    {
    public:
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
        int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
        float getCallOutBoxCornerSize (const juce::CallOutBox&) override { return 0.0f; }
    };

    Editor (Actions& owner, float scale);
    ~Editor() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void refresh();

    /** The line under the title, for the sound mode in use. */
    juce::String subtitle() const;
    /** A sound label as drawn: cut with "..." to the width of its column. */
    static juce::String shownLabel (const juce::String& label);

    /** The label of each part as last refreshed. */
    const juce::String& soundLabel (int part) const { return soundLabels[(size_t) juce::jlimit (0, 2, part)]; }

    juce::Component::SafePointer<Actions> actions;
    const float scale;
    FlatPopupLookAndFeel look;
    PartButton closeButton { "Close One Note editor", PartButton::close };
    PartButton patternToggle { "Randomize pattern", PartButton::check };
    PartButton soundToggle { "Randomize synth sound", PartButton::check };
    std::array<std::unique_ptr<PartButton>, 3> muteButtons;
    std::array<std::unique_ptr<PartButton>, 3> lockButtons;
    std::array<juce::String, 3> soundLabels;

private:
    void timerCallback() override { refresh(); }
    void wireButtons();
    /** A part's mute or lock: one engine change per click, shown at once. */
    void wirePartToggle (PartButton&, std::function<void (Controller&, bool)> apply);
    void patternClicked();
    void soundClicked();
    void diceScopeChanged();
    void closeEnclosingBox();
    void refreshSoundLabels (bool midiOnly);
    bool midiOnly() const;
};
} // namespace vornith::onenote
