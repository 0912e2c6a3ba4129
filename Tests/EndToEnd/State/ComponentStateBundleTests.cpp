// The bundle's audio component as a host drives it: a state whose wrapper
// trailer lies about a size or count is refused and changes nothing, a state
// the instrument wrote comes back with or without the trailer, and every
// interface a host can reach leads only to the checked component.

#include "BundleComponent.h"

#include "Plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

namespace quarmelo::test
{
namespace
{
using namespace Steinberg;
using Bytes = std::vector<char>;

constexpr std::size_t markerSize = 15;  // "JUCEPrivateData"
constexpr std::size_t sizeFieldSize = 8;

std::uint64_t sizeFieldOf (const Bytes& state)
{
    std::uint64_t size = 0;
    const auto at = state.size() - markerSize - sizeFieldSize;
    for (std::size_t i = 0; i < sizeFieldSize; ++i)
        size |= (std::uint64_t) (std::uint8_t) state[at + i] << (8 * i);
    return size;
}

/** The state with the wrapper's tree size set to `size`. */
Bytes withSizeField (Bytes state, std::uint64_t size)
{
    const auto at = state.size() - markerSize - sizeFieldSize;
    for (std::size_t i = 0; i < sizeFieldSize; ++i)
        state[at + i] = (char) (size >> (8 * i));
    return state;
}

/** The wrapper's part of a state it wrote: eight zero bytes, its tree, the
    tree's size and the marker. */
std::size_t trailerSizeOf (const Bytes& state)
{
    return sizeFieldSize + (std::size_t) sizeFieldOf (state) + sizeFieldSize + markerSize;
}

/** A sound unlike the start sound, written by the instrument itself. */
Bytes editedProcessorState()
{
    VornithAudioProcessor processor;
    processor.requestRackOrder ({ 1, 4, 0, 3, 2 });
    processor.setMacroName (0, "Growl");
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return { (const char*) blob.getData(), (const char*) blob.getData() + blob.getSize() };
}

class BundleComponentState : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        std::string error;
        rig = BundleComponent::load (QUARMELO_BUNDLE_PATH, error);
        ASSERT_NE (rig, nullptr) << error;
        startState = rig->save();
        ASSERT_GT (startState.size(), trailerSizeOf (startState));
    }

    static void TearDownTestSuite()
    {
        rig.reset();
        juceRuntime.reset();
    }

