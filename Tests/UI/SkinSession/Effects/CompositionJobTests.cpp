// The effects board's composition job: glass taken from the chassis before
// a pedal, pedal glass placed at the pedal's picture, patches reused for
// unchanged pixels, and nothing published for superseded, stopped or
// unchanged work.

#include "DisplayCompositionRig.h"
#include "GlassOpticsWriter.h"
#include "PictureChecks.h"

#include "UI/Skin/DisplayContent.h"
#include "UI/SkinSession/Effects/EffectsCompositionJob.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using namespace vornith::skin::native;
using Worker = NativeEffectsSkinWorker;

/** A Package on a canvas of `canvas` whose optics have one glass plane. */
std::shared_ptr<const Package> glassPackage (const ScratchFolder& scratch, const juce::String& prefix,
                                             juce::Point<int> canvas, const juce::String& planeId,
                                             juce::Rectangle<int> planeBounds)
{
    auto writer = GlassOpticsWriter::standard();
    // The standard writer's own planes are dropped, so the requested plane is the only one a
    // display can match.
    writer.planes.clear();
    writer.withPlane (planeId, planeBounds);

    auto package = std::make_shared<Package>();
    package->canvas = canvas;
    std::uint64_t counter = 0;
    package->optics = readGlassOptics (scratch.folder(), writer.writeTo (scratch.folder(), prefix), canvas, counter,
                                       nullptr, {});
    return package;
}

// The left half has the given colour and the right half its contrast, so a mirrored or shifted
// projection shows up in a comparison. With an odd width the right half takes the extra column.
juce::Image capture (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear ({ 0, 0, width / 2, height }, colour);
    image.clear ({ width / 2, 0, width - width / 2, height }, colour.contrasting());
    return image;
}

struct GlassCase
{
    const char* name;
    bool chassisGlass;
    bool pedalGlass;
    juce::Rectangle<int> expectedBounds;
};

// Each case goes through the whole chain: the composition's tick leaves a request in the worker,
// its parts are inspected, the request is put back and the job runs on it. The bounds of the
// resulting patch tell which glass was used, because the three possible rectangles differ.
TEST (EffectsCompositionJob, GlassIsTakenFromTheChassisBeforeAPedal)
{
    ScratchFolder scratch;
    const juce::Rectangle<int> quad { 90, 50, 20, 10 };
    const juce::Rectangle<int> chassisPlane { 86, 46, 30, 18 };
    // The pedal of engine slot 1 has its raster origin at (80, 40); moved by
    // 2 native units at (0.5, 0.25) it lies at (81, 40): 0.5 rounds to even.
    const juce::Rectangle<int> pedalPlane { 8, 8, 26, 14 };
    // (8, 8) moved by (81, 40) puts the pedal's glass at (89, 48), around the control's quad at
    // (90, 50).
    const juce::Rectangle<int> pedalPlaneOnBoard = pedalPlane.translated (81, 40);

    const GlassCase cases[] {
        { "both have glass", true, true, chassisPlane },
        { "only the pedal", false, true, pedalPlaneOnBoard },
        { "only the chassis", true, false, chassisPlane },
        { "neither", false, false, quad },
    };

    for (const auto& c : cases)
    {
        DisplayCompositionRig rig;
        auto& board = rig.board();
        board.chassis = c.chassisGlass ? glassPackage (scratch, "chassis/", board.canvas, "fx-readout", chassisPlane)
                                       : std::make_shared<Package>();
        const auto pedalView = c.pedalGlass ? glassPackage (scratch, "pedal/", { 64, 48 }, "fx-readout", pedalPlane)
                                            : std::make_shared<const Package>();
        board.pedals[1].view = pedalView;

        juce::Label readout ({}, "12 DB");
        rig.add (readout, "fx-readout", "TXT-020", { 0, 0, 20, 10 }, quad);
        // The pedal is moved before adopt, so the composition restarts and ticks at the same
        // positions.
        rig.positions[1] += 2;
        rig.adopt();
        ASSERT_TRUE (rig.tick().isEmpty()) << c.name;

        auto request = rig.takeRequest();
        ASSERT_TRUE (request.has_value()) << c.name;
        // A package without optics adds no part, so the four cases expect 2, 1, 1 and 0 parts.
        ASSERT_EQ (request->parts.size(), (size_t) (c.chassisGlass ? 1 : 0) + (c.pedalGlass ? 1 : 0)) << c.name;
        if (c.chassisGlass)
            EXPECT_EQ (request->parts.front().package.lock(), board.chassis) << c.name << ": chassis first";
        if (c.pedalGlass)
            EXPECT_EQ (request->parts.back().offset, juce::Point<int> (81, 40)) << c.name;

        {
            // takeRequest emptied the worker's slot, and the job finds its work only there. The
            // block ends the lock before runJob, which takes the same mutex.
            const std::scoped_lock lock (rig.worker->mutex);
            rig.worker->pendingCompose = std::move (request);
        }
        const auto output = rig.runJob();
        ASSERT_TRUE (output.has_value()) << c.name;
        ASSERT_TRUE (output->error.isEmpty()) << c.name << ": " << output->error;
        ASSERT_EQ (output->patches.size(), 1u) << c.name;
        // With glass the patch covers the whole glass plane, which is larger than the display.
        // Without glass it covers just the quad.
        EXPECT_EQ (output->patches[0].bounds, c.expectedBounds) << c.name;
        EXPECT_EQ (output->patches[0].image.getBounds().getWidth(), c.expectedBounds.getWidth()) << c.name;
        EXPECT_EQ (output->positions, rig.positions) << c.name;
    }
}

