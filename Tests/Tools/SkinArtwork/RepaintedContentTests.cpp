#include "CanvasGeometry.h"
#include "LiveMainPage.h"
#include "MainPagePictures.h"
#include "PanelMaterial.h"
#include "SkinRecipe.h"

#include "UI/Pages/Main/MainPage.h"
#include "UI/SkinSession/NativeSkinContent.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace quarmelo::skinart;

juce::Rectangle<int> pixelsOf (juce::Rectangle<int> frame, float unit)
{
    return (frame.toFloat() * unit).getSmallestIntegerContainer();
}

bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                return false;
    return true;
}

bool isUniform (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels.getPixelColour (x, y) != first)
                return false;
    return true;
}

bool showingWithin (const juce::Component& component, const juce::Component& root)
{
    for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

/** What the session would paint for the widget now. */
juce::Image sessionContent (const MeasuredWidget& widget)
{
    return vornith::skin::native::captureNativeSkinContent (*widget.component, widget.ref, 1.0f);
}

using Widgets = std::map<juce::String, juce::Component::SafePointer<juce::Component>>;

/** The repainted widgets by ref, held so a widget the page rebuilds on a
    change (the oscillator mode selectors rebuild their rows) reads as gone. */
Widgets repaintedWidgets (const LiveMainPage& live)
{
    Widgets widgets;
    for (const auto& widget : live.widgets())
        if (widget.contentRepainted)
            widgets[widget.ref] = widget.component;
    return widgets;
}

/** Gives every repainted widget other content: its parameter moved to the
    other end of its range, then other texts on its labels and buttons and
    the other toggle state. */
void changeContent (LiveMainPage& live, const Widgets& widgets)
{
    for (const auto& widget : live.widgets())
        if (widget.contentRepainted)
            for (const auto& id : widget.parameterIds)
                if (auto* parameter = live.parameters().getParameter (id))
                    parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
    dynamic_cast<vornith::ui::r73::MainPage&> (live.page()).refreshFromModel();

    for (const auto& [ref, component] : widgets)
    {
        if (auto* label = dynamic_cast<juce::Label*> (component.getComponent()))
            label->setText ("WXYZ 0.123", juce::dontSendNotification);
        else if (auto* button = dynamic_cast<juce::Button*> (component.getComponent()))
        {
            if (button->getButtonText().isNotEmpty())
                button->setButtonText ("WXYZ 0.123");
            button->setToggleState (! button->getToggleState(), juce::dontSendNotification);
        }
    }
}

TEST (SkinArtworkRepaintedContent, TheSessionsKindsDecideWhichWidgetsArePhotographedInChromeOnly)
{
    LiveMainPage live;
    std::map<juce::String, bool> repainted;
    for (const auto& widget : live.widgets())
        repainted[widget.ref] = widget.contentRepainted;

    // The preset name, the envelope and mood selectors carry text the
    // session paints; the buttons whose look the photograph keeps, the knobs
    // (their own frames) and the keys (the skin's keyboard) are not
    // repainted.
    struct Case { const char* ref; bool expected; };
    for (const auto& c : { Case { "VAL-002", true }, Case { "TAB-007", true }, Case { "MENU-018", true },
                           Case { "BU-029", false }, Case { "BU-037", false } })
    {
        ASSERT_EQ (repainted.count (c.ref), 1u) << c.ref;
        EXPECT_EQ (repainted[c.ref], c.expected) << c.ref;
    }

    for (const auto& widget : live.widgets())
        if (widget.kind == WidgetKind::rotary || widget.kind == WidgetKind::key || widget.kind == WidgetKind::painted)
            EXPECT_FALSE (widget.contentRepainted) << widget.ref;
}

TEST (SkinArtworkRepaintedContent, ARepaintedWidgetsPhotographHoldsItsChromeAndNoneOfItsContent)
{
    // A flat skin: page pixels and picture pixels differ by the scale only.
    const auto recipe = builtInSkinRecipes().front();
    ASSERT_EQ (recipe.mainFormat, MainPageFormat::artPackage);
    const CanvasGeometry geometry (0.25);
    const auto unit = (float) geometry.pixelsPerUnit;
    LiveMainPage live;

    std::map<juce::String, juce::Image> contentBefore;
    std::map<juce::String, bool> enabledBefore;
    for (const auto& widget : live.widgets())
        if (widget.contentRepainted)
        {
            contentBefore[widget.ref] = sessionContent (widget).createCopy();
            enabledBefore[widget.ref] = widget.component->isEnabled();
        }
    const auto photoBefore = photographMainPage (live, recipe, geometry).background;
    const auto liveBefore = live.page().createComponentSnapshot (live.page().getLocalBounds(), true, unit);

    const auto widgets = repaintedWidgets (live);
    changeContent (live, widgets);
    const auto photoAfter = photographMainPage (live, recipe, geometry).background;
    const auto liveAfter = live.page().createComponentSnapshot (live.page().getLocalBounds(), true, unit);

    juce::StringArray changed;
    for (const auto& widget : live.widgets())
    {
        const auto component = widgets.find (widget.ref);
        // A widget switched on or off shows it in its chrome as well.
        if (component == widgets.end() || component->second == nullptr || ! showingWithin (*component->second, live.page())
            || component->second->isEnabled() != enabledBefore[widget.ref])
            continue;
        const auto after = sessionContent (widget);
        const auto& before = contentBefore[widget.ref];
        if (before.getBounds() == after.getBounds() && samePixels (before, after, after.getBounds()))
            continue;

        // The live page shows the new content; the photograph stays as it was.
        const auto area = pixelsOf (widget.frame, unit);
        if (samePixels (liveBefore, liveAfter, area))
            continue;
        changed.add (widget.ref);
        EXPECT_TRUE (samePixels (photoBefore, photoAfter, area)) << widget.ref << " " << widget.sourceId << " " << typeid (*component->second).name();
        if (dynamic_cast<juce::Label*> (component->second.getComponent()) == nullptr)
            EXPECT_FALSE (isUniform (photoAfter, area)) << widget.ref << " lost its chrome";
    }

    // The texts that showed twice over the skins: the preset name, the
    // selectors and the buttons.
    EXPECT_TRUE (changed.contains ("VAL-002")) << changed.joinIntoString (" ");
    EXPECT_GE (changed.size(), 10) << changed.joinIntoString (" ");
}
} // namespace

