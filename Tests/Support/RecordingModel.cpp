/*
 * Plays the processor's part for interface code, keeping parameter values, matrix routes and macro
 * names in memory. Edits, notes and requests are appended to one call list with the arguments as
 * given, and edits are then applied to the stored state, so a test can check both the order of
 * calls and their result. An edit with an invalid slot, control or macro index is still listed but
 * changes no stored state. A host built from the processor's parameter layout supplies default
 * values and range conversions. Requests for wavetables and one-shots load nothing; the preview
 * getters return what the preview arrays hold.
 */
#include "RecordingModel.h"

#include "Plugin/PluginProcessor.h"
#include "Preview/ControlDestinations.h"
#include "State/Parameters/ParameterTables.h"
#include "DSP/OneShot/Sample.h"
#include "State/Samples/OneShotPreview.h"

#include <algorithm>
#include <cmath>

namespace quarmelo::test
{
using vornith::preview::Control;

RecordingModel::RecordingModel()
    : host (&VornithAudioProcessor::createParameterLayout)
{
    // Fills by parameter index but is later read by control index, so the layout's parameter order
    // must match the control order.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = host.parameter ((int) i).getDefaultValue();
    // A negative entry means no override, which leaves 0 usable as a displayed value.
    displayOverride.fill (-1.0f);
    calls.reserve (256);
}

// Drops the notes and keeps everything else in its original order, including routing edits and
// load requests.
std::vector<RecordingModel::Call> RecordingModel::gestureCalls() const
{
    std::vector<Call> gestures;
    for (const auto& call : calls)
        if (call.kind != Kind::noteOn && call.kind != Kind::noteOff)
            gestures.push_back (call);
    return gestures;
}

Control RecordingModel::controlOf (const juce::String& id)
{
    // Linear search by id text. An unknown id falls through to the position controlCount, which
    // callers hand on to the isValidControl checks.
    for (std::size_t i = 0; i < vornith::preview::controlIds.size(); ++i)
        if (juce::String (vornith::preview::controlIds[i].data(), vornith::preview::controlIds[i].size()) == id)
            return vornith::preview::controlAt (i);
    return vornith::preview::controlAt (vornith::preview::controlCount);
}

void RecordingModel::store (Control control, float normalisedValue)
{
    // Adds nothing to the call list, so a test can prepare values here without disturbing the
    // calls it checks.
    if (vornith::preview::isValidControl (control))
        values[vornith::preview::indexOf (control)] = normalisedValue;
}

void RecordingModel::storePlain (const juce::String& id, float plainValue)
{
    // The id must name a parameter in the host's tree, since the pointer is used right after the
    // assertion. With a linear range of 0 to 200, a plain 50 is stored as 0.25.
    auto* parameter = host.tree.getParameter (id);
    jassert (parameter != nullptr);
    store (controlOf (id), parameter->convertTo0to1 (plainValue));
}

float RecordingModel::plainValue (const juce::String& id) const
{
    auto* parameter = host.tree.getParameter (id);
    jassert (parameter != nullptr);
    return parameter->convertFrom0to1 (getNormalizedValue (controlOf (id)));
}

float RecordingModel::getNormalizedValue (Control control) const
{
    // Counts before the validity check, so reads of invalid controls count too, as do those made
    // through plainValue.
    ++valueReads;
    return vornith::preview::isValidControl (control) ? values[vornith::preview::indexOf (control)] : 0.0f;
}

float RecordingModel::getDisplayNormalizedValue (Control control) const
{
    ++valueReads;
    if (! vornith::preview::isValidControl (control))
        return 0.0f;
    const auto shown = displayOverride[vornith::preview::indexOf (control)];
    // With 0.3 stored, an override of 0 shows 0, while an override of -1 shows 0.3.
    return shown >= 0.0f ? shown : values[vornith::preview::indexOf (control)];
}

void RecordingModel::beginControlGesture (Control control)
{
    // Paired with the decrement in endControlGesture: balanced gestures bring the count back to
    // where it began, and an end without a begin takes it one lower. Depth gestures do not touch
    // it.
    ++open;
    calls.push_back (begin ((int) control));
}

void RecordingModel::setNormalizedValue (Control control, float value)
{
    calls.push_back (set ((int) control, value));
    // The call list keeps the raw value, even NaN, while a non-finite one is stored as 0. Finite
    // values are not clamped, so 1.5 is stored as 1.5.
    store (control, std::isfinite (value) ? value : 0.0f);
}

void RecordingModel::endControlGesture (Control control)
{
    --open;
    calls.push_back (end ((int) control));
}

std::string RecordingModel::getChoiceDisplayName (Control control) const
{
    return vornith::preview::isValidControl (control) ? choiceDisplayNames[vornith::preview::indexOf (control)]
                                                      : std::string {};
}

void RecordingModel::noteOn (std::uint8_t note, float velocity)
{
    calls.push_back ({ Kind::noteOn, note, velocity });
}

void RecordingModel::noteOff (std::uint8_t note)
{
    calls.push_back ({ Kind::noteOff, note });
}

float RecordingModel::clampedDepth (float percent) noexcept
{
    // Finiteness is tested first because std::clamp would pass NaN through. So 150 becomes 100,
    // -250 becomes -100, and both NaN and infinity become 0.
    return std::isfinite (percent) ? std::clamp (percent, -100.0f, 100.0f) : 0.0f;
}

void RecordingModel::setRouting (int slot, const vornith::preview::ModRouting& route)
{
    calls.push_back (routing (slot, route));
    if (! validSlot (slot))
        return;
    // The recorded call holds the depth as passed; the copy put in the snapshot holds the clamped
    // one.
    auto stored = route;
    stored.depth = clampedDepth (route.depth);
    snapshot.routes[(std::size_t) slot] = stored;
    // Rises on each valid call, even when the new route equals the old one.
    ++snapshot.routingRevision;
}

void RecordingModel::beginDepthGesture (int slot)
{
    calls.push_back (beginDepth (slot));
}

void RecordingModel::setDepthPercent (int slot, float percent)
{
    calls.push_back (setDepth (slot, percent));
    // Leaves routingRevision alone, unlike setRouting and clearSlot, so a depth change cannot be
    // noticed by comparing revisions.
    if (validSlot (slot))
        snapshot.routes[(std::size_t) slot].depth = clampedDepth (percent);
}

void RecordingModel::endDepthGesture (int slot)
{
    calls.push_back (endDepth (slot));
}

void RecordingModel::clearSlot (int slot)
{
    calls.push_back (clear (slot));
    if (! validSlot (slot))
        return;
    snapshot.routes[(std::size_t) slot] = {};
    ++snapshot.routingRevision;
}

int RecordingModel::destinationIndexForControl (Control control) const
{
    if (! vornith::preview::isValidControl (control))
        return -1;
    // Goes by the parameter's id text, because controls and modulation destinations are numbered
    // separately.
    return vornith::preview::destinationForParameterId (vornith::preview::controlIds[vornith::preview::indexOf (control)],
                                                        vornith::dsp::mod::destinations);
}

int RecordingModel::firstFreeSlot() const
{
    // A source of 0 marks a slot as free, whatever its destination or depth. Sources 3, 0, 5 give
    // slot 1; a full matrix gives -1.
    for (int slot = 0; slot < vornith::preview::modMatrixSlotCount; ++slot)
        if (snapshot.routes[(std::size_t) slot].source == 0)
            return slot;
    return -1;
}

std::string RecordingModel::macroName (std::size_t index) const
{
    return index < macroNames.size() ? macroNames[index] : std::string {};
}

void RecordingModel::setMacroName (std::size_t index, const std::string& name)
{
    calls.push_back ({ Kind::setMacroName, (int) index, 0.0f, {}, name });
    if (index < macroNames.size())
        macroNames[index] = juce::String::fromUTF8 (name.c_str()).substring (0, 12).toStdString();
}

std::shared_ptr<const vornith::preview::OneShotPreview> RecordingModel::wavetablePreview (std::size_t lane) const
{
    return lane < wavetablePreviews.size() ? wavetablePreviews[lane] : nullptr;
}

void RecordingModel::requestFactoryWavetable (std::size_t lane, int table)
{
    calls.push_back ({ Kind::requestFactoryWavetable, (int) lane, (float) table });
}

void RecordingModel::requestWavetableLibrary (std::size_t lane, const std::string& key)
{
    calls.push_back ({ Kind::requestWavetableLibrary, (int) lane, 0.0f, {}, key });
}
} // namespace quarmelo::test

