// The matrix page's artwork load: which manifest it reads, the status the
// page carries, the shared store check, and results that must not reach a
// page whose load was superseded or which has closed. The cancellation
// rounds run under ThreadSanitizer in the test script.

#include "MatrixMacroWriter.h"
#include "MessagePump.h"
#include "TestFolders.h"

#include "UI/Skin/MatrixMacroArtworkLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::MatrixArtworkSources;
using vornith::skin::native::MatrixMacroArtworkLoader;
using vornith::skin::native::matrixMacroManifestToLoad;

constexpr const char* manifestVariable = "QUARMELO_MATRIX_MACRO_MANIFEST";

/** Runs the message loop until the condition holds; false after a minute. */
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();

        if (condition())
            return true;

        juce::Thread::sleep (1);
    }

    return false;
}

juce::var statusOf (const juce::Component& page)
{
    return page.getProperties()[MatrixMacroArtworkLoader::statusProperty];
}

/** Sources with the skin root at `root` and a store check that passes and
    remembers the folder it was asked about. */
struct RecordingSources
{
    explicit RecordingSources (juce::File rootToUse, bool matches = true) : root (std::move (rootToUse)), passes (matches) {}

    MatrixArtworkSources sources()
    {
        return { [this] { return root; },
                 [this] (const juce::File& folder)
                 {
                     const std::lock_guard<std::mutex> lock (mutex);
                     checked.add (folder);
                     return passes;
                 } };
    }

    juce::Array<juce::File> checkedFolders()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return checked;
    }

    juce::File root;
    bool passes;
    std::mutex mutex;
    juce::Array<juce::File> checked;
};

/** What a page was handed. */
struct Received
{
    int calls = 0;
    MatrixMacroArtworkLoader::Artwork artwork;

    MatrixMacroArtworkLoader::Finished recorder()
    {
        return [this] (MatrixMacroArtworkLoader::Artwork a)
        {
            ++calls;
            artwork = std::move (a);
        };
    }
};

/** Waits until every job queued before it on the one artwork thread has
    finished, without running the message loop: a load of its own whose
    store check runs only after them. */
void waitForEarlierJobs()
{
    const ScopedEnvironment nowhere (manifestVariable, "/nonexistent-quarmelo-root/matrix/macros.json");
    juce::Component probePage;
    std::atomic<bool> reached { false };
    MatrixMacroArtworkLoader probe (probePage,
                                    { [] { return juce::File ("/nonexistent-quarmelo-root"); },
                                      [&reached] (const juce::File&)
                                      {
                                          reached = true;
                                          return false;
                                      } });
    ASSERT_TRUE (probe.start ({}));

    while (! reached)
        juce::Thread::sleep (1);
}

/** Runs the message loop until every job queued before now has posted
    and its result has been dispatched. */
void drainArtworkThread()
{
    const ScopedEnvironment nowhere (manifestVariable, "/nonexistent-quarmelo-root/matrix/macros.json");
    juce::Component probePage;
    MatrixMacroArtworkLoader probe (probePage, { [] { return juce::File ("/nonexistent-quarmelo-root"); }, {} });
    ASSERT_TRUE (probe.start ({}));
    ASSERT_TRUE (pumpUntil ([&] { return statusOf (probePage) != juce::var ("loading"); }));
}

