/*
 * Checks the built-in one-shot table row by row, then the library listing, the lookup by digest
 * and the choice of root folder. The lookup and listing tests rely on the table's order and its
 * lower-case digests, which the first test pins down. The root is read from an environment
 * variable, which the second test changes for the whole process and puts back at the end.
 */
#include "SamplesTestSupport.h"

#include "State/Samples/FactoryOneShots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

using vornith::state::factoryOneShots;

TEST (FactoryOneShots, TableShapeCategoriesAndOrder)
{
    // The counts add up to 105 rows. Comparing whole maps also catches a category that is missing
    // or new, so adding a sound means changing its number here.
    const std::map<std::string, int> expected { { "Bass", 12 },   { "Bells", 5 },  { "Brass & Sax", 6 },
                                                { "Guitars & Plucked Strings", 3 }, { "Keys & Plucks", 27 },
                                                { "Leads", 20 },  { "Organs", 5 }, { "Pads", 9 },
                                                { "Strings", 8 },  { "Synths", 7 }, { "Woodwinds", 3 } };
    std::map<std::string, int> counted;
    std::set<std::string> digests, names;
    std::string previousCategory;

    for (const auto& row : factoryOneShots)
    {
        const std::string digest (row.digest), name (row.name), category (row.category), path (row.path);
        SCOPED_TRACE (name);
        ++counted[category];
        // insert reports false for a value already in the set, so a repeated digest or name fails
        // at its second row.
        EXPECT_TRUE (digests.insert (digest).second);
        EXPECT_TRUE (names.insert (name).second);
        EXPECT_EQ (digest.size(), 64u);
        EXPECT_EQ (digest.find_first_not_of ("0123456789abcdef"), std::string::npos);
        EXPECT_GE (name.size(), 8u);
        EXPECT_LE (name.size(), 32u);
        EXPECT_NE (name.find (" - "), std::string::npos);
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        EXPECT_EQ (path.rfind (category + "/", 0), 0u);
        // The search starts just past the category's slash: for "Bass" that slash is at 4 and the
        // search begins at 5.
        EXPECT_EQ (path.find ('/', category.size() + 1), std::string::npos) << "one folder level";
        EXPECT_EQ (path.substr (path.size() - 4), ".wav");
        // The empty starting value sorts before any category, so the first row passes, and equal
        // neighbours are allowed within a group.
        EXPECT_LE (previousCategory, category) << "grouped, categories in alphabetical order";
        previousCategory = category;
    }
    EXPECT_EQ (counted, expected);

    const auto entries = vornith::state::oneShotLibraryEntries();
    // Stops here on a mismatch, so front and back are not called on an empty listing.
    ASSERT_EQ (entries.size(), factoryOneShots.size());
    EXPECT_EQ (entries.front().key, factoryOneShots.front().digest);
    EXPECT_EQ (entries.back().category, "Woodwinds");
}

TEST (FactoryOneShots, KeysMatchExactlyAndTheRootFollowsTheEnvironment)
{
    const juce::String digest (factoryOneShots[3].digest);
    // Compares addresses: the lookup has to return the table's own row, not a copy.
    EXPECT_EQ (vornith::state::findFactoryOneShot (digest), &factoryOneShots[3]);
    // This needs a digest with at least one letter, since upper-casing digits changes nothing.
    EXPECT_EQ (vornith::state::findFactoryOneShot (digest.toUpperCase()), nullptr) << "letter case matters";
    EXPECT_EQ (vornith::state::findFactoryOneShot (digest.dropLastCharacters (1)), nullptr);

    const char* previous = std::getenv ("QUARMELO_ONESHOT_LIBRARY");
    // Copied because setenv may invalidate the pointer from getenv. Later, previous is only tested
    // for null, to tell an unset variable from an empty one.
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv ("QUARMELO_ONESHOT_LIBRARY", "/tmp/factory-shots", 1);
    EXPECT_EQ (vornith::state::oneShotLibraryRoot(), juce::File ("/tmp/factory-shots"));
    ::setenv ("QUARMELO_ONESHOT_LIBRARY", "relative/shots", 1);
    EXPECT_EQ (vornith::state::oneShotLibraryRoot(), juce::File()) << "a relative folder means none";
    ::setenv ("QUARMELO_ONESHOT_LIBRARY", "", 1);
    EXPECT_TRUE (vornith::state::oneShotLibraryRoot().isAbsolutePath (vornith::state::oneShotLibraryRoot().getFullPathName()));
    EXPECT_TRUE (vornith::state::oneShotLibraryRoot().getFullPathName().endsWith ("OneShots"));
    // The checks above are EXPECTs, so a failing one still reaches this restore.
    if (previous != nullptr)
        ::setenv ("QUARMELO_ONESHOT_LIBRARY", kept.c_str(), 1);
    else
        ::unsetenv ("QUARMELO_ONESHOT_LIBRARY");
}
