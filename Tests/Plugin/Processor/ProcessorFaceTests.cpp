/*
 * Checks what a newly built processor tells its host and other callers before audio has run: its
 * name, buses, state tree, parameter lookup and filter modes. Each test builds its own processor
 * and calls neither prepareToPlay nor processBlock, so the answers have to hold from construction
 * onwards.
 */
#include "State/Parameters/ParameterTables.h"
#include "Plugin/PluginProcessor.h"
#include "State/StateIdentifiers.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
TEST (ProcessorFace, AnswersTheHostsIdentityQuestions)
{
    auto owner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *owner;

    EXPECT_EQ (processor.getName(), "QUARMELO");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST (ProcessorFace, StateTreeCarriesTypeSchemaAndProductVersion)
{
    auto owner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *owner;
    const auto& tree = processor.getParameterTree().state;

    EXPECT_TRUE (tree.hasType (vornith::state::rootType));
    // The schema and product versions are written out here, so raising either one in the code
    // fails this test until it is updated too.
    EXPECT_EQ ((int) tree[vornith::state::schemaVersionProperty], 17);
    EXPECT_EQ (tree[vornith::state::productVersionProperty].toString(), "0.4.14");
}

TEST (ProcessorFace, CachesEveryParameterInControlOrder)
{
    auto owner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *owner;

    // One control number picks the parameter, its raw value and its entry in parameterIds. An id
    // inserted in only one of these orders would shift the ones after it and fail here.
    for (int control = 0; control < VornithAudioProcessor::numControls; ++control)
    {
        auto* parameter = processor.parameterForControl (control);
        ASSERT_NE (parameter, nullptr) << control;
        EXPECT_EQ (parameter->getParameterID().toStdString(), vornith::state::parameterIds[(size_t) control]);
        EXPECT_NE (processor.rawValueForControl (control), nullptr) << control;
        // Both sides are reduced to yes or no, so a choice pointer that is missing and one given
        // for a parameter of another kind fail alike.
        EXPECT_EQ (processor.choiceForControl (control) != nullptr,
                   dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr);
    }
    // A number without a control gives null, not a read past the cached parameters.
    EXPECT_EQ (processor.parameterForControl (506), nullptr);
}

TEST (ProcessorFace, SupportsOnlyStereoOutWithoutInput)
{
    auto owner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *owner;
    using Set = juce::AudioChannelSet;

    // nullopt builds a layout with no input bus at all, while Set::disabled() adds an input bus
    // without channels. Both count as having no input.
    const auto layout = [] (std::optional<Set> in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        if (in.has_value())
            l.inputBuses.add (*in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor.isBusesLayoutSupported (layout (std::nullopt, Set::stereo())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (std::nullopt, Set::mono())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (std::nullopt, Set::create5point1())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (processor.getBusesLayout()));
}

TEST (ProcessorFace, FilterModelsAreReadFromTheSharedWord)
{
    auto owner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *owner;
    EXPECT_EQ (processor.resolvedFilterModes().filter1, 0);
    EXPECT_EQ (processor.resolvedFilterModes().filter2, 0);

    auto* filter2Mode = processor.getParameterTree().getParameter ("filter2.mode");
    ASSERT_NE (filter2Mode, nullptr);
    // 1.0 is the top of the normalised range and picks the last mode, which reads back as 2 with
    // no block rendered. Filter 1 must stay at 0.
    filter2Mode->setValueNotifyingHost (1.0f); // Polivoks band-pass

    EXPECT_EQ (processor.resolvedFilterModes().filter1, 0);
    EXPECT_EQ (processor.resolvedFilterModes().filter2, 2);
}
} // namespace
