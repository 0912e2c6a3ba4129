/*
 * Checks the word encoding of a drawn shape and the slot that passes shapes from writers to a
 * reader. Most test shapes are built from a number, the stamp, which can be read back from the
 * first point, so a copy can be tested for consistency without knowing which publication it came
 * from. The slot's generation rises by 2 with each publication; the reader keeps the generation it
 * last applied and takes a shape when the slot has a newer one. Single-threaded tests fix these
 * rules, then two writers run against a reader.
 */
#include "DSP/Modulation/ShapeExchange.h"
#include "DSP/Modulation/ShapeWords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
using vornith::dsp::mod::decodeShapeWords;
using vornith::dsp::mod::EditableShape;
using vornith::dsp::mod::encodeShapeWords;
using vornith::dsp::mod::sanitizeShape;
using vornith::dsp::mod::shapeWordCount;
using vornith::dsp::mod::ShapeWords;
using vornith::state::ShapeExchange;

/** A shape whose every field is derived from one stamp, so a copy mixing two
    publications is recognised: no single stamp explains it. */
EditableShape stampedShape (std::uint32_t stamp)
{
    EditableShape shape;
    shape.count = 33;
    // The last three digits of the stamp become y and the three before them the curve: 123457
    // gives 0.457 and 0.123. A stamp must stay below 1,000,000 to be read back.
    const float y = (float) (stamp % 1000u) / 1000.0f;
    const float curve = (float) ((stamp / 1000u) % 1000u) / 1000.0f;
    for (std::size_t i = 0; i < EditableShape::maximumPoints; ++i)
        shape.points[i] = { (float) i / 32.0f, i % 2 == 0 ? y : -y, i % 2 == 0 ? curve : -curve, (std::int32_t) (stamp & 1u) };
    shape.timeGrid = stamp % 65u;
    shape.valueGrid = (stamp / 65u) % 65u;
    shape.baseline = stamp % 7u;
    shape.baselineMode = stamp % 4u;
    shape.baselineLevel = -y;
    shape.baselineWidth = 0.01f + (float) (stamp % 40u) * 0.01f;
    return sanitizeShape (shape);
}

std::uint32_t stampOf (const EditableShape& shape)
{
    // Point 0 has an even index, so its y and curve were stored without a sign change. Rounding
    // removes the float error, which truncation could turn into a wrong digit.
    const auto y = (std::uint32_t) std::lround (shape.points[0].y * 1000.0f);
    const auto curve = (std::uint32_t) std::lround (shape.points[0].curve * 1000.0f);
    return y + 1000u * curve;
}

TEST (ShapeWords, LayoutIsPointsThenTrailerIn139Words)
{
    EditableShape shape = stampedShape (123457);
    shape.points[5].hold = -7; // any bits survive the words, sanitising comes later
    const ShapeWords words = encodeShapeWords (shape);

    // 33 points of 4 words plus 7 trailer words. The size is asserted because the checks below
    // index up to word 138.
    ASSERT_EQ (words.size(), 139u);
    EXPECT_EQ (words[0], std::bit_cast<std::uint32_t> (shape.points[0].x));
    EXPECT_EQ (words[5 * 4 + 1], std::bit_cast<std::uint32_t> (shape.points[5].y));
    EXPECT_EQ (words[5 * 4 + 2], std::bit_cast<std::uint32_t> (shape.points[5].curve));
    EXPECT_EQ (words[5 * 4 + 3], (std::uint32_t) -7);
    EXPECT_EQ (words[132], shape.count);
    EXPECT_EQ (words[133], shape.timeGrid);
    EXPECT_EQ (words[134], shape.valueGrid);
    EXPECT_EQ (words[135], shape.baseline);
    EXPECT_EQ (words[136], shape.baselineMode);
    EXPECT_EQ (words[137], std::bit_cast<std::uint32_t> (shape.baselineLevel));
    EXPECT_EQ (words[138], std::bit_cast<std::uint32_t> (shape.baselineWidth));
}

TEST (ShapeWords, RoundTripIsExactForShapesAndForAnyWords)
{
    for (std::uint32_t stamp : { 0u, 1u, 999999u, 424242u })
    {
        const auto shape = stampedShape (stamp);
        EXPECT_TRUE (decodeShapeWords (encodeShapeWords (shape)) == shape) << stamp;
    }
    std::mt19937 random (99);
    for (int trial = 0; trial < 200; ++trial)
    {
        ShapeWords words;
        for (auto& w : words)
            w = random();
        // Words are compared, not shapes, because a NaN field does not equal itself. Neither
        // direction may sanitise, or random bits would not survive the trip.
        EXPECT_EQ (encodeShapeWords (decodeShapeWords (words)), words); // NaN payloads included
    }
}

TEST (ShapeExchange, NewSlotHoldsTheDefaultShapeAtGenerationTwo)
{
    ShapeExchange slot;
    EXPECT_EQ (slot.generation(), 2u);
    EXPECT_TRUE (slot.publishedShape() == sanitizeShape (EditableShape {}));

    // 0 stands for nothing applied yet, so even the default shape at generation 2 counts as new.
    std::uint32_t applied = 0;
    EditableShape taken = stampedShape (5);
    ASSERT_TRUE (slot.takeIfNewer (applied, taken));
    EXPECT_EQ (applied, 2u);
    EXPECT_TRUE (taken == sanitizeShape (EditableShape {}));

    // Nothing new: the reader keeps what it has.
    EditableShape untouched = stampedShape (6);
    EXPECT_FALSE (slot.takeIfNewer (applied, untouched));
    EXPECT_TRUE (untouched == stampedShape (6));
}

