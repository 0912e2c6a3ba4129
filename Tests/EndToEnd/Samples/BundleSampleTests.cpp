/*
 * Follows user samples and wavetables from an audio file into the processor, through its saved
 * state into the VST3 bundle and back. A test writes short synthetic files, requests their import,
 * and uses waitForLanes until the import has finished before it reads the state. hostedState wraps
 * the processor's state as a host would store it, and pluginStateOf unwraps what the bundle saves.
 * Playback is compared between two bundle instances, and the stored content is compared by reading
 * the bundle's state in a new in-process processor.
 */
#include "BundleFixture.h"

#include "Plugin/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <thread>

namespace quarmelo::test
{
namespace
{
class BundleSamples : public BundleTest
{
protected:
    struct InstancePair
    {
        std::unique_ptr<host::HostSession> first, second;
    };
    /** Two fresh instances of the bundle, both given the same plug-in state. */
    static InstancePair twoInstancesWithState (const juce::MemoryBlock& pluginState);
    /** `pluginState` restored in the hosted instance, then the state that
        instance saves, read by a fresh in-process processor. */
    static std::unique_ptr<VornithAudioProcessor> reloadedThroughBundle (host::HostSession& hosted,
                                                                        const juce::MemoryBlock& pluginState);
};

/** A folder of test files, removed afterwards. */
struct Scratch
{
    // The name depends only on the process id, so two Scratch objects alive at once would share
    // one folder and the first to go would delete the other's files. Each test keeps a single one.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quarmelo-e2e-samples-" + juce::String ((int) ::getpid()));
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }
};

/** A decaying tone of a few harmonics, written with the format that owns the
    extension. */
juce::File writeTone (const juce::File& file, double hz, int harmonics)
{
    // Half a second at the 48 kHz the file is written with.
    const int frames = 24000;
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin (2.0 * juce::MathConstants<double>::pi * hz * h * i / 48000.0) / h;
        // The harmonics, weighted by 1 / h, sum to less than 1.86 however many there are, so a
        // factor of 0.4 keeps the peak below 0.75 and nothing clips. The decay reaches e^-3, about
        // 5 percent, at the end.
        buffer.setSample (0, i, (float) (0.4 * v * std::exp (-3.0 * i / frames)));
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    // An empty File stands for failure here and below; the callers notice it through existsAsFile.
    if (format == nullptr)
        return {};
    // A FileOutputStream on an existing file continues at its end, so an old file would stay in
    // front of the new data.
    file.deleteFile();
    // Uses 24 bits where the format offers them and 16 otherwise. The writer owns the stream, and
    // both are closed when this function returns, so the caller receives a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, format->getPossibleBitDepths().contains (24) ? 24 : 16, {}, 0));
    if (writer == nullptr)
        return {};
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

/** A hosted VST3 keeps the plug-in's own state inside its "IComponent"
    element: the in-process state, wrapped as the host would hand it back. */
juce::MemoryBlock hostedState (host::HostSession& session, const juce::MemoryBlock& pluginState)
{
    // The instance's own saved state serves as the template, so whatever else the wrapper holds
    // stays as the host wrote it and only the plug-in's part is replaced.
    const auto saved = session.saveState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    // Without a usable wrapper the result is an empty block.
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    auto* component = xml->getChildByName ("IComponent");
    // The old text has to go first, because adding text appends it and the two states would run
    // together.
    component->deleteAllTextElements();
    component->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (*xml, wrapped);
    return wrapped;
}

BundleSamples::InstancePair BundleSamples::twoInstancesWithState (const juce::MemoryBlock& pluginState)
{
    InstancePair pair { loadFresh (48000.0, 256), loadFresh (48000.0, 256) };
    // An instance that did not load is skipped and left null in the pair, so callers have to check
    // both pointers before they render.
    for (auto* instance : { pair.first.get(), pair.second.get() })
        if (instance != nullptr)
            instance->restoreState (hostedState (*instance, pluginState));
    return pair;
}

/** The plug-in's own state inside a hosted instance's saved state. */
juce::MemoryBlock pluginStateOf (const juce::MemoryBlock& hosted)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hosted.getData(), (int) hosted.getSize());
    // Stays empty when the wrapper or its part is missing.
    juce::MemoryBlock raw;
    if (xml != nullptr && xml->getChildByName ("IComponent") != nullptr)
        raw.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return raw;
}

