// The settings menu's expansion skins: menu pictures read from the header
// before any decode, the background list job, and the background removal,
// each handing its result to an editor that may be gone by then.

#include "GeneratedSkinRoot.h"
#include "MessagePump.h"
#include "SkinFixture.h"
#include "TestFolders.h"

#include "State/Content/ContentLibrary.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"
#include "UI/Skin/ExpansionSkinJobs.h"
#include "UI/Skin/ExpansionSkinPreviews.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace quarmelo::test
{
namespace
{
using vornith::skin::ExpansionSkinJobTarget;
using vornith::skin::ExpansionSkinListJob;
using vornith::skin::ExpansionSkinRemovalJob;
using vornith::skin::native::ExpansionSkinPackage;

juce::MemoryBlock pngOfSize (int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);
    picture.clear (picture.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

std::uint32_t crc32Of (const juce::MemoryBlock& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        // The byte enters at the low end because this is the reflected form of CRC-32, the
        // checksum PNG uses. In the loop below, 0 - (crc & 1) is all ones when the low bit is set
        // and zero otherwise, so the polynomial is applied without a branch.
        crc ^= static_cast<const juce::uint8*> (bytes.getData())[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }

    return crc ^ 0xFFFFFFFFu;
}

void writeChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& data)
{
    // The checksum covers the type and the data but not the length, so these two are joined first.
    // With empty data, as for IEND, the length is 0 and the checksum covers the type alone. The
    // type must have at least four characters.
    juce::MemoryBlock typed (type, 4);
    typed.append (data.getData(), data.getSize());
    out.writeIntBigEndian ((int) data.getSize());
    out.write (typed.getData(), typed.getSize());
    out.writeIntBigEndian ((int) crc32Of (typed));
}

/** A well-formed black one-bit picture of 30000 x 30000 pixels: about a
    hundred kilobytes on disk, several gigabytes once decoded. */
juce::MemoryBlock hugePictureInASmallFile()
{
    constexpr int side = 30000;
    juce::MemoryOutputStream header;
    header.writeIntBigEndian (side);
    header.writeIntBigEndian (side);
    header.writeByte (1); // bit depth
    header.writeByte (0); // grey
    // Two zero bytes at once, for the compression and filter methods. With the interlace byte
    // after them the header has the 13 bytes that PNG requires.
    header.writeShortBigEndian (0);
    header.writeByte (0);

    juce::MemoryOutputStream compressed;
    {
        // The inner block matters: the compressor finishes its stream when destroyed, and that
        // must happen before compressed is read. Its default output is the zlib format, which PNG
        // image data needs.
        juce::GZIPCompressorOutputStream zlib (compressed, 9);
        // One row is a filter byte of 0 and 30000 / 8 = 3750 bytes of black pixels. The 30000
        // equal rows come to 112,530,000 bytes before compression.
        const juce::HeapBlock<char> row ((size_t) (1 + side / 8), true);

        for (int y = 0; y < side; ++y)
            zlib.write (row.get(), (size_t) (1 + side / 8));
    }

    juce::MemoryOutputStream png;
    png.write ("\x89PNG\r\n\x1a\n", 8);
    writeChunk (png, "IHDR", header.getMemoryBlock());
    writeChunk (png, "IDAT", compressed.getMemoryBlock());
    writeChunk (png, "IEND", {});
    return png.getMemoryBlock();
}

/** A package holding only what previewFile needs. */
ExpansionSkinPackage packageWithPreview (const juce::File& folder, const juce::String& id,
                                         const juce::MemoryBlock& png)
{
    ExpansionSkinPackage package;
    package.id = id;
    package.folder = folder;
    package.preview = "silver-console/preview.png";
    folder.getChildFile (package.preview).getParentDirectory().createDirectory();
    folder.getChildFile (package.preview).replaceWithData (png.getData(), png.getSize());
    return package;
}

TEST (ExpansionSkinPreviews, PicturesAreBoundedAndShrunkToTheMenuHeight)
{
    struct Case
    {
        int width, height;
        bool kept;
        int shownWidth, shownHeight;
    };

    // Sides up to 640 are accepted, and pictures higher than 64 are scaled to 64 with their
    // proportions kept: 100 x 200 becomes 100 x 64 / 200 = 32 wide, while 1 x 640 would come to
    // 0.1 and is held at 1.
    const Case cases[] {
        { 640, 32, true, 640, 32 },   // wide and low: unscaled
        { 641, 32, false, 0, 0 },     // one pixel too wide
        { 32, 641, false, 0, 0 },     // one pixel too high
        { 100, 200, true, 32, 64 },
        { 1, 640, true, 1, 64 },      // width stays at least 1
        { 640, 640, true, 64, 64 },
        { 64, 64, true, 64, 64 },
    };

    const ScratchFolder scratch;

    for (const auto& c : cases)
    {
        const auto label = juce::String (c.width) + "x" + juce::String (c.height);
        const auto previews = vornith::skin::expansionSkinPreviews (
            { packageWithPreview (scratch.child (label), "expansion.p", pngOfSize (c.width, c.height)) });

        // Asserted rather than expected, because at() below throws when the id is absent.
        ASSERT_EQ (previews.size(), c.kept ? 1u : 0u) << label;

        if (c.kept)
        {
            EXPECT_EQ (previews.at ("expansion.p").getWidth(), c.shownWidth) << label;
            EXPECT_EQ (previews.at ("expansion.p").getHeight(), c.shownHeight) << label;
        }
    }
}

TEST (ExpansionSkinPreviews, AHugeDeclaredPictureIsNeverDecoded)
{
    const ScratchFolder scratch;
    const auto bomb = hugePictureInASmallFile();
    // The file is within the limit for its size on disk, so the refusal has to come from the
    // dimensions declared in its header.
    ASSERT_LE ((juce::int64) bomb.getSize(), ExpansionSkinPackage::maximumPreviewBytes);
    ASSERT_EQ (vornith::skin::pngDeclaredSize (bomb), juce::Rectangle<int> (0, 0, 30000, 30000));

    std::vector<ExpansionSkinPackage> packages { packageWithPreview (scratch.child ("bomb"), "expansion.bomb", bomb),
                                                 packageWithPreview (scratch.child ("small"), "expansion.small",
                                                                     pngOfSize (20, 10)) };
    int decodes = 0;
    const auto previews = vornith::skin::expansionSkinPreviews (packages, [&decodes] (const void* data, size_t size)
    {
        // Counts the call, then hands on to the real decoder, so the small picture still yields an
        // image.
        ++decodes;
        return juce::ImageFileFormat::loadFrom (data, size);
    });

    EXPECT_EQ (decodes, 1) << "only the small picture reaches the decoder";
    EXPECT_EQ (previews.count ("expansion.bomb"), 0u);
    EXPECT_EQ (previews.count ("expansion.small"), 1u);
}

TEST (ExpansionSkinPreviews, DamagedMissingOrRepeatedPreviewsLeaveNoPicture)
{
    const ScratchFolder scratch;
    auto damaged = pngOfSize (20, 10);
    static_cast<char*> (damaged.getData())[40] ^= 0x55; // inside the image data
    // Twenty bytes hold the 8-byte signature, the first chunk's length and type, and the width.
    // The cut falls before the height, so the declared size itself is incomplete.
    juce::MemoryBlock truncated (pngOfSize (20, 10).getData(), 20);

    // Two packages share an id but have pictures of different widths. Both are lower than 64 and
    // stay unscaled, so the width shows which one was kept.
    std::vector<ExpansionSkinPackage> packages {
        packageWithPreview (scratch.child ("damaged"), "expansion.damaged", damaged),
        packageWithPreview (scratch.child ("short"), "expansion.short", truncated),
        packageWithPreview (scratch.child ("first"), "expansion.twice", pngOfSize (10, 10)),
        packageWithPreview (scratch.child ("second"), "expansion.twice", pngOfSize (30, 30)),
    };
    auto none = packageWithPreview (scratch.child ("none"), "expansion.none", pngOfSize (10, 10));
    none.preview.clear();
    packages.push_back (none);

    const auto previews = vornith::skin::expansionSkinPreviews (packages);

    EXPECT_EQ (previews.count ("expansion.damaged"), 0u);
    EXPECT_EQ (previews.count ("expansion.short"), 0u);
    EXPECT_EQ (previews.count ("expansion.none"), 0u);
    ASSERT_EQ (previews.count ("expansion.twice"), 1u);
    EXPECT_EQ (previews.at ("expansion.twice").getWidth(), 10) << "the first picture of an id stays";
}

//==============================================================================
/** Stands in for the editor: records what reaches it on the message thread. */
struct RecordingEditor final : ExpansionSkinJobTarget
{
    // A new list replaces the previous one, while lists counts the calls, so a test can tell an
    // empty delivery from none at all.
    void expansionSkinsListed (std::vector<ExpansionSkinPackage> packages,
                               std::map<juce::String, juce::Image> previews) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        listed = std::move (packages);
        pictures = std::move (previews);
        ++lists;
    }

    // An empty error stands for success, so a successful removal is recorded as the id and a bare
    // colon.
    void expansionSkinRemoved (const juce::String& id, const juce::String& error) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        removals.add (id + ":" + error);
    }

    std::vector<ExpansionSkinPackage> listed;
    std::map<juce::String, juce::Image> pictures;
    int lists = 0;
    juce::StringArray removals;
};

