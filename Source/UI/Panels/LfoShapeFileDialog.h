#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/ShapeFileChooser.h"
#include "UI/Panels/UserShapeFile.h"

#include <functional>
#include <memory>

namespace vornith::ui044
{
/** How a save or load through the shape file dialog ended. */
struct ShapeFileOutcome
{
    enum class Kind
    {
        cancelled,   ///< no file chosen
        stale,       ///< load: the panel's LFO or shape changed meanwhile; nothing read
        saved,
        loaded,      ///< `shape` holds the shape read
        saveFailed,  ///< not written (`fileStatus` says why)
        invalidShape ///< load: too large, unreadable, not JSON or not a shape (`fileStatus` says which)
    };

    Kind kind = Kind::cancelled;
    ShapeFileStatus fileStatus = ShapeFileStatus::ok;
    juce::File file;                ///< the file written or read
    dsp::mod::EditableShape shape;  ///< saved: the shape written; loaded: the shape read

    /** The text that replaces the SHAPE caption: "SAVE FAILED", "INVALID
        SHAPE", or empty when nothing went wrong. */
    juce::String caption() const;
};

/** The save and load dialogs of an LFO panel: one dialog at a time, opened
    through an injected chooser. A save writes the shape of the moment the
    dialog opened; a load asks its owner when the dialog ends whether the
    panel still shows what it showed then, and only then reads the file.
    Message thread only. Destroying the dialog drops a pending answer. */
class LfoShapeFileDialog
{
public:
    using OutcomeHandler = std::function<void (const ShapeFileOutcome&)>;

    explicit LfoShapeFileDialog (std::unique_ptr<ShapeFileChooser> chooser);
    ~LfoShapeFileDialog();

    LfoShapeFileDialog (const LfoShapeFileDialog&) = delete;
    LfoShapeFileDialog& operator= (const LfoShapeFileDialog&) = delete;

    /** Whether a dialog is open (a second one is refused until it ends). */
    bool isOpen() const noexcept { return open; }

    /** Opens "Save LFO shape" for a copy of `shape`; `done` hears how it
        ended. False (and nothing happens) while a dialog is open. */
    bool chooseSaveFile (const dsp::mod::EditableShape& shape, OutcomeHandler done);

    /** Opens "Load LFO shape". When a file is chosen, `stillCurrent` decides
        whether it may be read (false: the outcome is `stale`); `done` hears
        how it ended. False (and nothing happens) while a dialog is open. */
    bool chooseLoadFile (std::function<bool()> stillCurrent, OutcomeHandler done);

    inline static const juce::String saveTitle { "Save LFO shape" };
    inline static const juce::String loadTitle { "Load LFO shape" };

private:
    bool launch (bool save, ShapeFileChooser::Completion completion);
    static ShapeFileOutcome saveTo (const juce::File& chosen, const dsp::mod::EditableShape& shape);
    static ShapeFileOutcome loadFrom (const juce::File& chosen);

    std::unique_ptr<ShapeFileChooser> chooser;
    bool open = false;
    std::shared_ptr<bool> alive { std::make_shared<bool> (true) };
};
} // namespace vornith::ui044
