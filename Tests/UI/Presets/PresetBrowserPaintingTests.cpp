// The preset browser's panel and list rows, painted from snapshots onto
// small pictures and read back pixel by pixel: colours, places, which text
// is drawn, stars filled or outlined, the signature mark, shortened names.

#include "PaintingProbe.h"
#include "State/Presets/SignaturePresets.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Presets/PresetBrowserPainting.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace vornith::ui;
using namespace quarmelo::presetpaint;

// The expected colours are written out as fixed values, so a change to the painter's palette shows
// up as a failure instead of moving the expectation along with it.
const juce::Colour text { 0xFFDCE0DEu };
const juce::Colour muted { 0xFF949B9Cu };
const juce::Colour panel { 0xFF121211u };
const juce::Colour rule { 0xFF3C3B3Au };
const juce::Colour blue { 0xFF20C0F0u };

// Paints the whole panel onto a clear picture, so pixels the painter leaves alone stay
// transparent. The rounded corner check depends on that.
juce::Image panelPicture (const PresetBrowserSnapshot& snapshot)
{
    return paintOn (1056, 510, juce::Colours::transparentBlack,
                    [&] (juce::Graphics& g) { paintPresetBrowserPanel (g, snapshot); });
}

// Several probes below follow from this size: 283 is the middle of the width, 16 the middle of the
// height, and the star's centre at 538 lies 28 pixels in from the right edge.
constexpr int rowWidth = 566;
constexpr int rowHeight = 32;

// The row is painted over the opaque panel colour, so the ground of an unselected row is exactly
// that colour, and a selected row shows the translucent accent blended with it.
juce::Image rowPicture (const PresetBrowserRowSnapshot& row, PresetBrowserListKind list, bool selected)
{
    return paintOn (rowWidth, rowHeight, panel,
                    [&] (juce::Graphics& g) { paintPresetBrowserRow (g, row, list, rowWidth, rowHeight, selected); });
}

// Only the texts are set here. The hidden, favourite and signature flags keep their defaults, and
// each test switches on what it needs before painting.
PresetBrowserRowSnapshot plainRow()
{
    PresetBrowserRowSnapshot row;
    row.name = "Glass Pad";
    row.author = "Ana";
    row.bank = "Experimental";
    row.type = "Pad";
    return row;
}

TEST (PresetBrowserStatusLine, MessageOrHintPerList)
{
    struct Case
    {
        const char* status;
        bool scanning;
        int rows;
        PresetBrowserListKind list;
        const char* expected;
    };
    // A status message replaces the whole line, even during a scan, as the last case shows.
    // Without a message, scanning puts its notice in front of the count, and only the presets list
    // mentions Up/Down. Zero rows still give a count.
    const Case cases[] {
        { "", false, 12, PresetBrowserListKind::presets, "12 presets  |  Up/Down to browse  |  Enter to load" },
        { "", false, 0, PresetBrowserListKind::presets, "0 presets  |  Up/Down to browse  |  Enter to load" },
        { "", true, 3, PresetBrowserListKind::typeGroups, "Scanning...  |  3 types  |  Enter to open" },
        { "", false, 5, PresetBrowserListKind::bankGroups, "5 banks  |  Enter to open" },
        { "Could not save.", true, 5, PresetBrowserListKind::bankGroups, "Could not save." },
    };

    for (const auto& c : cases)
    {
        PresetBrowserSnapshot snapshot;
        snapshot.statusText = c.status;
        snapshot.scanning = c.scanning;
        snapshot.rowCount = c.rows;
        snapshot.list = c.list;
        EXPECT_EQ (presetBrowserStatusLine (snapshot), juce::String (c.expected));
    }
}

