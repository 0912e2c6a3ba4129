/*
 * Applies one undo or redo step to the live target, or refuses it. Sides turns a recorded change
 * into what should be live now and what is to be put back, so the same code serves both
 * directions. The matching functions first compare the live values with the current side and check
 * that the wanted side is usable; only when the whole step passes are values written. The apply
 * functions lean on those checks and do not repeat them, so a new kind of change needs a branch in
 * both halves.
 */
#include "State/HistoryPatch.h"

#include "Midi/Arpeggiator.h"

#include "State/HistoryTarget.h"
#include "State/HostStateSchema.h"
#include "State/ShapeCodec.h"
#include "State/StateIdentifiers.h"

#include <cmath>

namespace vornith::state
{
namespace
{
    /** How far a live parameter may sit from the recorded value and still count
        as unchanged: float round trips, never a real move. */
    constexpr double matchTolerance = 9.5367431640625e-07;   // 2^-20

    // Holds references into the step's change, so it must not outlive that step.
    struct Sides
    {
        const juce::ValueTree& current;   // what the sound should be now
        const juce::ValueTree& wanted;    // what the step puts back
    };

    // For a change from 0.2 to 0.5, undo expects 0.5 live and puts back 0.2; redo expects 0.2 and
    // puts back 0.5.
    Sides sidesOf (const EditHistory::Change& change, bool redo)
    {
        return redo ? Sides { change.before, change.after } : Sides { change.after, change.before };
    }

    juce::String keyOf (const juce::ValueTree& image)
    {
        return image.getProperty (history::keyProperty).toString();
    }

    const juce::var& valueOf (const juce::ValueTree& image)
    {
        return image.getProperty (history::valueProperty);
    }

    // Converting a juce::var to double also accepts text and booleans, so the type is tested
    // before a recorded value is used as a number.
    bool isNumber (const juce::var& v) noexcept
    {
        return v.isDouble() || v.isInt() || v.isInt64();
    }

    bool isOneNoteChange (const Sides& sides)
    {
        return sides.current.hasType (history::rootPropertyType) && keyOf (sides.current) == oneNoteSessionProperty.toString();
    }

    // Decoding into a local only proves that the wanted text can be read. applyMacroNames decodes
    // it again and ignores the result, which is sound only after this check.
    bool macroNamesMatch (HistoryTarget& target, const Sides& sides)
    {
        MacroNames wanted;
        return valueOf (sides.current).isString() && valueOf (sides.wanted).isString()
            && encodeMacroNames (target.currentMacroNames()) == valueOf (sides.current).toString()
            && decodeMacroNames (valueOf (sides.wanted), wanted);
    }

    bool oneNoteMatches (HistoryTarget& target, const Sides& sides)
    {
        return valueOf (sides.current).isString() && valueOf (sides.wanted).isString()
            && target.oneNoteHistoryText() == valueOf (sides.current).toString()
            && target.acceptsOneNoteText (valueOf (sides.wanted).toString());
    }

    // An empty live text refuses the step, even where the recorded text is empty as well. The
    // decoded word is thrown away, since restoring takes the text itself.
    bool arpeggiatorMatches (HistoryTarget& target, const Sides& sides)
    {
        unsigned int word = 0;
        return valueOf (sides.current).isString() && valueOf (sides.wanted).isString()
            && target.arpeggiatorHistoryText().isNotEmpty()
            && target.arpeggiatorHistoryText() == valueOf (sides.current).toString()
            && midi::Arpeggiator::decode (valueOf (sides.wanted).toString(), word);
    }

    // The booleans are compared only once a live value exists and both recorded sides really are
    // booleans, so other types are not converted silently.
    bool lightCpuMatches (HistoryTarget& target, const Sides& sides)
    {
        const auto live = target.lightCpuForHistory();
        return live.has_value() && valueOf (sides.current).isBool() && valueOf (sides.wanted).isBool()
            && *live == (bool) valueOf (sides.current);
    }

