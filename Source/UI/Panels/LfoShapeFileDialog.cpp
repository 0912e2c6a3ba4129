/*
 * Runs one file dialog at a time and turns its answer into a ShapeFileOutcome. chooseSaveFile and
 * chooseLoadFile each wrap their work in a completion and hand it to launch, which opens the
 * chooser and runs the completion once the user has answered. The completion calls saveTo or
 * loadFrom and passes the outcome to the caller's handler. The open flag and the alive token are
 * the state a request shares with its answer.
 */
#include "UI/Panels/LfoShapeFileDialog.h"

namespace vornith::ui044
{
juce::String ShapeFileOutcome::caption() const
{
    // There is no default case, so a compiler can warn when a new kind is added without a caption
    // decision.
    switch (kind)
    {
        case Kind::saveFailed:   return "SAVE FAILED";
        case Kind::invalidShape: return "INVALID SHAPE";
        case Kind::cancelled:
        case Kind::stale:
        case Kind::saved:
        case Kind::loaded:       break;
    }
    return {};
}

LfoShapeFileDialog::LfoShapeFileDialog (std::unique_ptr<ShapeFileChooser> chooserToUse)
    : chooser (std::move (chooserToUse))
{
    jassert (chooser != nullptr);
}

LfoShapeFileDialog::~LfoShapeFileDialog()
{
    // An answer still on its way finds the flag gone and does nothing.
    alive.reset();
}

bool LfoShapeFileDialog::chooseSaveFile (const dsp::mod::EditableShape& shape, OutcomeHandler done)
{
    // A copy of the shape as it is now: edits made while the dialog is open
    // are not saved.
    return launch (true, [shape, done = std::move (done)] (const juce::File& chosen)
                   {
                       const auto outcome = chosen == juce::File() ? ShapeFileOutcome {} : saveTo (chosen, shape);
                       if (done)
                           done (outcome);
                   });
}

bool LfoShapeFileDialog::chooseLoadFile (std::function<bool()> stillCurrent, OutcomeHandler done)
{
    return launch (false, [stillCurrent = std::move (stillCurrent), done = std::move (done)] (const juce::File& chosen)
                   {
                       ShapeFileOutcome outcome;
                       if (chosen != juce::File())
                       {
                           // Asked only once a file was picked and before it is read. An empty
                           // stillCurrent counts as yes.
                           if (stillCurrent && ! stillCurrent())
                               outcome.kind = ShapeFileOutcome::Kind::stale;
                           else
                               outcome = loadFrom (chosen);
                       }
                       if (done)
                           done (outcome);
                   });
}

bool LfoShapeFileDialog::launch (bool save, ShapeFileChooser::Completion completion)
{
    if (open || chooser == nullptr)
        return false;
    // Set before the chooser runs, so one that answers within its launch call leaves the flag
    // false, not stuck at true.
    open = true;

    const ShapeFileChooser::Request request { save, save ? saveTitle : loadTitle, userShapeFile::pattern };
    chooser->launch (request, [this, weakAlive = std::weak_ptr<bool> (alive), completion = std::move (completion)] (const juce::File& chosen)
                     {
                         // Must come before any member is touched: once the token is gone, `this`
                         // points to a destroyed dialog.
                         if (weakAlive.expired())
                             return;
                         // Cleared before the completion, so the handler can open the next dialog
                         // straight away.
                         open = false;
                         completion (chosen);
                     });
    return true;
}

ShapeFileOutcome LfoShapeFileDialog::saveTo (const juce::File& chosen, const dsp::mod::EditableShape& shape)
{
    ShapeFileOutcome outcome;
    outcome.file = withUserShapeExtension (chosen);
    outcome.shape = shape;
    // The dialog asked about replacing the name as typed, not this one.
    const bool unconfirmed = outcome.file != chosen && outcome.file.exists();
    // If the adjusted name differs from the chosen one and already exists, nothing is written: the
    // status is replaceNotConfirmed and the kind saveFailed.
    outcome.fileStatus = unconfirmed ? ShapeFileStatus::replaceNotConfirmed : writeUserShapeFile (outcome.file, shape);
    outcome.kind = outcome.fileStatus == ShapeFileStatus::ok ? ShapeFileOutcome::Kind::saved
                                                              : ShapeFileOutcome::Kind::saveFailed;
    return outcome;
}

ShapeFileOutcome LfoShapeFileDialog::loadFrom (const juce::File& chosen)
{
    const auto read = readUserShapeFile (chosen);
    ShapeFileOutcome outcome;
    outcome.file = chosen;
    outcome.fileStatus = read.status;
    // The shape is taken over only from a good read; after a failure outcome.shape stays default
    // and fileStatus holds the reason.
    if (read.status == ShapeFileStatus::ok)
    {
        outcome.kind = ShapeFileOutcome::Kind::loaded;
        outcome.shape = read.shape;
    }
    else
    {
        outcome.kind = ShapeFileOutcome::Kind::invalidShape;
    }
    return outcome;
}
} // namespace vornith::ui044
