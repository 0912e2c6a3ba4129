#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "DSP/OutputScope.h"
#include "UI/Pages/Main/PerformanceSurfaces.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Panels/PitchGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace vornith::ui::r73
{
/** The production synth page: oscillators, filters, envelopes, LFOs, glide,
    arpeggiator, One Note, macros, wheels, meters, keys and the preset display,
    built from the constant rows of MainPageGeometry.h at 1536 x 872 design
    units. Every control edits its parameter through the environment's model.

    The page never polls: its owner calls `refreshFromModel` and the setters
    from its own timer and callbacks. The page reports back only through the
    callback members below; a member left unset switches its feature off and
    the refresh shows the components that would call it disabled. */
class MainPage : public juce::Component
{
public:
    /** What the owner pushes about the arpeggiator; the page shows it and
        never changes it itself. */
    struct ArpeggiatorState
    {
        bool enabled = false;
        bool latch = false;
        bool oneNoteActive = false; ///< the arpeggiator's settings are locked meanwhile
        int mode = 0;               ///< 0..4
        int rateIndex = 2;          ///< 0..7, the tempo-synced rate
        int octaves = 2;            ///< 1..4
        bool tempoSync = true;
        float rateHz = 8.0f;        ///< the free rate
    };

    explicit MainPage (ControlEnvironment& environment);
    ~MainPage() override;

    //==============================================================================
    // Callbacks, set by the owner after construction.

    /** "enable", "roll", "edit", "mood", "previous-mood", "next-mood", "export",
        "drag-midi" and the component that asked. */
    std::function<void (const juce::String&, juce::Component*)> onOneNoteAction;
    /** "enabled", "latch", "sync", "rate", "mode", "octaves" and the new value. */
    std::function<void (const juce::String&, int)> onArpeggiatorSetting;
    /** The free arpeggiator rate in Hz while the rate button is dragged. */
    std::function<void (float)> onArpeggiatorRate;
    /** True when a rate drag starts, false when it ends or is cancelled. */
    std::function<void (bool)> onArpeggiatorRateGesture;
    /** A screen id: "ART-003", "ART-005", "ART-006", "ART-007" or "ART-008". */
    std::function<void (const juce::String&)> onNavigate;
    /** "browse", "previous", "next", "save", "menu" and the component. */
    std::function<void (const juce::String&, juce::Component*)> onPresetAction;
    /** The LFO 0..2 now shown. */
    std::function<void (int)> onLfoBankSelected;
    /** The envelope 0..5 now shown. */
    std::function<void (int)> onEnvelopeBankSelected;
    /** Asked before an LFO shape edit starts; false refuses it. */
    std::function<bool()> onLfoEditStarting;
    /** The LFO index and its edited shape. */
    std::function<void (int, const dsp::mod::EditableShape&)> onLfoShapeEdited;
    /** A press on the LFO graph that may change the shape starts (true) or
        ends (false); the calls come in pairs, so the owner can make the
        whole press one undo step. */
    std::function<void (bool starting)> onLfoGesture;
    /** The LFO index and the shape button, to open the shape menu at. */
    std::function<void (int, juce::Component*)> onLfoShapeMenu;
    /** The on-screen pitch wheel, 0..1 with 0.5 the centre. */
    std::function<void (float)> onPitchWheel;
    /** The on-screen modulation wheel, 0..1. */
    std::function<void (float)> onModWheel;

    //==============================================================================
    // Lookup, for the skin layer and tests.

    /** The component registered under a design source id, or null. For a
        control place this is the widget of the slot shown now. */
    juce::Component* findSourceNode (const juce::String& sourceId) const;
    /** The first live, visible component stamped with the element code, or null. */
    juce::Component* findSourceRef (const juce::String& sourceRef) const;

    /** Releases every key held from the page; each sends its note-off. */
    void releaseHeldNotes();
    /** Ends every drag, edit and gesture in progress on the page. */
    void cancelGestures();

    //==============================================================================
    // Refresh and state, called by the owner on the message thread.

    void refreshFromModel();

    int selectedEnvelopeBank() const;
    int selectedLfoBank() const;
    bool isLfoEditing() const;

    /** Ignored unless 0..5 and different from the current bank. */
    void selectEnvelopeBank (int bank);
    /** Ignored unless 0..2 and different from the current bank. */
    void selectLfoBank (int bank);

    /** Shows the shape in the LFO graph when `lfo` is the LFO shown. */
    void setLfoShape (int lfo, const dsp::mod::EditableShape& shape);
    void setLfoPitchGrid (const ui044::PitchGrid& grid);
    void setPreviewSampleRate (double rate);
    void updateOutputScope (const dsp::OutputScopeSnapshot& frame);
    void setMeterLevels (std::array<float, 2> levels);
    void setOneNoteState (bool enabled, const juce::String& mood, const juce::String& key);
    void setPresetText (const juce::String& text);
    void setWheelValues (float pitch, float mod);
    void setArpeggiatorState (ArpeggiatorState state);
    void setOneNoteEditAvailable (bool available);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void visibilityChanged() override;
    void enablementChanged() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPage)
};

} // namespace vornith::ui::r73