TEST (PresetBrowserPanel, BodyOutlineAndRulesSitWhereTheyBelong)
{
    // An accent equal to the body hides the sheen, so every colour is exact.
    ScopedAccent accent (panel);
    // A row count above zero keeps the empty list message out of the picture, so the probes meet
    // only the body, the outline and the rules.
    PresetBrowserSnapshot snapshot;
    snapshot.rowCount = 3;
    const auto picture = panelPicture (snapshot);
    // A one-pixel line centred on x = 186 covers half of column 185 and half of column 186, so
    // both show the halfway mix. For red, that is 18 and 60 giving 39.
    const auto halfRule = panel.interpolatedWith (rule, 0.5f);

    struct Probe
    {
        int x, y;
        juce::Colour expected;
        const char* what;
    };
    // The rules are probed inside their span and just past the ends named here. The sidebar rule,
    // for example, runs from 56 to 468, so it must be there at 300 and gone at 50 and 470.
    const Probe probes[] {
        { 100, 40, panel, "body" },
        { 500, 0, rule, "outline along the top edge" },
        { 0, 250, rule, "outline along the left edge" },
        { 1055, 250, rule, "outline along the right edge" },
        { 185, 300, halfRule, "sidebar rule, left half" },
        { 186, 300, halfRule, "sidebar rule, right half" },
        { 185, 50, panel, "sidebar rule starts at 56" },
        { 185, 470, panel, "sidebar rule ends at 468" },
        { 786, 200, halfRule, "detail rule" },
        { 786, 100, panel, "detail rule starts at 108" },
        { 400, 137, halfRule, "header rule" },
        { 200, 137, panel, "header rule starts at 204" },
        { 775, 137, panel, "header rule ends at 770" },
        { 1, 1, juce::Colours::transparentBlack, "the rounded corner leaves the corner clear" },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (near (picture.getPixelAt (p.x, p.y), p.expected))
            << p.what << ": got " << picture.getPixelAt (p.x, p.y).toDisplayString (true);

    // The shadow falls below the panel, not above it.
    EXPECT_GT (picture.getPixelAt (500, 510 - 1).getAlpha(), 250);
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1056, 510));
}

TEST (PresetBrowserPanel, SheenAndStatusLineFollowTheSkinAccent)
{
    // A skin mounted while the browser is open shows at the next paint.
    PresetBrowserSnapshot snapshot;
    snapshot.rowCount = 4;

    // The same snapshot is painted under two accents in turn. A painter that kept the first colour
    // it saw would pass the first round and fail the second.
    for (const auto colour : { blue, juce::Colour (0xFFF04020u) })
    {
        ScopedAccent accent (colour);
        const auto picture = panelPicture (snapshot);
        // Antialiased glyph edges mix with the ground, so the text colour is read from the
        // strongest pixel in the status box and compared with a tolerance of 12.
        const auto statusInk = strongestInk (picture, { 204, 474, 566, 22 }, panel);
        EXPECT_TRUE (near (statusInk, colour, 12)) << statusInk.toDisplayString (true);

        // The wash is strongest at the top left and gone at the bottom right.
        const auto topLeft = picture.getPixelAt (20, 60);
        const auto bottomRight = picture.getPixelAt (1040, 500);
        EXPECT_GT (distance (topLeft, panel), 3);
        EXPECT_LE (distance (bottomRight, panel), 1);
    }
}