namespace
{
/** The mean colour of the picture over the middle of a frame (page units)
    of a flat skin. */
juce::Colour middleOf (const juce::Image& picture, juce::Rectangle<int> frame, float unit)
{
    const auto area = pixelsOf (frame, unit).reduced (frame.getWidth() * unit / 4, frame.getHeight() * unit / 4);
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    double sum[3] {};
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x, ++count)
        {
            const auto c = pixels.getPixelColour (x, y);
            sum[0] += c.getRed();
            sum[1] += c.getGreen();
            sum[2] += c.getBlue();
        }
    const auto channel = [&] (int i) { return (juce::uint8) juce::roundToInt (sum[i] / juce::jmax (1, count)); };
    return juce::Colour (channel (0), channel (1), channel (2));
}

TEST (SkinArtworkRepaintedContent, TheSessionsLightInkReadsOnEveryRepaintedWidgetsChrome)
{
    // The session paints texts in a light cream; the photograph must give
    // them a dark ground, whatever the panel's material.
    const juce::Colour ink (0xffeae2cfu);
    const CanvasGeometry geometry (0.5);
    const auto unit = (float) geometry.pixelsPerUnit;
    LiveMainPage live;
    for (const auto& recipe : builtInSkinRecipes())
    {
        if (recipe.mainFormat != MainPageFormat::artPackage)
            continue;
        const auto photo = photographMainPage (live, recipe, geometry).background;
        int checked = 0;
        for (const auto& widget : live.widgets())
        {
            if (! widget.contentRepainted || widget.kind == WidgetKind::display || ! showingWithin (*widget.component, live.page()))
                continue;
            ++checked;
            const auto ground = middleOf (photo, widget.frame, unit);
            EXPECT_GE (contrastRatio (ink, ground), 3.0) << recipe.id << " " << widget.ref << " " << ground.toDisplayString (false);
        }
        EXPECT_GE (checked, 20) << recipe.id;
    }
}
} // namespace
