/*
 * Checks the built-in recipes, the registry that runs generator parts over a skins root, and the
 * argument checks of the write command. The registry tests register lambdas as parts, run them
 * with a job whose root lies in a scratch folder, and read back the recorded calls or the error
 * text. Their expected strings spell out the recipe ids in the order the first test pins down.
 */
#include "SkinParts.h"
#include "TestFolders.h"
#include "WriteCommand.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::skinart;

struct SkinRootPartsTest : ::testing::Test
{
    quarmelo::test::ScratchFolder scratch;
    juce::File root() const { return scratch.child ("skins"); }
};

TEST (SkinArtworkRecipes, TheBuiltInSkinsComeInTheProductsOrderWithTheirFormats)
{
    const auto& recipes = builtInSkinRecipes();
    // Stops here on another count, since the lines below index the recipes directly.
    ASSERT_EQ (recipes.size(), 3u);
    EXPECT_EQ (recipes[0].id, "silver-console");
    EXPECT_EQ (recipes[0].displayName, "Zivare Viduvor");
    EXPECT_EQ (recipes[0].mainFormat, MainPageFormat::artPackage);
    EXPECT_EQ (recipes[1].id, "ember-walnut");
    EXPECT_EQ (recipes[1].mainFormat, MainPageFormat::pngFiles);
    EXPECT_EQ (recipes[2].id, "black-console");
    EXPECT_EQ (recipes[2].mainFormat, MainPageFormat::tiltedArtPackage);
    EXPECT_EQ (recipes[2].effectsFormat, EffectsPageFormat::version1);
    EXPECT_TRUE (sampleExpansionRecipe().id.startsWith ("expansion.trelm."));
    // The seed is compared with the first recipe only; the material below is compared with all
    // three.
    EXPECT_NE (sampleExpansionRecipe().seed, recipes[0].seed);
    // Its own pixels: a material none of the built-in skins is made of.
    for (const auto& recipe : recipes)
        EXPECT_NE (sampleExpansionRecipe().material, recipe.material) << recipe.id;
}

TEST_F (SkinRootPartsTest, SkinPartsRunForEverySkinInOrderThenRootPartsOnce)
{
    juce::StringArray calls;
    SkinPartRegistry parts;
    // Notes whether the skin's folder is there when its first part runs, so the expected string
    // also proves that the registry creates it beforehand.
    parts.addSkinPart ("main", [&] (const SkinRootJob& job, const SkinRecipe& recipe) {
        calls.add ("main " + recipe.id + (job.skinFolder (recipe).isDirectory() ? "" : " (no folder)"));
        return juce::Result::ok();
    });
    parts.addSkinPart ("effects", [&] (const SkinRootJob&, const SkinRecipe& recipe) {
        calls.add ("effects " + recipe.id);
        return juce::Result::ok();
    });
    parts.addRootPart ("inventory", [&] (const SkinRootJob&) {
        calls.add ("inventory");
        return juce::Result::ok();
    });

    SkinRootJob job;
    job.root = root();
    ASSERT_TRUE (parts.run (job, builtInSkinRecipes()).wasOk());
    // Skins form the outer loop and parts the inner one: three skins times two parts, then one
    // root part, makes seven calls.
    EXPECT_EQ (calls.joinIntoString ("|"), "main silver-console|effects silver-console|main ember-walnut|"
                                           "effects ember-walnut|main black-console|effects black-console|inventory");
}

TEST_F (SkinRootPartsTest, AFailingPartStopsTheRunAndNamesItselfAndTheSkin)
{
    bool rootPartRan = false;
    SkinPartRegistry parts;
    // Fails on the second of three skins, so one skin has already passed and one must not be
    // started.
    parts.addSkinPart ("main", [] (const SkinRootJob&, const SkinRecipe& recipe) {
        return recipe.id == "ember-walnut" ? juce::Result::fail ("Frame 3 is outside the canvas")
                                           : juce::Result::ok();
    });
    parts.addRootPart ("inventory", [&] (const SkinRootJob&) {
        rootPartRan = true;
        return juce::Result::ok();
    });

    SkinRootJob job;
    job.root = root();
    const auto result = parts.run (job, builtInSkinRecipes());
    EXPECT_EQ (result.getErrorMessage(), "ember-walnut main: Frame 3 is outside the canvas");
    EXPECT_FALSE (rootPartRan);
    // The third skin's folder is missing because the run ended at the failure instead of
    // collecting errors and going on.
    EXPECT_FALSE (job.skinFolder (builtInSkinRecipes()[2]).exists());
}

TEST (SkinArtworkWriteCommand, RefusesArgumentsThatDoNotMakeAJob)
{
    // From the third entry on, --out is given, so the refusal comes from the scale (zero, above
    // one, negative, not a number) or from the stray option.
    const std::vector<juce::StringArray> refused {
        {},
        { "--scale", "0.25" },
        { "--out", "/nonexistent-never-written", "--scale", "0" },
        { "--out", "/nonexistent-never-written", "--scale", "1.5" },
        { "--out", "/nonexistent-never-written", "--scale", "-0.25" },
        { "--out", "/nonexistent-never-written", "--scale", "quarter" },
        { "--out", "/nonexistent-never-written", "--colour" },
    };
    for (const auto& arguments : refused)
        EXPECT_EQ (runWriteCommand (arguments), 2) << arguments.joinIntoString (" ");
    EXPECT_FALSE (juce::File ("/nonexistent-never-written").exists());
}
} // namespace
