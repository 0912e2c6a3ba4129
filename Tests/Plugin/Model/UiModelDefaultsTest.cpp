/*
 * Pins what the preview interfaces promise without a real model behind them: control numbers,
 * empty matrix data, the default bodies of UiModel, and the order of virtual operations. The
 * defaults are called on mocks that override only what is needed, so a result comes either from
 * the interface itself or from a mocked call it forwards to. On x86-64 with GCC or Clang, the last
 * tests read positions in the virtual table out of member pointers.
 */
#include "Preview/ModMatrixModel.h"
#include "Preview/UiModel.h"
#include "DSP/OneShot/Sample.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
using namespace vornith::preview;
using vornith::dsp::oneshot::PlaybackSettings;
using ::testing::_;
using ::testing::AllOf;
using ::testing::Field;
using ::testing::Return;

/** A model that implements only what the interface leaves pure, so every
    other call reaches the interface's own default body. */
class MinimalModel : public UiModel
{
public:
    // If the interface gains another pure operation, this class becomes abstract and the tests
    // that create it stop compiling.
    MOCK_METHOD (float, getNormalizedValue, (Control), (const, override));
    MOCK_METHOD (void, beginControlGesture, (Control), (override));
    MOCK_METHOD (void, setNormalizedValue, (Control, float), (override));
    MOCK_METHOD (void, endControlGesture, (Control), (override));
    MOCK_METHOD (void, noteOn, (std::uint8_t, float), (override));
    MOCK_METHOD (void, noteOff, (std::uint8_t), (override));
    MOCK_METHOD (float, getOutputMeterLevel, (std::size_t), (const, override));
};

/** The same, watching the two single-lane operations the defaults forward to. */
class ForwardingModel : public MinimalModel
{
public:
    // Overridden here so that a default body calling it lands in the mock, where lane, path and
    // settings can be checked.
    MOCK_METHOD (void, requestOneShotFile, (std::size_t, const std::string&, const PlaybackSettings&), (override));
    MOCK_METHOD (std::shared_ptr<const OneShotPreview>, oneShotPreview, (std::size_t), (const, override));
};

// The numeric values all differ, so two swapped members would show up in the matcher below.
const PlaybackSettings loopedSettings { 0.1, 0.9, 0.2, 0.8, 0.25, true, 2 };

// Matches member by member with exact equality, which works because the settings are expected to
// be passed on without any arithmetic.
auto isLoopedSettings()
{
    return AllOf (Field (&PlaybackSettings::start, 0.1), Field (&PlaybackSettings::end, 0.9),
                  Field (&PlaybackSettings::loopStart, 0.2), Field (&PlaybackSettings::loopEnd, 0.8),
                  Field (&PlaybackSettings::loopFade, 0.25), Field (&PlaybackSettings::reverse, true),
                  Field (&PlaybackSettings::loopMode, 2));
}

} // namespace

// Valid numbers run from 0 to 505. 506 is the first invalid one and 65535 the largest that the
// 16-bit type can hold.
TEST (ControlNumbers, SixteenBitsWithFiveHundredSixControls)
{
    static_assert (std::is_same_v<std::underlying_type_t<Control>, std::uint16_t>);
    static_assert (sizeof (Control) == 2);

    EXPECT_TRUE (isValidControl (controlAt (0)));
    EXPECT_TRUE (isValidControl (controlAt (505)));
    EXPECT_FALSE (isValidControl (controlAt (506)));
    EXPECT_FALSE (isValidControl (controlAt (65535)));
    EXPECT_EQ (indexOf (controlAt (312)), 312u);
}

