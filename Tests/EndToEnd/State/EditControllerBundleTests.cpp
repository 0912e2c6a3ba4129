// The bundle's edit controller as a host drives it: whichever of its
// interfaces a host asks for, and whatever it asks that one for in turn, it
// only ever holds the controller the factory handed out (whose editor views
// are the ones that outlive any closing order), never the wrapper's own. And
// connected to the component through those interfaces, the two still find
// each other.

#include "BundleComponent.h"

#include "Plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/iupdatehandler.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quarmelo::test
{
namespace
{
using namespace Steinberg;

void* queriedFace (FUnknown& object, const TUID interfaceId)
{
    void* result = nullptr;
    if (object.queryInterface (interfaceId, &result) != kResultOk)
        return nullptr;
    return result;
}

/** Each is answered by the wrapper's controller; the host's side of the
    relay has to answer them all. */
struct Face
{
    const char* name;
    const FUID& iid;
    // Back to the FUnknown the pointer answering `iid` is.
    FUnknown* (*asUnknown) (void*);
};

template <typename Interface>
Face face (const char* name)
{
    return { name, Interface::iid, [] (void* p) -> FUnknown* { return static_cast<Interface*> (p); } };
}

const std::vector<Face>& controllerFaces()
{
    static const std::vector<Face> faces {
        face<FUnknown> ("FUnknown"),
        face<IPluginBase> ("IPluginBase"),
        face<Vst::IEditController> ("IEditController"),
        face<Vst::IEditController2> ("IEditController2"),
        face<Vst::IMidiMapping> ("IMidiMapping"),
        face<Vst::IUnitInfo> ("IUnitInfo"),
        face<Vst::IConnectionPoint> ("IConnectionPoint"),
        face<Vst::ChannelContext::IInfoListener> ("ChannelContext::IInfoListener"),
    };
    return faces;
}

class BundleEditController : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceRuntime.reset(); }

    void SetUp() override
    {
        std::string error;
        rig = BundleComponent::load (QUARMELO_BUNDLE_PATH, error);
        ASSERT_NE (rig, nullptr) << error;
        ASSERT_EQ (rig->component().getControllerClassId (controllerClass), kResultOk);
        ASSERT_EQ (rig->module().factory().createInstance (controllerClass, Vst::IEditController::iid,
                                                            reinterpret_cast<void**> (&controller)),
                   kResultOk);
        ASSERT_EQ (controller->initialize (rig->hostContext()), kResultOk);
    }

    void TearDown() override
    {
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        rig.reset();
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    std::unique_ptr<BundleComponent> rig;
    TUID controllerClass {};
    Vst::IEditController* controller = nullptr;
};

TEST_F (BundleEditController, EveryInterfaceOfEveryInterfaceIsTheHandedOutController)
{
    for (const auto& first : controllerFaces())
    {
        auto* reached = queriedFace (*controller, first.iid);
        ASSERT_NE (reached, nullptr) << first.name;
        auto* reachedUnknown = first.asUnknown (reached);

        for (const auto& second : controllerFaces())
        {
            auto* viaReached = queriedFace (*reachedUnknown, second.iid);
            auto* direct = queriedFace (*controller, second.iid);
            // So every IEditController a host can reach, and every editor
            // view it makes, is the handed-out controller's.
            EXPECT_EQ (viaReached, direct) << first.name << " asked for " << second.name;
            if (viaReached != nullptr)
                second.asUnknown (viaReached)->release();
            if (direct != nullptr)
                second.asUnknown (direct)->release();
        }
        reachedUnknown->release();
    }
}

TEST_F (BundleEditController, AnswersNoneOfTheWrappersOwnIds)
{
    // Made from the maker's and the plug-in's codes, 'Trlm' and 'Qrml'.
    const TUID processorLink = INLINE_UID (0x0101ABAB, 0xABCDEF01, 0x54726c6d, 0x51726d6c);
    const FUID refused[] = { FUID::fromTUID (controllerClass), FUID::fromTUID (processorLink), IDependent::iid };
    for (const auto& id : refused)
    {
        void* answer = reinterpret_cast<void*> (1);
        EXPECT_EQ (controller->queryInterface (id, &answer), kNoInterface);
        EXPECT_EQ (answer, nullptr);
    }
}

/** The processor's state with its first parameter moved away from where it
    was, and that parameter's name and value. */
struct MovedParameter
{
    std::vector<char> state;
    juce::String name;
    float value = 0.0f;
};

MovedParameter stateWithFirstParameterMoved()
{
    VornithAudioProcessor processor;
    auto* parameter = processor.getParameters().getFirst();
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.1f : 0.9f);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return { { (const char*) blob.getData(), (const char*) blob.getData() + blob.getSize() },
             parameter->getName (128), parameter->getValue() };
}