// Drives the job directly on the test's thread, without a composition or the pool, so each post is
// followed by exactly one run with a predictable result.
struct JobRig : ::testing::Test
{
    /** Posts as the composition does, with the job left to the test. */
    void post (std::uint64_t generation, std::vector<Worker::Input> inputs, std::vector<Worker::OpticalPart> parts = {})
    {
        // The request, the newest generation and the busy flag change under one lock, since the
        // job reads them together to decide whether its work is still wanted.
        const std::scoped_lock lock (worker->mutex);
        worker->pendingCompose = Worker::Request { generation, std::move (inputs), positions, std::move (parts) };
        worker->latestCompose = generation;
        worker->composeBusy = true;
    }

    std::optional<Worker::Output> run()
    {
        EffectsCompositionJob job (worker);
        job();
        const std::scoped_lock lock (worker->mutex);
        // The job itself must clear the flag even when it publishes nothing, or later posts would
        // wait for a job that has already ended.
        EXPECT_FALSE (worker->composeBusy);
        auto output = std::move (worker->output);
        // Moving out of an optional leaves it engaged, so without the reset the next run would
        // seem to publish again.
        worker->output.reset();
        return output;
    }

    std::shared_ptr<Worker> worker = std::make_shared<Worker>();
    EffectsPositions positions { 128, 388, 648, 908, 1168 };
    const DisplayPlane plane = DisplayPlane::fromQuad ("readout", { { { 5, 7 }, { 25, 8 }, { 24, 19 }, { 6, 18 } } },
                                                       { 64, 48 });
    const juce::Image first = capture (20, 12, juce::Colours::orange);
    const juce::Image second = capture (20, 12, juce::Colours::teal);
};

// Four posts of one generation publish three times: the first picture, the changed picture and the
// empty list. Only the repeat in between stays silent.
TEST_F (JobRig, UnchangedPixelsReuseThePatchAndPublishNothing)
{
    post (1, { { plane, first } });
    const auto published = run();
    ASSERT_TRUE (published.has_value());
    EXPECT_TRUE (samePictures (published->patches[0].image, projectContent (plane, first, {})));

    // The copy has its own storage, so the match has to be found by comparing pixels, not image
    // identity.
    post (1, { { plane, first.createCopy() } });
    EXPECT_FALSE (run().has_value());

    post (1, { { plane, second } });
    const auto changed = run();
    ASSERT_TRUE (changed.has_value());
    EXPECT_TRUE (samePictures (changed->patches[0].image, projectContent (plane, second, {})));

    // One display fewer is a change even with the rest reused.
    post (1, {});
    const auto emptied = run();
    ASSERT_TRUE (emptied.has_value());
    EXPECT_TRUE (emptied->patches.empty());
    EXPECT_EQ (worker->outputsPublished.load(), 3u);
}

// The same picture that was silent within one generation must be published again in the next,
// since a restarted composition has no patches to keep.
TEST_F (JobRig, ANewGenerationStartsWithAnEmptyCache)
{
    post (1, { { plane, first } });
    ASSERT_TRUE (run().has_value());

    post (2, { { plane, first } });
    const auto output = run();
    ASSERT_TRUE (output.has_value()) << "the cache belonged to the old generation";
    EXPECT_EQ (output->generation, 2u);
    EXPECT_EQ (worker->cacheGeneration, 2u);
}

TEST_F (JobRig, SupersededOrStoppedWorkPublishesNothing)
{
    post (1, { { plane, first } });
    // post has just made generation 1 the newest, so raising the number afterwards imitates a
    // later request that overtook this one.
    worker->latestCompose = 2;
    EXPECT_FALSE (run().has_value());

    post (3, { { plane, first } });
    worker->stopping = true;
    EXPECT_FALSE (run().has_value());
    // The count confirms that nothing was published at all, beyond the output slot being empty
    // after each run.
    EXPECT_EQ (worker->outputsPublished.load(), 0u);
}

TEST_F (JobRig, AReleasedPackageLeavesItsDisplaysWithoutGlass)
{
    ScratchFolder scratch;
    auto lit = glassPackage (scratch, {}, { 64, 48 }, "readout", { 4, 6, 24, 14 });
    Worker::OpticalPart part { lit, {} };
    // A part refers to its package weakly, so this drops the last owner. The job then has to
    // compose the display without glass and must not fail.
    lit.reset();

    post (1, { { plane, first } }, { part });
    const auto output = run();
    ASSERT_TRUE (output.has_value());
    EXPECT_EQ (output->patches[0].bounds, plane.bounds);
    EXPECT_TRUE (samePictures (output->patches[0].image, projectContent (plane, first, {})));
}