// After run, one round of dispatchPendingMessages brings the results in. After start, the job
// works in the background, so a test has to pump with waitFor until a completion sets its flag.
class ExpansionSkinJobs : public testing::Test
{
protected:
    // The library finds bank skins through the checks the plug-in installs.
    void SetUp() override { vornith::skin::native::ExpansionBankSkinChecks::installForProcess(); }

    juce::File user() const { return scratch.child ("Presets/User"); }

    void installBankSkin (const juce::String& bank, const juce::String& id) const
    {
        SkinFixture (id, bank).writeTo (user().getChildFile (bank).getChildFile (".quarmelo-skin"));
    }

    /** Pumps messages until the flag is set or a generous time has passed. */
    static void waitFor (const std::atomic<bool>& flag)
    {
        // The waiting thread has to dispatch the messages itself, since blocking it would keep the
        // results from arriving. On timeout the method just returns, so callers must check the
        // flag or the counts afterwards.
        const auto end = juce::Time::getMillisecondCounter() + 20000;

        while (! flag && juce::Time::getMillisecondCounter() < end)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (1);
        }
    }

    ScratchFolder scratch;
    ScopedEnvironment contentVariable { "QUARMELO_PRESET_FACTORY_FOLDER", nullptr };
};

TEST_F (ExpansionSkinJobs, TheListReachesTheEditorWithItsPictures)
{
    const GeneratedSkinRoot root (scratch.child ("Skins"));
    GeneratedExpansion pictured (root, "expansion.pictured", "Pictured");
    const auto png = pngOfSize (100, 200);
    pictured.files["silver-console/preview.png"] = png;
    pictured.editDescriptor = [] (juce::DynamicObject& d) { d.setProperty ("preview", "silver-console/preview.png"); };
    pictured.writeAsBankSkin (user(), "Pictured");
    installBankSkin ("Plain", "expansion.plain");

    RecordingEditor editor;
    int completions = 0;
    ExpansionSkinListJob::run (&editor, user(), false, [&completions] { ++completions; });
    EXPECT_EQ (editor.lists, 0) << "results arrive only through the message loop";
    dispatchPendingMessages();

    ASSERT_EQ (editor.listed.size(), 2u);
    EXPECT_EQ (editor.listed[0].id, "expansion.pictured");
    EXPECT_EQ (editor.listed[1].id, "expansion.plain");
    ASSERT_EQ (editor.pictures.size(), 1u);
    EXPECT_EQ (editor.pictures.at ("expansion.pictured").getBounds(), juce::Rectangle<int> (0, 0, 32, 64));
    EXPECT_EQ (completions, 1);
}

