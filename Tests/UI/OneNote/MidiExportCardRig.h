#pragma once

#include "ControllerRig.h"
#include "MessagePump.h"

#include "State/Content/ContentLibrary.h"
#include "UI/Panels/MidiExportCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace onenote_test
{
using vornith::onenote::MidiExportCard;

/** Runs the message queue until the content workers are idle and nothing
    they posted is waiting; false after ten seconds. */
inline bool settleWorkers()
{
    auto& workers = vornith::state::ContentLibrary::workers();
    for (int round = 0; round < 5000; ++round)
    {
        quarmelo::test::dispatchPendingMessages();
        if (workers.getNumJobs() == 0)
        {
            quarmelo::test::dispatchPendingMessages();
            if (workers.getNumJobs() == 0)
                return true;
        }
        juce::Thread::sleep (2);
    }
    return false;
}

/** Every file and folder below `root`, as paths relative to it, sorted. */
inline juce::StringArray treeOf (const juce::File& root)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (root));
    paths.sort (false);
    return paths;
}

/** A MIDI export card on a temporary folder of the test's own, with ids
    "card", "p1", "p2", ..., a recorded drag and a recorded file dialog that
    the test answers. */
struct CardRig
{
    struct Dialog
    {
        MidiExportCard::DialogRequest request;
        std::function<void (const juce::File&)> answer;
    };

    juce::File scratch = juce::File::createTempFile ("midi-export-card");
    juce::File root = scratch.getChildFile ("root");
    juce::File targets = scratch.getChildFile ("targets");
    int nextId = 0;
    juce::uint32 now = 0;
    bool acceptDrag = true;
    std::vector<juce::StringArray> drags;
    std::vector<Dialog> dialogs;
    std::unique_ptr<MidiExportCard> card;

    CardRig()
    {
        root.createDirectory();
        targets.createDirectory();
    }

    ~CardRig()
    {
        card.reset();
        settleWorkers();
        scratch.deleteRecursively();
    }

    MidiExportCard::Services services()
    {
        MidiExportCard::Services s;
        s.temporaryRoot = [this] { return root; };
        s.newId = [this] { return nextId++ == 0 ? juce::String ("card") : "p" + juce::String (nextId - 1); };
        s.startDrag = [this] (const juce::StringArray& paths, juce::Component*)
        {
            drags.push_back (paths);
            return acceptDrag;
        };
        s.launchChooser = [this] (juce::FileChooser&, const MidiExportCard::DialogRequest& request,
                                  std::function<void (const juce::File&)> done)
        {
            dialogs.push_back ({ request, std::move (done) });
        };
        s.spinnerClock = [this] { return now; };
        return s;
    }

    /** Opens a card on `state` and waits for its first preparation. */
    MidiExportCard& open (const StateText& state = {}, float scale = 1.0f)
    {
        card = std::make_unique<MidiExportCard> (state.text(), 120.0, scale, services());
        EXPECT_TRUE (settleWorkers());
        return *card;
    }

    /** Picks a layer choice as the user does and waits for its result. */
    void choose (int selectionId)
    {
        card->selection.setSelectedId (selectionId, juce::sendNotificationSync);
        EXPECT_TRUE (settleWorkers());
    }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& file : card->files)
            names.add (file.getFileName());
        return names;
    }

    juce::File cardFolder() const { return root.getChildFile ("card"); }
};

inline StateText mutedState (bool chords, bool bass, bool lead)
{
    StateText state;
    state.mute[0] = chords;
    state.mute[1] = bass;
    state.mute[2] = lead;
    return state;
}
} // namespace onenote_test