TEST (ControlNumbers, LfoDestinationLayersAndFilterModeGroup)
{
    // Columns are base, extended and filter3, one row per LFO. The numbers follow no common step,
    // with the third LFO far from the first two, so they are spelled out.
    const std::size_t lowerLayers[3][3] { { 81, 249, 345 }, { 87, 250, 346 }, { 312, 319, 320 } };
    // Columns are semitone, modulator and aftertouch. Here the LFOs do follow one another, as in
    // 390, 391, 392.
    const std::size_t upperLayers[3][3] { { 390, 442, 476 }, { 391, 443, 477 }, { 392, 444, 478 } };

    for (std::size_t lfo = 0; lfo < 3; ++lfo)
    {
        EXPECT_EQ (indexOf (lfoDestinationTiers[lfo].base), lowerLayers[lfo][0]);
        EXPECT_EQ (indexOf (lfoDestinationTiers[lfo].extended), lowerLayers[lfo][1]);
        EXPECT_EQ (indexOf (lfoDestinationTiers[lfo].filter3), lowerLayers[lfo][2]);
        EXPECT_EQ (indexOf (lfoSemitoneLayer (lfo)), upperLayers[lfo][0]);
        EXPECT_EQ (indexOf (lfoModulatorLayer (lfo)), upperLayers[lfo][1]);
        EXPECT_EQ (indexOf (lfoAftertouchLayer (lfo)), upperLayers[lfo][2]);
    }

    EXPECT_EQ (indexOf (filterModeGroup[0]), 51u);
    EXPECT_EQ (indexOf (filterModeGroup[1]), 209u);
    EXPECT_EQ (indexOf (filterModeGroup[2]), 432u);
    EXPECT_EQ (indexOf (filterModeGroup[3]), 433u);
}

// Default construction alone must give an empty route and snapshot; nothing is assigned before the
// checks.
TEST (ModMatrixTypes, AnEmptyRouteIsAllZeroAndUni)
{
    const ModRouting route;
    EXPECT_EQ (route.source, 0);
    EXPECT_EQ (route.destination, 0);
    EXPECT_EQ (route.depth, 0.0f);
    EXPECT_FALSE (route.mode);

    const ModMatrixSnapshot snapshot;
    EXPECT_EQ (snapshot.routes.size(), 24u);
    // One value per modulation source, with "NONE" as source 0.
    EXPECT_EQ (snapshot.sourceValues.size(), 19u);
    EXPECT_EQ (snapshot.routingRevision, 0u);
    for (const auto& r : snapshot.routes)
        EXPECT_EQ (r, route);
    for (float v : snapshot.sourceValues)
        EXPECT_EQ (v, 0.0f);
}

// The control is passed on unchanged and without a range check: 506 is not a valid control, yet
// the stored value is still asked for.
TEST (UiModelDefaults, DisplayValueIsTheStoredValueOfTheSameControl)
{
    MinimalModel model;
    EXPECT_CALL (model, getNormalizedValue (controlAt (17))).WillOnce (Return (0.375f));
    EXPECT_CALL (model, getNormalizedValue (controlAt (506))).WillOnce (Return (0.0f));

    EXPECT_EQ (model.getDisplayNormalizedValue (controlAt (17)), 0.375f);
    EXPECT_EQ (model.getDisplayNormalizedValue (controlAt (506)), 0.0f);
}

// Callers must be ready for these answers: null previews, empty lists and names, and a playback
// position of -1.0. Invalid controls and high note numbers get the same answers as valid ones.
TEST (UiModelDefaults, ReadsAnswerNothingKnown)
{
    MinimalModel model;

    for (auto control : { controlAt (0), controlAt (51), controlAt (506), controlAt (65535) })
        EXPECT_EQ (model.getChoiceDisplayName (control), "");

    EXPECT_FALSE (model.isNoteHeld (60));
    EXPECT_FALSE (model.isNoteHeld (255));
    EXPECT_EQ (model.oneShotPreview (0), nullptr);
    EXPECT_EQ (model.oneShotPlaybackPosition (0), -1.0);
    EXPECT_EQ (model.oneShotPlaybackPosition (7), -1.0);
    EXPECT_EQ (model.oneShotPlaybackSlot (1), 0u);
    EXPECT_EQ (model.oneShotVariationPreview (2, 3), nullptr);
    EXPECT_TRUE (model.oneShotLibrary().empty());
    EXPECT_EQ (model.wavetablePreview (1), nullptr);
    EXPECT_TRUE (model.wavetableLibrary().empty());
    EXPECT_EQ (model.customWavetable (0), nullptr);
}