TEST_F (ExpansionSkinJobs, AListForAClosedEditorIsDroppedWithItsCompletion)
{
    installBankSkin ("Plain", "expansion.plain");
    auto editor = std::make_unique<RecordingEditor>();
    int completions = 0;

    ExpansionSkinListJob::run (editor.get(), user(), false, [&completions] { ++completions; });
    // The editor goes after run has returned but before the message is dispatched, so the delivery
    // has to notice that its target is gone. The completion is dropped too, unlike that of a
    // removal, which still reports.
    editor.reset();
    dispatchPendingMessages();

    EXPECT_EQ (completions, 0);
}

TEST_F (ExpansionSkinJobs, ARemovalReportsToTheEditorAndTheCompletion)
{
    installBankSkin ("Gone", "expansion.gone");
    RecordingEditor editor;
    juce::StringArray errors;
    const auto collect = [&errors] (const juce::String& error) { errors.add (error); };

    // The three runs share a single dispatch and report in the order they were made. The first
    // removes the skin, the second finds nothing left, and the third names an id that is not an
    // installed expansion skin, which has a message of its own.
    ExpansionSkinRemovalJob::run (&editor, user(), "expansion.gone", collect, ExpansionSkinRemovalJob::Steps::library());
    ExpansionSkinRemovalJob::run (&editor, user(), "expansion.gone", collect, ExpansionSkinRemovalJob::Steps::library());
    ExpansionSkinRemovalJob::run (&editor, user(), "silver-console", collect, ExpansionSkinRemovalJob::Steps::library());
    dispatchPendingMessages();

    EXPECT_FALSE (user().getChildFile ("Gone/.quarmelo-skin").exists());
    EXPECT_EQ (errors, juce::StringArray ({ "", "That skin is not installed.",
                                            "Only installed expansion skins can be removed." }));
    EXPECT_EQ (editor.removals, juce::StringArray ({ "expansion.gone:", "expansion.gone:That skin is not installed.",
                                                     "silver-console:Only installed expansion skins can be removed." }));
}

