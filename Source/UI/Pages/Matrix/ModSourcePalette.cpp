/*
 * Paints a column of modulation source chips and turns a press on it into a source selection or a
 * drag, beside child controls for the macros, keytrack and utility envelope. Chips, titles and
 * children follow one scale taken from the current height, so painting, hit testing and layout
 * agree after a resize. Mouse down records the chip, and the press then ends either in moddrag or,
 * on release, in a choice passed to the page. The page holds the selected source, which painting
 * reads back.
 */
#include "UI/Pages/Matrix/ModSourcePalette.h"

#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ModSourceDrag.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Pages/Matrix/FlatMatrixLook.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"
#include "UI/Panels/EditorAction.h"

#include <cmath>

namespace vornith::ui
{
namespace
{
    // Indexes for preview::controlAt(): the four macros take 104 to 107, directly followed by the
    // keytrack centre.
    constexpr int firstMacroControl = 104;
    constexpr int keytrackCenterControl = 108;
    /** The name plates are 76 units wide: in the printed face a name like
        "MACRO 1" fits them only below this height, where at 9 it is cut. */
    constexpr float captionTextHeight = 7.5f;

    const juce::Rectangle<int> modSourcesTitle { 96, 42, 216, 20 };
    const juce::Rectangle<int> performanceTitle { 96, 212, 216, 20 };
    const juce::Rectangle<int> macrosTitle { 96, 434, 216, 20 };

    constexpr modmatrix::TypeStyle headTitle { 15.0f, 2.0f, 0.96f };
    constexpr modmatrix::TypeStyle sectionTitle { 9.0f, 2.0f, 0.72f };

