/*
 * Carries out the info, render, bench and onenote commands. Each one reads its options, loads the
 * plug-in through openSession, prints what it finds and returns the process's exit code. The three
 * that take a rate and block size check them before loading and return 2 when they are out of
 * range; failures while loading, restoring or writing return 1. Bench and onenote load a new
 * session on each pass of their loop, so settings do not carry over from one patch or mood to the
 * next.
 */
#include "HostCommands.h"

#include "BlockTimer.h"
#include "HostSession.h"
#include "PatchSettings.h"
#include "NoteSequences.h"
#include "OneNoteSessions.h"
#include "WavFiles.h"

#include "OneNote/Controller.h"

#include <iostream>

namespace quarmelo::host
{
namespace
{
// Results go to stdout and problems to stderr, so the two can be redirected apart; endl flushes
// each line, which keeps progress visible during a long render.
void say (const juce::String& text) { std::cout << text << std::endl; }
void complain (const juce::String& text) { std::cerr << "quarmelo-host: " << text << std::endl; }

// The fallback stands in for an absent option only. One given without a value reads as empty text,
// which becomes 0 as a number, so a bare --block is turned down by the range checks.
juce::String optionValue (const juce::ArgumentList& args, const char* option, const juce::String& fallback = {})
{
    return args.containsOption (option) ? args.getValueForOption (option) : fallback;
}

// Returns null after printing the reason, so a caller only has to stop. The caller owns the
// session, and the plug-in instance lives as long as it does.
std::unique_ptr<HostSession> openSession (const juce::ArgumentList& args, double rate, int block)
{
    const auto bundle = findBundle (optionValue (args, "--bundle"));
    juce::String error;
    auto session = HostSession::load (bundle, rate, block, error);
    if (session == nullptr)
        complain (error);
    else
        say ("Loaded " + bundle.getFullPathName());
    return session;
}

void printIdentity (const PluginIdentity& id)
{
    say ("Name:        " + id.name);
    say ("Vendor:      " + id.vendor);
    say ("Category:    " + id.category);
    say ("Version:     " + id.version);
    say ("Format:      " + id.format + (id.isInstrument ? " instrument" : " effect"));
    say ("Input buses: " + juce::String (id.numInputBuses));
    for (int i = 0; i < id.numOutputBuses; ++i)
        say ("Output bus:  \"" + id.outputBusNames[i] + "\" " + id.outputBusLayouts[i]);
    say ("MIDI in:     " + juce::String (id.acceptsMidi ? "yes" : "no"));
    say ("MIDI out:    " + juce::String (id.producesMidi ? "yes" : "no"));
    say ("Programs:    " + juce::String (id.numPrograms) + " (\"" + id.firstProgramName + "\")");
}

// Walks the raw arguments because a lookup by option name would find just the first --set. They
// are applied in the order given, so the last one for a name wins, and an unknown name stops the
// walk with the earlier settings already made.
bool applyParameterSettings (HostSession& session, const juce::ArgumentList& args)
{
    // --set "Display Name=0.25" may be repeated; values are normalised 0..1.
    for (const auto& argument : args.arguments)
    {
        if (! argument.text.startsWith ("--set="))
            continue;
        const auto assignment = argument.text.fromFirstOccurrenceOf ("--set=", false, false);
        // Splitting at the last equals sign lets a name contain one: --set=Mix=Wet=0.25 gives the
        // name "Mix=Wet" and the value 0.25.
        const auto name = assignment.upToLastOccurrenceOf ("=", false, false);
        const auto value = assignment.fromLastOccurrenceOf ("=", false, false).getFloatValue();
        if (! session.setParameterByName (name, value))
        {
            complain ("No parameter named \"" + name + "\"");
            return false;
        }
    }
    return true;
}
} // namespace

int runInfoCommand (const juce::ArgumentList& args)
{
    // Nothing is rendered here; the rate and block size are there because loading needs them.
    auto session = openSession (args, 48000.0, 512);
    if (session == nullptr)
        return 1;

    printIdentity (session->identity());

    const auto parameters = session->automatableParameters();
    say ("Automatable parameters: " + juce::String ((int) parameters.size()));
    if (args.containsOption ("--parameters"))
    {
        // JUCE gives a continuous parameter 0x7fffffff steps by default, so that count is left out
        // and steps are printed for stepped parameters alone.
        for (const auto& p : parameters)
            say (juce::String (p.index).paddedLeft (' ', 4) + "  " + p.name.paddedRight (' ', 28)
                 + " default " + p.defaultText + (p.label.isNotEmpty() ? " " + p.label : juce::String())
                 + (p.numSteps > 0 && p.numSteps < 0x7fffffff ? "  steps " + juce::String (p.numSteps) : juce::String()));
    }
    return 0;
}

int runRenderCommand (const juce::ArgumentList& args)
{
    const double rate = optionValue (args, "--rate", "48000").getDoubleValue();
    const int block = optionValue (args, "--block", "512").getIntValue();
    // getChildFile returns an absolute path as it is, so --out and the state and MIDI options take
    // both relative and absolute paths.
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (optionValue (args, "--out", "quarmelo-render.wav"));

    if (rate < 8000.0 || block < 1)
    {
        complain ("--rate must be at least 8000 and --block at least 1");
        return 2;
    }

    auto session = openSession (args, rate, block);
    if (session == nullptr)
        return 1;

    // The order of the next steps matters: the state comes first, since restoring it after --set
    // could overwrite the values just set.
    if (args.containsOption ("--load-state"))
    {
        juce::MemoryBlock state;
        const auto stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (args.getValueForOption ("--load-state"));
        if (! stateFile.loadFileAsData (state))
        {
            complain ("Cannot read " + stateFile.getFullPathName());
            return 1;
        }
        juce::String error;

        if (! session->restoreCheckedState (state, error))
        {
            complain ("Cannot restore the state in " + stateFile.getFullPathName() + ": " + error);
            return 1;
        }

        say ("Restored state from " + stateFile.getFullPathName() + " (" + juce::String ((int) state.getSize()) + " bytes)");
    }

    if (! applyParameterSettings (*session, args))
        return 1;

    // The tempo goes to the play head alone. The note sequence is built from the sample rate
    // without it, so --bpm changes what the plug-in reads as tempo, not when the notes fall.
    if (args.containsOption ("--bpm"))
        session->playHead().setTempo (args.getValueForOption ("--bpm").getDoubleValue());

    NoteSequence sequence;
    if (args.containsOption ("--midi"))
    {
        juce::String error;
        const auto midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (args.getValueForOption ("--midi"));
        sequence = sequenceFromMidiFile (midiFile, rate, 2.0, error);
        // Failure is told by the error text and not by an empty sequence.
        if (error.isNotEmpty())
        {
            complain (error);
            return 1;
        }
        say ("Playing " + midiFile.getFileName() + ": " + juce::String (sequence.events.getNumEvents()) + " events");
    }
    else
    {
        sequence = demoChordProgression (rate);
        say ("Playing the built-in chord progression (Am F C G): " + juce::String (sequence.events.getNumEvents()) + " events");
    }

    const auto audio = session->render (sequence.events, sequence.lengthInSamples, block);
    const auto facts = describe (audio);

    // The file is written before the sound is judged, so a render that fails the checks below can
    // still be listened to.
    juce::String error;
    if (! writeWav (outFile, audio, rate, error))
    {
        complain (error);
        return 1;
    }

    say ("Rendered " + juce::String (audio.getNumSamples()) + " frames at " + juce::String (rate, 0) + " Hz in blocks of "
         + juce::String (block) + " to " + outFile.getFullPathName());
    // The floor of -120 keeps silence printable: a peak of 0.5 shows as -6.0 dBFS, a peak of 0 as
    // -120.0.
    say ("Peak " + juce::String (juce::Decibels::gainToDecibels (facts.peak, -120.0f), 1) + " dBFS, RMS "
         + juce::String (juce::Decibels::gainToDecibels ((float) facts.rms, -120.0f), 1) + " dBFS"
         + (facts.allFinite ? "" : ", NON-FINITE SAMPLES"));

    // The state is taken after the restore, the --set values and the render, so one run can load a
    // state, change it and save the result.
    if (args.containsOption ("--save-state"))
    {
        const auto stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (args.getValueForOption ("--save-state"));
        const auto state = session->saveState();
        if (! stateFile.replaceWithData (state.getData(), state.getSize()))
        {
            complain ("Cannot write " + stateFile.getFullPathName());
            return 1;
        }
        say ("Saved state to " + stateFile.getFullPathName() + " (" + juce::String ((int) state.getSize()) + " bytes)");
    }

    // Silence fails only on request, as a patch or MIDI file may rightly give none. The limit of
    // 0.001 is -60 dBFS.
    if (args.containsOption ("--expect-sound") && facts.peak < 0.001f)
    {
        complain ("The render is silent");
        return 1;
    }
    // Samples that are not finite fail the command even without --expect-sound.
    return facts.allFinite ? 0 : 1;
}

int runBenchCommand (const juce::ArgumentList& args)
{
    const double rate = optionValue (args, "--rate", "48000").getDoubleValue();
    const int block = optionValue (args, "--block", "256").getIntValue();
    const double seconds = optionValue (args, "--seconds", "10").getDoubleValue();
    if (rate < 8000.0 || block < 1 || seconds <= 0.0)
    {
        complain ("--rate must be at least 8000, --block at least 1 and --seconds above 0");
        return 2;
    }

    juce::StringArray patches;
    patches.addTokens (optionValue (args, "--patch", "simple,heavy,worst,default"), ",", {});
    // Collected over all patches, so one with non-finite samples does not stop the others from
    // being timed; it shows in the exit code at the end.
    bool allFinite = true;
    for (const auto& name : patches)
    {
        bool known = false;
        const auto patch = referencePatch (name, known);
        // The name is checked before the plug-in is loaded. Timings already printed for earlier
        // patches stand, but the command ends here with 1.
        if (! known)
        {
            complain ("Unknown patch " + name);
            return 1;
        }

        // A fresh instance per patch, as a DAW loads one per track.
        auto session = openSession (args, rate, block);
        juce::String error;
        // The null test must come first, as applyPatch dereferences the session.
        if (session == nullptr || ! applyPatch (*session, patch, error))
        {
            complain (error);
            return 1;
        }

        // Rounds the wanted time to whole blocks: 10 s at 48000 Hz in blocks of 256 is 1875. At
        // least one block is timed, even when --seconds is shorter than half a block.
        const int blocks = std::max (1, (int) std::lround (seconds * rate / block));
        const auto timing = timeHeldNotes (*session, referenceHeldNotes(), 50, blocks);
        allFinite = allFinite && timing.allFinite;
        say (name.paddedRight (' ', 8) + " real-time factor " + juce::String (timing.realTimeFactor, 1)
             + "x, mean block " + juce::String (timing.meanBlockMicroseconds, 1) + " us, 99th percentile "
             + juce::String (timing.p99BlockMicroseconds, 1) + " us of a " + juce::String (timing.budgetMicroseconds, 0)
             + " us budget");
    }
    return allFinite ? 0 : 1;
}

int runOneNoteCommand (const juce::ArgumentList& args)
{
    const double rate = optionValue (args, "--rate", "48000").getDoubleValue();
    const int block = optionValue (args, "--block", "512").getIntValue();
    // Beware of the names: this variable is the MIDI note held down, from --note, while --key goes
    // into choice.key below and shapes the phrase.
    const int key = optionValue (args, "--note", "48").getIntValue();
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (optionValue (args, "--out-dir", "."));
    if (rate < 8000.0 || block < 1 || key < 0 || key > 127)
    {
        complain ("--rate must be at least 8000, --block at least 1 and --note 0..127");
        return 2;
    }

    // The mood is settled before any file or plug-in is touched, so a mistyped name returns 2 and
    // leaves nothing behind. A negative index from oneNoteMoodByName means the name is unknown.
    std::vector<int> moods;
    const auto moodOption = optionValue (args, "--mood", "all");
    if (moodOption.equalsIgnoreCase ("all"))
        moods = choosableOneNoteMoods();
    else if (const int mood = oneNoteMoodByName (moodOption); mood >= 0)
        moods.push_back (mood);
    else
    {
        complain ("Unknown mood " + moodOption);
        return 2;
    }

    // createDirectory also succeeds when the folder is already there, so repeated runs can share
    // one and replace their earlier WAV files.
    if (! outDir.createDirectory())
    {
        complain ("Cannot create " + outDir.getFullPathName());
        return 1;
    }

    // Shared by all passes of the loop: the key stays the same and only the mood changes, so the
    // files can be compared with each other.
    OneNoteChoice choice;
    choice.key = optionValue (args, "--key", "2").getIntValue();
    for (const int mood : moods)
    {
        choice.mood = mood;
        const auto phrase = makeOneNoteSession (choice);

        // A fresh instance per mood, as a DAW loads one per track.
        auto session = openSession (args, rate, block);
        if (session == nullptr)
            return 1;
        juce::String error;
        // The phrase reaches the plug-in as saved state, so this has to happen before the key is
        // rendered.
        if (! restoreOneNoteSession (*session, phrase.text, error))
        {
            complain (error);
            return 1;
        }

        // One pass of the loop with the key held, then the release.
        const double loopSeconds = phrase.loopQuarterNotes * 60.0 / session->playHead().getTempo();
        // The holding time follows the session's own tempo: a loop of 16 quarter notes at 120
        // beats per minute is held for 16 * 60 / 120 = 8 s.
        const auto audio = renderHeldKey (*session, key, loopSeconds, 2.0, block);
        const auto facts = describe (audio);
        const auto outFile = outDir.getChildFile ("onenote-" + oneNoteMoodFileName (mood) + ".wav");
        if (! writeWav (outFile, audio, rate, error))
        {
            complain (error);
            return 1;
        }
        say ("One Note " + juce::String (vornith::onenote::Controller::moodName (mood)) + ": "
             + juce::String (loopSeconds, 2) + " s loop held on note " + juce::String (key) + " to " + outFile.getFullPathName()
             + ", peak " + juce::String (juce::Decibels::gainToDecibels (facts.peak, -120.0f), 1) + " dBFS"
             + (facts.allFinite ? "" : ", NON-FINITE SAMPLES"));
        // Unlike render, silence is an error here without being asked for, since a held key should
        // set the phrase playing. The WAV is already written by now, and the moods after this one
        // are not rendered.
        if (! facts.allFinite || facts.peak < 0.001f)
        {
            complain ("The One Note render is silent or not finite");
            return 1;
        }
    }
    return 0;
}

// The defaults and ranges in this text are typed by hand, so a changed fallback above, such as
// bench's block of 256 or render's 512, has to be changed here as well.
void printUsage()
{
    // The adjacent literals join into one string. Keep it plain ASCII: juce::String asserts in
    // debug builds when it is made from a char pointer with bytes above 127.
    say ("quarmelo-host: loads a VST3 bundle as a DAW would and plays it without a screen.\n"
         "\n"
         "  quarmelo-host info   [--bundle=PATH] [--parameters]\n"
         "  quarmelo-host render [--bundle=PATH] [--out=FILE.wav] [--midi=FILE.mid] [--rate=48000] [--block=512]\n"
         "                       [--load-state=FILE] [--save-state=FILE] [--set=\"Parameter Name=0.5\" ...] [--bpm=120]\n"
         "                       [--expect-sound]\n"
         "  quarmelo-host bench  [--bundle=PATH] [--patch=simple,heavy,worst,default] [--rate=48000] [--block=256]\n"
         "                       [--seconds=10]\n"
         "  quarmelo-host onenote [--bundle=PATH] [--mood=all|dark|emotional|wavy|smooth|cinematic] [--key=2]\n"
         "                       [--note=48] [--out-dir=DIR] [--rate=48000] [--block=512]\n"
         "  quarmelo-host presets list [--bank=N]\n"
         "  quarmelo-host bank export --out=FILE (--bank=N | --user=NAME | --curated=NAME)\n"
         "  quarmelo-host bank import SOURCE\n"
         "  quarmelo-host bank delete N [--yes]\n"
         "  quarmelo-host content inspect SOURCE [--audio=oneshot|wavetable]\n"
         "  quarmelo-host editor [--bundle=PATH] (--width=W | --sizes) (--page=synth|fx|matrix|routing |\n"
         "                       --scenario=knob-undo|light-cpu|resize|reopen|lfo-editor|lfo-shape-menu|\n"
         "                                  one-note-mood-menu|one-note-part-editor|scope-waveform|...) --out-dir=DIR\n"
         "  quarmelo-host content install SOURCE --kinds=presets,skins,oneshots,wavetables [--audio=oneshot|wavetable]\n"
         "  quarmelo-host content list\n"
         "  quarmelo-host skin remove ID\n"
         "\n"
         "The bundle defaults to $QUARMELO_VST3_BUNDLE, else ~/.vst3/QUARMELO.vst3.\n"
         "Without --midi, render plays a built-in four-chord progression.\n"
         "onenote switches One Note on through the saved state, holds the note for one pass of each\n"
         "mood's phrase and writes DIR/onenote-<mood>.wav; it fails on a silent render.\n"
         "presets, bank, content and skin run the instrument's own preset and content library in this process on the\n"
         "folders the QUARMELO_* variables name (a VST3 host cannot reach it); bank delete shows its plan and deletes\n"
         "only with --yes; content inspect prints the plan a dropped package would be installed from, content install\n"
         "installs the chosen kinds of it, content list prints every installed item and names damaged packages, and\n"
         "skin remove removes every installed copy of an expansion skin.\n"
         "A refusal prints the library's sentence and exits 1.\n"
         "editor opens the plug-in's editor on the X server ($DISPLAY, e.g. under xvfb-run -a -s\n"
         "\"-screen 0 2400x1400x24\") at width W or at 1210 x 679, 768 x 431 and 2304 x 1293, shows the page or\n"
         "runs the scenario with the pointer, and writes DIR/<page-or-scenario>-<W>x<H>.png; a failed check\n"
         "prints its reason and exits 1.");
}
} // namespace quarmelo::host