std::unique_ptr<VornithAudioProcessor> BundleSamples::reloadedThroughBundle (host::HostSession& hosted,
                                                                           const juce::MemoryBlock& pluginState)
{
    // Leaves the hosted instance with the restored state, so a caller can go on to render from it.
    hosted.restoreState (hostedState (hosted, pluginState));
    const auto saved = pluginStateOf (hosted.saveState());
    auto reloaded = std::make_unique<VornithAudioProcessor>();
    reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
    return reloaded;
}

bool waitForLanes (VornithAudioProcessor& processor, std::function<bool()> done)
{
    // At most 2000 rounds with 5 ms of sleep, about 10 seconds. The history is synchronised before
    // the condition is tested, so done() sees the processor after that step.
    for (int i = 0; i < 2000; ++i)
    {
        processor.syncOneShotHistory (false);
        if (done())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}

// notes ({ 67, 60, 72 }, 12000, 9000) starts notes at 0, 12000 and 24000 and ends them at 9000,
// 21000 and 33000. A length below the spacing keeps them from overlapping.
juce::MidiBuffer notes (std::initializer_list<int> keys, int spacing, int length)
{
    juce::MidiBuffer midi;
    int at = 0;
    for (int key : keys)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), at);
        midi.addEvent (juce::MidiMessage::noteOff (1, key), at + length);
        at += spacing;
    }
    return midi;
}

// A plain sum of squares over the first channel, not divided by the length, so a threshold only
// fits the range it was chosen for. A range past the end of the buffer is cut short.
double energy (const juce::AudioBuffer<float>& audio, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to && i < audio.getNumSamples(); ++i)
        sum += (double) audio.getSample (0, i) * audio.getSample (0, i);
    return sum;
}
} // namespace

// The lanes get different pitches, harmonic counts and file formats, so a mix-up between them
// would change the identity or the names checked at the end.
TEST_F (BundleSamples, OneShotsOfThreeFormatsTravelInTheHostStateAndPlayTheSameInAFreshInstance)
{
    Scratch scratch;
    const auto wav = writeTone (scratch.folder.getChildFile ("tone.wav"), 220.0, 3);
    const auto aiff = writeTone (scratch.folder.getChildFile ("tone.aiff"), 330.0, 5);
    const auto flac = writeTone (scratch.folder.getChildFile ("tone.flac"), 440.0, 2);
    ASSERT_TRUE (wav.existsAsFile() && aiff.existsAsFile() && flac.existsAsFile());

    auto processorOwner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *processorOwner;
    const std::array<juce::File, 3> files { wav, aiff, flac };
    // Lanes count from 0 and oscillators from 1: lane 0 belongs to "osc1" and lane 2 to "osc3".
    for (std::size_t lane = 0; lane < 3; ++lane)
        processor.requestOneShotFile (lane, files[lane].getFullPathName().toStdString(), {});

    // A loaded sample alone is not enough. The history must also have no sample work pending,
    // because the checks below rely on the finished undo step and on a complete state.
    ASSERT_TRUE (waitForLanes (processor, [&processor]
    {
        const auto set = processor.getOneShotState().snapshot();
        return set->assets[0].sample && set->assets[1].sample && set->assets[2].sample
            && ! processor.getEditHistory().isSampleWorkPending();
    }));

    // Each load is an undo step and switches its oscillator to one-shot playback.
    for (int osc = 1; osc <= 3; ++osc)
        EXPECT_GE (processor.getParameterTree().getRawParameterValue ("osc" + juce::String (osc) + ".oneshot.enabled")->load(), 0.5f);
    EXPECT_TRUE (processor.canUndoEdit());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The identity stands for the whole set in the comparisons below. It must not be empty, or two
    // processors without samples would match as well.
    const auto identity = processor.getOneShotState().identity();
    ASSERT_TRUE (identity.isNotEmpty());

    {
        // In-process first: a fresh processor takes the sets from the state.
        auto direct = std::make_unique<VornithAudioProcessor>();
        // If this passes and the check at the end fails, the set was lost on the way through the
        // bundle and not in the state itself.
        direct->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (direct->getOneShotState().identity(), identity);
    }

    // Through the bundle: the state brings the samples; a note a fifth above
    // each root plays them transposed, the same in two fresh instances.
    auto [first, second] = twoInstancesWithState (state);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    const auto midi = notes ({ 67, 60, 72 }, 12000, 9000);
    const auto a = first->render (midi, 36000, 256);
    const auto b = second->render (midi, 36000, 256);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // A fatal check stops at the first differing sample instead of reporting up to 72000 of them.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
    // Two silent renders would also be equal, so the first note must carry some energy.
    EXPECT_GT (energy (a, 0, 9000), 1.0e-3) << "the samples sound";

    // The state the bundle writes carries the same sets: back in-process, the
    // identities match.
    const auto saved = pluginStateOf (first->saveState());
    auto reloadedOwner = std::make_unique<VornithAudioProcessor>();
    reloadedOwner->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reloadedOwner->getOneShotState().identity(), identity);
    const auto reloaded = reloadedOwner->getOneShotState().snapshot();
    EXPECT_EQ (reloaded->assets[0].name, "tone.wav");
    EXPECT_EQ (reloaded->assets[1].name, "tone.aiff");
    EXPECT_EQ (reloaded->assets[2].name, "tone.flac");
}