    /** The rack order as the state text keeps it ("2,3,4,0,1"). */
    std::optional<std::array<std::uint8_t, 5>> rackOrderOf (const juce::var& value)
    {
        std::array<std::uint8_t, 5> order {};
        if (value.isString() && parseRackOrder (value.toString(), order))
            return order;
        return std::nullopt;
    }

    // Decoded orders are compared instead of their text. The final test on the wanted side is what
    // allows applyHistoryPatch to dereference its decoded order without asking again.
    bool rackOrderMatches (HistoryTarget& target, const Sides& sides)
    {
        const auto live = target.rackOrderForHistory();
        const auto recorded = rackOrderOf (valueOf (sides.current));
        return live.has_value() && recorded.has_value() && *live == *recorded
            && rackOrderOf (valueOf (sides.wanted)).has_value();
    }

    // As with the arpeggiator, empty live text means no match, and the wanted text is decoded only
    // to see that it can be.
    bool editableShapesMatch (HistoryTarget& target, const Sides& sides)
    {
        EditableShapes wanted;
        const auto live = target.editableShapesHistoryText();
        return valueOf (sides.current).isString() && valueOf (sides.wanted).isString()
            && live.isNotEmpty() && live == valueOf (sides.current).toString()
            && decodeEditableShapes (valueOf (sides.wanted), wanted, 2);
    }

    // Sends the change to the check for its key. An unlisted key refuses the whole step instead of
    // being skipped, so nothing is reported as restored that was not.
    bool rootPropertyMatches (HistoryTarget& target, const Sides& sides)
    {
        const auto key = keyOf (sides.current);
        if (key != keyOf (sides.wanted))
            return false;
        if (key == macroNamesProperty.toString())
            return macroNamesMatch (target, sides);
        if (key == oneNoteSessionProperty.toString())
            return oneNoteMatches (target, sides);
        if (key == arpeggiatorProperty.toString())
            return arpeggiatorMatches (target, sides);
        if (key == lightCpuModeProperty.toString())
            return lightCpuMatches (target, sides);
        if (key == rackOrderProperty.toString())
            return rackOrderMatches (target, sides);
        if (key == editableShapesProperty.toString())
            return editableShapesMatch (target, sides);
        return false;
    }

    // Both recorded sides must carry the same id, and the target must know it both as a parameter
    // and as a raw live value.
    bool parameterMatches (HistoryTarget& target, const juce::ValueTree& current, const juce::ValueTree& wanted)
    {
        const auto id = current.getProperty (parameterIdProperty).toString();
        auto* parameter = target.parameterForHistory (id);
        const auto* live = target.rawParameterValue (id);
        if (parameter == nullptr || live == nullptr || wanted.getProperty (parameterIdProperty).toString() != id)
            return false;

        const auto& recordedVar = current.getProperty (parameterValueProperty);
        const auto& wantedVar = wanted.getProperty (parameterValueProperty);
        if (! isNumber (recordedVar) || ! isNumber (wantedVar))
            return false;

        const auto recorded = (double) recordedVar;
        const auto wantedValue = (double) wantedVar;
        const auto& range = parameter->getNormalisableRange();
        // The tolerance grows with the recorded value but not below that of 1.0: a recorded 1000
        // allows a difference of about 0.00095, a recorded 0.2 about 0.00000095. The wanted value
        // must be finite and inside the parameter's range, ends included, so a damaged record is
        // refused instead of clamped.
        return std::abs ((double) live->load() - recorded) <= std::max (std::abs (recorded), 1.0) * matchTolerance
            && std::isfinite (wantedValue) && wantedValue >= (double) range.start && wantedValue <= (double) range.end;
    }

    bool parameterGroupMatches (HistoryTarget& target, const Sides& sides)
    {
        const int count = sides.current.getNumChildren();
        // Children are paired by position, here and when applied, so the counts must agree;
        // parameterMatches then confirms the ids pair by pair.
        if (count != sides.wanted.getNumChildren())
            return false;
        for (int i = 0; i < count; ++i)
            if (! parameterMatches (target, sides.current.getChild (i), sides.wanted.getChild (i)))
                return false;
        return true;
    }

