// The editor as a host opens it over the real processor: stored width and
// page, the chrome, the view word it writes back.

#include "EditorShellFixture.h"

#include "MessagePump.h"

#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"
#include "UI/Pages/Routing/RoutingPage.h"

#include <sstream>
#include <typeinfo>

namespace
{
using quarmelo::test::EditorShell;
using quarmelo::test::viewWord;

// No view word is stored before opening, so the editor meets the default view: page 0 and no
// width. The chrome figures are what chromeFor gives for a 1210 by 679 window.
TEST_F (EditorShell, CreateEditorOpensTheMainPageAtThePreferredWidth)
{
    open();
    EXPECT_TRUE (editor->isProductionMode());
    EXPECT_EQ (editor->getWidth(), 1210);
    EXPECT_EQ (editor->getHeight(), 679);
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_TRUE (editor->getChrome().pageButtons[0].getToggleState());
    EXPECT_EQ (editor->getChrome().undo.getBounds(), juce::Rectangle<int> (1100, 9, 30, 30));
    EXPECT_EQ (editor->getChrome().band.getBounds(), juce::Rectangle<int> (0, 0, 1210, 49));
    EXPECT_EQ (editor->getChrome().lightCpu.getX(), 922);
    // The default view stays as it is: width unset, page 0.
    EXPECT_EQ (processor.getViewStateWord(), vornith::state::ViewState::defaultViewWord);
}

TEST_F (EditorShell, TheStoredWidthIsRestored)
{
    // The arguments are page, envelope bank, LFO bank and width, followed by two flags.
    processor.setViewStateWord (viewWord (0, 3, 2, 1512, true, true));
    open();
    EXPECT_EQ (editor->getWidth(), 1512);
    // The height follows from the width at the design region's aspect: 1512 * 754 / 1344 = 848.25,
    // which rounds to 848.
    EXPECT_EQ (editor->getHeight(), 848);
    EXPECT_EQ (page().selectedEnvelopeBank(), 3);
    EXPECT_EQ (page().selectedLfoBank(), 2);
    EXPECT_EQ (artboard().getLfoPanel().getSelectedLfo(), 2);
    // Opening must not write back a changed word: the two flags, which no check above reads, have
    // to survive it too.
    EXPECT_EQ (processor.getViewStateWord(), viewWord (0, 3, 2, 1512, true, true));
}

TEST_F (EditorShell, InvalidViewWordsOpenTheMainPageAtThePreferredWidth)
{
    // The last word holds the width 1512, which opens well in the test above, but lacks the 128
    // bit the other three have. It is refused as a whole, so not even its width is used.
    for (std::uint32_t word : { 128u | 3u << 5, 128u | 6u << 2, 128u | 500u << 9, 1u | 1512u << 9 })
    {
        processor.setViewStateWord (word);
        open();
        EXPECT_EQ (editor->getWidth(), 1210) << word;
        EXPECT_TRUE (artboard().isMainPageOpen()) << word;
        EXPECT_EQ (processor.getViewStateWord(), vornith::state::ViewState::defaultViewWord) << word;
        // Each word needs an editor of its own, because the view is restored while the editor
        // opens.
        editor.reset();
    }
}

/** What a musician sees of the open page: which page, where it lies in the
    window, what it stands on, its look and the chrome's lit button. */
std::string describeOpenPage (VornithAudioProcessorEditor& editor)
{
    auto& board = editor.getArtboard();
    juce::Component* page = nullptr;
    std::ostringstream out;
    // The four tests are not chained with else. If two pages were open at once, both names would
    // enter the text and give the mistake away, while page would keep the last one found.
    if (auto* main = board.getMainPage())
        page = main, out << "main";
    if (auto* effects = board.getEffectsPage())
        page = effects, out << "effects";
    if (auto* matrix = board.getMatrixPage())
        page = matrix, out << "matrix production look " << matrix->hasProductionLook() << " scroll bar "
                           << matrix->getViewport().getVerticalScrollBar().isVisible();
    if (auto* routing = board.getRoutingPage())
        page = routing, out << "routing";
    // Everything below dereferences page and its parent, so an editor without a page leaves here.
    if (page == nullptr)
        return "no page";

    // The bounds are converted as floats through every transform between the page and the editor,
    // so a shift of a fraction of a pixel still changes the text.
    const auto inWindow = editor.getLocalArea (page, page->getLocalBounds().toFloat());
    // typeid on the reference names the look's real class. The spelling depends on the compiler,
    // which does no harm because two texts of the same run are compared.
    out << " at " << inWindow.toString() << " on " << page->getParentComponent()->getComponentID()
        << " " << page->getParentComponent()->getBounds().toString() << " production " << board.isProduction()
        << " look " << typeid (page->getLookAndFeel()).name() << " buttons";
    for (auto& button : editor.getChrome().pageButtons)
        out << " " << button.getToggleState();
    return out.str();
}

/** How many pixels of the two pictures differ. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Pictures of different size count as wholly different, and the loop below never reads outside
    // the second one.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    int differing = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    // Colours are compared exactly, without tolerance, so a result of 0 means identical pictures.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;
    return differing;
}

TEST_F (EditorShell, EachStoredPageReopensItsOwnPage)
{
    // Each row has exactly one true flag, so the checks prove that the other three pages are
    // closed as well as that the stored one is open.
    struct Case { int storedPage; bool main, effects, matrix, routing; };
    const Case cases[] { { 0, true, false, false, false }, { 1, false, true, false, false },
                         { 2, false, false, true, false }, { 3, false, false, false, true } };
    for (const int width : { 768, 1210, 2304 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("page " + std::to_string (c.storedPage) + " at " + std::to_string (width));
            processor.setViewStateWord (viewWord (c.storedPage, 0, 0, width));
            open();
            EXPECT_EQ (editor->getWidth(), width);
            EXPECT_EQ (artboard().isMainPageOpen(), c.main);
            EXPECT_EQ (artboard().isEffectsPageOpen(), c.effects);
            EXPECT_EQ (artboard().isMatrixPageOpen(), c.matrix);
            EXPECT_EQ (artboard().isRoutingPageOpen(), c.routing);
            EXPECT_EQ (view().page, c.storedPage);
            // The text and the picture are taken now because the restored editor is destroyed
            // before the second one opens.
            const auto restored = describeOpenPage (*editor);
            const auto restoredPicture = editor->createComponentSnapshot (editor->getLocalBounds());
            editor.reset();

            // The same page opened from the chrome of an editor opened on the main page.
            processor.setViewStateWord (viewWord (0, 0, 0, width));
            open();
            // The handler is called directly, without a click and its message. For page 0 this
            // asks for the page that is already open, which must change nothing.
            editor->getChrome().onPageButton (c.storedPage);
            EXPECT_EQ (restored, describeOpenPage (*editor));
            EXPECT_EQ (differingPixels (restoredPicture, editor->createComponentSnapshot (editor->getLocalBounds())), 0);
            editor.reset();
        }
}

TEST_F (EditorShell, ARestoredMatrixPageShowsWholeOnItsBackdropAndClosesToTheMainPage)
{
    // These are the narrowest permitted width, the preferred one and the widest.
    for (const int width : { 768, 1210, 2304 })
    {
        SCOPED_TRACE (width);
        processor.setViewStateWord (viewWord (2, 0, 0, width));
        open();
        auto* matrix = artboard().getMatrixPage();
        ASSERT_NE (matrix, nullptr);
        EXPECT_TRUE (matrix->hasProductionLook());
        ASSERT_NE (artboard().getMatrixBackdrop(), nullptr);
        EXPECT_EQ (matrix->getParentComponent(), artboard().getMatrixBackdrop());
        // The scale places the page on its backdrop. The window's scale belongs to the artboard,
        // so this number is the same at all three widths.
        EXPECT_NEAR (matrix->getTransform().mat00, 0.7118644f, 1e-6f);
        const auto inWindow = editor->getLocalArea (matrix, matrix->getLocalBounds().toFloat());
        // Half a pixel of slack here and in the next check allows for rounding between the scaled
        // artboard and whole window pixels.
        EXPECT_TRUE (editor->getLocalBounds().toFloat().expanded (0.5f).contains (inWindow)) << inWindow.toString();
        EXPECT_GE (inWindow.getY(), (float) editor->getChrome().band.getBottom() - 0.5f);
        EXPECT_TRUE (matrix->getViewport().getVerticalScrollBar().isVisible()) << "rows 17-24 lie below the view";

        // The page may be gone once the close has run, so matrix is not used after this call. The
        // main page is awaited because the switch needs the message loop.
        matrix->onClose();
        ASSERT_TRUE (quarmelo::test::dispatchMessagesUntil ([this] { return artboard().isMainPageOpen(); }, 2000));
        EXPECT_FALSE (artboard().isMatrixPageOpen());
        EXPECT_TRUE (editor->getChrome().pageButtons[0].getToggleState());
        EXPECT_FALSE (editor->getChrome().pageButtons[2].getToggleState());
        EXPECT_EQ (view().page, 0);
        editor.reset();
    }
}

TEST_F (EditorShell, AnOffAspectHostResizeNeverChangesTheStoredWidth)
{
    processor.setViewStateWord (viewWord (0, 0, 0, 1512));
    open();
    // At 1400 wide the aspect asks for a height of about 785, so 900 is no settled size and the
    // stored 1512 has to stay.
    editor->setBounds (0, 0, 1400, 900);
    EXPECT_EQ (view().editorWidth, 1512);

    // A resize that keeps the aspect is stored.
    editor->setBounds (0, 0, 2304, 1293);
    EXPECT_EQ (view().editorWidth, 2304);
}

TEST_F (EditorShell, TheArtboardShowsTheDesignRegionScaledIntoTheWindow)
{
    open();
    // The point is the corner of the shown region. At scale 1210 / 1344 its 754 units become
    // 678.82 pixels, and half of the 0.18 left over in 679 is the 0.088 expected below.
    const auto topLeft = juce::Point<float> (96.0f, 68.0f).transformedBy (artboard().getTransform());
    EXPECT_NEAR (topLeft.x, 0.0f, 0.01f);
    EXPECT_NEAR (topLeft.y, 0.088f, 0.01f);
    // These are design units, not window pixels. The layer ends at 1439 and 821, one unit inside
    // the region's right and bottom edges at 1440 and 822.
    EXPECT_EQ (artboard().getMenuLayer().getBounds(), juce::Rectangle<int> (97, 111, 1342, 710));
}

TEST_F (EditorShell, ClosingTheEditorLeavesTheProcessorClean)
{
    open();
    editor.reset();
    // The processor outlives its editor, so the editor must withdraw from both. A history callback
    // left behind would run on a destroyed editor at the next edit.
    EXPECT_FALSE (processor.getOutputScope().isConsumerActive());
    EXPECT_FALSE (static_cast<bool> (processor.getEditHistory().onHistoryChanged));
}
} // namespace