namespace
{
// Flattens the settings into numbers in a fixed order that tests rely on by position: reverse is
// at index 5 as 1 or 0, the loop mode at index 6.
std::vector<double> playbackOf (const vornith::dsp::oneshot::PlaybackSettings& s)
{
    return { s.start, s.end, s.loopStart, s.loopEnd, s.loopFade, s.reverse ? 1.0 : 0.0, (double) s.loopMode };
}
} // namespace

namespace quarmelo::test
{
void RecordingModel::requestOneShotFile (std::size_t lane, const std::string& path,
                                         const vornith::dsp::oneshot::PlaybackSettings& settings)
{
    // The single path goes into the same list field that requestOneShotFiles fills, so the kind
    // tells the two requests apart even when that one is given one path.
    calls.push_back ({ Kind::requestOneShotFile, (int) lane, 0.0f, {}, {}, { path }, playbackOf (settings) });
}

void RecordingModel::requestOneShotFiles (std::size_t lane, const std::vector<std::string>& paths,
                                          const vornith::dsp::oneshot::PlaybackSettings& settings)
{
    calls.push_back ({ Kind::requestOneShotFiles, (int) lane, 0.0f, {}, {}, paths, playbackOf (settings) });
}

std::shared_ptr<const vornith::preview::OneShotPreview> RecordingModel::oneShotPreview (std::size_t lane) const
{
    // An out-of-range lane gives a null pointer, so callers must be ready for null.
    return lane < oneShotPreviews.size() ? oneShotPreviews[lane] : nullptr;
}
} // namespace quarmelo::test