TEST (ShapeExchange, ConditionalPublishFollowsTheGenerationRule)
{
    ShapeExchange slot;
    const auto a = stampedShape (11), b = stampedShape (22), c = stampedShape (33);

    // The second argument is the generation the writer last saw; publishing succeeds only while
    // that is still the current one.
    EXPECT_TRUE (slot.tryPublish (a, 2));
    EXPECT_EQ (slot.generation(), 4u);
    EXPECT_FALSE (slot.tryPublish (b, 2)); // stale view: refused, nothing written
    EXPECT_EQ (slot.generation(), 4u);
    EXPECT_TRUE (slot.publishedShape() == a);
    EXPECT_TRUE (slot.tryPublish (c, 4));
    EXPECT_EQ (slot.generation(), 6u);

    // A preset load publishes unconditionally and makes the editor's view stale.
    slot.publish (b);
    EXPECT_EQ (slot.generation(), 8u);
    EXPECT_FALSE (slot.tryPublish (a, 6));
    EXPECT_TRUE (slot.publishedShape() == b);
}

TEST (ShapeExchange, WritersSanitiseAndTheReaderTakesTheNewestShape)
{
    ShapeExchange slot;
    EditableShape messy;
    messy.count = 1;
    messy.points[0] = { 0.4f, 0.7f, 0.0f, 0 };
    messy.points[1] = {};
    messy.timeGrid = (std::uint32_t) -1;
    slot.publish (messy);
    slot.publish (stampedShape (77)); // two publications before the audio thread looks

    // The reader starts as if it had applied the default shape. Two publications move the
    // generation from 2 to 6, and one take returns the newest shape, passing over the one at 4.
    std::uint32_t applied = 2;
    EditableShape taken;
    ASSERT_TRUE (slot.takeIfNewer (applied, taken));
    EXPECT_EQ (applied, 6u);
    EXPECT_TRUE (taken == stampedShape (77));

    slot.publish (messy);
    ASSERT_TRUE (slot.takeIfNewer (applied, taken));
    // The single point is completed by a second at the same level, and the time grid, which
    // wrapped from -1 to the largest unsigned value, is clamped to 64.
    EXPECT_EQ (taken.count, 2u);
    EXPECT_EQ (taken.timeGrid, 64u);
    EXPECT_EQ (taken.points[1].y, 0.7f);
}

bool isWholeStampedShape (const EditableShape& shape)
{
    // The stamp read from point 0 rebuilds the whole shape, so a differing field from another
    // publication breaks the equality.
    return shape == stampedShape (stampOf (shape));
}

TEST (ShapeExchange, ReaderNeverTakesATornShapeWhileTwoWritersPublish)
{
    // The check below recognises a copy that mixes two publications.
    ShapeWords mixed = encodeShapeWords (stampedShape (2));
    const ShapeWords later = encodeShapeWords (stampedShape (40003));
    // Word 70 is the curve of point 17 (17 * 4 + 2), so the copy changes stamps in the middle of a
    // point while point 0 still reads as stamp 2.
    std::copy (later.begin() + 70, later.end(), mixed.begin() + 70);
    ASSERT_FALSE (isWholeStampedShape (decodeShapeWords (mixed)));
    ASSERT_TRUE (isWholeStampedShape (stampedShape (40003)));

    ShapeExchange slot;
    slot.publish (stampedShape (500000)); // generation 4
    constexpr std::uint32_t publicationsPerWriter = 20000;
    std::atomic<bool> writersDone { false };

    auto writer = [&slot] (std::uint32_t firstStamp)
    {
        // Steps of 2 give one writer even stamps and the other odd ones, up to 39999, well inside
        // the range stampOf can recover.
        for (std::uint32_t k = 0; k < publicationsPerWriter; ++k)
            slot.publish (stampedShape (firstStamp + 2 * k));
    };

    // Plain counters are enough: only the reader thread changes them, and the main thread looks at
    // them after joining it.
    std::size_t takes = 0, torn = 0, backwards = 0;
    std::thread reader ([&]
    {
        std::uint32_t applied = 0, lastApplied = 0;
        EditableShape shape;
        auto readOnce = [&]
        {
            if (! slot.takeIfNewer (applied, shape))
                return;
            ++takes;
            if (! isWholeStampedShape (shape))
                ++torn;
            // Generations of taken shapes must grow strictly and be even, as each finished
            // publication adds 2.
            if (applied <= lastApplied || (applied & 1u) != 0)
                ++backwards;
            lastApplied = applied;
        };
        while (! writersDone.load (std::memory_order_acquire))
            readOnce();
        // The flag is set after both writers have been joined, and this acquire pairs with that
        // release, so one more read can still pick up the final publication.
        readOnce();
    });

    std::thread evenWriter (writer, 0u);
    std::thread oddWriter (writer, 1u);
    evenWriter.join();
    oddWriter.join();
    writersDone.store (true, std::memory_order_release);
    reader.join();

    EXPECT_EQ (torn, 0u);
    EXPECT_EQ (backwards, 0u);
    EXPECT_GT (takes, 1u);
    // 40000 publications add 2 each to generation 4, giving 80004.
    EXPECT_EQ (slot.generation(), 4u + 4u * publicationsPerWriter);

    // The last publication is what the reader ends with.
    std::uint32_t applied = 0;
    EditableShape last;
    ASSERT_TRUE (slot.takeIfNewer (applied, last));
    // Which writer finishes last varies from run to run, so the slot's own shape is the reference.
    EXPECT_TRUE (last == slot.publishedShape());
}
} // namespace
