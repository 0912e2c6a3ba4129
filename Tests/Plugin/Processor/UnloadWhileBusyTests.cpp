// A host may release the last instance, and unload the module, while a bank
// import, a content review and a skin load still run on the shared worker
// pools. The instance's end must stop them cooperatively and wait: no pool
// thread is left to be killed at unload, and nothing half-written stays in
// the library.

#include "MessagePump.h"
#include "LogRecorder.h"
#include "PresetRig.h"
#include "SkinPackageFixture.h"
#include "ZipFixture.h"

#include "Plugin/PluginProcessor.h"
#include "State/ProcessWorkerPools.h"
#include "UI/ContentImport/ContentImportPanel.h"
#include "UI/Skin/PackageLoader.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using vornith::state::ProcessWorkers;

/** Every staging entry of an import, review or installation below the
    folder, as "relative/path". */
juce::StringArray stagingLeftovers (const juce::File& folder)
{
    static const juce::StringArray prefixes { ".bank-import-", ".inspect-", ".publish-", ".retired-", ".receipt-" };
    juce::StringArray found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto name = entry.getFile().getFileName();

        if (std::any_of (prefixes.begin(), prefixes.end(), [&name] (const auto& p) { return name.startsWith (p); }))
            found.add (entry.getFile().getRelativePathFrom (folder));
    }

    return found;
}

/** The threads of this process that JUCE's pools run ("Pool" is the name
    JUCE gives them). A thread ends just after JUCE stops waiting for it, so
    this waits up to a second for them to go. */
int poolThreadsLeft()
{
    const auto count = []
    {
        int pools = 0;

        for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                               juce::File::findDirectories))
            if (task.getFile().getChildFile ("comm").loadFileAsString().trim() == "Pool")
                ++pools;

        return pools;
    };

    for (int waited = 0; waited < 1000 && count() > 0; ++waited)
        juce::Thread::sleep (1);

    return count();
}

class UnloadWhileBusy : public testing::Test
{
protected:
    static constexpr int presetCount = 150;

    void SetUp() override
    {
        for (int i = 0; i < presetCount; ++i)
            scratch.write ("Drop/" + juce::String (i).paddedLeft ('0', 4) + ".quarmelopreset",
                           PresetLibraryRig::presetText ("Busy " + juce::String (i), "BASS"));

        // A package large enough that its review is still reading when the
        // instance goes.
        ZipFixture package;
        ZipFixture::Entry large;
        large.name = "samples/large.wav";
        large.data.setSize (24 * 1024 * 1024, true);
        package.add (std::move (large));
        package.add ("presets/one.quarmelopreset", PresetLibraryRig::presetText ("Packaged", "PAD"));
        package.writeTo (scratch.child ("Package.zip"));

        skin.write();
    }

    /** The instance's first scan must be published before it takes a drop. */
    static void waitForCatalogue (vornith::state::PresetManager& manager)
    {
        for (int waited = 0; waited < 20000 && ! manager.catalogReady; waited += 2)
        {
            juce::Thread::sleep (2);
            manager.timerCallback();
        }
    }

    PresetLibraryRig library;
    ScratchFolder scratch;
    SkinPackageFixture skin;
    LogRecorder log;
};

TEST_F (UnloadWhileBusy, TheLastInstanceEndsEveryJobBeforeItIsGone)
{
    const auto bank = library.userFolder().getChildFile ("Drop");

    for (int round = 0; round < 50; ++round)
    {
        auto processor = std::make_unique<VornithAudioProcessor>();
        auto& manager = processor->getPresetManager();
        waitForCatalogue (manager);
        ASSERT_TRUE (manager.catalogReady);

        // The editor's work: a content review and a skin load, which go with
        // the editor, before the host releases the instance.
        auto review = std::make_unique<vornith::ui::ContentImportPanel> (scratch.child ("Package.zip"),
                                                                          library.userFolder(), nullptr);
        auto loader = std::make_unique<vornith::skin::native::PackageLoader>();
        loader->loadAsync (skin.manifestFile, skin.sha256, {});
        manager.importBankAsync (scratch.child ("Drop"), {});
        juce::Thread::sleep (round % 5);

        review.reset();
        loader.reset();
        processor.reset();

        ASSERT_EQ (ProcessWorkers::runningPools(), 0) << "round " << round << ": a pool still runs at unload";
        ASSERT_EQ (poolThreadsLeft(), 0) << "round " << round;

        // What the host's message loop still delivers may free a review's
        // staging folder, whose removal then runs on a pool started again;
        // once that is done nothing hidden may be left.
        dispatchPendingMessages();
        ProcessWorkers::stopAll();
        const auto libraries = library.userFolder().getParentDirectory();
        ASSERT_TRUE (stagingLeftovers (libraries).isEmpty())
            << "round " << round << ": " << stagingLeftovers (libraries).joinIntoString (", ");

        // The import either never published or published the whole bank.
        if (bank.exists())
        {
            EXPECT_EQ (bank.findChildFiles (juce::File::findFiles, true, "*.quarmelopreset").size(), presetCount)
                << "round " << round;
            bank.deleteRecursively();
        }
    }

    EXPECT_FALSE (log.text().contains ("killing thread")) << log.text();
}
} // namespace
} // namespace quarmelo::test
