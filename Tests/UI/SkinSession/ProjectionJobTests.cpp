// The projection job: warping captures into their planes, lighting displays
// that have a glass plane, reusing patches whose captures kept their pixels,
// and publishing nothing for unchanged, superseded or stopped requests.

#include "GlassOpticsWriter.h"
#include "PictureChecks.h"
#include "TestFolders.h"

#include "UI/Skin/DisplayContent.h"
#include "UI/SkinSession/NativeSkinWorker.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace quarmelo::test;
using namespace vornith::skin::native;
using State = NativeSkinWorkerState;

// Left half in the given colour, right half in its contrast, so a warp that mirrors or shifts the
// picture changes pixels. At an odd width the right half takes the spare column: width 5 gives 2
// and 3.
juce::Image capture (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear ({ 0, 0, width / 2, height }, colour);
    image.clear ({ width / 2, 0, width - width / 2, height }, colour.contrasting());
    return image;
}

struct ProjectionJob : ::testing::Test
{
    // Writes the optics file into the scratch folder and reads it straight back. The package is
    // filled through a non-const pointer first, because the member it ends up in only allows
    // reading.
    ProjectionJob()
    {
        auto lit = std::make_shared<Package>();
        lit->canvas = { 64, 48 };
        std::uint64_t counter = 0;
        lit->optics = readGlassOptics (scratch.folder(), GlassOpticsWriter::standard().writeTo (scratch.folder()),
                                       lit->canvas, counter, nullptr, {});
        package = lit;
    }

    /** Posts a request as the session does. */
    void post (std::uint64_t generation, std::vector<State::Input> inputs)
    {
        // Sets the same generation on the request and as the latest, so the job finds the request
        // current. No job is started here: busy is raised as if one were, and the caller then runs
        // it.
        const std::scoped_lock lock (state->mutex);
        state->pending = State::Request { generation, std::move (inputs), package };
        state->latestGeneration = generation;
        state->busy = true;
    }

    /** Runs a job here and takes what it published. */
    std::optional<State::Output> run()
    {
        NativeSkinProjectionJob job (state);
        job();
        const std::scoped_lock lock (state->mutex);
        // The job must lower busy itself, also when it publishes nothing. A poster that starts
        // jobs only while busy is false would otherwise never start another.
        EXPECT_FALSE (state->busy);
        auto output = std::move (state->output);
        // Moving from an optional leaves it engaged, so without this reset the next run would seem
        // to have published.
        state->output.reset();
        return output;
    }

    // Glass display first, plain one second. The patches come back in this order, which is why the
    // tests can index them.
    std::vector<State::Input> inputs (const juce::Image& glassContent, const juce::Image& plainContent) const
    {
        return { { glassDisplay, glassContent }, { plainDisplay, plainContent } };
    }

    // A reference into the package, so it is valid only while the package lives.
    const GlassTransfer& glass() const { return package->optics.planes[0]; }

    ScratchFolder scratch;
    std::shared_ptr<const Package> package;
    std::shared_ptr<State> state = std::make_shared<State>();
    // Inside the glass plane "display.main" (4, 6, 12, 8), smaller than it.
    const DisplayPlane glassDisplay = DisplayPlane::fromQuad ("display.main", { { { 5, 7 }, { 15, 7 }, { 15, 13 }, { 5, 13 } } },
                                                              { 64, 48 });
    // No glass plane has this id, so the display is only warped. Its corners are slightly askew,
    // so the warp is more than a scaled copy.
    const DisplayPlane plainDisplay = DisplayPlane::fromQuad ("r73-scope", { { { 30, 30 }, { 50, 31 }, { 49, 44 }, { 31, 43 } } },
                                                              { 64, 48 });
    // Twice the size of the 10 by 6 glass quad, so the warp has to scale down as well as place.
    const juce::Image first = capture (20, 12, juce::Colours::orange);
    const juce::Image second = capture (40, 26, juce::Colours::teal);
};