    bool changeMatches (HistoryTarget& target, const Sides& sides)
    {
        // A root property paired with a parameter group cannot be compared, so the types must
        // agree before either is chosen.
        if (sides.current.getType() != sides.wanted.getType())
            return false;
        if (sides.current.hasType (history::rootPropertyType))
            return rootPropertyMatches (target, sides);
        if (sides.current.hasType (history::parameterGroupType))
            return parameterGroupMatches (target, sides);
        return false;
    }

    void setParameter (juce::RangedAudioParameter& parameter, double plainValue)
    {
        parameter.beginChangeGesture();
        // The host interface takes a value from 0 to 1, so the plain value is converted first. The
        // surrounding gesture calls let the host treat it as one complete edit.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) plainValue));
        parameter.endChangeGesture();
    }

    /** Parameters going to 0 are set first: of two parameters that exclude each
        other (the two filters' Polivoks models) the one being released must let
        go before the other takes its value. */
    void applyParameterGroup (HistoryTarget& target, const Sides& sides)
    {
        // If A goes from 1 to 0 and B from 0 to 1, the first pass sets only A and the second only
        // B, whatever their order in the group.
        for (const bool zeroPass : { true, false })
        {
            for (int i = 0; i < sides.current.getNumChildren(); ++i)
            {
                const auto current = sides.current.getChild (i);
                const auto wanted = sides.wanted.getChild (i);
                const auto& wantedValue = wanted.getProperty (parameterValueProperty);
                // Values that are the same on both sides are left alone, so the host receives no
                // gesture for a parameter the step did not move.
                if (((double) wantedValue == 0.0) != zeroPass
                    || wantedValue == current.getProperty (parameterValueProperty))
                    continue;
                if (auto* parameter = target.parameterForHistory (current.getProperty (parameterIdProperty).toString()))
                    setParameter (*parameter, (double) wantedValue);
            }
        }
    }

    void applyMacroNames (HistoryTarget& target, const Sides& sides)
    {
        MacroNames names;
        decodeMacroNames (valueOf (sides.wanted), names);
        target.storeMacroNames (names);
    }
} // namespace

bool applyHistoryPatch (HistoryTarget& target, const EditHistory::Step& step, bool redo)
{
    // Held from the first check to the last write, so nobody else taking this lock can change the
    // values between being compared and being replaced.
    const std::scoped_lock lock (target.historyLock());

    // The whole step is checked before anything is written, so one mismatch leaves the target as
    // it was. An empty step passes and returns true.
    for (const auto& change : step)
        if (! changeMatches (target, sidesOf (change, redo)))
            return false;

    // The One Note session is the only change that can still fail after the
    // check, so it goes first: a refusal then leaves nothing half applied.
    for (const auto& change : step)
        if (const auto sides = sidesOf (change, redo); isOneNoteChange (sides))
            if (! target.restoreOneNoteForHistory (valueOf (sides.wanted).toString()))
                return false;

    for (const auto& change : step)
    {
        // A One Note change matches no branch here, because the loop above has already restored
        // it. Other kinds rely on changeMatches having accepted both sides.
        const auto sides = sidesOf (change, redo);
        if (sides.current.hasType (history::parameterGroupType))
            applyParameterGroup (target, sides);
        else if (keyOf (sides.current) == macroNamesProperty.toString())
            applyMacroNames (target, sides);
        else if (keyOf (sides.current) == arpeggiatorProperty.toString())
            target.restoreArpeggiatorForHistory (valueOf (sides.wanted).toString());
        else if (keyOf (sides.current) == lightCpuModeProperty.toString())
            target.restoreLightCpuForHistory ((bool) valueOf (sides.wanted));
        else if (keyOf (sides.current) == rackOrderProperty.toString())
            target.restoreRackOrderForHistory (*rackOrderOf (valueOf (sides.wanted)));
        else if (keyOf (sides.current) == editableShapesProperty.toString())
            target.restoreEditableShapesForHistory (valueOf (sides.wanted).toString());
    }
    return true;
}
} // namespace vornith::state