TEST (PresetBrowserPanel, TitleStatusAndEmptyTexts)
{
    ScopedAccent accent (blue);
    const auto empty = menuFont (9.0f, false);
    const juce::Rectangle<float> emptyArea { 216.0f, 164.0f, 540.0f, 32.0f };
    // The region is larger than the text's own box, so stray ink around the message counts too. It
    // begins at 150, below the header rule at 137, which would otherwise be taken for text.
    const juce::Rectangle<int> emptyRegion { 200, 150, 570, 60 };

    struct Case
    {
        PresetBrowserListKind list;
        int rows;
        const char* emptyText; // nullptr: nothing in the list area
    };
    const Case cases[] {
        { PresetBrowserListKind::presets, 0, "No matching presets" },
        { PresetBrowserListKind::typeGroups, 0, "No matching types" },
        { PresetBrowserListKind::bankGroups, 0, "No matching folders" },
        { PresetBrowserListKind::presets, 1, nullptr },
        { PresetBrowserListKind::bankGroups, 7, nullptr },
    };
    // Each empty picture is compared with all three messages. The right one must stay below 0.1
    // and the others above 0.3, which also proves that the measure can tell apart texts sharing
    // the words "No matching".
    const char* allEmptyTexts[] { "No matching presets", "No matching types", "No matching folders" };

    for (const auto& c : cases)
    {
        // Packs the list and the row count into one number for the failure trace. The row counts
        // here stay below 100, so the two parts cannot run into each other.
        SCOPED_TRACE ((int) c.list * 100 + c.rows);
        PresetBrowserSnapshot snapshot;
        snapshot.list = c.list;
        snapshot.rowCount = c.rows;
        const auto picture = panelPicture (snapshot);

        EXPECT_LT (textMismatch (picture, { 20, 10, 740, 40 }, panel, text, "PRESET BROWSER",
                                 artworkFont (13.6f, printedFace), { 24.0f, 16.0f, 700.0f, 28.0f }, true),
                   0.1f);

        // The wording of the status line has its own test, so the function supplies the expected
        // text here and only its place, font and colour are checked.
        const auto status = presetBrowserStatusLine (snapshot);
        EXPECT_LT (textMismatch (picture, { 200, 470, 574, 30 }, panel, blue, status, menuFont (8.0f, false),
                                 { 204.0f, 474.0f, 566.0f, 22.0f }, false),
                   0.1f)
            << status;

        // With rows present, the list area must hold no text. The tolerance of 12 leaves room for
        // the faint accent wash, and the comparisons further down are skipped because there is no
        // message to compare.
        if (c.emptyText == nullptr)
        {
            EXPECT_TRUE (inkBounds (picture, emptyRegion, panel, 12).isEmpty());
            continue;
        }

        EXPECT_TRUE (near (strongestInk (picture, emptyRegion, panel), muted, 12));
        for (const auto* candidate : allEmptyTexts)
        {
            const auto mismatch = textMismatch (picture, emptyRegion, panel, muted, candidate, empty, emptyArea, true);
            // One side has to be a juce::String, so that the characters are compared. Two plain
            // char pointers would compare addresses instead.
            if (juce::String (candidate) == c.emptyText)
                EXPECT_LT (mismatch, 0.1f) << candidate;
            else
                EXPECT_GT (mismatch, 0.3f) << candidate;
        }
    }
}

TEST (PresetBrowserPanel, LongStatusIsShortenedInsideItsBox)
{
    ScopedAccent accent (blue);
    PresetBrowserSnapshot snapshot;
    snapshot.rowCount = 2;
    // Eight copies of a 40-character phrase make 320 characters, far more than the 566-pixel box
    // can show.
    snapshot.statusText = juce::String::repeatedString ("Could not open /a/very/long/folder/name ", 8);
    const auto picture = panelPicture (snapshot);

    // The search reaches well past both ends of the box, which spans 204 to 770, so text running
    // out on either side is caught. It starts at 470 because the sidebar rule ends at 468 and
    // would otherwise count as ink.
    const auto ink = inkBounds (picture, { 100, 470, 800, 30 }, panel, 30);
    EXPECT_GE (ink.getX(), 204);
    EXPECT_LE (ink.getRight(), 770);
    // Guards against the opposite error: a text that is dropped or cut far too early would also
    // stay inside the box.
    EXPECT_GT (ink.getWidth(), 500);

    const auto font = menuFont (8.0f, false);
    EXPECT_LT (textMismatch (picture, { 200, 470, 574, 30 }, panel, blue,
                             ellipsizedArtworkText (snapshot.statusText, font, 566.0f), font,
                             { 204.0f, 474.0f, 566.0f, 22.0f }, false),
               0.1f);
}

