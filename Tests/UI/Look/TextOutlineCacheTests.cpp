// The look's store of text outlines: built once per key, rebuilt for anything
// that changes the outline, and bounded however many texts pass through it.

#include "UI/Look/TextOutlineCache.h"

#include <gtest/gtest.h>

namespace
{
using vornith::ui::TextOutlineCache;

// The width serves as a tag: each test passes its own number and reads it back from the bounds,
// which tells which builder made an outline. The list holds that one path, so index 0 is the place
// to look.
TextOutlineCache::Outlines barOutlineOf (float width)
{
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, width, 1.0f);
    return { path };
}

// Changing one member of a copy of this key is how the tests get their other keys, so the key
// itself stays const.
const TextOutlineCache::Key base { 0, "CUTOFF", { 1.5f, 2.0f, 40.0f, 12.0f }, 36, 9.0f, 1.25f };

TEST (TextOutlineCache, BuildsAnOutlineOnceAndReturnsItAfterwards)
{
    TextOutlineCache cache;
    int built = 0;
    const auto make = [&] { ++built; return barOutlineOf (3.0f); };

    const auto& first = cache.get (base, make);
    const auto& again = cache.get (base, make);

    EXPECT_EQ (built, 1);
    // Comparing addresses rather than contents means that an equal copy, or an outline rebuilt in
    // another place, would not pass.
    EXPECT_EQ (&first, &again);
    ASSERT_EQ (again.size(), 1u);
    EXPECT_EQ (again[0].getPath().getBounds().getWidth(), 3.0f);
}

TEST (TextOutlineCache, EveryPartOfTheKeyTellsOutlinesApart)
{
    struct Case
    {
        const char* what;
        TextOutlineCache::Key key;
    };
    // Copies the base key and lets the caller alter that copy, so a case differs from the base in
    // a single member.
    auto with = [] (auto change) { auto key = base; change (key); return key; };
    const Case cases[] {
        { "kind", with ([] (auto& k) { k.kind = 1; }) },
        { "text", with ([] (auto& k) { k.text = "CUTOFF "; }) },
        { "place", with ([] (auto& k) { k.area = k.area.translated (0.25f, 0.0f); }) },
        { "box", with ([] (auto& k) { k.area = k.area.withHeight (13.0f); }) },
        { "justification", with ([] (auto& k) { k.justification = 33; }) },
        { "size", with ([] (auto& k) { k.size = 10.0f; }) },
        { "pixel scale", with ([] (auto& k) { k.pixelScale = 2.0f; }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new cache for each case keeps the count at the end exact: the base and one variant
        // make 2.
        TextOutlineCache cache;
        cache.get (base, [] { return barOutlineOf (3.0f); });
        const auto& other = cache.get (c.key, [] { return barOutlineOf (5.0f); });

        EXPECT_EQ (other[0].getPath().getBounds().getWidth(), 5.0f);
        // The three builders give widths 3, 5 and 7. Reading 3 here proves that the variant
        // neither replaced the base entry nor caused it to be built again.
        EXPECT_EQ (cache.get (base, [] { return barOutlineOf (7.0f); })[0].getPath().getBounds().getWidth(), 3.0f);
        EXPECT_EQ (cache.size(), 2u);
    }
}

TEST (TextOutlineCache, StaysBoundedWhenTextsKeepChanging)
{
    TextOutlineCache cache;
    auto key = base;

    // Three times the capacity makes the store overflow repeatedly, and the extra 5 stops the run
    // away from a multiple of the capacity.
    for (int i = 0; i < (int) TextOutlineCache::capacity * 3 + 5; ++i)
    {
        key.text = juce::String (i);
        const auto& outlines = cache.get (key, [i] { return barOutlineOf ((float) i + 1.0f); });
        // Each number is a new text and so a new key; a stale outline would show the width of an
        // earlier i. The added 1 keeps the first bar from having no width.
        ASSERT_EQ (outlines[0].getPath().getBounds().getWidth(), (float) i + 1.0f);
        ASSERT_LE (cache.size(), TextOutlineCache::capacity);
    }
}
} // namespace