TEST_F (BundleSamples, AnOggVorbisOneShotImportsPlaysTransposedAndComesBackFromTheState)
{
    Scratch scratch;
    const auto ogg = writeTone (scratch.folder.getChildFile ("tone.ogg"), 220.0, 3);
    ASSERT_TRUE (ogg.existsAsFile()) << "JUCE writes Ogg Vorbis in this build";

    auto processorOwner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *processorOwner;
    processor.requestOneShotFile (0, ogg.getFullPathName().toStdString(), {});
    ASSERT_TRUE (waitForLanes (processor, [&processor]
    {
        // Checks the sample and the pending work together, so the state saved later already holds
        // the imported sound.
        return processor.getOneShotState().snapshot()->assets[0].sample != nullptr
            && ! processor.getEditHistory().isSampleWorkPending();
    }));
    EXPECT_TRUE (processor.oneShotPreview (0)->errorText.empty());

    // Lossy, but the same tone: as long as the file, at its rate, close to
    // the source sample by sample.
    const auto sample = processor.getOneShotState().snapshot()->assets[0].sample;
    EXPECT_EQ (sample->sampleRate, 48000.0);
    // Fatal because the loop below reads 24000 values. The count equals the frames written by
    // writeTone, so padding added by the codec must not show. An empty right channel is how a mono
    // file is held.
    ASSERT_EQ (sample->audio->left.size(), 24000u);
    EXPECT_TRUE (sample->audio->right.empty());
    double error = 0.0, signal = 0.0;
    for (int i = 0; i < 24000; ++i)
    {
        // Repeats the formula in writeTone for 220 Hz and three harmonics; a change to the tone
        // there has to be made here too.
        double v = 0.0;
        for (int h = 1; h <= 3; ++h)
            v += std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * h * i / 48000.0) / h;
        v *= 0.4 * std::exp (-3.0 * i / 24000.0);
        // Samples are compared at the same index, so a shift counts as error. Ten samples late
        // turns a 220 Hz sine by 0.29 radians, which alone gives about 8 percent error energy
        // against the 1 percent allowed.
        error += (sample->audio->left[(std::size_t) i] - v) * (sample->audio->left[(std::size_t) i] - v);
        signal += v * v;
    }
    EXPECT_LT (error, signal * 0.01) << "within 20 dB of the source";
    EXPECT_GE (processor.getParameterTree().getRawParameterValue ("osc1.oneshot.enabled")->load(), 0.5f);

    // Through the bundle: a fifth above the root plays it transposed, the
    // same in two fresh instances, and the state written there brings back
    // the same sample identity.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto [first, second] = twoInstancesWithState (state);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    const auto midi = notes ({ 67 }, 12000, 9000);
    const auto a = first->render (midi, 12000, 256);
    const auto b = second->render (midi, 12000, 256);
    // Only the first channel is compared here, and the energy check after it keeps silence from
    // passing.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "sample " << i;
    EXPECT_GT (energy (a, 0, 9000), 1.0e-3);

    const auto saved = pluginStateOf (first->saveState());
    auto reloaded = std::make_unique<VornithAudioProcessor>();
    reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
    // Compares against the processor that did the import, so the decoded sample must survive being
    // saved by that processor, restored in the bundle and saved again.
    EXPECT_EQ (reloaded->getOneShotState().identity(), processor.getOneShotState().identity());
    EXPECT_EQ (reloaded->getOneShotState().snapshot()->assets[0].name, "tone.ogg");
}