    bool isMacroChip (int chip) noexcept { return chip >= modmatrix::firstMacroChip && chip <= modmatrix::lastMacroChip; }
} // namespace

// The look is built from the owner parameter because macroLook is declared before page, whose
// reference is not bound yet at that point. Every child must exist before placeChildren() runs, as
// it dereferences them unchecked.
ModSourcePalette::ModSourcePalette (ModMatrixPage& owner, ControlEnvironment& env)
    : macroLook (std::make_unique<MacroLook> (owner.getPageLookAndFeel())),
      page (owner),
      environment (env)
{
    setComponentID ("mod.matrix.palette");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    for (int i = 0; i < 4; ++i)
    {
        auto knob = std::make_unique<ParameterRotary> (environment, preview::controlAt ((std::size_t) (firstMacroControl + i)));
        // MacroLook reads this to know which macro it draws; without it the index is -1 and the
        // knob never gets a picture.
        knob->getProperties().set ("matrix.macro.index", i);
        knob->setLookAndFeel (macroLook.get());
        addAndMakeVisible (*knob);
        knobs[(std::size_t) i] = std::move (knob);
    }

    keytrackCenter = std::make_unique<ui044::ParameterValue> (environment, preview::controlAt (keytrackCenterControl),
                                                              "KEYTRACK CENTER");
    addAndMakeVisible (*keytrackCenter);

    utilityAction = std::make_unique<ui044::EditorAction> (environment, "EDIT UTILITY ENVELOPE", [this]
    {
        // Tested at each click, so the page may set the callback after this constructor has run.
        if (page.onEditUtilityEnvelope)
            page.onEditUtilityEnvelope();
    });
    utilityAction->setComponentID ("mod.matrix.utility.editor");
    addAndMakeVisible (*utilityAction);

    for (int i = 0; i < 4; ++i)
    {
        auto caption = std::make_unique<ui044::MacroSourceCaption> (environment, i, captionTextHeight);
        caption->onClick = [this, i] { selectSource (modmatrix::firstMacroChip + i); };
        addAndMakeVisible (*caption);
        captions[(std::size_t) i] = std::move (caption);
    }

    placeChildren();
}

ModSourcePalette::~ModSourcePalette()
{
    // The knobs must not keep drawing through a look that is going.
    for (auto& knob : knobs)
        knob->setLookAndFeel (nullptr);
    utilityAction.reset();
    keytrackCenter.reset();
    for (auto& caption : captions)
        caption.reset();
    for (auto& knob : knobs)
        knob.reset();
}

// Computed on each call instead of cached, so no caller can work with the scale of an earlier
// height.
double ModSourcePalette::scale() const noexcept
{
    return modmatrix::paletteScale (getHeight());
}

juce::Rectangle<int> ModSourcePalette::toPaletteLocal (juce::Rectangle<int> design) const noexcept
{
    return modmatrix::toPaletteLocal (design, scale());
}

void ModSourcePalette::resized()
{
    placeChildren();
}

// Positions follow the height, but the knobs keep a fixed size of 80 x 80 and are only centred on
// their mapped design rectangles.
void ModSourcePalette::placeChildren()
{
    const double s = scale();
    for (std::size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (juce::Rectangle<int> (80, 80).withCentre (toPaletteLocal (modmatrix::macroKnobs[i]).getCentre()));
    for (std::size_t i = 0; i < captions.size(); ++i)
        captions[i]->setBounds (toPaletteLocal (modmatrix::macroLabels[i]));
    // Only the vertical values scale here. At a scale of 0.5 this field sits at y 172 with height
    // 14, and the button below at y 327 with height 16.
    keytrackCenter->setBounds (16, (int) std::lround (344 * s), 216, (int) std::lround (28 * s));
    utilityAction->setBounds (16, (int) std::lround (654 * s), 216, (int) std::lround (32 * s));
}

// MacroLook repaints nothing when its artwork or pending state is set, so this has to follow for
// the change to show.
void ModSourcePalette::repaintMacroKnobs()
{
    for (auto& knob : knobs)
        knob->repaint();
}

//==============================================================================
void ModSourcePalette::refreshFromModel()
{
    for (auto& knob : knobs)
        if (knob->isVisible())
            knob->refreshFromModel();
    keytrackCenter->refreshFromModel();
    for (auto& caption : captions)
        caption->refreshFromModel();
}

void ModSourcePalette::selectSource (int source)
{
    if (source < 0 || source >= (int) dsp::mod::modSourceCount)
        return;
    page.chooseSource (source);
}

// Searches in index order, so the lower chip wins an overlap. Macro chips are searched too,
// although paint() skips them.
int ModSourcePalette::chipAt (juce::Point<int> point) const noexcept
{
    for (int chip = 0; chip < modmatrix::chipCount; ++chip)
        if (toPaletteLocal (modmatrix::paletteChips[(std::size_t) chip]).contains (point))
            return chip;
    return -1;
}

void ModSourcePalette::mouseDown (const juce::MouseEvent& e)
{
    // A press on the bare plate is stored as -1, which makes the drag and release handlers ignore
    // it. dragStarted is cleared here because mouseUp() leaves it set.
    pressedChip = chipAt (e.getPosition());
    dragStarted = false;
}

void ModSourcePalette::mouseDrag (const juce::MouseEvent& e)
{
    // At a distance of 3 the press is still a click, at 4 it becomes a drag. dragStarted stops
    // later moves of the same press from starting another one.
    if (dragStarted || pressedChip < 0 || (float) e.getDistanceFromDragStart() <= dragThreshold)
        return;
    dragStarted = true;
    moddrag::beginSourceDrag (*this, page.getPageLookAndFeel(), modmatrix::paletteSourceIds[(std::size_t) pressedChip], -1);
}

void ModSourcePalette::mouseUp (const juce::MouseEvent& e)
{
    const int chip = std::exchange (pressedChip, -1);
    if (chip < 0 || dragStarted)
        return;
    // Even a short move can slip over a chip's edge, so the click counts only if it ends on the
    // chip where it began.
    if (chipAt (e.getPosition()) == chip)
        selectSource (modmatrix::paletteSourceIds[(std::size_t) chip]);
}

//==============================================================================
void ModSourcePalette::drawText (juce::Graphics& g, wireframe::QuarmeloLookAndFeel& look, juce::Rectangle<int> design,
                                 const juce::String& text, modmatrix::TypeStyle style, juce::Justification justification) const
{
    // Leaves 8 free on each side: an area 100 wide gives text from 8 to 92. The clamp stops a very
    // narrow area from yielding a negative width.
    const auto area = toPaletteLocal (design);
    look.drawEngravedText (g, text, area.withTrimmedLeft (8).withWidth (std::max (0, area.getWidth() - 16)), style.size,
                           style.tracking, style.alpha, justification);
}

void ModSourcePalette::paint (juce::Graphics& g)
{
    auto& look = page.getPageLookAndFeel();
    const double s = scale();
    paintNativeMatrixPlate (g, getLocalBounds().toFloat().reduced (0.5f), 3.0f, true);

    // The margin of 5 above and below the title band does not scale: at scale 1 the band from 10
    // to 30 gets a backing from 5 to 35.
    g.setColour (juce::Colours::black.withAlpha (0.16f));
    g.fillRoundedRectangle (juce::Rectangle<float> (10.0f, (float) std::lround (10 * s) - 5.0f, 228.0f,
                                                    (float) std::lround (20 * s) + 10.0f),
                            2.0f);

    // A dark line with a faint light one directly below it reads as a groove above each section
    // title.
    for (const auto& title : { performanceTitle, macrosTitle })
    {
        const auto r = toPaletteLocal (title);
        g.setColour (juce::Colours::black.withAlpha (0.32f));
        g.fillRect (r.getX(), r.getY() - 9, r.getWidth(), 1);
        g.setColour (matrixcolours::ink.withAlpha (0.07f));
        g.fillRect (r.getX(), r.getY() - 8, r.getWidth(), 1);
    }

    drawText (g, look, modSourcesTitle, "MOD SOURCES", headTitle, juce::Justification::centredLeft);
    drawText (g, look, performanceTitle, "PERFORMANCE", sectionTitle, juce::Justification::centredLeft);
    drawText (g, look, macrosTitle, "MACROS", sectionTitle, juce::Justification::centredLeft);

    for (int chip = 0; chip < modmatrix::chipCount; ++chip)
        if (! isMacroChip (chip))
            paintChip (g, look, chip);
}

void ModSourcePalette::paintChip (juce::Graphics& g, wireframe::QuarmeloLookAndFeel& look, int chip) const
{
    const auto r = toPaletteLocal (modmatrix::paletteChips[(std::size_t) chip]);
    look.drawGlassPanel (g, r.toFloat(), 3.0f, true);
    // The selection is compared by source id, not by chip number. The highlight covers the glass
    // panel, so the label has to be drawn after it.
    if (modmatrix::paletteSourceIds[(std::size_t) chip] == page.getSelectedSource())
    {
        const auto accent = matrixcolours::accent();
        const auto inner = r.toFloat().reduced (2.0f);
        g.setColour (matrixcolours::raised.interpolatedWith (accent, 0.08f));
        g.fillRoundedRectangle (inner, 2.0f);
        g.setColour (accent.withAlpha (0.72f));
        g.drawRoundedRectangle (inner, 2.0f, 1.0f);
    }
    look.drawEngravedText (g, modmatrix::paletteSourceLabels[(std::size_t) chip],
                           r.withTrimmedLeft (8).withWidth (std::max (0, r.getWidth() - 16)), 9.0f, 0.1f, 1.0f,
                           juce::Justification::centredLeft);
}

//==============================================================================
ModSourcePalette::MacroLook::MacroLook (juce::LookAndFeel& fallbackLook) : fallback (fallbackLook)
{
}

void ModSourcePalette::MacroLook::setArtwork (FramePicker picker)
{
    frames = std::move (picker);
}

// A valid picture wins even while a load is pending. With an empty picker, an index outside 0 to
// 3, or a null or invalid image, control falls through to the fallback look, which is held back
// during a load.
void ModSourcePalette::MacroLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                                    float startAngle, float endAngle, juce::Slider& slider)
{
    const int index = (int) slider.getProperties().getWithDefault ("matrix.macro.index", -1);
    if (frames && index >= 0 && index < 4)
    {
        if (const auto* image = frames (index, juce::jlimit (0.0f, 1.0f, position)); image != nullptr && image->isValid())
        {
            g.drawImageWithin (*image, x, y, width, height, juce::RectanglePlacement::centred, false);
            return;
        }
    }
    if (! loading)
        fallback.drawRotarySlider (g, x, y, width, height, position, startAngle, endAngle, slider);
}
} // namespace vornith::ui
