// Every character the looks, menus and pages draw is either in the face it is
// drawn in or one of the symbols drawn from vectors; anything else would show
// as an empty box, since typefaces made from memory have no fallback font.
// Asked of the font files themselves, through FreeType's character map.

#include "TextMeasure.h"
#include "UI/Controls/ChoiceSelectorMenu.h"
#include "UI/Controls/DestinationMenu.h"
#include "UI/Controls/FilterEnvelopeSourceCaption.h"
#include "UI/Controls/ModDragPayload.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/SymbolGlyphs.h"
#include "UI/Look/TextPaths.h"
#include "UI/Resources/EmbeddedResources.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
enum class Face
{
    printed,
    screen,
    brand,
    menuRegular,
    menuMedium
};

struct DrawnText
{
    Face face;
    const char* text; // UTF-8
};

// The strings the editor draws, with the face each one is drawn in. Extend it
// with every caption, label, read-out and menu item a look or page draws.
const std::vector<DrawnText> drawnTexts {
    // Measuring and ellipsizing
    { Face::printed, "HEIGHT" }, { Face::screen, "HEIGHT" }, { Face::brand, "HEIGHT" },
    { Face::menuRegular, "HEIGHT" }, { Face::menuMedium, "HEIGHT" },
    { Face::printed, "Wavetable..." }, { Face::screen, "Wavetable..." }, { Face::menuRegular, "Wavetable..." },
    // Symbols the buttons and menus show
    { Face::printed, "\xe2\x98\xb0" },                  // ☰
    { Face::printed, "\xe2\x97\x80 \xe2\x96\xb6" },     // ◀ ▶
    { Face::printed, "LFO 1 \xe2\x96\xbe" },            // ▾
    { Face::menuRegular, "\xe2\x98\xb0 \xe2\x96\xbe" }, // ☰ ▾
    { Face::printed, "\xe2\x80\x94 \xe2\x80\xa6 \xc3\x97 \xe2\x80\x99" },     // — … × ’
    { Face::screen, "\xe2\x80\x94 \xe2\x80\xa6 \xc3\x97 \xe2\x80\x99" },
    { Face::menuMedium, "\xe2\x80\x94 \xe2\x80\xa6 \xc3\x97 \xe2\x80\x99" },
    // The instrument look: captions printed on the panel (short forms and
    // section headings), the modulation badge, the brand word
    { Face::printed, "FDBK RESO P.DLY M1 M2 M3 M4 OSC 1 OSC 2 OSC 3 FILTER 1 FILTER 2 FILTER 3 VOICE ENVELOPES" },
    { Face::printed, "LFO MASTER OUTPUT SAT LOFI MOD DELAY REVERB MOD MATRIX + 1 2 3 4 5 6 7 8 9" },
    { Face::brand, "QUARMELO" },
    // The chrome: page buttons, the light-CPU toggle's one- and two-line labels
    { Face::printed, "SYNTH FX MOD MATRIX ROUTING" },
    { Face::printed, "Light CPU Mode" },
    // Menu items (the medium weight for ticked ones) and the compact controls
    { Face::menuRegular, "Light CPU Mode \xe2\x80\xa6 C-1 C#4 G9 ALL NOTES ONE NOTE SPLIT" },
    { Face::menuMedium, "Light CPU Mode \xe2\x80\xa6 C-1 C#4 G9 ALL NOTES ONE NOTE SPLIT" },
    // The controls: engraved captions, the dragged source's chip, the macro
    // name plates
    { Face::printed, "ENV OFF FILTER ENV 1 FILTER ENV 2 FILTER ENV 3 ENV1 ENV2" },
    { Face::printed, "NONE LFO 1 LFO 2 LFO 3 AMP VELOCITY KEYTRACK MOD WHEEL AFTERTOUCH RANDOM" },
    { Face::printed, "MACRO 1 MACRO 2 MACRO 3 MACRO 4" },
    // The selector and destination menus (the medium weight for ticked items)
    { Face::menuRegular, "DESTINATION GLOBAL OSCILLATOR 1 LO-FI EFFECTS FILTER ENVELOPE 3 ARPEGGIATOR" },
    { Face::menuMedium, "FILTER 1 CUTOFF FILTER 2 RES OSC1 WT POS AFTERTOUCH AMOUNT ARP FREE RATE" },
    { Face::menuRegular, "Analog Wavetable One-Shot LINKED PER OSC UNLOCKED LOCKED VINTAGE" },
    { Face::menuMedium, "Analog Wavetable One-Shot LINKED PER OSC UNLOCKED LOCKED VINTAGE" },
    { Face::menuRegular, "One Soviet filter maximum (CPU): choose another filter mode" },
    { Face::menuRegular, "Imported wavetables Use Settings > Import content... to add tables" },
    // The envelope editor: its tabs (the medium weight for the chosen one),
    // source caption and help in the menu face, its knob captions printed
    { Face::menuRegular, "SOURCE \xc2\xb7 FILTER ENV 1 \xe2\x96\xbe OFF ENV1 ENV2 HOLD A 12.5ms D 1.25s 70.0% -0.25" },
    { Face::menuMedium, "AMP FIL ENV 1 2 3 ENV1 ENV2" },
    { Face::menuRegular, "Filters can share a source. Edits to a shared envelope update every assignment. \xe2\x80\xa6" },
    { Face::printed, "ATTACK DECAY SUSTAIN RELEASE A CURVE D CURVE R CURVE ENVELOPES EDIT HOLD 5.00ms 2.00s" },
    // The preset browser: the dash of an empty author, its captions and hints
    { Face::menuRegular, "\xe2\x80\x94 [hidden] No matching presets Up/Down to browse  |  Enter to load" },
    { Face::printed, "PRESET BROWSER AUTHOR TYPE BANK DESCRIPTION BROWSE SOUND BANKS NAME" },
    // The One Note MIDI export card: its title printed, its texts, layer
    // choices and messages in the menu face, its action tiles in the medium weight
    { Face::printed, "EXPORT ONE NOTE MIDI" },
    { Face::menuRegular, "Choose the layers and drag the MIDI into your DAW. Preparing MIDI... \xc2\xb7 \xe2\x80\xa6" },
    { Face::menuRegular, "All layers - one MIDI track Each layer - separate MIDI files Chords only Bass only Lead only" },
    { Face::menuRegular, "That .mid file exists. Select its full filename in Save to confirm replacement. MIDI saved." },
    { Face::menuMedium, "DRAG MIDI SAVE MIDI \xc2\xb7 \xe2\x80\xa6" },
    // The whole printable ASCII range, in every face
    { Face::printed, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" },
    { Face::screen, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" },
    { Face::brand, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" },
    { Face::menuRegular, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" },
    { Face::menuMedium, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~" },
};

const char* resourceOf (Face face)
{
    switch (face)
    {
        case Face::printed:     return "MichromaRegular_ttf";
        case Face::screen:      return "NunitoSemiBold_ttf";
        case Face::brand:       return "SyncopateBold_ttf";
        case Face::menuRegular: return "InterRegular_ttf";
        case Face::menuMedium:  return "InterMedium_ttf";
    }
    return "";
}

class CharacterMaps
{
public:
    CharacterMaps() { FT_Init_FreeType (&library); }
    ~CharacterMaps()
    {
        for (auto& [face, ftFace] : faces)
            FT_Done_Face (ftFace);
        FT_Done_FreeType (library);
    }

    bool has (Face face, juce::juce_wchar character)
    {
        return FT_Get_Char_Index (faceFor (face), (FT_ULong) character) != 0;
    }

private:
    FT_Face faceFor (Face face)
    {
        if (auto found = faces.find (face); found != faces.end())
            return found->second;

        int size = 0;
        const auto* bytes = QuarmeloArtworkFontData::getNamedResource (resourceOf (face), size);
        FT_Face ftFace = nullptr;
        EXPECT_EQ (FT_New_Memory_Face (library, (const FT_Byte*) bytes, size, 0, &ftFace), 0);
        faces[face] = ftFace;
        return ftFace;
    }

    FT_Library library = nullptr;
    std::map<Face, FT_Face> faces;
};

juce::String described (juce::juce_wchar character)
{
    return "U+" + juce::String::toHexString ((int) character).toUpperCase().paddedLeft ('0', 4) + " '"
           + juce::String::charToString (character) + "'";
}
} // namespace

TEST (GlyphCoverage, EveryDrawnCharacterIsInItsFaceOrDrawnFromVectors)
{
    CharacterMaps maps;

    for (const auto& drawn : drawnTexts)
    {
        const auto text = juce::String::fromUTF8 (drawn.text);

        for (auto c = text.getCharPointer(); ! c.isEmpty();)
        {
            const auto character = c.getAndAdvance();
            const auto covered = juce::CharacterFunctions::isWhitespace (character)
                                 || vornith::ui::isVectorSymbol (character) || maps.has (drawn.face, character);
            EXPECT_TRUE (covered) << described (character) << " of \"" << text << "\" is missing from "
                                  << resourceOf (drawn.face);
        }
    }
}

TEST (GlyphCoverage, TheControlsMenusAndCaptionsAreCovered)
{
    // Asked of the functions that make the texts, so a name added later is
    // checked too.
    std::vector<std::pair<Face, juce::String>> texts;
    std::function<void (const vornith::ui::MenuEntries&)> addMenu = [&] (const vornith::ui::MenuEntries& entries)
    {
        for (const auto& entry : entries)
        {
            texts.emplace_back (Face::menuRegular, entry.text);
            texts.emplace_back (Face::menuMedium, entry.text);
            addMenu (entry.children);
        }
    };
    addMenu (vornith::ui::destinationMenuEntries (-1));
    for (const auto role : { vornith::ui::SelectorRole::oscillatorMode, vornith::ui::SelectorRole::glideMode,
                             vornith::ui::SelectorRole::phaseMode })
        for (const auto& name : vornith::ui::fixedSelectorNames (role))
            texts.emplace_back (Face::menuMedium, name);
    for (int source = 0; source < 19; ++source)
        texts.emplace_back (Face::printed, vornith::ui::moddrag::sourceName (source));
    for (int index = 0; index < 6; ++index)
        texts.emplace_back (Face::printed, vornith::ui044::FilterEnvelopeSourceCaption::captionFor (index));

    CharacterMaps maps;
    for (const auto& [face, text] : texts)
        for (auto c = text.getCharPointer(); ! c.isEmpty();)
        {
            const auto character = c.getAndAdvance();
            EXPECT_TRUE (juce::CharacterFunctions::isWhitespace (character) || vornith::ui::isVectorSymbol (character)
                         || maps.has (face, character))
                << described (character) << " of \"" << text << "\" is missing from " << resourceOf (face);
        }
}

TEST (GlyphCoverage, TheCheckFindsACharacterAFaceLacks)
{
    // The check above must be able to fail: the artwork faces have no menu sign.
    CharacterMaps maps;
    EXPECT_FALSE (maps.has (Face::printed, 0x2630));
    EXPECT_FALSE (maps.has (Face::menuRegular, 0x25BE));
    EXPECT_TRUE (maps.has (Face::printed, 'A'));
}

TEST (VectorSymbols, AreDrawnAsInkOfCapHeightSizeInEveryFace)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 200.0f, 40.0f };
    const auto fonts = { vornith::ui::artworkFont (9.0f, vornith::ui::printedFace),
                         vornith::ui::artworkFont (9.0f, vornith::ui::screenFace),
                         vornith::ui::menuFont (9.0f, false) };

    for (const auto& font : fonts)
        for (const juce::juce_wchar symbol : { 0x2630, 0x25C0, 0x25B6, 0x25BE })
        {
            SCOPED_TRACE (described (symbol) + " in " + font.getTypefacePtr()->getName());
            const auto alone = juce::String::charToString (symbol);
            const auto ink = vornith::ui::menuTextPath (alone, font, area, juce::Justification::centred).getBounds();
            EXPECT_GT (ink.getHeight(), 9.0f * 0.4f);
            EXPECT_LE (ink.getHeight(), 9.0f + 0.01f);
            EXPECT_GT (ink.getWidth(), 9.0f * 0.5f);

            // In a line the symbol takes its room: "A" + symbol is wider than "A".
            const auto withText = vornith::ui::menuTextPath ("A" + alone, font, area, juce::Justification::centred);
            EXPECT_GT (withText.getBounds().getWidth(), quarmelo::test::plainOutline (font, "A").getBounds().getWidth() + ink.getWidth());
        }
}
