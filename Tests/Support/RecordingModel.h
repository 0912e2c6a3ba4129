#pragma once

// A stand-in for the processor as the editor sees it: both model interfaces
// over the instrument's real parameter layout, keeping values and routes in
// plain arrays and writing down every edit in the order it arrives, so a test
// can compare a control's gestures with a table.

#include "ParameterTreeProcessor.h"

#include "Preview/ModMatrixModel.h"
#include "Preview/UiModel.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quarmelo::test
{
class RecordingModel final : public vornith::preview::UiModel, public vornith::preview::ModMatrixModel
{
public:
    /** Values start at the parameters' defaults, the matrix empty. */
    RecordingModel();

    enum class Kind
    {
        begin,        ///< beginControlGesture
        set,          ///< setNormalizedValue
        end,          ///< endControlGesture
        setRouting,
        clearSlot,
        beginDepth,   ///< beginDepthGesture
        setDepth,     ///< setDepthPercent
        endDepth,     ///< endDepthGesture
        noteOn,
        noteOff,
        setMacroName,            ///< `text` is the name
        requestFactoryWavetable, ///< `target` the lane, `value` the table
        requestWavetableLibrary, ///< `target` the lane, `text` the key
        requestOneShotFile,      ///< `target` the lane, `paths` the one path
        requestOneShotFiles,     ///< `target` the lane, `paths` in order
    };

    /** One edit. `target` is the control, slot or note. */
    struct Call
    {
        Kind kind;
        int target = 0;
        float value = 0.0f;
        vornith::preview::ModRouting routing {};
        std::string text {};
        std::vector<std::string> paths {};
        /** The playback settings a one-shot request carried: start, end, loop
            start, loop end, loop fade, reverse (0/1), loop mode. */
        std::vector<double> playback {};

        bool operator== (const Call&) const = default;
    };

    static Call begin (int control) { return { Kind::begin, control }; }
    static Call set (int control, float value) { return { Kind::set, control, value }; }
    static Call end (int control) { return { Kind::end, control }; }
    static Call beginDepth (int slot) { return { Kind::beginDepth, slot }; }
    static Call setDepth (int slot, float percent) { return { Kind::setDepth, slot, percent }; }
    static Call endDepth (int slot) { return { Kind::endDepth, slot }; }
    static Call clear (int slot) { return { Kind::clearSlot, slot }; }
    static Call routing (int slot, vornith::preview::ModRouting route) { return { Kind::setRouting, slot, 0.0f, route }; }

    /** The calls of one kind family, for tests that only look at gestures. */
    std::vector<Call> gestureCalls() const;
    /** How many value gestures are open (begins minus ends). */
    int openGestures() const noexcept { return open; }

    /** Sets a stored value directly, as the host or another page would. */
    void store (vornith::preview::Control control, float normalisedValue);
    /** Sets a stored value by plain value through the parameter's range. */
    void storePlain (const juce::String& id, float plainValue);
    /** The stored value turned back into the parameter's plain value. */
    float plainValue (const juce::String& id) const;

    juce::AudioProcessorValueTreeState& tree() noexcept { return host.tree; }
    static vornith::preview::Control controlOf (const juce::String& id);

    //==============================================================================
    float getNormalizedValue (vornith::preview::Control) const override;
    float getDisplayNormalizedValue (vornith::preview::Control) const override;
    void beginControlGesture (vornith::preview::Control) override;
    void setNormalizedValue (vornith::preview::Control, float) override;
    void endControlGesture (vornith::preview::Control) override;
    std::string getChoiceDisplayName (vornith::preview::Control) const override;
    void noteOn (std::uint8_t note, float velocity) override;
    void noteOff (std::uint8_t note) override;
    float getOutputMeterLevel (std::size_t) const override { return 0.0f; }
    bool isNoteHeld (std::uint8_t note) const override { return heldNotes[note & 0x7f]; }
    std::string macroName (std::size_t index) const override;
    /** Stores the name as given, cut to 12 characters as the processor does. */
    void setMacroName (std::size_t index, const std::string& name) override;
    std::shared_ptr<const vornith::preview::OneShotPreview> wavetablePreview (std::size_t lane) const override;
    std::vector<vornith::preview::OneShotLibraryEntry> wavetableLibrary() const override { return importedTables; }
    void requestFactoryWavetable (std::size_t lane, int table) override;
    void requestWavetableLibrary (std::size_t lane, const std::string& key) override;
    void requestOneShotFile (std::size_t lane, const std::string& path,
                             const vornith::dsp::oneshot::PlaybackSettings& settings) override;
    void requestOneShotFiles (std::size_t lane, const std::vector<std::string>& paths,
                              const vornith::dsp::oneshot::PlaybackSettings& settings) override;
    std::shared_ptr<const vornith::preview::OneShotPreview> oneShotPreview (std::size_t lane) const override;
    std::shared_ptr<const vornith::dsp::CustomWavetable> customWavetable (std::size_t lane) const override
    {
        return lane < customTables.size() ? customTables[lane] : nullptr;
    }

    vornith::preview::ModMatrixSnapshot getModMatrixSnapshot() const override { return snapshot; }
    void setRouting (int slot, const vornith::preview::ModRouting&) override;
    void beginDepthGesture (int slot) override;
    void setDepthPercent (int slot, float percent) override;
    void endDepthGesture (int slot) override;
    void clearSlot (int slot) override;
    int destinationIndexForControl (vornith::preview::Control) const override;
    int firstFreeSlot() const override;
    float livePositionForControl (vornith::preview::Control control) const override { return getNormalizedValue (control); }

    //==============================================================================
    std::vector<Call> calls;
    /** How many times a control value was read: a page that polls shows here. */
    mutable int valueReads = 0;
    /** What each one-shot lane shows; null = nothing loaded. */
    std::array<std::shared_ptr<const vornith::preview::OneShotPreview>, 3> oneShotPreviews {};
    /** What `getDisplayNormalizedValue` gives where set (>= 0), as a macro
        moving the control would. */
    std::array<float, vornith::preview::controlCount> displayOverride;
    /** What `getChoiceDisplayName` gives per control; empty = none. */
    std::array<std::string, vornith::preview::controlCount> choiceDisplayNames;
    vornith::preview::ModMatrixSnapshot snapshot {};
    /** Notes sounding from any source, as `isNoteHeld` reports them. */
    std::array<bool, 128> heldNotes {};
    /** The macro names; "MACRO 1" .. "MACRO 4" at first. */
    std::array<std::string, 4> macroNames { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };
    /** What each wavetable lane shows; null = nothing loaded. */
    std::array<std::shared_ptr<const vornith::preview::OneShotPreview>, 3> wavetablePreviews {};
    std::vector<vornith::preview::OneShotLibraryEntry> importedTables;
    /** Each lane's imported wavetable; null = none. */
    std::array<std::shared_ptr<const vornith::dsp::CustomWavetable>, 3> customTables {};

private:
    static bool validSlot (int slot) noexcept { return slot >= 0 && slot < vornith::preview::modMatrixSlotCount; }
    static float clampedDepth (float percent) noexcept;

    quarmelo::tools::ParameterTreeProcessor host;
    std::array<float, vornith::preview::controlCount> values {};
    int open = 0;
};
} // namespace quarmelo::test
