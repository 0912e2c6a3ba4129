#include "BundleFixture.h"

namespace quarmelo::test
{
namespace
{
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
std::unique_ptr<host::HostSession> sharedSession;

/** Shuts JUCE down when the tests end, before static destruction begins:
    JUCE's own shutdown list is a static that may already be gone by then. */
class JuceRuntimeEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        sharedSession.reset();
        juceRuntime.reset();
    }
};

[[maybe_unused]] const auto* const registeredEnvironment =
    ::testing::AddGlobalTestEnvironment (new JuceRuntimeEnvironment());

juce::File builtBundle()
{
    return juce::File (QUARMELO_TEST_BUNDLE);
}
} // namespace

void BundleTest::SetUpTestSuite()
{
    if (juceRuntime == nullptr)
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    if (sharedSession == nullptr)
        sharedSession = loadFresh (48000.0, 512);
}

void BundleTest::TearDownTestSuite()
{
    sharedSession.reset();
}

host::HostSession& BundleTest::session()
{
    return *sharedSession;
}

std::unique_ptr<host::HostSession> BundleTest::loadFresh (double sampleRate, int blockSize)
{
    juce::String error;
    auto loaded = host::HostSession::load (builtBundle(), sampleRate, blockSize, error);
    if (loaded == nullptr)
        ADD_FAILURE() << "Loading " << builtBundle().getFullPathName() << " failed: " << error;
    return loaded;
}
} // namespace quarmelo::test