TEST_F (ProjectionJob, LightsDisplaysWithAGlassPlaneAndOnlyWarpsTheOthers)
{
    ASSERT_EQ (glass().id, "display.main");
    post (1, inputs (first, second));
    const auto output = run();

    ASSERT_TRUE (output.has_value());
    EXPECT_EQ (output->generation, 1u);
    EXPECT_TRUE (output->error.isEmpty());
    // An assertion rather than an expectation, since the lines below index both patches.
    ASSERT_EQ (output->patches.size(), 2u);

    const auto& lit = output->patches[0];
    EXPECT_EQ (lit.id, "display.main");
    // A lit patch covers the whole glass plane, which is larger than the display behind it. The
    // plain patch further down keeps its display's own bounds.
    EXPECT_EQ (lit.bounds, glass().bounds);
    // The same two steps called directly: warp the capture, then light it. This checks how the job
    // combines them, not the optics themselves.
    const auto expectedLit = applyGlassTransfer (package->optics, glass(), projectContent (glassDisplay, first, {}),
                                                 glassDisplay.bounds, {}, {});
    EXPECT_TRUE (samePictures (lit.image, expectedLit));

    const auto& warped = output->patches[1];
    EXPECT_EQ (warped.id, "r73-scope");
    EXPECT_EQ (warped.bounds, plainDisplay.bounds);
    EXPECT_TRUE (samePictures (warped.image, projectContent (plainDisplay, second, {})));

    EXPECT_EQ (state->patchesProjected.load(), 2u);
    EXPECT_EQ (state->outputsPublished.load(), 1u);
}

TEST_F (ProjectionJob, AChangedCaptureBehindGlassIsLitAsAFreshWorkerLightsIt)
{
    post (1, inputs (first, second));
    ASSERT_TRUE (run().has_value());

    // The job lights again only what changed since the last lighting; the
    // picture must be the whole lighting of the new capture all the same.
    auto changed = first.createCopy();
    // One opaque pixel in the left half and one translucent pixel in the right, so the change is
    // neither a single spot nor of a single alpha.
    changed.setPixelAt (3, 4, juce::Colours::white);
    changed.setPixelAt (15, 9, juce::Colours::black.withAlpha ((juce::uint8) 90));
    post (1, inputs (changed, second));
    const auto output = run();

    ASSERT_TRUE (output.has_value());
    ASSERT_EQ (output->patches.size(), 2u);
    const auto expected = applyGlassTransfer (package->optics, glass(), projectContent (glassDisplay, changed, {}),
                                              glassDisplay.bounds, {}, {});
    // Guards the check below: if both captures were lit alike, a stale patch would pass it.
    EXPECT_FALSE (samePictures (expected, applyGlassTransfer (package->optics, glass(), projectContent (glassDisplay, first, {}),
                                                              glassDisplay.bounds, {}, {})));
    EXPECT_TRUE (samePictures (output->patches[0].image, expected));
}

TEST_F (ProjectionJob, AChangedPlaneOfTheSameIdIsWarpedAfresh)
{
    post (1, inputs (first, second));
    ASSERT_TRUE (run().has_value());

    // Same id and size of picture, another quad: nothing of the last warp
    // may be taken over.
    const auto moved = DisplayPlane::fromQuad ("r73-scope", { { { 31, 30 }, { 51, 31 }, { 50, 44 }, { 32, 43 } } }, { 64, 48 });
    // The quad is the plain one moved right by one, so the width matches and cannot give the
    // change away.
    ASSERT_EQ (moved.bounds.getWidth(), plainDisplay.bounds.getWidth());
    auto changed = second.createCopy();
    // Only one pixel differs from the cached capture. A job that re-warped just that spot over the
    // old patch would leave the rest at the old quad's place.
    changed.setPixelAt (0, 0, juce::Colours::white);
    post (1, { { glassDisplay, first }, { moved, changed } });
    const auto output = run();

    ASSERT_TRUE (output.has_value());
    ASSERT_EQ (output->patches.size(), 2u);
    EXPECT_TRUE (samePictures (output->patches[1].image, projectContent (moved, changed, {})));
}

TEST_F (ProjectionJob, IdenticalCapturesPublishNothing)
{
    post (1, inputs (first, second));
    ASSERT_TRUE (run().has_value());

    // The same image objects, then new images with the same pixels.
    post (1, inputs (first, second));
    EXPECT_FALSE (run().has_value());
    post (1, inputs (first.createCopy(), second.createCopy()));
    EXPECT_FALSE (run().has_value());

    EXPECT_EQ (state->patchesProjected.load(), 2u);
    // Two displays reused in each of the two later runs. The projected count stays at the 2 of the
    // first run.
    EXPECT_EQ (state->patchesReused.load(), 4u);
    EXPECT_EQ (state->outputsPublished.load(), 1u);
}

