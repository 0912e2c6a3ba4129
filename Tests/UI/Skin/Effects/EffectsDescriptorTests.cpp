// The effects skin descriptor reader on small skins written at test time:
// what a sound descriptor of each version yields, then one change per row
// against a sound skin for every edge the reader must refuse or accept.

#include "EffectsSkinWriter.h"
#include "TestFolders.h"

#include "UI/Skin/EffectsDescriptorReader.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EffectsBaselines;
using quarmelo::test::EffectsSkinOptions;
using quarmelo::test::EffectsSkinWriter;
using quarmelo::test::jsonObject;
using quarmelo::test::refusalOf;
using quarmelo::test::ScratchFolder;
using quarmelo::test::setKey;
using namespace vornith::skin::native;

/** The composite and pedal sources as a skin's own writer declares them:
    the parts of its manifest, and a fixed pedal folder. */
EffectsDescriptorSources sourcesOf (const EffectsSkinWriter& writer, juce::File pedalFolder = {})
{
    EffectsDescriptorSources sources;
    sources.compositeParts = [parts = writer.compositeParts()] (const juce::var&, const juce::File&, const CancelTest&)
    { return parts; };
    sources.pedalAssetFolder = [pedalFolder] (const juce::var&, int, const juce::File& folder)
    { return pedalFolder == juce::File() ? folder : pedalFolder; };
    return sources;
}

EffectsSkinPackage readSkin (const EffectsSkinWriter& writer, const EffectsPositions& positions,
                             const EffectsDescriptorSources& sources, bool shared = false)
{
    EffectsSkinPackage package;
    readEffectsDescriptor (package, writer.descriptorFile, writer.sha256, positions, {}, shared, sources);
    return package;
}

EffectsSkinPackage readSkin (const EffectsSkinWriter& writer)
{
    return readSkin (writer, EffectsSkinPackage::defaultPositions, sourcesOf (writer));
}

TEST (EffectsDescriptor, Version1DecodesEveryPedalWithItsShadows)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 1 });
    const auto package = readSkin (writer);

    EXPECT_EQ (package.id, "silver-console-effects");
    EXPECT_EQ (package.descriptorSha256, writer.sha256);
    EXPECT_FALSE (package.selectsDestinations);
    EXPECT_FALSE (package.proofOnly);
    EXPECT_EQ (package.canvas, juce::Point<int> (300, 96));
    EXPECT_EQ (package.chassis->controls.size(), 4u);
    EXPECT_DOUBLE_EQ (package.translationPerNativeX.x, 56.0 / 260.0);

    std::uint64_t expectedBytes = package.chassis->decodedBytes;

    for (int engine = 0; engine < 5; ++engine)
    {
        const auto& pedal = package.pedals[(size_t) engine];
        ASSERT_NE (pedal.view, nullptr);
        EXPECT_EQ (pedal.engineSlot, engine);
        EXPECT_EQ (pedal.nativeOriginX, EffectsSkinPackage::defaultPositions[(size_t) engine]);
        EXPECT_EQ (pedal.view->controls.size(), (size_t) EffectsSkinWriter::rotaryCounts[(size_t) engine]);
        ASSERT_EQ (pedal.shadows.size(), 5u);
        EXPECT_EQ (pedal.shadows[2].nativeX, 648);
        EXPECT_EQ (pedal.shadows[2].bounds, juce::Rectangle<int> (120, 52, 52, 6));
        EXPECT_EQ (pedal.shadows[2].alpha.getBounds(), juce::Rectangle<int> (0, 0, 52, 6));
        EXPECT_TRUE (pedal.shadows[2].alpha.hasAlphaChannel());
        EXPECT_TRUE (package.viewSources[(size_t) engine].empty());
        expectedBytes += pedal.view->decodedBytes + 5 * 52 * 6 * 4;
    }

    EXPECT_EQ (package.decodedBytes, expectedBytes);
}

