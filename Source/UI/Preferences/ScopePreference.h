#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <memory>

namespace vornith::ui::orbelisk
{
/** How the output scope draws: 0 the classic waveform trace, 1 lissajous,
    2 ribbon. */
using View = int;

inline constexpr View waveformView = 0;
inline constexpr View lissajousView = 1;
inline constexpr View ribbonView = 2;

/** The views the settings menu offers, in menu order. */
inline constexpr std::array<View, 3> views { waveformView, lissajousView, ribbonView };

/** The user's chosen scope view, shared by every scope of the process (reach
    it through juce::SharedResourcePointer<Preference>). A change is
    broadcast so every open scope switches its drawing. Message thread only. */
class Preference : public juce::ChangeBroadcaster
{
public:
    /** QUARMELO_SCOPE_SETTINGS_FILE when absolute; else, when the appearance
        file is moved by its variable, "QuarmeloVisualizers.settings" beside
        it; else that name in the instrument's data folder. */
    static juce::File defaultSettingsFile();
    static juce::PropertiesFile::Options options();

    /** Opens the file and takes the stored view: exactly "waveform" or
        "lissajous", anything else the ribbon. Writes nothing. */
    explicit Preference (const juce::File& file = defaultSettingsFile());
    ~Preference() override;

    View getView() const noexcept { return view; }
    bool lastSaveSucceeded() const noexcept { return lastSaveFlag; }

    /** Stores the view (values other than 0 and 1 as the ribbon), makes it
        current, broadcasting when it changed, and returns whether the file
        was written; the view applies either way. */
    bool setView (View newView);

private:
    std::unique_ptr<juce::PropertiesFile> file;
    View view = ribbonView;
    bool lastSaveFlag = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preference)
};
} // namespace vornith::ui::orbelisk