TEST_F (BundleSamples, ARoundRobinSetOfFourAlternatesPerNote)
{
    Scratch scratch;
    std::vector<std::string> paths;
    // Four clearly different tones, each 1.5 times the one before, so that no two files of the set
    // hold the same audio.
    const double pitches[] = { 200.0, 300.0, 450.0, 675.0 };
    for (int i = 0; i < 4; ++i)
        paths.push_back (writeTone (scratch.folder.getChildFile ("rr" + juce::String (i) + ".wav"), pitches[i], 1)
                             .getFullPathName().toStdString());

    auto processorOwner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *processorOwner;
    processor.requestOneShotFiles (0, paths, {});
    ASSERT_TRUE (waitForLanes (processor, [&processor]
    {
        // Four files give a size of 3: the first is the lane's main sample in assets[0], and
        // roundRobin holds the other three.
        return processor.getOneShotState().snapshot()->roundRobin[0].size() == 3
            && ! processor.getEditHistory().isSampleWorkPending();
    }));

    // The load is one undo step together with the switch it caused.
    auto* switchCell = processor.getParameterTree().getRawParameterValue ("osc1.oneshot.enabled");
    // A single undo has to remove the sample and turn the one-shot switch off again; a second step
    // for the switch would leave it on here.
    ASSERT_TRUE (processor.undoEdit());
    EXPECT_EQ (processor.getOneShotState().snapshot()->assets[0].sample, nullptr);
    EXPECT_LT (switchCell->load(), 0.5f);
    ASSERT_TRUE (processor.redoEdit());
    EXPECT_EQ (processor.getOneShotState().snapshot()->roundRobin[0].size(), 3u);
    EXPECT_GE (switchCell->load(), 0.5f);

    // Note by note, the lane's playhead shows which of the four each start took.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    std::vector<unsigned int> slots;
    // Five notes for four samples, so the last one shows the return to the first slot.
    for (int note = 0; note < 5; ++note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // The slot is read right after the block that starts the note, while the voice is still
        // playing. A position of 0 or more confirms that, since an idle lane reports -1.
        processor.processBlock (block, midi);
        EXPECT_GE (processor.oneShotPlaybackPosition (0), 0.0) << "note " << note;
        slots.push_back (processor.oneShotPlaybackSlot (0));
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        // Forty blocks are 10240 samples, about 0.2 seconds, for the note to end before the next
        // begins. The note-off is sent in the first block only, as the buffer is cleared after it.
        for (int b = 0; b < 40; ++b)
        {
            processor.processBlock (block, off);
            off.clear();
        }
    }
    EXPECT_EQ (slots, (std::vector<unsigned int> { 0, 1, 2, 3, 0 }));
    // Nothing was loaded into lane 3, so this pins the idle values: slot 0 and position -1. Slot 0
    // alone cannot tell an idle lane from one playing its first sample.
    EXPECT_EQ (processor.oneShotPlaybackSlot (3), 0u);
    EXPECT_EQ (processor.oneShotPlaybackPosition (3), -1.0);

    // The bundle keeps the whole set through its state.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto hosted = loadFresh (48000.0, 256);
    ASSERT_NE (hosted, nullptr);
    const auto reloaded = reloadedThroughBundle (*hosted, state);
    // The size shows that the three alternates arrived, and the identity that the set is the same
    // one.
    EXPECT_EQ (reloaded->getOneShotState().snapshot()->roundRobin[0].size(), 3u);
    EXPECT_EQ (reloaded->getOneShotState().identity(), processor.getOneShotState().identity());
}
TEST_F (BundleSamples, AWavetableBuiltFromAudioSwitchesItsOscillatorAndUndoesAsOneStep)
{
    Scratch scratch;
    // Four frames of 2048 samples: a saw-like wave with harmonics up to 700,
    // more than the finest level keeps.
    const auto file = scratch.folder.getChildFile ("table.wav");
    {
        // 8192 samples in total. Taking i modulo 2048 restarts the wave in each frame, so the four
        // frames are alike and hold exactly one cycle.
        juce::AudioBuffer<float> buffer (1, 4 * 2048);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            double v = 0.0;
            for (int h = 1; h <= 700; ++h)
                v += std::sin (2.0 * juce::MathConstants<double>::pi * h * (i % 2048) / 2048.0) / h;
            // The sum stays below 1.86, so a factor of 0.5 peaks under 0.93 and the file does not
            // clip, which would add harmonics of its own.
            buffer.setSample (0, i, (float) (0.5 * v));
        }
        juce::WavAudioFormat format;
        // The writer lives only in this inner block, so the file is finished and closed before the
        // import below opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    auto processorOwner = std::make_unique<VornithAudioProcessor>();
    auto& processor = *processorOwner;
    // Index 1 is the second oscillator, which is why the parameters checked below begin with
    // "osc2".
    processor.requestWavetableFile (1, file.getFullPathName().toStdString());
    ASSERT_TRUE (waitForLanes (processor, [&processor]
    {
        return processor.customWavetable (1) != nullptr && ! processor.getEditHistory().isSampleWorkPending();
    }));

    // Kept past the undo below, which clears the processor's table, to compare with the one that
    // comes back through the bundle.
    const auto table = processor.customWavetable (1);
    EXPECT_EQ (table->frames, 4u);
    // Band-limited: the top level holds one harmonic, a pure sine, wrapping
    // seamlessly.
    const float* top = table->level (0, vornith::dsp::CustomWavetable::levelCount - 1);
    double peak = 0.0;
    for (std::size_t i = 0; i < 2048; ++i)
        peak = std::max (peak, (double) std::abs (top[i]));
    // Scaled by the measured peak, so the check is about the shape and not the gain. Steps of 97
    // samples test 22 points spread over the cycle, each within 2 percent of the peak.
    for (std::size_t i = 0; i < 2048; i += 97)
        EXPECT_NEAR (top[i], peak * std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 2048.0), peak * 0.02) << i;
    // A level carries one value more than its 2048 samples, a repeat of the first, so reading just
    // past the end continues the cycle.
    EXPECT_EQ (top[2048], top[0]);

    auto* mode = processor.getParameterTree().getParameter ("osc2.mode");
    auto* oneShot = processor.getParameterTree().getRawParameterValue ("osc2.oneshot.enabled");
    // Values are compared in normalised form: convertTo0to1 turns mode 1, and mode 0 after the
    // undo, into what getValue returns.
    EXPECT_EQ (mode->getValue(), mode->convertTo0to1 (1.0f)) << "the oscillator plays its wavetable";
    EXPECT_LT (oneShot->load(), 0.5f);

    ASSERT_TRUE (processor.undoEdit());
    // One undo has to take back both the table and the mode change it caused.
    EXPECT_EQ (processor.customWavetable (1), nullptr);
    EXPECT_EQ (mode->getValue(), mode->convertTo0to1 (0.0f));

    // Through the bundle the table travels in the state.
    ASSERT_TRUE (processor.redoEdit());
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto hosted = loadFresh (48000.0, 256);
    ASSERT_NE (hosted, nullptr);
    // Also leaves hosted with the wavetable in place, which the render below depends on.
    const auto reloaded = reloadedThroughBundle (*hosted, state);
    ASSERT_NE (reloaded->customWavetable (1), nullptr);
    // Compares the whole table data exactly, so nothing may be rounded on the way through the
    // state.
    EXPECT_EQ (reloaded->customWavetable (1)->data, table->data);
    const auto audio = hosted->render (notes ({ 48, 84 }, 12000, 9000), 24000, 256);
    // The range covers the first note only; key 84 starts at 12000 and is rendered without a
    // check.
    EXPECT_GT (energy (audio, 0, 9000), 1.0e-3);
}
} // namespace quarmelo::test