TEST (PresetBrowserPanel, DetailAreaTexts)
{
    // With the accent equal to the body there is no wash, so the ground is one flat colour and the
    // ink measurements below need no allowance for it.
    ScopedAccent accent (panel);
    const auto value = menuFont (9.0f, false);
    // The dash is not ASCII, so its UTF-8 bytes must go through CharPointer_UTF8. The plain char
    // pointer constructor of juce::String expects ASCII text.
    const juce::String dash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));
    const juce::String noDescription ("Add a description with the pencil.");

    struct Case
    {
        const char* author;
        const char* description;
        juce::String shownAuthor;
        juce::String shownDescription;
    };
    // The second case leaves the author and the description empty. The author then shows as a dash
    // and the description as a prompt, so neither place is left blank.
    const Case cases[] {
        { "Ana", "Warm and wide.", "Ana", "Warm and wide." },
        { "", "", dash, noDescription },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shownAuthor);
        PresetBrowserSnapshot snapshot;
        snapshot.rowCount = 1;
        // The order is name, author, type, bank, description. Swapping two of these texts would
        // still compile, and the checks under the TYPE and BANK captions are what would reveal it.
        snapshot.detail = PresetBrowserDetailSnapshot { "Glass Pad", c.author, "Pad", "Experimental", c.description };
        const auto picture = panelPicture (snapshot);

        struct Label
        {
            juce::String text;
            juce::Font font;
            juce::Colour colour;
            juce::Rectangle<float> area;
        };
        // Captions are muted and values use the text colour. The type and bank boxes share the
        // width of the author box: 804 to 908 and 920 to 1024, with a gap of 12, ending where 804
        // + 220 ends.
        const Label labels[] {
            { "Glass Pad", menuFont (11.56f, true), text, { 804.0f, 108.0f, 182.0f, 34.0f } },
            { "AUTHOR", artworkFont (8.84f, printedFace), muted, { 804.0f, 200.0f, 220.0f, 18.0f } },
            { c.shownAuthor, value, text, { 804.0f, 220.0f, 220.0f, 24.0f } },
            { "TYPE", artworkFont (8.84f, printedFace), muted, { 804.0f, 252.0f, 104.0f, 18.0f } },
            { "Pad", value, text, { 804.0f, 272.0f, 104.0f, 24.0f } },
            { "BANK", artworkFont (8.84f, printedFace), muted, { 920.0f, 252.0f, 104.0f, 18.0f } },
            { "Experimental", value, text, { 920.0f, 272.0f, 104.0f, 24.0f } },
            { "DESCRIPTION", artworkFont (8.84f, printedFace), muted, { 804.0f, 310.0f, 220.0f, 18.0f } },
        };
        for (const auto& label : labels)
            EXPECT_LT (textMismatch (picture, label.area.toNearestInt().expanded (2), panel, label.colour, label.text,
                                     label.font, label.area, true),
                       0.1f)
                << label.text;

        // The description starts at the box's top left in the text colour.
        const auto description = inkBounds (picture, { 800, 330, 230, 84 }, panel);
        // The description is found by the extent of its ink instead of a text comparison. The
        // vertical tolerance is wider because the top of the ink depends on the glyphs within the
        // line.
        EXPECT_NEAR (description.getX(), 804, 2);
        EXPECT_NEAR (description.getY(), 337, 4);
        EXPECT_TRUE (near (strongestInk (picture, { 800, 330, 230, 84 }, panel), text, 12));

        // Lays out the same text as a single line and compares widths. A match within three pixels
        // means the whole text was drawn, neither shortened nor wrapped; the count of -1 takes in
        // every glyph.
        juce::GlyphArrangement expected;
        expected.addLineOfText (value, c.shownDescription, 0.0f, 0.0f);
        EXPECT_NEAR ((float) description.getWidth(), expected.getBoundingBox (0, -1, true).getWidth(), 3.0f);
    }
}

TEST (PresetBrowserPanel, LongDescriptionWrapsInsideItsBox)
{
    ScopedAccent accent (panel);
    PresetBrowserSnapshot snapshot;
    snapshot.rowCount = 1;
    // Twelve copies of a 46-character sentence give 552 characters, which cannot fit on one line
    // of a box 220 pixels wide.
    snapshot.detail = PresetBrowserDetailSnapshot { "Pad", "Ana", "Pad", "Bank",
                                                    juce::String::repeatedString ("A slow evolving texture with glassy partials. ", 12) };
    const auto picture = panelPicture (snapshot);
    // Clear of the panel's outline at the right and bottom edges.
    const auto ink = inkBounds (picture, { 790, 320, 256, 180 }, panel);

    EXPECT_GE (ink.getX(), 804);
    // The box ends at 804 + 220 = 1024 and at 334 + 76 = 410. The extra pixel on the right allows
    // for antialiased glyph edges.
    EXPECT_LE (ink.getRight(), 1024 + 1);
    EXPECT_LE (ink.getBottom(), 334 + 76);
    // Several lines, not one line squeezed.
    EXPECT_GT (ink.getHeight(), 40);
}

