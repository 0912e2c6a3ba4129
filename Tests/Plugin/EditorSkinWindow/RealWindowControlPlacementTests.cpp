// Where the synth page's and the pedal board's controls show in a real
// window, in vector mode and under skins (the silver console, the black
// console's tilted picture and an expansion skin, all drawn at reduced scale),
// at the smallest, the standard and the largest window. Every enabled
// registered control a page shows must lie inside the window below the chrome
// band, and the window point at its centre must reach it: directly in vector mode,
// through the picture's projection under a skin. A real click on each
// filter type selector must open that selector's menu.

#include "ComponentById.h"
#include "EditorShellFixture.h"
#include "MessagePump.h"
#include "ProgramSkins.h"
#include "TestFolders.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Preferences/SkinPreference.h"
#include "UI/Skin/RetainedSkinArt.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"
#include "UI/SkinSession/Effects/NativeEffectsSkinSession.h"
#include "UI/SkinSession/NativeSkinSession.h"

#include <optional>
#include <ostream>
#include <typeinfo>

namespace
{
namespace layout = vornith::plugin::editorlayout;
namespace native = vornith::skin::native;
using Layer = vornith::skin::r27::ProjectedInteraction;
using quarmelo::test::componentsOf;
using quarmelo::test::dispatchMessagesUntil;

constexpr int loadTimeoutMs = 30000;
/** Rounding of the window arithmetic: the band's bottom is a whole pixel. */
constexpr float pixelSlack = 1.0f;
/** How far from the place it was opened at a menu may start. */
constexpr float menuGap = 8.0f;

struct Mode
{
    const char* name;
    /** Empty for vector mode (no skin root). */
    const char* skin;
};

/** Names the mode in test listings (the default prints its bytes). */
void PrintTo (const Mode& mode, std::ostream* out)
{
    *out << mode.name;
}

enum class Page
{
    synth,
    effects
};

const char* nameOf (Page page) { return page == Page::synth ? "synth page" : "pedal board"; }

/** The part of `component` its ancestors up to `page` leave visible, in page
    coordinates: the pedal board's rail shows only the lower strip of the
    synth page it embeds. */
juce::Rectangle<int> visiblePart (juce::Component& component, juce::Component& page)
{
    auto area = component.getLocalBounds();
    for (auto* c = &component; c != &page && c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        area = c->getParentComponent()->getLocalArea (c, area);
        area = area.getIntersection (c->getParentComponent()->getLocalBounds());
    }
    return area;
}

juce::String nameOf (juce::Component& control)
{
    const auto source = control.getProperties()["r73.sourceId"].toString();
    return control.getComponentID() + (source.isNotEmpty() ? " (" + source + ")" : juce::String());
}

/** A component as a fault names it: its class, id and source id. */
juce::String describe (juce::Component& component)
{
    return juce::String (typeid (component).name()) + " " + nameOf (component);
}

bool reaches (juce::Component* reached, juce::Component& control)
{
    return reached == &control || (reached != nullptr && control.isParentOf (reached));
}

struct RealWindowControlPlacement : quarmelo::test::ShownEditor, ::testing::WithParamInterface<Mode>
{
    void SetUp() override
    {
        vornith::skin::RetainedSkinArt::clear();
        if (! skinned())
            noSkinRoot.emplace ("QUARMELO_SKIN_ROOT", "no-skin-root");
        else
            ASSERT_NO_FATAL_FAILURE (chooseSkin());

        ShownEditor::SetUp();
    }

    void TearDown() override
    {
        ShownEditor::TearDown();
        vornith::skin::RetainedSkinArt::clear();
    }

    bool skinned() const { return juce::String (GetParam().skin).isNotEmpty(); }

    void chooseSkin()
    {
        auto& skins = quarmelo::test::ProgramSkins::get();
        ASSERT_TRUE (skins.written()) << skins.output();
        juce::String id = GetParam().skin;
        if (id == "expansion")
        {
            id = skins.installExpansion (processor.getPresetManager().getUserFolder());
            ASSERT_TRUE (id.isNotEmpty()) << skins.output();
        }
        ASSERT_TRUE (preference->setIdentifier (id, {}));
        chosenSkin = id;
    }

    juce::Component* openPage (Page page)
    {
        editor->runPageCommand (page == Page::synth ? 0 : 1);
        dispatchMessagesUntil ([&] { return pageComponent (page) != nullptr; }, 2000);
        return pageComponent (page);
    }

    juce::Component* pageComponent (Page page)
    {
        if (page == Page::synth)
            return artboard().getMainPage();
        return artboard().getEffectsPage();
    }

    /** The page's input layer once its skin shows; null when it never does. */
    Layer* waitForSkin (Page page)
    {
        Layer* layer = nullptr;
        dispatchMessagesUntil ([&]
        {
            layer = nullptr;
            if (page == Page::synth)
                for (auto* session : componentsOf<native::NativeSkinSession> (*editor))
                    if (session->status().loaded && session->status().error.isEmpty())
                        layer = session->interactionLayer();
            if (page == Page::effects)
                for (auto* session : componentsOf<native::NativeEffectsSkinSession> (*editor))
                    if (session->status.loaded && session->package != nullptr && session->status.error.isEmpty())
                        layer = session->interactionLayer();
            return layer != nullptr && layer->isShowing() && editor->getNativeSkinReadiness().ready;
        }, loadTimeoutMs);
        return layer != nullptr && layer->isShowing() ? layer : nullptr;
    }