TEST (MatrixMacroLoader, ChoosesTheManifestFromTheVariableOrTheSkinRoot)
{
    struct Case
    {
        const char* variable;
        const char* root;
        std::optional<juce::String> expected;
    };

    for (const auto& c : { Case { nullptr, nullptr, std::nullopt },
                           Case { nullptr, "/skins", juce::String ("/skins/matrix/macros.json") },
                           Case { "", "/skins", juce::String ("/skins/matrix/macros.json") },
                           Case { "relative/macros.json", "/skins", std::nullopt },
                           Case { "/art/knobs.json", "/skins", juce::String ("/art/knobs.json") },
                           Case { "/art/knobs.json", nullptr, juce::String ("/art/knobs.json") } })
    {
        SCOPED_TRACE (juce::String (c.variable != nullptr ? c.variable : "(unset)") + " / "
                      + (c.root != nullptr ? c.root : "(no root)"));
        const ScopedEnvironment variable (manifestVariable, c.variable);
        const auto root = c.root != nullptr ? juce::File (c.root) : juce::File();
        const auto chosen = matrixMacroManifestToLoad ([root] { return root; });

        ASSERT_EQ (chosen.has_value(), c.expected.has_value());

        if (chosen)
        {
            EXPECT_EQ (chosen->getFullPathName(), *c.expected);
        }
    }
}

TEST (MatrixMacroLoader, WithoutAManifestNothingStartsAndNoStatusIsSet)
{
    ScratchFolder scratch;
    MatrixMacroWriter().writeTo (scratch.folder());
    RecordingSources sources (scratch.folder());
    const ScopedEnvironment variable (manifestVariable, "matrix/macros.json");
    juce::Component page;
    Received received;
    MatrixMacroArtworkLoader loader (page, sources.sources());

    EXPECT_FALSE (loader.start (received.recorder()));
    drainArtworkThread();
    EXPECT_FALSE (page.getProperties().contains (MatrixMacroArtworkLoader::statusProperty));
    EXPECT_EQ (received.calls, 0);
    EXPECT_TRUE (sources.checkedFolders().isEmpty());
}

TEST (MatrixMacroLoader, StatusGoesFromLoadingToReadyWithTheArtwork)
{
    ScratchFolder scratch;
    const auto written = MatrixMacroWriter().writeTo (scratch.folder());
    RecordingSources sources (scratch.folder());
    juce::Component page;
    Received received;
    MatrixMacroArtworkLoader loader (page, sources.sources());

    ASSERT_TRUE (loader.start (received.recorder()));
    EXPECT_EQ (statusOf (page), juce::var ("loading"));
    ASSERT_TRUE (pumpUntil ([&] { return received.calls > 0; }));

    EXPECT_EQ (received.calls, 1);
    ASSERT_NE (received.artwork, nullptr);
    EXPECT_EQ (received.artwork->frames[3].size(), 129u);
    EXPECT_EQ (statusOf (page), juce::var ("ready"));
    // The store check is asked about the folder two levels above the manifest.
    EXPECT_EQ (sources.checkedFolders(), juce::Array<juce::File> { scratch.folder() });
    EXPECT_EQ (written.manifest, scratch.folder().getChildFile ("matrix/macros.json"));
}

TEST (MatrixMacroLoader, AFailedLoadHandsOverNothingAndShowsItsSentence)
{
    struct Case
    {
        const char* name;
        bool storeMatches;
        bool manifestSound;
        juce::String status;
    };

    for (const auto& c : { Case { "store check fails", false, true, "Installed shared artwork metadata differs from this build" },
                           Case { "manifest refused", true, false, "Invalid matrix macro schema" } })
    {
        SCOPED_TRACE (c.name);
        ScratchFolder scratch;
        const auto written = MatrixMacroWriter().writeTo (scratch.folder());

        if (! c.manifestSound)
        {
            ASSERT_TRUE (written.manifest.replaceWithText ("[]"));
        }

        // The variable names the manifest; the store check still sees the
        // folder above its own.
        const ScopedEnvironment variable (manifestVariable, written.manifest.getFullPathName().toRawUTF8());
        RecordingSources sources (juce::File(), c.storeMatches);
        juce::Component page;
        Received received;
        MatrixMacroArtworkLoader loader (page, sources.sources());

        ASSERT_TRUE (loader.start (received.recorder()));
        ASSERT_TRUE (pumpUntil ([&] { return received.calls > 0; }));
        EXPECT_EQ (received.calls, 1);
        EXPECT_EQ (received.artwork, nullptr);
        EXPECT_EQ (statusOf (page), juce::var (c.status));
        EXPECT_EQ (sources.checkedFolders(), juce::Array<juce::File> { scratch.folder() });
    }
}