TEST (PresetBrowserPanel, NoDetailAreaWithoutASelectedPreset)
{
    ScopedAccent accent (panel);
    // In the two group lists the detail is supplied on purpose, so the painter has to leave it out
    // because of the list kind and not because there is nothing to show.
    const PresetBrowserDetailSnapshot detail { "Glass Pad", "Ana", "Pad", "Experimental", "" };

    struct Case
    {
        const char* what;
        PresetBrowserListKind list;
        bool withDetail;
    };
    const Case cases[] {
        { "no selected preset", PresetBrowserListKind::presets, false },
        { "types list", PresetBrowserListKind::typeGroups, true },
        { "banks list", PresetBrowserListKind::bankGroups, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresetBrowserSnapshot snapshot;
        snapshot.rowCount = 5;
        snapshot.list = c.list;
        if (c.withDetail)
            snapshot.detail = detail;
        // The region covers all the boxes of the detail test, from the name at 108 to the end of
        // the description at 410, yet stays clear of the rule at 786 and the outline at 1055. With
        // a flat ground, a tolerance of only 4 is enough.
        EXPECT_TRUE (inkBounds (panelPicture (snapshot), { 795, 100, 240, 320 }, panel, 4).isEmpty());
    }
}

TEST (PresetBrowserPanel, SidebarHeadingsAndBackdrop)
{
    const auto sidebar = paintOn (146, 220, panel, [] (juce::Graphics& g) { paintPresetBrowserSidebarHeadings (g); });
    const auto font = artworkFont (10.0f, printedFace);
    EXPECT_LT (textMismatch (sidebar, { 0, 0, 146, 24 }, panel, text, "BROWSE", font, { 0.0f, 0.0f, 146.0f, 22.0f }, false),
               0.1f);
    EXPECT_LT (textMismatch (sidebar, { 0, 174, 146, 26 }, panel, text, "SOUND BANKS", font,
                             { 0.0f, 176.0f, 146.0f, 22.0f }, false),
               0.1f);
    // The stretch between the two headings must stay bare, so the function may draw nothing there
    // but the headings themselves.
    EXPECT_TRUE (inkBounds (sidebar, { 0, 30, 146, 140 }, panel, 4).isEmpty());

    const auto backdrop = paintOn (40, 20, juce::Colours::transparentBlack,
                                   [] (juce::Graphics& g) { paintPresetBrowserBackdrop (g, { 40.0f, 20.0f }); });
    // This is the last pixel of a 40 by 20 picture, so the right value here shows that the
    // backdrop reaches the far corner of the size it was given. An alpha of 0.45 is about 115 of
    // 255.
    EXPECT_TRUE (near (backdrop.getPixelAt (39, 19), juce::Colours::black.withAlpha (0.45f), 2));
}

TEST (PresetBrowserStar, CentredFilledOrOutlined)
{
    // One square sits at the origin, one is moved by whole pixels and one by half a pixel. A star
    // that ignored the square's position or size would fail at least one of them.
    const juce::Rectangle<float> squares[] { { 0.0f, 0.0f, 16.0f, 16.0f }, { 11.0f, 7.0f, 18.0f, 18.0f },
                                             { 30.5f, 4.0f, 40.0f, 40.0f } };

    for (const auto& square : squares)
        for (const bool filled : { true, false })
        {
            SCOPED_TRACE (square.toString() + (filled ? " filled" : " outlined"));
            juce::Image picture (juce::Image::ARGB, 80, 50, true, juce::SoftwareImageType());
            {
                // The graphics context lives in its own block, so it is gone and its drawing
                // finished before the pixels are read.
                juce::Graphics g (picture);
                // The star function takes no colour and draws in the one set on the context, so
                // the caller must choose it first.
                g.setColour (juce::Colours::white);
                paintPresetBrowserStar (g, square, filled);
            }

            const auto ink = inkBounds (picture, picture.getBounds(), juce::Colours::transparentBlack, 20).toFloat();
            EXPECT_NEAR (ink.getCentreX(), square.getCentreX(), 1.0f);
            // A star pointing up reaches r above the middle of its circle but only 0.81 r below
            // it. Centring the circle in the 40-pixel square would leave the ink about 1.8 pixels
            // too high, so this tolerance requires the visible shape to be centred.
            EXPECT_NEAR (ink.getCentreY(), square.getCentreY(), 1.0f);
            // Outer radius 0.47 of the width: the points span 2 r sin 72; an
            // outline's mitred points reach a little further.
            const auto span = square.getWidth() * 0.47f * 2.0f * 0.951f;
            // For the 16-pixel square the span is about 14.3. A filled star may then measure 12.8
            // to 15.8 pixels across, and an outlined one 14.3 to 18.3.
            if (filled)
            {
                EXPECT_NEAR (ink.getWidth(), span, 1.5f);
            }
            else
            {
                EXPECT_GE (ink.getWidth(), span);
                EXPECT_LE (ink.getWidth(), span + 4.0f);
            }

            // The middle pixel separates the two styles: opaque inside a filled star, see-through
            // inside an outline.
            const auto centre = picture.getPixelAt ((int) square.getCentreX(), (int) square.getCentreY());
            EXPECT_EQ (centre.getAlpha() > 200, filled);
        }
}

TEST (PresetBrowserRow, PresetRowColoursAndMarks)
{
    ScopedAccent accent (blue);
    // Blue at 16 percent over the panel gives roughly 20, 46, 53. This blend, not the panel
    // colour, is the ground that ink in a selected row is measured against.
    const auto selectedFill = panel.overlaidWith (blue.withAlpha (0.16f));
    const juce::Rectangle<int> nameRegion { 8, 0, 180, rowHeight };
    const juce::Rectangle<int> starRegion { 528, 6, 20, 20 };

    struct Case
    {
        const char* what;
        bool selected, signature, favourite;
        juce::Colour fill;      // the row's ground
        bool blueName;          // the name in the accent
        bool blueMark;          // the faint accent outline
    };
    // Selection alone turns the name to the accent, but a signature preset keeps its name in the
    // text colour even then. The accent outline depends only on the signature flag, and a
    // favourite changes neither.
    const Case cases[] {
        { "plain", false, false, false, panel, false, false },
        { "selected", true, false, false, selectedFill, true, false },
        { "signature", false, true, false, panel, false, true },
        { "selected signature: name in the text colour", true, true, false, selectedFill, false, true },
        { "favourite", false, false, true, panel, false, false },
        { "selected favourite", true, false, true, selectedFill, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto row = plainRow();
        row.signature = c.signature;
        row.favourite = c.favourite;
        const auto picture = rowPicture (row, PresetBrowserListKind::presets, c.selected);

        // Column 190 lies in the gap between the name, which ends at 180, and the author, which
        // starts at 200, so the bare ground shows there.
        EXPECT_TRUE (near (picture.getPixelAt (190, 16), c.fill));
        // The signature outline may cross this region too, but it is faint, so the strongest ink
        // still comes from the name.
        EXPECT_EQ (looksBlue (strongestInk (picture, nameRegion, c.fill)), c.blueName);
        // Looks for the signature outline at the middle of the top edge, where no text or star
        // reaches. When it is there, the pixel must also be bluer than the ground, not merely
        // different.
        EXPECT_EQ (distance (picture.getPixelAt (283, 1), c.fill) > 4, c.blueMark);
        if (c.blueMark)
        {
            EXPECT_GT (picture.getPixelAt (283, 1).getBlue(), c.fill.getBlue());
        }

        // The other columns are muted in every row.
        EXPECT_TRUE (near (strongestInk (picture, { 198, 0, 112, rowHeight }, c.fill), muted, 14));

        // Star: accent and filled for a favourite, an outline in the text colour otherwise.
        const auto star = strongestInk (picture, starRegion, c.fill);
        EXPECT_EQ (looksBlue (star), c.favourite);
        // The middle of the star shows the ground through an outline and is covered when the star
        // is filled.
        EXPECT_EQ (near (picture.getPixelAt (538, 16), c.fill, 6), ! c.favourite);
        // Four pixels are left out at the top and bottom, so that the signature outline is not
        // measured as part of the star.
        const auto starInk = inkBounds (picture, { 500, 4, 60, rowHeight - 8 }, c.fill);
        EXPECT_NEAR (starInk.toFloat().getCentreX(), 538.0f, 1.0f);
        EXPECT_NEAR (starInk.toFloat().getCentreY(), 16.0f, 1.0f);
    }
}

TEST (PresetBrowserRow, ColumnTextsAndHiddenPrefix)
{
    ScopedAccent accent (blue);
    const auto regular = menuFont (9.0f, false);

    struct Case
    {
        const char* what;
        bool hidden;
        bool selected;
        juce::String name;
    };
    const Case cases[] {
        { "plain", false, false, "Glass Pad" },
        { "hidden", true, false, "[hidden] Glass Pad" },
        { "hidden and selected", true, true, "[hidden] Glass Pad" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto row = plainRow();
        row.hidden = c.hidden;
        const auto picture = rowPicture (row, PresetBrowserListKind::presets, c.selected);
        const auto ground = c.selected ? panel.overlaidWith (blue.withAlpha (0.16f)) : panel;
        const auto nameInk = c.selected ? blue : text;
        const auto h = (float) rowHeight;

        // The prefix is part of the name's text and shares its column. Only the name changes font
        // and colour with the selection; the other three columns keep the regular font and the
        // muted colour.
        EXPECT_LT (textMismatch (picture, { 0, 0, 190, rowHeight }, ground, nameInk, c.name, menuFont (9.0f, c.selected),
                                 { 10.0f, 0.0f, 170.0f, h }, true),
                   0.1f);
        // The columns span 200 to 300, 320 to 410 and 430 to 500. Each region reaches five pixels
        // past its column on both sides, so spilled text is noticed without touching the
        // neighbour's.
        EXPECT_LT (textMismatch (picture, { 195, 0, 110, rowHeight }, ground, muted, "Ana", regular,
                                 { 200.0f, 0.0f, 100.0f, h }, true),
                   0.1f);
        EXPECT_LT (textMismatch (picture, { 315, 0, 100, rowHeight }, ground, muted, "Experimental", regular,
                                 { 320.0f, 0.0f, 90.0f, h }, true),
                   0.1f);
        EXPECT_LT (textMismatch (picture, { 425, 0, 80, rowHeight }, ground, muted, "Pad", regular,
                                 { 430.0f, 0.0f, 70.0f, h }, true),
                   0.1f);
    }
}

TEST (PresetBrowserRow, LongTextsAreShortenedToTheirColumns)
{
    ScopedAccent accent (blue);
    auto row = plainRow();
    row.name = "An Extraordinarily Long Preset Name That Never Ends";
    row.author = "Somebody With A Very Long Name";
    const auto picture = rowPicture (row, PresetBrowserListKind::presets, false);
    const auto h = (float) rowHeight;

    const auto name = inkBounds (picture, { 0, 0, 200, rowHeight }, panel);
    EXPECT_EQ (name.getX(), 10);
    // The name column ends at 10 + 170 = 180 and the author column at 200 + 100 = 300. One more
    // pixel is allowed for antialiasing.
    EXPECT_LE (name.getRight(), 181);
    const auto author = inkBounds (picture, { 195, 0, 120, rowHeight }, panel);
    EXPECT_LE (author.getRight(), 301);

    const auto regular = menuFont (9.0f, false);
    const auto shortened = ellipsizedArtworkText (row.name, regular, 170.0f);
    // Makes sure the sample really is too long. If it fitted, the comparison below would pass
    // without testing any shortening.
    EXPECT_TRUE (shortened.endsWith ("..."));
    EXPECT_LT (textMismatch (picture, { 0, 0, 200, rowHeight }, panel, text, shortened, regular,
                             { 10.0f, 0.0f, 170.0f, h }, true),
               0.1f);
}

TEST (PresetBrowserRow, GroupRowsShowFolderAndCaption)
{
    ScopedAccent accent (blue);
    const auto h = (float) rowHeight;

    struct Case
    {
        PresetBrowserListKind list;
        bool selected;
        juce::String caption;
    };
    const juce::String longBank = juce::String::repeatedString ("Very Long Bank Name ", 6);
    const Case cases[] {
        { PresetBrowserListKind::bankGroups, false, "Experimental" },
        { PresetBrowserListKind::typeGroups, false, "Pad" },
        { PresetBrowserListKind::typeGroups, true, "Pad" },
        { PresetBrowserListKind::bankGroups, false, longBank },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        auto row = plainRow();
        // Both flags are set on purpose, so a missing star or outline is due to the list kind and
        // not to a plain row.
        row.favourite = true;
        row.signature = true;
        // Only bank cases replace the row's text. The type cases rely on their caption being the
        // type that plainRow already sets.
        if (c.list == PresetBrowserListKind::bankGroups)
            row.bank = c.caption;
        const auto picture = rowPicture (row, c.list, c.selected);
        const auto ground = c.selected ? panel.overlaidWith (blue.withAlpha (0.16f)) : panel;
        const auto font = menuFont (9.0f, c.selected);
        // The caption starts at 42 and may take 566 - 54 = 512 pixels, so it ends at 554 and
        // leaves 12 free on the right.
        const auto shown = ellipsizedArtworkText (c.caption, font, (float) rowWidth - 54.0f);

        // The folder's ink is about 22 by 16 pixels and centred on the row's middle at 16. The
        // region stops at 38, before the caption begins at 42.
        const auto folder = inkBounds (picture, { 0, 0, 38, rowHeight }, ground);
        EXPECT_NEAR (folder.getX(), 11, 1);
        EXPECT_NEAR (folder.getRight(), 33, 1);
        EXPECT_NEAR (folder.getY(), 8, 1);
        EXPECT_NEAR (folder.getBottom(), 24, 1);
        EXPECT_EQ (looksBlue (strongestInk (picture, { 0, 0, 38, rowHeight }, ground)), c.selected);

        EXPECT_LT (textMismatch (picture, { 38, 0, rowWidth - 38, rowHeight }, ground, c.selected ? blue : text, shown,
                                 font, { 42.0f, 0.0f, (float) rowWidth - 54.0f, h }, true),
                   0.1f);
        // A star would lie between 528 and 548 and stay within this limit. The text comparison
        // above rules it out, since its region runs to the end of the row.
        EXPECT_LE (inkBounds (picture, picture.getBounds(), ground).getRight(), rowWidth - 11);
        // No star and no signature mark in a group list.
        EXPECT_FALSE (looksBlue (strongestInk (picture, { 0, 0, rowWidth, 3 }, ground)));
    }
}

TEST (PresetBrowserRow, SnapshotsOfACatalogueEntry)
{
    vornith::state::PresetManager::Entry entry;
    entry.name = "Glass Pad";
    entry.author = "Ana";
    entry.bank = "Experimental";
    entry.category = "Pads";
    entry.description = "Wide.";
    entry.identity = "user:glass";
    entry.factory = false;
    entry.hidden = true;

    const auto file = juce::File::createTempFile ("favourites");
    juce::PropertiesFile::Options options;
    // A negative delay keeps setValue from starting a timed save, so nothing is written behind the
    // test's back while it runs.
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile favourites (file, options);
    // A favourite is stored under the entry's identity, not its name, so this key has to equal the
    // one set above.
    favourites.setValue ("user:glass", true);

    const auto row = presetBrowserRowSnapshot (entry, favourites);
    EXPECT_EQ (row.name, "Glass Pad");
    EXPECT_EQ (row.type, "Pads") << "the category stands in for a missing type";
    EXPECT_TRUE (row.hidden);
    EXPECT_TRUE (row.favourite);
    EXPECT_FALSE (row.signature);

    entry.type = "Keys";
    // The key stays in the file with the value false, and the row must read that as not a
    // favourite. The type set just above now wins over the category.
    favourites.setValue ("user:glass", false);
    EXPECT_EQ (presetBrowserRowSnapshot (entry, favourites).type, "Keys");
    EXPECT_FALSE (presetBrowserRowSnapshot (entry, favourites).favourite);

    const auto detail = presetBrowserDetailSnapshot (entry);
    EXPECT_EQ (detail.type, "Keys");
    EXPECT_EQ (detail.description, "Wide.");
    EXPECT_EQ (detail.bank, "Experimental");

    // A factory preset named, signed and filed as a signature preset carries the mark.
    const auto& signature = vornith::state::signaturePresets.front();
    entry.factory = true;
    // The name is upper-cased to show that a difference in case does not stop the match.
    entry.name = juce::String (signature.name).toUpperCase();
    entry.author = signature.author;
    entry.bank = signature.bank;
    EXPECT_TRUE (presetBrowserRowSnapshot (entry, favourites).signature);
}
} // namespace
