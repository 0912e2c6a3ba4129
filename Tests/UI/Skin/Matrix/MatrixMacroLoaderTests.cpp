// The matrix page's artwork load: which manifest it reads, the status the
// page carries, the shared store check, and results that must not reach a
// page that has closed, also when a newer page's load follows. These run
// under ThreadSanitizer in the test script.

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
using vornith::skin::native::MatrixMacroArtworkPointer;
using vornith::skin::native::matrixArtworkStatusProperty;
using vornith::skin::native::matrixMacroFramePicker;
using vornith::skin::native::matrixMacroManifestToLoad;
using vornith::skin::native::startMatrixMacroArtworkLoad;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

CancelFlag freshFlag()
{
    return std::make_shared<std::atomic<bool>> (false);
}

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
    return page.getProperties()[matrixArtworkStatusProperty];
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
    MatrixMacroArtworkPointer artwork;

    std::function<void (MatrixMacroArtworkPointer)> recorder()
    {
        return [this] (MatrixMacroArtworkPointer a)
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
    const MatrixArtworkSources sources { {},
                                         [&reached] (const juce::File&)
                                         {
                                             reached = true;
                                             return false;
                                         } };
    ASSERT_TRUE (startMatrixMacroArtworkLoad (probePage, freshFlag(), {}, sources));

    while (! reached)
        juce::Thread::sleep (1);
}

/** Runs the message loop until every job queued before now has posted
    and its result has been dispatched. */
void drainArtworkThread()
{
    const ScopedEnvironment nowhere (manifestVariable, "/nonexistent-quarmelo-root/matrix/macros.json");
    juce::Component probePage;
    ASSERT_TRUE (startMatrixMacroArtworkLoad (probePage, freshFlag(), {}, MatrixArtworkSources {}));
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

    EXPECT_FALSE (startMatrixMacroArtworkLoad (page, freshFlag(), received.recorder(), sources.sources()));
    drainArtworkThread();
    EXPECT_FALSE (page.getProperties().contains (matrixArtworkStatusProperty));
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

    ASSERT_TRUE (startMatrixMacroArtworkLoad (page, freshFlag(), received.recorder(), sources.sources()));
    EXPECT_EQ (statusOf (page), juce::var ("loading"));
    ASSERT_TRUE (pumpUntil ([&] { return received.calls > 0; }));

    EXPECT_EQ (received.calls, 1);
    ASSERT_NE (received.artwork, nullptr);
    EXPECT_EQ (received.artwork->frames[3].size(), 129u);
    EXPECT_EQ (statusOf (page), juce::var ("ready"));
    // The store check is asked about the folder two levels above the manifest.
    EXPECT_EQ (sources.checkedFolders(), juce::Array<juce::File> { scratch.folder() });
    EXPECT_EQ (written.manifest, scratch.folder().getChildFile ("matrix/macros.json"));

    // What a knob look draws from: the picture of the nearest frame.
    const auto picker = matrixMacroFramePicker (received.artwork);
    ASSERT_TRUE (picker);
    ASSERT_NE (picker (1, 0.00390625f), nullptr);
    EXPECT_EQ (picker (1, 0.00390625f)->getPixelAt (3, 3), MatrixMacroWriter::frameColour (1, 0));
    EXPECT_EQ (picker (1, 0.75f)->getPixelAt (3, 3), MatrixMacroWriter::frameColour (1, 96));
    EXPECT_EQ (picker (4, 0.5f), nullptr);
    EXPECT_FALSE (matrixMacroFramePicker (nullptr));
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

        ASSERT_TRUE (startMatrixMacroArtworkLoad (page, freshFlag(), received.recorder(), sources.sources()));
        ASSERT_TRUE (pumpUntil ([&] { return received.calls > 0; }));
        EXPECT_EQ (received.calls, 1);
        EXPECT_EQ (received.artwork, nullptr);
        EXPECT_EQ (statusOf (page), juce::var (c.status));
        EXPECT_EQ (sources.checkedFolders(), juce::Array<juce::File> { scratch.folder() });
    }
}

TEST (MatrixMacroLoader, AResultThatArrivesAfterThePageClosedIsDropped)
{
    // The load has finished and posted before the page goes: only the check
    // on the message thread keeps the result away, both when the flag is set
    // and when the page component itself is gone.
    ScratchFolder scratch;
    MatrixMacroWriter().writeTo (scratch.folder());
    RecordingSources sources (scratch.folder());

    for (const bool componentGone : { false, true })
    {
        SCOPED_TRACE (componentGone ? "component gone" : "flag set");
        auto page = std::make_unique<juce::Component>();
        const auto flag = freshFlag();
        Received received;

        ASSERT_TRUE (startMatrixMacroArtworkLoad (*page, flag, received.recorder(), sources.sources()));
        waitForEarlierJobs();

        if (componentGone)
            page.reset();
        else
            flag->store (true);

        drainArtworkThread();
        EXPECT_EQ (received.calls, 0);

        if (page != nullptr)
        {
            EXPECT_EQ (statusOf (*page), juce::var ("loading"));
        }
    }

    juce::Component page;
    const auto flag = freshFlag();
    flag->store (true);
    EXPECT_FALSE (startMatrixMacroArtworkLoad (page, flag, {}, sources.sources())) << "a closed page starts no load";
}

TEST (MatrixMacroLoader, APageClosedDuringItsLoadGetsNothingAndTheNextPageGetsItsOwn)
{
    // Larger frames, so the load is still reading when the page goes; the
    // page closes at a different point of the load each round, and a page
    // opened right after it gets the artwork of its own load only.
    MemoryScratchFolder scratch;
    MatrixMacroWriter writer;
    writer.frameEdge = 64;
    writer.writeTo (scratch.folder());
    RecordingSources sources (scratch.folder());

    for (int delay : { 0, 2, 10, 40 })
    {
        SCOPED_TRACE (delay);
        juce::Component closing;
        const auto closingFlag = freshFlag();
        Received closed;

        ASSERT_TRUE (startMatrixMacroArtworkLoad (closing, closingFlag, closed.recorder(), sources.sources()));
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));
        closingFlag->store (true);

        juce::Component next;
        Received opened;
        ASSERT_TRUE (startMatrixMacroArtworkLoad (next, freshFlag(), opened.recorder(), sources.sources()));
        ASSERT_TRUE (pumpUntil ([&] { return opened.calls > 0; }));
        drainArtworkThread();

        EXPECT_EQ (closed.calls, 0);
        EXPECT_EQ (statusOf (closing), juce::var ("loading"));
        EXPECT_EQ (opened.calls, 1);
        ASSERT_NE (opened.artwork, nullptr);
        EXPECT_EQ (opened.artwork->decodedBytes, std::uint64_t (4 * 129 * 64 * 64 * 4));
        EXPECT_EQ (statusOf (next), juce::var ("ready"));
    }
}
} // namespace
