// The matrix page's macro knobs with artwork written at test time: the
// page starts the load, the knobs wait for it, then show pictures, and a
// failed or missing load leaves them vector knobs.

#include "MatrixRig.h"
#include "MatrixMacroWriter.h"
#include "MessagePump.h"

#include "UI/Controls/ParameterRotary.h"
#include "UI/Skin/MatrixMacroArtworkLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using quarmelo::test::MatrixRig;

/** Points QUARMELO_MATRIX_MACRO_MANIFEST at a path for one test. */
struct ScopedManifestVariable
{
    explicit ScopedManifestVariable (const juce::String& path) { ::setenv (name, path.toRawUTF8(), 1); }
    ~ScopedManifestVariable() { ::unsetenv (name); }
    static constexpr const char* name = "QUARMELO_MATRIX_MACRO_MANIFEST";
};

struct MatrixArtwork : ::testing::Test
{
    MatrixArtwork() { folder.createDirectory(); }
    ~MatrixArtwork() override { folder.deleteRecursively(); }

    juce::var status (const MatrixRig& m) const { return m.page->getProperties()[vornith::skin::native::matrixArtworkStatusProperty]; }

    bool waitForStatus (const MatrixRig& m)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            quarmelo::test::dispatchPendingMessages();
            if (status (m).toString() != "loading")
                return true;
            juce::Thread::sleep (2);
        }
        return false;
    }

    // A name of its own: ctest runs this file's tests in parallel processes,
    // and two of them could both find the same name free.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quarmelo-matrix-page-art-" + juce::Uuid().toString());
};

TEST_F (MatrixArtwork, LoadedFramesReplaceTheVectorKnobs)
{
    const auto written = quarmelo::test::MatrixMacroWriter().writeTo (folder);
    ScopedManifestVariable manifest (written.manifest.getFullPathName());
    MatrixRig m;
    auto& look = m.palette().getMacroLook();
    EXPECT_EQ (status (m).toString(), "loading");
    EXPECT_TRUE (look.isPending());

    ASSERT_TRUE (waitForStatus (m));
    EXPECT_EQ (status (m).toString(), "ready");
    EXPECT_FALSE (look.isPending());
    ASSERT_TRUE (look.hasArtwork());

    // Macro 3 at 0.5 shows its frame 64, drawn over the whole knob.
    auto& knob = m.palette().getMacroKnob (2);
    juce::Image canvas (juce::Image::ARGB, 80, 80, true);
    juce::Graphics g (canvas);
    look.drawRotarySlider (g, 0, 0, 80, 80, 0.5f, 0.0f, 1.0f, knob);
    EXPECT_EQ (canvas.getPixelAt (40, 40).getARGB(), quarmelo::test::MatrixMacroWriter::frameColour (2, 64).getARGB());
}

TEST_F (MatrixArtwork, AFailedLoadLeavesVectorKnobsAndSaysWhy)
{
    quarmelo::test::MatrixMacroWriter writer;
    writer.proofOnly = true;
    const auto written = writer.writeTo (folder);
    ScopedManifestVariable manifest (written.manifest.getFullPathName());
    MatrixRig m;
    ASSERT_TRUE (waitForStatus (m));
    EXPECT_EQ (status (m).toString(), "Matrix macro artwork is still a proof");
    EXPECT_FALSE (m.palette().getMacroLook().isPending());
    EXPECT_FALSE (m.palette().getMacroLook().hasArtwork());
}

TEST_F (MatrixArtwork, ARelativeManifestPathLoadsNothing)
{
    ScopedManifestVariable manifest ("matrix/macros.json");
    MatrixRig m;
    quarmelo::test::dispatchPendingMessages();
    EXPECT_TRUE (status (m).isVoid());
    EXPECT_FALSE (m.palette().getMacroLook().isPending());
    EXPECT_FALSE (m.palette().getMacroLook().hasArtwork());
}
} // namespace
