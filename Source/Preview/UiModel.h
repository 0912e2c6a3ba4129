#pragma once

#include "Preview/Control.h"
#include "Preview/ModMatrixTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Defined by the voice engine; the operations here only pass them on.
namespace vornith::dsp
{
struct CustomWavetable;
}

namespace vornith::dsp::oneshot
{
struct PlaybackSettings;
}

namespace vornith::preview
{

/** Everything the editor reads and changes of the instrument, apart from the
    modulation matrix. The processor implements it; the editor also keeps an
    inert implementation for use without a processor. Every operation is called
    on the message thread and never blocks on the audio thread.

    A control above 505 is absent: reads give 0 or an empty text, writes do
    nothing. A lane is an oscillator row 0..2; a lane above 2 is absent.

    The order of the operations is fixed; operations with a body have a
    default an implementation may replace. */
class UiModel
{
public:
    virtual ~UiModel() = default;

    //==============================================================================
    // Control values and gestures

    /** The control's value, 0..1. */
    virtual float getNormalizedValue (Control control) const = 0;

    /** The value a knob shows; may differ from the stored value while a macro
        moves the control. */
    virtual float getDisplayNormalizedValue (Control control) const
    {
        return getNormalizedValue (control);
    }

    /** Begin, any number of sets, end: one undoable edit. */
    virtual void beginControlGesture (Control control) = 0;
    virtual void setNormalizedValue (Control control, float normalisedValue) = 0;
    virtual void endControlGesture (Control control) = 0;

    /** The text a selector shows; empty when the model has none, and the
        caller then uses its own. */
    virtual std::string getChoiceDisplayName (Control /*control*/) const
    {
        return {};
    }

    //==============================================================================
    // Preview notes and meters

    virtual void noteOn (std::uint8_t note, float velocity) = 0;
    virtual void noteOff (std::uint8_t note) = 0;

    virtual bool isNoteHeld (std::uint8_t /*note*/) const
    {
        return false;
    }

    /** Linear peak of channel 0 or 1 since the previous call. */
    virtual float getOutputMeterLevel (std::size_t channel) const = 0;

    //==============================================================================
    // One-shot lanes

    virtual std::shared_ptr<const OneShotPreview> oneShotPreview (std::size_t /*lane*/) const
    {
        return {};
    }

    /** Where the lane's one-shot is playing, 0..1, or -1 when nothing plays it. */
    virtual double oneShotPlaybackPosition (std::size_t /*lane*/) const
    {
        return -1.0;
    }

    /** The round-robin slot being played, 0 for the primary sample. */
    virtual unsigned int oneShotPlaybackSlot (std::size_t /*lane*/) const
    {
        return 0;
    }

    virtual std::shared_ptr<const OneShotPreview> oneShotVariationPreview (std::size_t lane,
                                                                           std::size_t /*variation*/) const
    {
        return oneShotPreview (lane);
    }

    /** Paths are UTF-8. A model without round-robin sets still takes a single
        file. */
    virtual void requestOneShotFiles (std::size_t lane,
                                      const std::vector<std::string>& paths,
                                      const dsp::oneshot::PlaybackSettings& settings)
    {
        if (paths.size() == 1)
            requestOneShotFile (lane, paths.front(), settings);
    }

    virtual void requestOneShotFile (std::size_t /*lane*/,
                                     const std::string& /*path*/,
                                     const dsp::oneshot::PlaybackSettings& /*settings*/) {}

    virtual void setOneShotRootNote (std::size_t /*lane*/, int /*note*/) {}

    virtual void setOneShotPlayback (std::size_t /*lane*/,
                                     const dsp::oneshot::PlaybackSettings& /*settings*/) {}

    virtual void clearOneShot (std::size_t /*lane*/) {}

    virtual std::vector<OneShotLibraryEntry> oneShotLibrary() const
    {
        return {};
    }

    virtual void requestOneShotFactory (std::size_t /*lane*/,
                                        const std::string& /*key*/,
                                        const dsp::oneshot::PlaybackSettings& /*settings*/) {}

    //==============================================================================
    // Wavetable lanes

    virtual std::shared_ptr<const OneShotPreview> wavetablePreview (std::size_t /*lane*/) const
    {
        return {};
    }

    virtual void requestWavetableFile (std::size_t /*lane*/, const std::string& /*path*/) {}

    virtual void clearCustomWavetable (std::size_t /*lane*/) {}

    /** Asks for built-in table 0..9. */
    virtual void requestFactoryWavetable (std::size_t /*lane*/, int /*table*/) {}

    virtual std::vector<OneShotLibraryEntry> wavetableLibrary() const
    {
        return {};
    }

    virtual void requestWavetableLibrary (std::size_t /*lane*/, const std::string& /*key*/) {}

    virtual std::shared_ptr<const dsp::CustomWavetable> customWavetable (std::size_t /*lane*/) const
    {
        return {};
    }

    //==============================================================================
    // Macros

    /** "MACRO 1" .. "MACRO 4" until the user names them. */
    virtual std::string macroName (std::size_t index) const
    {
        return "MACRO " + std::to_string (index + 1);
    }

    virtual void setMacroName (std::size_t /*index*/, const std::string& /*name*/) {}
};

} // namespace vornith::preview