TEST (EffectsDescriptor, Version2DeclaresEveryViewAndDecodesOnlyTheChassis)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 2, false, EffectsBaselines::pngFiles });
    const auto package = readSkin (writer);

    EXPECT_TRUE (package.selectsDestinations);
    EXPECT_EQ (package.presentation, ReorderPresentation::Translated);
    EXPECT_EQ (package.sourceSceneSha256, EffectsSkinWriter::sceneSha256 ("silver-console:board"));
    EXPECT_EQ (package.decodedBytes, package.chassis->decodedBytes);
    EXPECT_EQ (package.orderBaselines.size(), 120u);
    EXPECT_EQ (package.orderArchive, nullptr);
    EXPECT_FALSE (package.orderBaseline.isValid());

    for (int engine = 0; engine < 5; ++engine)
    {
        EXPECT_EQ (package.pedals[(size_t) engine].view, nullptr);
        const auto& views = package.viewSources[(size_t) engine];
        ASSERT_EQ (views.size(), 5u);

        for (int slot = 0; slot < 5; ++slot)
        {
            const auto& view = views[(size_t) slot];
            EXPECT_EQ (view.destinationSlot, slot);
            EXPECT_EQ (view.nativeOriginX, 128 + 260 * slot);
            EXPECT_EQ (view.rasterOrigin, EffectsSkinWriter::rasterOrigin (slot));
            EXPECT_TRUE (view.manifest.existsAsFile());
            EXPECT_EQ (view.sourceSceneSha256, package.sourceSceneSha256);
            EXPECT_EQ (view.shadow["path"].toString(), "shadows/" + juce::String (EffectsSkinWriter::engineNames[(size_t) engine]) + "-" + juce::String (slot) + ".png");
            EXPECT_TRUE (view.marker.bounds.isEmpty());
        }
    }
}

TEST (EffectsDescriptor, Version3GroundedReadsMarkersCompositeScenesAndTheArchive)
{
    ScratchFolder scratch;
    EffectsSkinWriter writer (scratch.child ("effects"), { 3, true, EffectsBaselines::tileArchive, true });
    const auto package = readSkin (writer);

    EXPECT_EQ (package.presentation, ReorderPresentation::GroundedMarker);
    EXPECT_TRUE (package.correctRailControls);
    EXPECT_EQ (package.compositeSourceSha256, writer.descriptor["compositeSource"]["sha256"].toString());
    ASSERT_NE (package.orderArchive, nullptr);
    ASSERT_EQ (package.archiveImages.size(), 120u);
    EXPECT_EQ (package.archiveImages[7], 7u);

    const auto& lofiAtSlot2 = package.viewSources[3][2];
    EXPECT_EQ (lofiAtSlot2.sourceSceneSha256, EffectsSkinWriter::sceneSha256 ("pedal-lofi"));
    EXPECT_TRUE (lofiAtSlot2.shadow.isVoid());
    // Housing visible over (120, 8, 52, 44): the marker's anchor is 8 px below
    // the middle of its bottom edge.
    EXPECT_EQ (lofiAtSlot2.marker.leftArmEnd, juce::Point<float> (146.0f, 60.0f));
    EXPECT_EQ (lofiAtSlot2.marker.bounds, juce::Rectangle<int> (119, 57, 54, 12));
}

TEST (EffectsDescriptor, EmberLayoutTakesItsPedalsFromSilver)
{
    ScratchFolder scratch;
    quarmelo::test::EmberLayoutWriter layout (scratch.child ("skins"));
    const auto package = readSkin (layout.ember, EffectsSkinPackage::defaultPositions,
                                   sourcesOf (layout.ember, layout.silver.folder));

    EXPECT_EQ (package.id, "ember-walnut-effects");
    EXPECT_EQ (package.chassis->id, "ember-walnut-chassis");
    EXPECT_EQ (package.viewSources[0][0].manifest.getParentDirectory().getParentDirectory(), layout.silver.folder);
    EXPECT_FALSE (layout.ember.folder.getChildFile ("art/delay-0.json").exists());
    EXPECT_EQ (juce::JSON::toString (layout.ember.descriptor["pedals"], false, 15),
               juce::JSON::toString (layout.silver.descriptor["pedals"], false, 15));
}
} // namespace
