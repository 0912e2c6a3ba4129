/*
 * Sets up the preset folders for the whole test program and edits the preset selection inside
 * saved host states. The global environment builds and installs the factory library and points the
 * environment variables at a scratch folder before the tests run. The state helpers work in
 * layers: the host's XML holds the plug-in's state as base64, and that state starts with a
 * ValueTree that carries the selection as a property. Reading peels these layers off, and writing
 * puts them back in reverse order.
 */
#include "PresetLibraryEnvironment.h"

#include "FactoryLibraryBuilder.h"
#include "State/StateIdentifiers.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <unistd.h>

namespace quarmelo::test
{
namespace
{
class PresetLibraryEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const auto root = presetScratchFolder();
        // Clears whatever an earlier process with the same id may have left behind.
        root.deleteRecursively();
        quarmelo::factory::FactoryLibrary library;
        juce::String error;
        // A failed assertion returns from SetUp at once, so the variables below are set only when
        // the library has been built and installed.
        ASSERT_TRUE (quarmelo::factory::FactoryLibrary::build (
            juce::File (QUARMELO_FACTORY_RECIPE).loadFileAsString(), library, error)) << error;
        ASSERT_TRUE (library.install (root.getChildFile ("Factory/RC3")).wasOk());

        ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER", root.getChildFile ("Factory/RC3").getFullPathName().toRawUTF8(), 1);
        ::setenv ("QUARMELO_PRESET_USER_FOLDER", root.getChildFile ("Presets/User").getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("QUARMELO_PRESET_LEGACY_USER_FOLDER");
        // No user default sound: every instance starts on "INIT - POLY".
        ::setenv ("QUARMELO_DEFAULT_STATE_FILE", root.getChildFile ("no-default.bin").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override { presetScratchFolder().deleteRecursively(); }
};

// The registration runs during static initialisation, ahead of the test run. GoogleTest takes
// ownership of the object, so it is not deleted here.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new PresetLibraryEnvironment);
} // namespace

juce::File presetScratchFolder()
{
    // The process id keeps test programs that run at the same time apart, while repeated calls
    // within one process give the same folder.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("quarmelo-e2e-presets-" + juce::String ((int) ::getpid()));
}

namespace
{
/** A VST3 host keeps the plug-in's own state as the "IComponent" part of its
    wrapper; these reach into it and put a changed one back. */
juce::MemoryBlock componentState (const juce::MemoryBlock& hostBlob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    juce::MemoryBlock component;

    // When the data is not the expected XML or has no such part, the returned block stays empty.
    if (const auto* part = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
        component.fromBase64Encoding (part->getAllSubText());

    return component;
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostBlob, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    auto* part = xml->getChildByName ("IComponent");
    // addTextElement appends, and reading joins the text of all text elements, so the old state
    // has to go first.
    part->deleteAllTextElements();
    part->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}
} // namespace

vornith::state::PresetSessionSelection selectionInState (const juce::MemoryBlock& blob)
{
    const auto component = componentState (blob);
    // The stream reads straight from component's memory without copying it, so component must stay
    // alive as long as the stream.
    juce::MemoryInputStream stream (component, false);
    const auto tree = juce::ValueTree::readFromStream (stream);
    vornith::state::PresetSessionSelection selection;

    if (tree.hasProperty (vornith::state::presetSelectionProperty))
    {
        // A property that is present but does not decode fails the test, while a missing one
        // leaves the selection at its default.
        EXPECT_TRUE (vornith::state::PresetManager::decodeSessionSelection (
            tree.getProperty (vornith::state::presetSelectionProperty), selection));
    }

    return selection;
}

juce::MemoryBlock withSelection (const juce::MemoryBlock& blob, const vornith::state::PresetSessionSelection& selection)
{
    const auto component = componentState (blob);
    juce::MemoryInputStream input (component, false);
    auto tree = juce::ValueTree::readFromStream (input);
    // What follows the tree (the editor's view, the wrapper's own data) stays.
    juce::MemoryBlock rest;
    // Must follow readFromStream, which leaves the stream just behind the tree.
    input.readIntoMemoryBlock (rest);
    // Done in both cases: it is the whole change for an invalid selection, and otherwise it keeps
    // the old entry out of the copy below.
    tree.removeProperty (vornith::state::presetSelectionProperty, nullptr);

    if (selection.valid)
    {
        // Keep the property where the writer puts it: right after the shapes.
        auto rebuilt = juce::ValueTree (tree.getType());

        // Setting a new property adds it at the end, so the order is controlled by copying into an
        // empty tree. Properties A, shapes, B become A, shapes, selection, B.
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            rebuilt.setProperty (name, tree.getProperty (name), nullptr);

            if (name == vornith::state::editableShapesProperty)
                rebuilt.setProperty (vornith::state::presetSelectionProperty,
                                     vornith::state::PresetManager::encodeSessionSelection (selection), nullptr);
        }

        // A ValueTree node can have only one parent, so copies are attached rather than the
        // children themselves.
        for (int i = 0; i < tree.getNumChildren(); ++i)
            rebuilt.appendChild (tree.getChild (i).createCopy(), nullptr);

        tree = rebuilt;
    }

    juce::MemoryOutputStream output;
    tree.writeToStream (output);
    output.write (rest.getData(), rest.getSize());
    return withComponentState (blob, output.getMemoryBlock());
}
} // namespace quarmelo::test
