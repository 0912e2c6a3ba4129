#pragma once

#include "State/Content/ContentLibrary.h"
#include "State/Presets/PresetManager.h"
#include "Model/AtomicSinglePolivoksModes.h"

#include "FactoryLibraryBuilder.h"
#include "ParameterTreeProcessor.h"
#include "TestFolders.h"

#include <memory>

namespace quarmelo::test
{
/** Owns the 506 parameters exactly as the instrument lays them out. */
using ParameterOwner = quarmelo::tools::ParameterTreeProcessor;

/** The instrument side a preset manager works on, reduced to plain members
    the tests can read and set. */
class FakePresetHost final : public vornith::state::PresetHost
{
public:
    std::recursive_mutex& stateLock() override { return lock; }
    juce::AudioProcessorValueTreeState& parameterTree() override { return owner.tree; }
    int filterModeWord() const override;
    std::array<std::uint8_t, 5> rackOrder() const override { return order; }
    bool roleRouting() const override { return routed; }
    unsigned int arpeggiatorWord() const override { return arpWord; }
    juce::String oneShotIdentity() const override { return oneShots; }
    juce::String wavetableIdentity() const override { return wavetables; }
    std::array<juce::String, 4> macroNames() const override { return names; }
    std::int32_t shapeSequence (int slot) const override { return sequences[(size_t) slot]; }
    vornith::dsp::mod::EditableShape shape (int slot) const override { return shapes[(size_t) slot]; }
    juce::String oneShotPayload() const override { return {}; }
    juce::String wavetablePayload() const override { return {}; }
    void flushMacroMidi() override {}
    void restoreSampleSets (std::shared_ptr<const vornith::state::OneShotBundle>,
                            std::shared_ptr<const vornith::state::OneShotBundle>) override {}
    void setMacroNames (const std::array<juce::String, 4>& n) override { names = n; }
    void setRoleRouting (bool r) override { routed = r; }
    void setArpeggiatorWord (unsigned int word) override { arpWord = word; }
    void publishShape (int slot, const vornith::dsp::mod::EditableShape& s) override { setShape (slot, s); }
    void setRackOrder (const std::array<std::uint8_t, 5>& o) override { order = o; }
    void invalidateEditHistory() override { ++historyClears; }
    void requestLoadReset() override { ++loadResets; }
    void setPresetSelection (const vornith::state::PresetSessionSelection& s) override;
    vornith::state::PresetSessionSelection getPresetSelection() override;
    std::uint64_t presetSelectionRevision() override { return revision; }

    void setShape (int slot, const vornith::dsp::mod::EditableShape& s);
    /** Sets a parameter by id to a plain value, as an edit in the editor would. */
    void setPlain (const juce::String& id, float value);
    float plain (const juce::String& id);

    ParameterOwner owner;
    std::recursive_mutex lock;
    std::array<std::uint8_t, 5> order { 2, 3, 4, 0, 1 };
    bool routed = false;
    unsigned int arpWord = 160;
    juce::String oneShots, wavetables;
    std::array<juce::String, 4> names { "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };
    std::array<vornith::dsp::mod::EditableShape, 3> shapes {};
    std::array<std::int32_t, 3> sequences {};
    vornith::state::PresetSessionSelection selection;
    std::uint64_t revision = 0;
    int historyClears = 0;
    int loadResets = 0;
};

/** A scratch preset library: user folder, factory library built from the
    instrument's own bank recipe, environment pointing at both. */
class PresetLibraryRig
{
public:
    PresetLibraryRig();
    /** Lets the scan and import workers run dry before the environment of
        this library is put back, so no job still reads it. */
    ~PresetLibraryRig();

    /** Waits until no scan or import job of any manager is queued or running. */
    static void waitForIdleWorkers();

    juce::File userFolder() const { return scratch.child ("Presets/User"); }
    juce::File factoryLibrary() const { return scratch.child ("Factory/RC3"); }
    juce::File contentRoot() const { return scratch.child ("Presets/QUARMELO Content"); }

    /** A valid preset text with this header and the default sound. */
    static juce::String presetText (const juce::String& name, const juce::String& category,
                                    const juce::String& bank = {}, float cutoff = 1000.0f);
    juce::File writePreset (const juce::String& relativePath, const juce::String& name,
                            const juce::String& category, const juce::String& bank = {}, float cutoff = 1000.0f);

    /** Builds the manager and waits until its first scan was published. */
    vornith::state::PresetManager& start();
    /** Waits until the outstanding scan was published. */
    void settle();
    /** Waits for the library scan `manager` is running, at most 20 s: the
        scan creates the user folder, so a test that changes that folder
        starts after it. */
    static void settle (vornith::state::PresetManager& manager);
    int rowNamed (const juce::String& name) const;

    static const quarmelo::factory::FactoryLibrary& factory();

    ScratchFolder scratch;
    ScopedEnvironment userVariable, factoryVariable, legacyVariable;
    vornith::state::ContentLibrary::FactoryDigests savedDigests;
    FakePresetHost host;
    std::unique_ptr<vornith::state::PresetManager> manager;
};
} // namespace quarmelo::test