TEST_F (JobRig, PostingStartsOneJobOnTheEffectsPool)
{
    // Both posts have the same generation, so only the pixels tell them apart. Whether one job or
    // two handle them, the second picture must be the one left at the end.
    EffectsCompositionJob::post (worker, Worker::Request { 1, { { plane, first } }, positions, {} });
    EffectsCompositionJob::post (worker, Worker::Request { 1, { { plane, second } }, positions, {} });

    // The job publishes the newest request; poll until it is done.
    for (int i = 0; i < 500; ++i)
    {
        {
            // The lock is released before the sleep, because the job needs the mutex to finish.
            // The polling gives up after about 5 seconds.
            const std::scoped_lock lock (worker->mutex);
            if (! worker->composeBusy)
                break;
        }
        juce::Thread::sleep (10);
    }

    const std::scoped_lock lock (worker->mutex);
    ASSERT_FALSE (worker->composeBusy);
    ASSERT_TRUE (worker->output.has_value());
    EXPECT_TRUE (samePictures (worker->output->patches.back().image, projectContent (plane, second, {})));
}
} // namespace

namespace
{
/** Waits until no composition job of the worker is queued or running. */
bool settles (Worker& worker)
{
    // The flag is read under the lock, which is dropped before each sleep so that the job can
    // clear it. The limit is about 5 seconds, and false then means that the job never finished.
    for (int i = 0; i < 1000; ++i)
    {
        {
            const std::scoped_lock lock (worker.mutex);
            if (! worker.composeBusy)
                return true;
        }
        juce::Thread::sleep (5);
    }
    return false;
}
} // namespace

// How many outputs are taken depends on timing, so the test checks only what must hold for each
// interleaving: generations never go backwards, the worker comes to rest, and it is freed at the
// end.
TEST (EffectsCompositionThreads, RequestsAndTakesRaceTheJobAndStoppingEndsIt)
{
    // A tick-like thread posts requests of rising generations, some with new
    // pixels, and takes outputs as the session's timer does, while the job
    // runs on the effects pool; then the session goes away mid-job.
    auto worker = std::make_shared<Worker>();
    const auto plane = DisplayPlane::fromQuad ("readout", { { { 5, 7 }, { 60, 8 }, { 58, 40 }, { 6, 42 } } }, { 64, 48 });
    const std::array<juce::Image, 3> pictures { capture (120, 70, juce::Colours::orange), capture (120, 70, juce::Colours::teal),
                                                capture (120, 70, juce::Colours::plum) };
    const EffectsPositions positions { 128, 388, 648, 908, 1168 };

    std::uint64_t generation = 1;
    std::uint64_t newestTaken = 0;
    for (int i = 0; i < 300; ++i)
    {
        // Rises at i = 0, 25 and so on up to 275, which is 12 times, so the loop starts posting at
        // generation 2 and ends at 13.
        if (i % 25 == 0)
            ++generation;
        EffectsCompositionJob::post (worker, Worker::Request { generation, { { plane, pictures[(size_t) i % 3] } },
                                                               positions, {} });

        std::optional<Worker::Output> output;
        {
            // Swapping with an empty optional takes the output and clears the slot in one short
            // step under the lock.
            const std::scoped_lock lock (worker->mutex);
            output.swap (worker->output);
        }
        if (output)
        {
            EXPECT_LE (output->generation, generation);
            EXPECT_GE (output->generation, newestTaken) << "an older generation published after a newer one";
            newestTaken = output->generation;
        }
        // Sleeping only on each seventh pass mixes bursts of posts, which replace one another,
        // with gaps in which the job can finish.
        if (i % 7 == 0)
            juce::Thread::sleep (1);
    }

    ASSERT_TRUE (settles (*worker));
    {
        const std::scoped_lock lock (worker->mutex);
        // The slot may well be empty if the loop took the last output. Whatever is still there
        // must belong to the last generation.
        if (worker->output)
            EXPECT_EQ (worker->output->generation, generation);
    }

    // Destruction while a job runs: the job keeps the worker alive and
    // publishes nothing.
    EffectsCompositionJob::post (worker, Worker::Request { generation + 1, { { plane, pictures[0] } }, positions, {} });
    // Raised before the slots are emptied, so that a job still running is already told to stop
    // when its request disappears.
    worker->stopping = true;
    {
        const std::scoped_lock lock (worker->mutex);
        worker->pendingCompose.reset();
        worker->output.reset();
    }
    // A weak reference watches the worker without keeping it alive. Once the test's own pointer is
    // reset, a job still in flight is the only owner left.
    const std::weak_ptr<Worker> left = worker;
    worker.reset();
    for (int i = 0; i < 1000 && ! left.expired(); ++i)
        juce::Thread::sleep (5);
    EXPECT_TRUE (left.expired()) << "the last job frees the worker";
}