    void SetUp() override
    {
        ASSERT_NE (rig, nullptr);
        ASSERT_EQ (rig->restore (startState), kResultTrue);
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    static inline std::unique_ptr<BundleComponent> rig;
    static inline Bytes startState;
};

struct LyingCase
{
    const char* label;
    std::function<Bytes (const Bytes& written)> make;
};

void PrintTo (const LyingCase& c, std::ostream* out) { *out << c.label; }

class BundleComponentLyingState : public BundleComponentState, public ::testing::WithParamInterface<LyingCase> {};

TEST_P (BundleComponentLyingState, IsRefusedAndChangesNothing)
{
    const auto before = rig->save();
    EXPECT_EQ (rig->restore (GetParam().make (before)), kResultFalse) << GetParam().label;
    EXPECT_EQ (rig->save(), before) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P (Cases, BundleComponentLyingState, ::testing::Values (
    LyingCase { "tree size past the start", [] (const Bytes& s) { return withSizeField (s, 0x110000000); } },
    LyingCase { "tree size of minus one", [] (const Bytes& s) { return withSizeField (s, ~std::uint64_t { 0 }); } },
    LyingCase { "tree size one past the tree",
                [] (const Bytes& s) { return withSizeField (s, sizeFieldOf (s) + 1); } },
    LyingCase { "tree declaring 1.4 billion children", [] (const Bytes& s)
                {
                    // The tree's child count is its last byte (none) in the
                    // state written; four bytes of count take its place.
                    const std::size_t treeEnd = s.size() - markerSize - sizeFieldSize;
                    Bytes lying (s.begin(), s.begin() + (std::ptrdiff_t) treeEnd - 1);
                    lying.insert (lying.end(), { 4, 0, 0x78, 0x72, 0x53 });
                    lying.insert (lying.end(), s.begin() + (std::ptrdiff_t) treeEnd, s.end());
                    return withSizeField (lying, sizeFieldOf (s) + 4);
                } },
    LyingCase { "tree size past the start, read in many pieces", [] (const Bytes& s)
                {
                    // Longer than one read of the host's stream: the lie is
                    // at the end, so the whole stream must be read to see it.
                    Bytes lying (300000, 'x');
                    const auto trailer = withSizeField (s, 0x110000000);
                    lying.insert (lying.end(), trailer.end() - (std::ptrdiff_t) trailerSizeOf (s), trailer.end());
                    return lying;
                } },
    LyingCase { "nothing at all", [] (const Bytes&) { return Bytes {}; } }));

TEST_F (BundleComponentState, AStateTheInstrumentWroteComesBackWithAndWithoutTheTrailer)
{
    const auto processorState = editedProcessorState();
    auto withTrailer = processorState;
    withTrailer.insert (withTrailer.end(), startState.end() - (std::ptrdiff_t) trailerSizeOf (startState),
                        startState.end());

    for (const auto& state : { withTrailer, processorState })
    {
        ASSERT_EQ (rig->restore (startState), kResultTrue);
        EXPECT_EQ (rig->restore (state), kResultTrue);
        EXPECT_EQ (rig->save(), withTrailer) << (state.size() == withTrailer.size() ? "with" : "without");
    }
}

template <typename Interface>
Interface* queried (FUnknown& object)
{
    Interface* result = nullptr;
    if (object.queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) != kResultOk)
        return nullptr;
    return result;
}

/** Asks `from` for the interface and that for IComponent, which must refuse
    a lying state. False when any step is missing. */
template <typename Interface>
bool reachesOnlyTheCheckedComponent (FUnknown& from, const Bytes& lying)
{
    auto* face = queried<Interface> (from);
    if (face == nullptr)
        return false;
    auto* component = queried<Vst::IComponent> (*face);
    face->release();
    if (component == nullptr)
        return false;
    auto stream = owned (new MemoryStream());
    int32 written = 0;
    stream->write (const_cast<char*> (lying.data()), (int32) lying.size(), &written);
    const auto refused = component->setState (stream) == kResultFalse;
    component->release();
    return refused;
}

TEST_F (BundleComponentState, EveryInterfaceLeadsOnlyToTheCheckedComponent)
{
    const auto lying = withSizeField (startState, 0x110000000);
    auto& component = rig->component();
    EXPECT_TRUE (reachesOnlyTheCheckedComponent<FUnknown> (component, lying));
    EXPECT_TRUE (reachesOnlyTheCheckedComponent<IPluginBase> (component, lying));
    EXPECT_TRUE (reachesOnlyTheCheckedComponent<Vst::IComponent> (component, lying));
    EXPECT_TRUE (reachesOnlyTheCheckedComponent<Vst::IAudioProcessor> (component, lying));
    EXPECT_TRUE (reachesOnlyTheCheckedComponent<Vst::IUnitInfo> (component, lying));
    EXPECT_TRUE (reachesOnlyTheCheckedComponent<Vst::IConnectionPoint> (component, lying));
    EXPECT_TRUE (reachesOnlyTheCheckedComponent<Vst::IProcessContextRequirements> (component, lying));

    // The wrapper's own class id of its component (made from the maker's and
    // the plug-in's codes, 'Trlm' and 'Qrml') is no way round the check.
    const TUID wrapperComponentIid = INLINE_UID (0xABCDEF01, 0x9182FAEB, 0x54726c6d, 0x51726d6c);
    void* wrapper = nullptr;
    EXPECT_NE (component.queryInterface (wrapperComponentIid, &wrapper), kResultOk);
    EXPECT_EQ (wrapper, nullptr);
    EXPECT_EQ (rig->save(), startState);
}

TEST_F (BundleComponentState, TheEditControllerFindsTheProcessorThroughTheConnection)
{
    // The host offers no messages, so the controller can only find the
    // processor by asking the component's connection point for it.
    TUID controllerClass {};
    ASSERT_EQ (rig->component().getControllerClassId (controllerClass), kResultOk);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (rig->module().factory().createInstance (controllerClass, Vst::IEditController::iid,
                                                        reinterpret_cast<void**> (&controller)),
               kResultOk);
    ASSERT_EQ (controller->initialize (rig->hostContext()), kResultOk);
    auto* componentPoint = queried<Vst::IConnectionPoint> (rig->component());
    auto* controllerPoint = queried<Vst::IConnectionPoint> (*controller);
    ASSERT_NE (componentPoint, nullptr);
    ASSERT_NE (controllerPoint, nullptr);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    EXPECT_GE (controller->getParameterCount(), 506);

    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    controller->release();
}
} // namespace
} // namespace quarmelo::test