    /** The registered controls the page shows at least in part and lets a
        musician use (a disabled control takes no input in any mode). */
    std::vector<juce::Component*> usableControls (juce::Component& page)
    {
        std::vector<juce::Component*> usable;
        for (auto* bound : *artboard().getEnvironment().registry)
            if (auto* control = dynamic_cast<juce::Component*> (bound);
                control != nullptr && page.isParentOf (control) && control->isShowing() && control->isEnabled()
                && ! visiblePart (*control, page).isEmpty())
                usable.push_back (control);
        return usable;
    }

    /** Where the window shows the control: the live widget itself, or under
        a skin where the picture draws it. */
    juce::Rectangle<float> shownArea (juce::Component& control, Layer* layer)
    {
        if (layer == nullptr)
            return editor->getLocalArea (&control, control.getLocalBounds()).toFloat();
        return editor->getLocalArea (nullptr, layer->projectedScreenBoundsFor (control)).toFloat();
    }

    /** The live widget a press at a window point goes to. */
    juce::Component* reachedAt (juce::Point<float> windowPoint, Layer* layer)
    {
        auto* top = editor->getComponentAt (windowPoint);
        if (layer == nullptr || top != layer)
            return top;
        return layer->hitAt (layer->getLocalPoint (editor.get(), windowPoint)).target.component.getComponent();
    }

    /** Every way a usable control of the page is out of reach, one line each. */
    juce::StringArray faultsOf (juce::Component& page, Layer* layer)
    {
        const auto window = editor->getLocalBounds().toFloat().expanded (pixelSlack);
        const auto bandBottom = (float) layout::chromeFor (editor->getWidth(), editor->getHeight(), 60.0f).band.getBottom();
        juce::StringArray faults;
        const auto controls = usableControls (page);
        if (controls.empty())
            faults.add ("the page shows no usable registered control");

        for (auto* control : controls)
        {
            const auto area = shownArea (*control, layer);
            if (area.isEmpty())
                faults.add (nameOf (*control) + ": not shown");
            else if (! window.contains (area))
                faults.add (nameOf (*control) + ": " + area.toString() + " leaves the window");
            else if (area.getY() < bandBottom - pixelSlack)
                faults.add (nameOf (*control) + ": " + area.toString() + " reaches under the band ending at "
                            + juce::String (bandBottom));
            else if (auto* reached = reachedAt (area.getCentre(), layer); ! reaches (reached, *control))
                faults.add (nameOf (*control) + ": a press at " + area.getCentre().toString() + " reaches "
                            + (reached != nullptr ? describe (*reached) : juce::String ("nothing")));
        }
        return faults;
    }

    /** Presses and releases through the window's peer, as the X server would. */
    void clickThroughWindow (juce::Point<float> at)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto send = [&] (juce::ModifierKeys mods)
        {
            juce::ModifierKeys::currentModifiers = mods;
            clock += 50;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, clock);
            quarmelo::test::dispatchPendingMessages();
        };
        send ({});
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send ({});
        clock += 1000; // the next click never counts as a double click
    }

    /** Clicks each filter type selector where the window shows it; each
        must open a menu beside the place it shows. */
    void expectFilterSelectorsOpenTheirMenus (juce::Component& page, Layer* layer)
    {
        for (const auto* id : { "filter.mode", "filter2.mode", "filter3.mode" })
        {
            SCOPED_TRACE (id);
            auto* selector = quarmelo::test::findById (page, id);
            ASSERT_NE (selector, nullptr);
            const auto shown = shownArea (*selector, layer);
            ASSERT_NO_FATAL_FAILURE (clickThroughWindow (shown.getCentre()));

            auto* menu = juce::Component::getCurrentlyModalComponent();
            ASSERT_NE (menu, nullptr) << "no menu opened";
            const auto menuArea = menu->getScreenBounds().toFloat();
            const auto shownOnScreen = editor->localAreaToGlobal (shown);
            EXPECT_TRUE (menuArea.intersects (shownOnScreen.expanded (menuGap)))
                << "the menu at " << menuArea.toString() << " is far from the selector at " << shownOnScreen.toString();
            juce::PopupMenu::dismissAllActiveMenus();
            quarmelo::test::dispatchMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                                   2000);
        }
    }

    juce::SharedResourcePointer<vornith::skin::SkinPreference> preference;
    std::optional<quarmelo::test::ScopedEnvironment> noSkinRoot;
    juce::int64 clock = juce::Time::currentTimeMillis();
    juce::String chosenSkin;
};

TEST_P (RealWindowControlPlacement, EveryControlLiesBelowTheBandAndAPressAtItsCentreReachesIt)
{
    for (const auto page : { Page::synth, Page::effects })
    {
        SCOPED_TRACE (nameOf (page));
        auto* shown = openPage (page);
        ASSERT_NE (shown, nullptr);
        Layer* layer = skinned() ? waitForSkin (page) : nullptr;
        if (skinned())
        {
            ASSERT_NE (layer, nullptr) << "the " << nameOf (page) << " never showed its skin";
            EXPECT_EQ (editor->getSkins().state().displayedSkinFamily, chosenSkin) << "another skin stood in";
        }
        else
        {
            EXPECT_TRUE (componentsOf<Layer> (*editor).empty()) << "a picture covers the vector page";
        }

        for (const int width : { layout::smallestWidth, layout::preferredWidth, layout::largestWidth })
        {
            const int height = layout::heightForWidth (width);
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
            editor->setSize (width, height);
            quarmelo::test::dispatchPendingMessages();

            const auto faults = faultsOf (*shown, layer);
            EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
            if (page == Page::synth)
                expectFilterSelectorsOpenTheirMenus (*shown, layer);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RealWindowModes, RealWindowControlPlacement,
                          ::testing::Values (Mode { "vector", "" }, Mode { "silver", "silver-console" },
                                             Mode { "blackTilted", "black-console" },
                                             Mode { "expansion", "expansion" }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
