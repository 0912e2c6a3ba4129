// Every reader of files from outside asks for the kind of a path before it
// opens it: open() on a pipe waits for a writer, where no cancel reaches it.

#include "NamedPipes.h"
#include "TestFolders.h"

#include "State/Content/ContentReview.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/FileStatus.h"
#include "State/Files/ZipExtraction.h"

#include <gtest/gtest.h>

namespace
{
using namespace vornith::state::content;
using quarmelo::test::finishesWithoutAWriter;
using quarmelo::test::makeNamedPipe;
using quarmelo::test::refusalOf;

// The start of the refusal; the pipe's bare file name follows, without its folder.
const juce::String refusedPipe = "Only ordinary files can be read; this is a pipe, socket or device: ";

TEST (SpecialFiles, OnlyRegularFilesAreRegular)
{
    quarmelo::test::ScratchFolder scratch;
    const auto pipe = scratch.child ("Pipe.wav");
    ASSERT_TRUE (makeNamedPipe (pipe));
    const auto plain = scratch.write ("Plain.wav", "RIFF");
    const auto link = scratch.child ("Link.wav");
    // The link leads to an ordinary file and is expected to count as regular: the question is
    // about the target, unlike isContainedPlainFile(), which refuses links.
    ASSERT_TRUE (plain.createSymbolicLink (link, true));

    struct Case
    {
        juce::File path;
        bool regular;
    };

    // A missing path and an empty File must answer false rather than throw, since no refusal is
    // caught here.
    const Case cases[] = { { plain, true },  { link, true },   { pipe, false }, { scratch.folder(), false },
                           { scratch.child ("missing.wav"), false }, { juce::File ("/dev/null"), false },
                           { juce::File(), false } };

    for (const auto& c : cases)
        EXPECT_EQ (vornith::state::FileStatus::isRegularFile (c.path), c.regular) << c.path.getFullPathName();
}

TEST (SpecialFiles, ContentReadersRefuseAPipeWithoutOpeningIt)
{
    quarmelo::test::ScratchFolder scratch;
    const auto drop = scratch.child ("Drop");
    // An ordinary file lies next to the pipe, so the folder readers have valid content as well and
    // must still refuse the whole folder.
    scratch.write ("Drop/Kick.wav", "RIFF");
    const auto pipe = scratch.child ("Drop/Pipe.wav");
    ASSERT_TRUE (makeNamedPipe (pipe));
    // This pipe lies outside Drop, so deleting the other one at the end leaves Drop with nothing
    // but its ordinary file.
    const auto pipedArchive = scratch.child ("Pipe.zip");
    ASSERT_TRUE (makeNamedPipe (pipedArchive));

    struct Case
    {
        const char* what;
        juce::File pipe;
        // The lambdas capture the locals above by reference, so the table must not outlive them.
        std::function<void()> read;
    };

    const std::vector<Case> cases {
        { "folder listing", pipe, [&] { filesBelow (drop); } },
        { "folder fingerprint", pipe, [&] { fingerprint (drop, {}); } },
        { "dropped pipe fingerprint", pipe, [&] { fingerprint (pipe, {}); } },
        { "digest", pipe, [&] { digestFile (pipe); } },
        { "whole read", pipe, [&] { readWholeFile (pipe, 1024); } },
        { "plain copy", pipe, [&] { copyPlainFile (pipe, scratch.child ("copy.wav"), {}); } },
        { "archive", pipedArchive, [&]
          {
              Budget budget;
              extractZip (pipedArchive, scratch.child ("out"), budget, {});
          } },
    };

    for (const auto& c : cases)
    {
        juce::String refusal;
        // Two things are checked: that the reader comes back although nobody writes to the pipe,
        // and that it came back with the refusal. The sentence is stored outside the lambda so it
        // can be compared afterwards.
        EXPECT_TRUE (finishesWithoutAWriter ({ c.pipe }, [&] { refusal = refusalOf (c.read); })) << c.what;
        EXPECT_EQ (refusal, refusedPipe + c.pipe.getFileName()) << c.what;
    }

    // The counter-check: with the pipe gone the same call succeeds, so the pipe was the cause of
    // the refusal.
    ASSERT_TRUE (pipe.deleteFile());
    EXPECT_EQ (refusalOf ([&] { fingerprint (drop, {}); }), "") << "the same folder without its pipe";
}
} // namespace