TEST_F (ExpansionSkinJobs, FailuresOfEitherStepBecomeTheErrorText)
{
    struct Case
    {
        const char* what;
        bool removeThrows, refreshThrows;
        const char* error;
        bool refreshed;
    };

    // Removal comes before refresh. A failing removal must skip the refresh, whereas a failing
    // refresh is reported as an error even though the removal has been done.
    const Case cases[] {
        { "removal fails", true, false, "The skin is in use right now.", false },
        { "refresh fails", false, true, "catalogue unreadable", true },
        { "both work", false, false, "", true },
    };

    for (const auto& c : cases)
    {
        bool refreshed = false;
        ExpansionSkinRemovalJob::Steps steps {
            [&c] (const juce::File&, const juce::String&)
            {
                if (c.removeThrows)
                    throw std::runtime_error ("The skin is in use right now.");
            },
            [&c, &refreshed] (const juce::File&)
            {
                refreshed = true;

                if (c.refreshThrows)
                    throw std::runtime_error ("catalogue unreadable");
            }
        };

        RecordingEditor editor;
        // Success arrives as an empty string, so this starting text tells a successful completion
        // from one that did not run.
        juce::String received = "not run";
        ExpansionSkinRemovalJob::run (&editor, user(), "expansion.any",
                                      [&received] (const juce::String& error) { received = error; }, steps);
        dispatchPendingMessages();

        EXPECT_EQ (received, juce::String (c.error)) << c.what;
        EXPECT_EQ (editor.removals, juce::StringArray ("expansion.any:" + juce::String (c.error))) << c.what;
        EXPECT_EQ (refreshed, c.refreshed) << c.what;
    }
}