Vst::ParamID controllerIdOf (Vst::IEditController& controller, const juce::String& name)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) == kResultOk
            && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (
                   info.title)))
                   == name)
            return info.id;
    }
    ADD_FAILURE() << "the controller has no parameter " << name;
    return 0;
}

/** The component and controller connected as a host connects them, through
    the connection points the factory's objects hand out. */
class ConnectedBundleEditController : public BundleEditController
{
protected:
    void SetUp() override
    {
        BundleEditController::SetUp();
        ASSERT_NE (controller, nullptr);
        componentPoint = static_cast<Vst::IConnectionPoint*> (queriedFace (rig->component(),
                                                                           Vst::IConnectionPoint::iid));
        controllerPoint = static_cast<Vst::IConnectionPoint*> (queriedFace (*controller, Vst::IConnectionPoint::iid));
        ASSERT_NE (componentPoint, nullptr);
        ASSERT_NE (controllerPoint, nullptr);
        EXPECT_EQ (componentPoint->connect (controllerPoint), kResultOk);
        EXPECT_EQ (controllerPoint->connect (componentPoint), kResultOk);
    }

    void TearDown() override
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Each lets go of the very peer it was connected to.
            EXPECT_EQ (componentPoint->disconnect (controllerPoint), kResultOk);
            EXPECT_EQ (controllerPoint->disconnect (componentPoint), kResultOk);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        BundleEditController::TearDown();
    }

    /** One block of silence in, with the host's transport playing. */
    void playOneBlock (Vst::IAudioProcessor& processor)
    {
        constexpr int32 blockSize = 256;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        ASSERT_EQ (processor.setupProcessing (setup), kResultOk);
        ASSERT_EQ (rig->component().setActive (true), kResultOk);
        processor.setProcessing (true);

        const auto busCount = rig->component().getBusCount (Vst::kAudio, Vst::kOutput);
        std::vector<std::vector<float>> samples;
        std::vector<std::vector<float*>> channels ((std::size_t) busCount);
        std::vector<Vst::AudioBusBuffers> buses ((std::size_t) busCount);
        for (int32 bus = 0; bus < busCount; ++bus)
        {
            Vst::BusInfo info {};
            ASSERT_EQ (rig->component().getBusInfo (Vst::kAudio, Vst::kOutput, bus, info), kResultOk);
            for (int32 channel = 0; channel < info.channelCount; ++channel)
            {
                samples.emplace_back (blockSize);
                channels[(std::size_t) bus].push_back (samples.back().data());
            }
            buses[(std::size_t) bus].numChannels = info.channelCount;
            buses[(std::size_t) bus].channelBuffers32 = channels[(std::size_t) bus].data();
        }
        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = setup.sampleRate;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numOutputs = busCount;
        data.outputs = buses.data();
        data.processContext = &context;
        EXPECT_EQ (processor.process (data), kResultOk);
    }

    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

TEST_F (ConnectedBundleEditController, TheControllerShowsTheSoundTheComponentRestored)
{
    // Found the processor: it offers its parameters.
    EXPECT_GE (controller->getParameterCount(), 506);

    const auto moved = stateWithFirstParameterMoved();
    ASSERT_EQ (rig->restore (moved.state), kResultTrue);
    auto stream = owned (new MemoryStream());
    int32 written = 0;
    stream->write (const_cast<char*> (moved.state.data()), (int32) moved.state.size(), &written);
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    // Its answer says nothing of the values: the wrapper's is "not implemented".
    controller->setComponentState (stream);
    EXPECT_NEAR (controller->getParamNormalized (controllerIdOf (*controller, moved.name)), moved.value, 1.0e-6);
}

TEST_F (ConnectedBundleEditController, WhileTheHostPlaysTheControllerLeavesTheSoundToTheAudioStream)
{
    // The component tells the controller the transport plays only once it has
    // found the controller; until then an edit would reach the sound twice,
    // from the controller and from the audio stream.
    auto* processor = static_cast<Vst::IAudioProcessor*> (queriedFace (rig->component(), Vst::IAudioProcessor::iid));
    ASSERT_NE (processor, nullptr);
    playOneBlock (*processor);

    const auto before = rig->save();
    const auto id = controllerIdOf (*controller, stateWithFirstParameterMoved().name);
    controller->setParamNormalized (id, controller->getParamNormalized (id) > 0.5 ? 0.1 : 0.9);
    EXPECT_EQ (rig->save(), before);

    processor->setProcessing (false);
    rig->component().setActive (false);
    processor->release();
}
} // namespace
} // namespace quarmelo::test