TEST (UiModelDefaults, MacroNamesCountFromOne)
{
    MinimalModel model;
    EXPECT_EQ (model.macroName (0), "MACRO 1");
    EXPECT_EQ (model.macroName (3), "MACRO 4");

    // The default setter keeps nothing, so the name still comes from the index: 3 + 1 gives "MACRO
    // 4".
    model.setMacroName (3, "SWEEP");
    EXPECT_EQ (model.macroName (3), "MACRO 4");
}

// The default drops the variation number and asks for the lane's preview.
TEST (UiModelDefaults, VariationPreviewIsTheLanePreview)
{
    ForwardingModel model;
    // Null is also what an unforwarded default returns, so the proof lies in the expected call on
    // lane 2, not in the returned value.
    EXPECT_CALL (model, oneShotPreview (2)).WillOnce (Return (nullptr));

    EXPECT_EQ (model.oneShotVariationPreview (2, 5), nullptr);
}

// A list holding exactly one path turns into one call of the single-file operation, with lane and
// settings unchanged.
TEST (UiModelDefaults, ASingleFileIsForwardedWithItsLaneAndSettings)
{
    ForwardingModel model;
    EXPECT_CALL (model, requestOneShotFile (1, "/samples/kick.wav", isLoopedSettings())).Times (1);

    model.requestOneShotFiles (1, { "/samples/kick.wav" }, loopedSettings);
}

// Neither an empty list nor two paths may reach the single-file operation; the default doesn't
// pick the first of several.
TEST (UiModelDefaults, NoneOrSeveralFilesAreNotForwarded)
{
    ForwardingModel model;
    EXPECT_CALL (model, requestOneShotFile (_, _, _)).Times (0);

    model.requestOneShotFiles (0, {}, loopedSettings);
    model.requestOneShotFiles (0, { "/a.wav", "/b.wav" }, loopedSettings);
}