TEST (MatrixMacroLoader, OnlyTheNewestLoadOfAPageIsApplied)
{
    // Each pair of loads in turn: the first has finished and posted its
    // result before the second starts, so only the page's own check keeps
    // it out.
    ScratchFolder scratch;
    const auto sound = MatrixMacroWriter().writeTo (scratch.folder().getChildFile ("sound"));
    const auto refused = scratch.folder().getChildFile ("refused/matrix/macros.json");
    ASSERT_TRUE (refused.getParentDirectory().createDirectory());
    ASSERT_TRUE (refused.replaceWithText ("{\"schema\":\"quarmelo-matrix-macros/v1\"}"));

    struct Case
    {
        juce::File first, second;
        juce::String status;
    };

    for (const auto& c : { Case { sound.manifest, refused, "Missing matrix macro proof status" },
                           Case { refused, sound.manifest, "ready" } })
    {
        SCOPED_TRACE (c.status);
        juce::Component page;
        Received received;
        MatrixMacroArtworkLoader loader (page, { {}, {} });

        {
            const ScopedEnvironment variable (manifestVariable, c.first.getFullPathName().toRawUTF8());
            ASSERT_TRUE (loader.start (received.recorder()));
        }

        waitForEarlierJobs();

        {
            const ScopedEnvironment variable (manifestVariable, c.second.getFullPathName().toRawUTF8());
            ASSERT_TRUE (loader.start (received.recorder()));
        }

        drainArtworkThread();
        EXPECT_EQ (received.calls, 1);
        EXPECT_EQ (received.artwork != nullptr, c.status == "ready");
        EXPECT_EQ (statusOf (page), juce::var (c.status));
    }
}

TEST (MatrixMacroLoader, AResultThatArrivesAfterCancellingIsDropped)
{
    ScratchFolder scratch;
    MatrixMacroWriter().writeTo (scratch.folder());
    RecordingSources sources (scratch.folder());
    juce::Component page;
    Received received;
    MatrixMacroArtworkLoader loader (page, sources.sources());

    ASSERT_TRUE (loader.start (received.recorder()));
    waitForEarlierJobs();
    loader.cancel();
    drainArtworkThread();

    EXPECT_EQ (received.calls, 0);
    EXPECT_EQ (statusOf (page), juce::var ("loading"));
    EXPECT_FALSE (loader.start (received.recorder())) << "a cancelled loader starts no more loads";
}

TEST (MatrixMacroLoader, APageClosedDuringItsLoadGetsNothing)
{
    // Full-size frames, so the load is still reading when the page goes; the
    // page closes at a different point of the load each round.
    MemoryScratchFolder scratch;
    MatrixMacroWriter writer;
    writer.frameEdge = 128;
    writer.writeTo (scratch.folder());
    RecordingSources sources (scratch.folder());

    for (int delay : { 0, 1, 3, 10, 30, 100 })
    {
        SCOPED_TRACE (delay);
        juce::Component page;
        Received received;
        auto loader = std::make_unique<MatrixMacroArtworkLoader> (page, sources.sources());

        ASSERT_TRUE (loader->start (received.recorder()));
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));
        loader.reset();
        drainArtworkThread();

        EXPECT_EQ (received.calls, 0);
        EXPECT_EQ (statusOf (page), juce::var ("loading"));
    }

    // The same when the page component itself is gone as well.
    auto page = std::make_unique<juce::Component>();
    Received received;
    auto loader = std::make_unique<MatrixMacroArtworkLoader> (*page, sources.sources());
    ASSERT_TRUE (loader->start (received.recorder()));
    loader.reset();
    page.reset();
    drainArtworkThread();
    EXPECT_EQ (received.calls, 0);
}
} // namespace