TEST_F (ExpansionSkinJobs, AFailureWithoutASentenceIsStillAFailure)
{
    // Callers read an empty error as success, so an exception with no text must be given some. The
    // null target shows that the completion does not depend on an editor.
    ExpansionSkinRemovalJob::Steps steps { [] (const juce::File&, const juce::String&) { throw std::runtime_error (""); },
                                           [] (const juce::File&) {} };
    juce::String received;
    ExpansionSkinRemovalJob::run (nullptr, user(), "expansion.any", [&received] (const juce::String& e) { received = e; },
                                  steps);
    dispatchPendingMessages();

    EXPECT_FALSE (received.isEmpty());
}

TEST_F (ExpansionSkinJobs, AClosedEditorStillGetsItsSkinRemoved)
{
    installBankSkin ("Gone", "expansion.gone");
    auto editor = std::make_unique<RecordingEditor>();
    std::atomic<bool> finished { false };
    juce::String received = "not run";

    // received is written before finished, so the text is in place when the waiting loop sees the
    // flag.
    ExpansionSkinRemovalJob::start (editor.get(), user(), "expansion.gone", [&] (const juce::String& error)
    {
        received = error;
        finished = true;
    });
    // The editor closes at once, whether the job is still queued, running or done by then. The
    // removal and its completion must go through in any of these cases.
    editor.reset();
    waitFor (finished);

    EXPECT_TRUE (finished);
    EXPECT_EQ (received, "");
    EXPECT_FALSE (user().getChildFile ("Gone/.quarmelo-skin").exists());
}

TEST_F (ExpansionSkinJobs, JobsOfSeveralEditorsRunOnTheirPoolsWhileWindowsClose)
{
    for (int i = 0; i < 4; ++i)
        installBankSkin ("Bank" + juce::String (i), "expansion.s" + juce::String (i));

    // A round starts one list for the kept editor and one for an editor that closes at once; the
    // first four also start a removal, by turns for the kept and the closing one. Removals race
    // with lists, so the counts are checked and not the contents.
    constexpr int rounds = 6;
    std::atomic<int> listsDone { 0 };
    std::atomic<int> removalsDone { 0 };
    std::atomic<bool> allDone { false };
    // Called after each counter goes up, so whichever counted completion comes last sets the flag.
    const auto check = [&] { allDone = listsDone == rounds && removalsDone == 4; };

    auto kept = std::make_unique<RecordingEditor>();

    for (int i = 0; i < rounds; ++i)
    {
        auto closing = std::make_unique<RecordingEditor>();
        ExpansionSkinListJob::start (kept.get(), user(), false, [&] { ++listsDone; check(); });
        // The loop pumps no messages, so closing is gone before this list could be delivered, and
        // its completion must not run.
        ExpansionSkinListJob::start (closing.get(), user(), false, [] { ADD_FAILURE() << "closed editor"; });

        if (i < 4)
            ExpansionSkinRemovalJob::start (i % 2 == 0 ? kept.get() : closing.get(), user(),
                                            "expansion.s" + juce::String (i),
                                            [&] (const juce::String&) { ++removalsDone; check(); });
        closing.reset();
    }

    waitFor (allDone);
    // Lists for closed editors are not counted in allDone and may still be running. False lets
    // running jobs finish instead of interrupting them, and the wait of up to 20 seconds keeps
    // them from outliving the scratch folder they read.
    ExpansionSkinListJob::pool().removeAllJobs (false, 20000);

    EXPECT_EQ (listsDone, rounds);
    EXPECT_EQ (removalsDone, 4);
    EXPECT_EQ (kept->lists, rounds);
}
} // namespace
} // namespace quarmelo::test