TEST_F (ProjectionJob, ChangedPixelsOrFewerInputsPublish)
{
    post (1, inputs (first, second));
    ASSERT_TRUE (run().has_value());

    // Copies of a juce::Image share their pixels, so a plain copy would alter the fixture's
    // capture too.
    auto changed = second.createCopy();
    // The last byte of the last row: a row compare one pixel short misses it.
    changed.setPixelAt (changed.getWidth() - 1, changed.getHeight() - 1, juce::Colours::red);
    post (1, inputs (first, changed));
    const auto afterChange = run();
    ASSERT_TRUE (afterChange.has_value());
    // The output carries the full patch list, the reused glass patch included, not just what
    // changed.
    EXPECT_EQ (afterChange->patches.size(), 2u);
    // Two from the first run plus the one changed display.
    EXPECT_EQ (state->patchesProjected.load(), 3u);
    EXPECT_EQ (state->patchesReused.load(), 1u);

    // Nothing re-warped, but the cache loses an entry: the patch list changed.
    post (1, { { glassDisplay, first } });
    const auto fewer = run();
    ASSERT_TRUE (fewer.has_value());
    ASSERT_EQ (fewer->patches.size(), 1u);
    EXPECT_EQ (fewer->patches[0].id, "display.main");
    EXPECT_EQ (state->patchesProjected.load(), 3u);
}

TEST_F (ProjectionJob, ANewGenerationEmptiesTheCache)
{
    post (1, inputs (first, second));
    ASSERT_TRUE (run().has_value());

    // The same captures under generation 1 would publish nothing. Under generation 2 both are
    // warped again, giving 2 + 2 projected and none reused.
    post (2, inputs (first, second));
    const auto output = run();
    ASSERT_TRUE (output.has_value());
    EXPECT_EQ (output->generation, 2u);
    EXPECT_EQ (output->patches.size(), 2u);
    EXPECT_EQ (state->patchesProjected.load(), 4u);
    EXPECT_EQ (state->patchesReused.load(), 0u);
    EXPECT_EQ (state->cacheGeneration, 2u);
}

TEST_F (ProjectionJob, AFailedWarpReportsItsErrorAndKeepsTheCache)
{
    post (1, inputs (first, second));
    ASSERT_TRUE (run().has_value());

    // A null image stands in for the plain display's capture. The glass display comes first and is
    // unchanged, so it is reused before the warp fails.
    post (1, inputs (first, juce::Image()));
    const auto failed = run();
    ASSERT_TRUE (failed.has_value());
    EXPECT_EQ (failed->error, "Invalid display content");
    EXPECT_EQ (failed->patches.size(), 1u); // the reused one before the failure

    post (1, inputs (first, second));
    // Publishing nothing shows that the cache still matches the first run. Had the failure dropped
    // or replaced the plain display's entry, it would be warped and published again here.
    EXPECT_FALSE (run().has_value());
    EXPECT_EQ (state->cache.size(), 2u);
}

TEST_F (ProjectionJob, SupersededOrStoppedRequestsPublishNothing)
{
    struct Case
    {
        const char* name;
        std::function<void (State&)> interrupt;
    };
    const Case cases[] = {
        { "newer generation posted", [] (State& s) { s.latestGeneration = 2; } },
        { "session stopping", [] (State& s) { s.stopping = true; } },
    };

    for (const auto& c : cases)
    {
        // A fresh state for each case, so the counters start at zero and no cached patch can hide
        // a warp.
        state = std::make_shared<State>();
        post (1, inputs (first, second));
        // Interrupts after posting but before the job runs. In the first case the request still
        // says generation 1 while the latest is 2.
        c.interrupt (*state);

        EXPECT_FALSE (run().has_value()) << c.name;
        EXPECT_EQ (state->outputsPublished.load(), 0u) << c.name;
        // The job must give up before its first warp, not merely withhold the result.
        EXPECT_EQ (state->patchesProjected.load(), 0u) << c.name;
    }
}

TEST_F (ProjectionJob, RunsOnTheScreenPoolUntilNoRequestIsLeft)
{
    post (1, inputs (first, second));
    screenPool().addJob (NativeSkinProjectionJob (state));

    // Bounds the wait to ten seconds, so a job that hangs fails the test instead of blocking it.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    auto busy = [this]
    {
        // Held only for the read, so the worker can take the mutex between polls to finish.
        const std::scoped_lock lock (state->mutex);
        return state->busy;
    };
    while (busy() && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    ASSERT_FALSE (busy());
    EXPECT_EQ (screenPool().getNumThreads(), 1);
    // Taken after the last call of busy(), which locks the same mutex itself.
    const std::scoped_lock lock (state->mutex);
    ASSERT_TRUE (state->output.has_value());
    EXPECT_EQ (state->output->patches.size(), 2u);
}
} // namespace
