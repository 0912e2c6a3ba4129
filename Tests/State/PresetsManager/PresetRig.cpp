/*
 * Implements the fake host and the scratch library that the preset manager tests run on. The rig
 * builds the factory library once per process, installs it into its own scratch folder and points
 * environment variables there before any manager exists. start() then creates a manager on the
 * fake host and polls until its first scan is published. Teardown runs the other way: manager,
 * background jobs, digests, and finally the members that hold the environment and the folder.
 */
#include "PresetRig.h"

#include "../Presets/DefaultPresetContent.h"

#include "State/Presets/PresetFileWriter.h"
#include "State/MacroNameCodec.h"
#include "State/ShapeCodec.h"
#include "State/StateIdentifiers.h"

#include <cmath>

namespace quarmelo::test
{
int FakePresetHost::filterModeWord() const
{
    auto& tree = const_cast<ParameterOwner&> (owner).tree;
    const auto f1 = (int) std::lround (tree.getRawParameterValue ("filter.mode")->load());
    const auto f2 = (int) std::lround (tree.getRawParameterValue ("filter2.mode")->load());
    // Packs two bits per filter, the first filter lowest: modes 1 and 2 give 1 | (2 << 2) = 9.
    return (f1 & 3) | ((f2 & 3) << 2);
}

void FakePresetHost::setPresetSelection (const vornith::state::PresetSessionSelection& s)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    selection = s;
    // The revision rises on every call, even when the same selection is set again, so it counts
    // writes rather than differences.
    ++revision;
}

vornith::state::PresetSessionSelection FakePresetHost::getPresetSelection()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return selection;
}

void FakePresetHost::setShape (int slot, const vornith::dsp::mod::EditableShape& s)
{
    shapes[(size_t) slot] = s;
    // Readers compare shapeSequence to notice a new shape, so any write to shapes has to raise the
    // number of the same slot. Slots run from 0 to 2 and are not checked.
    ++sequences[(size_t) slot];
}

void FakePresetHost::setPlain (const juce::String& id, float value)
{
    auto* parameter = owner.tree.getParameter (id);
    // JUCE parameters take values from 0 to 1, hence the conversion from the plain value. The id
    // must exist, since getParameter returns null for an unknown one.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float FakePresetHost::plain (const juce::String& id)
{
    return owner.tree.getRawParameterValue (id)->load();
}

//==============================================================================
const quarmelo::factory::FactoryLibrary& PresetLibraryRig::factory()
{
    // Built on the first call and shared by later rigs. If the build throws, the static stays
    // uninitialised and the next call tries again.
    static const auto library = []
    {
        quarmelo::factory::FactoryLibrary built;
        juce::String error;

        if (! quarmelo::factory::FactoryLibrary::build (juce::File (QUARMELO_FACTORY_RECIPE).loadFileAsString(),
                                                        built, error))
            throw std::runtime_error (error.toStdString());

        return built;
    }();
    return library;
}

PresetLibraryRig::PresetLibraryRig()
    : userVariable ("QUARMELO_PRESET_USER_FOLDER", scratch.child ("Presets/User").getFullPathName().toRawUTF8()),
      factoryVariable ("QUARMELO_PRESET_FACTORY_FOLDER", scratch.child ("Factory/RC3").getFullPathName().toRawUTF8()),
      legacyVariable ("QUARMELO_PRESET_LEGACY_USER_FOLDER", nullptr),
      savedDigests (vornith::state::ContentLibrary::factoryDigests())
{
    const auto& library = factory();
    library.install (factoryLibrary());
    // The digests are process-wide, so they are swapped for those of the library just installed
    // and put back from savedDigests in the destructor.
    vornith::state::ContentLibrary::factoryDigests() = { library.indexDigest, library.packageDigest };
}

PresetLibraryRig::~PresetLibraryRig()
{
    // The manager goes first so that it can queue no further jobs; only then does waiting for the
    // pools to empty lead to an end.
    manager.reset();
    waitForIdleWorkers();
    vornith::state::ContentLibrary::factoryDigests() = savedDigests;
}

void PresetLibraryRig::waitForIdleWorkers()
{
    // A destroyed manager's scan or import job may still be running on the
    // shared pools and read the QUARMELO_* variables; the next rig must not
    // change them under it.
    auto& scans = vornith::state::PresetManager::ScanState::resources().scanWorkers.threads();
    auto& imports = vornith::state::PresetManager::ImportState::pool();

    // Each round sleeps 2 ms and counts 2, so the wait gives up quietly after about 20 seconds.
    for (int waited = 0; waited < 20000 && (scans.getNumJobs() > 0 || imports.getNumJobs() > 0); waited += 2)
        juce::Thread::sleep (2);
}

juce::String PresetLibraryRig::presetText (const juce::String& name, const juce::String& category,
                                           const juce::String& bank, float cutoff)
{
    auto content = defaultPresetContent (name, category, bank);
    // The index follows the parameter order of the preset content and has to move with it if that
    // order changes.
    content.values[28] = cutoff;
    return vornith::state::presetText (*vornith::state::makePresetElement (content));
}

juce::File PresetLibraryRig::writePreset (const juce::String& relativePath, const juce::String& name,
                                          const juce::String& category, const juce::String& bank, float cutoff)
{
    return scratch.write (relativePath, presetText (name, category, bank, cutoff));
}

vornith::state::PresetManager& PresetLibraryRig::start()
{
    manager = std::make_unique<vornith::state::PresetManager> (host);
    settle();
    return *manager;
}

void PresetLibraryRig::settle()
{
    settle (*manager);
}

void PresetLibraryRig::settle (vornith::state::PresetManager& scanned)
{
    for (int waited = 0; waited < 20000 && scanned.scanning; waited += 2)
    {
        juce::Thread::sleep (2);
        // The worker only delivers a result; it is published by this call on the test's own
        // thread, so sleeping without polling would run into the time limit.
        scanned.pollScan();
    }
}

// Returns the first match or -1. It uses the rig's own manager, so start() must have run before.
int PresetLibraryRig::rowNamed (const juce::String& name) const
{
    for (int i = 0; i < manager->getNumPresets(); ++i)
        if (manager->getPreset (i).name == name)
            return i;

    return -1;
}
} // namespace quarmelo::test