TEST (UiModelDefaults, RequestsWithoutAnImplementationTouchNoControl)
{
    MinimalModel model;
    // Needed explicitly: without an expectation, a call to a plain mock only prints a warning and
    // the test would still pass.
    EXPECT_CALL (model, beginControlGesture (_)).Times (0);
    EXPECT_CALL (model, setNormalizedValue (_, _)).Times (0);
    EXPECT_CALL (model, endControlGesture (_)).Times (0);

    model.requestOneShotFile (0, "/a.wav", {});
    model.setOneShotRootNote (0, 48);
    model.setOneShotPlayback (0, loopedSettings);
    model.clearOneShot (0);
    model.requestOneShotFactory (0, "key", {});
    model.requestWavetableFile (0, "/t.wav");
    model.clearCustomWavetable (0);
    model.requestFactoryWavetable (0, 3);
    model.requestWavetableLibrary (0, "key");
    // The requests must leave no trace in what the model reports afterwards either.
    EXPECT_EQ (model.oneShotPreview (0), nullptr);
    EXPECT_EQ (model.wavetablePreview (0), nullptr);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace
{
/** The position of a virtual operation in its class's interface table. On the
    x86-64 ABI a pointer to a virtual member holds 1 + the byte offset of its
    entry; the two entries of the virtual destructor come first. */
template <typename MemberPointer>
std::ptrdiff_t slotOf (MemberPointer member)
{
    // Mirrors the two words of a member function pointer in this ABI. For a virtual function the
    // first word is odd; the second adjusts the object pointer and is not used here.
    struct Representation
    {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    // Guards the memcpy below, which copies as many bytes as the struct has.
    static_assert (sizeof (MemberPointer) == sizeof (Representation));

    Representation r;
    // Copying the bytes avoids reading the pointer through an unrelated type, which would be
    // undefined.
    std::memcpy (&r, &member, sizeof r);
    EXPECT_EQ (r.pointer % sizeof (void*), 1u) << "not a virtual operation";
    // The first operation after the destructor is entry 2, at byte offset 16, so its pointer word
    // is 17. (17 - 1) / 8 - 2 + 1 gives 1, hence positions count from one.
    return static_cast<std::ptrdiff_t> ((r.pointer - 1) / sizeof (void*)) - 2 + 1;
}
} // namespace

// Adding, removing or moving a virtual operation shifts those after it, and callers built against
// the former order would reach the wrong function. Overloading one of these names would make its
// address ambiguous here and stop the build.
TEST (InterfaceSlots, UiModelOperationsKeepTheirOrder)
{
    EXPECT_EQ (slotOf (&UiModel::getNormalizedValue), 1);
    EXPECT_EQ (slotOf (&UiModel::getDisplayNormalizedValue), 2);
    EXPECT_EQ (slotOf (&UiModel::beginControlGesture), 3);
    EXPECT_EQ (slotOf (&UiModel::setNormalizedValue), 4);
    EXPECT_EQ (slotOf (&UiModel::endControlGesture), 5);
    EXPECT_EQ (slotOf (&UiModel::getChoiceDisplayName), 6);
    EXPECT_EQ (slotOf (&UiModel::noteOn), 7);
    EXPECT_EQ (slotOf (&UiModel::noteOff), 8);
    EXPECT_EQ (slotOf (&UiModel::isNoteHeld), 9);
    EXPECT_EQ (slotOf (&UiModel::getOutputMeterLevel), 10);
    EXPECT_EQ (slotOf (&UiModel::oneShotPreview), 11);
    EXPECT_EQ (slotOf (&UiModel::oneShotPlaybackPosition), 12);
    EXPECT_EQ (slotOf (&UiModel::oneShotPlaybackSlot), 13);
    EXPECT_EQ (slotOf (&UiModel::oneShotVariationPreview), 14);
    EXPECT_EQ (slotOf (&UiModel::requestOneShotFiles), 15);
    EXPECT_EQ (slotOf (&UiModel::requestOneShotFile), 16);
    EXPECT_EQ (slotOf (&UiModel::setOneShotRootNote), 17);
    EXPECT_EQ (slotOf (&UiModel::setOneShotPlayback), 18);
    EXPECT_EQ (slotOf (&UiModel::clearOneShot), 19);
    EXPECT_EQ (slotOf (&UiModel::oneShotLibrary), 20);
    EXPECT_EQ (slotOf (&UiModel::requestOneShotFactory), 21);
    EXPECT_EQ (slotOf (&UiModel::wavetablePreview), 22);
    EXPECT_EQ (slotOf (&UiModel::requestWavetableFile), 23);
    EXPECT_EQ (slotOf (&UiModel::clearCustomWavetable), 24);
    EXPECT_EQ (slotOf (&UiModel::requestFactoryWavetable), 25);
    EXPECT_EQ (slotOf (&UiModel::wavetableLibrary), 26);
    EXPECT_EQ (slotOf (&UiModel::requestWavetableLibrary), 27);
    EXPECT_EQ (slotOf (&UiModel::customWavetable), 28);
    EXPECT_EQ (slotOf (&UiModel::macroName), 29);
    EXPECT_EQ (slotOf (&UiModel::setMacroName), 30);
}

// A separate interface with a table of its own, so the count starts again from 1.
TEST (InterfaceSlots, ModMatrixModelOperationsKeepTheirOrder)
{
    EXPECT_EQ (slotOf (&ModMatrixModel::getModMatrixSnapshot), 1);
    EXPECT_EQ (slotOf (&ModMatrixModel::setRouting), 2);
    EXPECT_EQ (slotOf (&ModMatrixModel::beginDepthGesture), 3);
    EXPECT_EQ (slotOf (&ModMatrixModel::setDepthPercent), 4);
    EXPECT_EQ (slotOf (&ModMatrixModel::endDepthGesture), 5);
    EXPECT_EQ (slotOf (&ModMatrixModel::clearSlot), 6);
    EXPECT_EQ (slotOf (&ModMatrixModel::destinationIndexForControl), 7);
    EXPECT_EQ (slotOf (&ModMatrixModel::firstFreeSlot), 8);
    EXPECT_EQ (slotOf (&ModMatrixModel::livePositionForControl), 9);
}
#endif
