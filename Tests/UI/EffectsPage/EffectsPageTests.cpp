// The pedal board as built: its modules, titles, faces, tabs and controls in
// place, the synth-page rail under the board's ids, what a press on a pedal
// reaches, and the source lookups the skins use.

#include "EffectsPageRig.h"
#include "MessagePump.h"

#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Pages/Main/MainPageGeometry.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EffectsPageRig;
namespace fx = vornith::ui::r73::effectsGeometry;

TEST (EffectsPage, ANewPageShowsThePedalsInTheDefaultOrder)
{
    EffectsPageRig rig;
    auto& page = *rig.page;
    EXPECT_EQ (page.getComponentID(), "r73.effects.page");
    EXPECT_EQ (page.getWidth(), 1536);
    EXPECT_EQ (page.getHeight(), 872);
    // The order lists effect ids from left to right, and a module's x is 128 + 260 * position.
    // Effect 0 stands at position 3, so its x is 128 + 780 = 908; effect 2 stands first, at 128.
    EXPECT_EQ (page.getOrder(), (EffectsPageRig::Order { 2, 3, 4, 0, 1 }));

    // delay, reverb, saturation, lo-fi, modulation by effect id
    EXPECT_EQ (rig.moduleXs(), (std::vector<int> { 908, 1168, 128, 388, 648 }));
    for (int effect = 0; effect < 5; ++effect)
    {
        auto& module = rig.module (effect);
        EXPECT_EQ (module.getComponentID(), "r73.effects.module." + juce::String (effect));
        EXPECT_EQ (module.getY(), 129);
        EXPECT_EQ (module.getWidth(), 240);
        EXPECT_EQ (module.getHeight(), 333);
        EXPECT_EQ (module.getParentComponent(), &page);
    }
    EXPECT_EQ (page.getModule (5), nullptr);
}

TEST (EffectsPage, TitlesFacesAndTabsCarryTheirIds)
{
    EffectsPageRig rig;
    const char* names[] { "DELAY", "REVERB", "SATURATION", "LOFI", "MOD" };
    for (int effect = 0; effect < 5; ++effect)
    {
        auto& title = dynamic_cast<juce::TextButton&> (rig.child ("r73.effects.title." + juce::String (effect)));
        EXPECT_EQ (title.getButtonText(), names[effect]);
        EXPECT_EQ (title.getParentComponent(), &rig.module (effect));
        // Bounds are relative to the module. The title is centred across it: 19 + 202 + 19 = 240.
        EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (19, 32, 202, 29));
        // A property that was never set reads as a void var, which converts to false, so a missing
        // flag fails here just like a cleared one.
        EXPECT_TRUE ((bool) title.getProperties()["projectedFollowNativeMovement"]);
        EXPECT_EQ (title.getTooltip(), "Click for position; drag any pedal to reorder effects");

        auto& face = rig.child ("r73.effects.drag-face." + juce::String (effect));
        EXPECT_EQ (face.getParentComponent(), &rig.module (effect));
        // The face leaves the top 14 units of the module free and runs to its bottom edge: 14 +
        // 319 = 333.
        EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 14, 240, 319));
        EXPECT_TRUE ((bool) face.getProperties()["projectedFollowNativeMovement"]);
        EXPECT_TRUE ((bool) face.getProperties()["nativeSkinInputOnly"]);
    }

    for (const auto& row : fx::navigation)
    {
        auto* tab = dynamic_cast<juce::TextButton*> (rig.page->findSourceNode (row.sourceId));
        ASSERT_NE (tab, nullptr) << row.text;
        EXPECT_EQ (tab->getParentComponent(), rig.page.get());
        EXPECT_EQ (tab->getToggleState(), juce::String (row.screenId) == "ART-005") << row.text;
        // triggerClick posts a message instead of clicking at once. The clicks therefore arrive in
        // the dispatch after the loop, and the toggle states above are read before any tab has
        // reacted.
        tab->triggerClick();
    }
    quarmelo::test::dispatchPendingMessages();
    // The tab of the current screen, ART-005, reports its click as well, although it is already
    // toggled on.
    EXPECT_EQ (rig.screens, (std::vector<juce::String> { "ART-003", "ART-005", "ART-008" }));
}

TEST (EffectsPage, EveryControlRowIsABoundControlInItsModule)
{
    EffectsPageRig rig;
    for (const auto& row : fx::controls)
    {
        auto* control = rig.page->findSourceNode (row.sourceId);
        ASSERT_NE (control, nullptr) << row.sourceRef;
        EXPECT_NE (dynamic_cast<vornith::ui::BoundControl*> (control), nullptr) << row.sourceRef;
        EXPECT_EQ (control->getParentComponent(), rig.page->getModule ((std::uint8_t) row.slot)) << row.sourceRef;
        // Row frames are in page coordinates while a control's bounds are relative to its module,
        // so the frame is translated first. The drive knob at 182, 212 on the page sits at 54, 83
        // in the saturation module, whose corner is at 128, 129.
        const auto local = fx::moduleLocal (row.frame, row.slot);
        EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (local.x, local.y, local.w, local.h)) << row.sourceRef;
        EXPECT_EQ (control->getProperties()["r73.sourceRef"].toString(), row.sourceRef);
        EXPECT_EQ (control->getComponentID(), row.expectedId) << row.sourceRef;
    }
}

TEST (EffectsPage, TheRailIsTheSynthPagesLowerPart)
{
    EffectsPageRig rig;
    auto& clip = rig.child ("r73.effects.rail");
    // The clip covers the bottom of the board, 524 + 348 = 872. The full-size synth page inside it
    // is shifted up by the same 524, so a component at y 600 on the synth page also shows at y 600
    // on the board.
    EXPECT_EQ (clip.getBounds(), juce::Rectangle<int> (0, 524, 1536, 348));
    ASSERT_EQ (clip.getNumChildComponents(), 1);
    auto& rail = *clip.getChildComponent (0);
    EXPECT_EQ (rail.getComponentID(), "r73.main.page");
    EXPECT_EQ (rail.getBounds(), juce::Rectangle<int> (0, -524, 1536, 872));

    for (auto* child : rail.getChildren())
    {
        // The top edge alone decides: a child that starts at 523 or above must be off even if it
        // reaches down into the visible strip. Clipping would hide its upper part, but it could
        // still be visible and enabled to the rest of the program.
        if (child->getY() > 523)
            continue;
        EXPECT_FALSE (child->isVisible()) << child->getComponentID();
        EXPECT_FALSE (child->isEnabled()) << child->getComponentID();
    }
}

TEST (EffectsPage, TheRailsUpperPartStaysHiddenAfterEveryRefresh)
{
    EffectsPageRig rig;
    auto& rail = *rig.child ("r73.effects.rail").getChildComponent (0);
    std::vector<juce::Component*> upper;
    for (auto* child : rail.getChildren())
        if (child->getY() <= 523)
            upper.push_back (child);
    // With no upper children both loops below would pass without checking anything.
    ASSERT_FALSE (upper.empty());

    // Switching the children on by hand gives the refresh something to undo. Without this step the
    // test would pass even if the hiding were done just once, when the page is built.
    for (auto* child : upper)
    {
        child->setVisible (true);
        child->setEnabled (true);
    }
    rig.page->refreshFromModel();
    for (auto* child : upper)
    {
        EXPECT_FALSE (child->isVisible()) << child->getComponentID();
        EXPECT_FALSE (child->isEnabled()) << child->getComponentID();
    }
}

TEST (EffectsPage, RailAliasesRestampTheRailComponents)
{
    EffectsPageRig rig;
    auto& rail = dynamic_cast<vornith::ui::r73::MainPage&> (*rig.child ("r73.effects.rail").getChildComponent (0));
    // Counts the rows that reach the full checks, so that components going missing cannot hide
    // behind the skip below.
    int aliased = 0;
    for (const auto& row : fx::railAliases)
    {
        auto* component = rig.page->findSourceNode (row.sourceId);
        // Panels and captions the synth page paints itself have no component
        // to alias; every key, knob, wheel, menu and button has one.
        const juce::String code (row.sourceRef);
        // Both conditions are needed for the skip. A panel or caption row whose component exists
        // still goes through all the checks, and a row with another prefix and no component fails
        // at the assertion below.
        if (rail.findSourceNode (row.mainSourceId) == nullptr && (code.startsWith ("PN-") || code.startsWith ("TXT-")))
        {
            EXPECT_EQ (component, nullptr) << row.sourceId;
            continue;
        }
        ASSERT_NE (component, nullptr) << row.sourceId << " " << row.sourceRef;
        ++aliased;
        // An alias is a second name for the rail's own component, not a copy. The rail must still
        // find it by mainSourceId, while the properties checked next carry the id and ref of the
        // board's row.
        EXPECT_EQ (component, rail.findSourceNode (row.mainSourceId)) << row.sourceId;
        EXPECT_EQ (component->getProperties()["r73.sourceId"].toString(), row.sourceId);
        EXPECT_EQ (component->getProperties()["r73.sourceRef"].toString(), row.sourceRef);
        EXPECT_TRUE (component->isVisible()) << row.sourceId;
        // The frame the skins read is where the component shows on the board.
        const auto onPage = rig.page->getLocalArea (component->getParentComponent(), component->getBounds());
        // The top edge alone is compared, with two units of tolerance either way: a row at y 600
        // accepts 598 to 602.
        EXPECT_LE (std::abs (onPage.getY() - row.frame.y), 2) << row.sourceId;
    }
    // 76 rows less the four panels and four captions the synth page paints.
    EXPECT_EQ (aliased, 68);
}

TEST (EffectsPage, MacroCaptionsGetTheDarkGround)
{
    EffectsPageRig rig;
    for (const auto* code : { "TXT-482", "TXT-483", "TXT-484", "TXT-485" })
    {
        auto* caption = dynamic_cast<vornith::ui044::MacroSourceCaption*> (rig.page->findSourceRef (code));
        ASSERT_NE (caption, nullptr) << code;
        // The image starts cleared to transparent, so the opaque colour read below has to come
        // from the caption's own painting.
        juce::Image image (juce::Image::ARGB, caption->getWidth(), caption->getHeight(), true);
        {
            // The inner scope ends the Graphics before the pixel is read, so that drawing still
            // held by the renderer has been written to the image.
            juce::Graphics g (image);
            caption->paintEntireComponent (g, false);
        }
        EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xFF0E0E0Eu) << code;
    }
}

TEST (EffectsPage, SourceLookupsFindOnlyWhatTheBoardShows)
{
    EffectsPageRig rig;
    auto* header = rig.page->findSourceNode ("r73-one-note-header");
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getComponentID(), "one.note.enable");

    // Each pair names one component by its short ref and by its long id, and both lookups must
    // return the same pointer.
    EXPECT_EQ (rig.page->findSourceRef ("MENU-157"), rig.page->findSourceNode ("r40-c93b39efbda8fac32dc0f9d3"));
    EXPECT_EQ (rig.page->findSourceRef ("LED-014"), rig.page->findSourceNode ("r40-4e967ae800fb3609dc1c13ec"));
    EXPECT_EQ (rig.page->findSourceNode ("no-such-id"), nullptr);

    // A code that only the synth page's upper part carries is not on the board.
    const auto& upperRow = vornith::ui::r73::geometry::controls[0];
    // Guards the premise of the next check: the first synth-page row has to lie above the rail,
    // which starts at 524. If the table were reordered, the test would stop here instead of
    // failing for a misleading reason.
    ASSERT_LT (upperRow.frame.y, 524);
    EXPECT_EQ (rig.page->findSourceRef (upperRow.sourceRef), nullptr);
}

TEST (EffectsPage, APressOnAKnobReachesTheKnobElsewhereThePedal)
{
    EffectsPageRig rig;
    auto& page = *rig.page;
    // getComponentAt finds nothing inside a component that is not visible, so the page is shown
    // before the hits are taken.
    page.setVisible (true);
    auto* drive = page.findSourceNode ("r40-8f0df27de477b4419f80ed8e"); // sat.drive at 182, 212
    auto* active = page.findSourceNode ("r40-5a6fa52f000a7be2c2ae3fec"); // sat.active at 316, 410
    auto* title = page.findSourceNode ("r40-c93b39efbda8fac32dc0f9d3");
    auto& face = rig.child ("r73.effects.drag-face.2");

    struct Case { juce::Point<int> at; juce::Component* reaches; };
    // The first point lies 20, 20 inside the drive knob at 182, 212, and the second 16, 16 inside
    // the switch at 316, 410. The last two fall between the controls, where the drag face has to
    // catch the press so the pedal can be dragged.
    for (const auto& c : { Case { { 202, 232 }, drive }, Case { { 332, 426 }, active }, Case { { 248, 175 }, title },
                           Case { { 150, 400 }, &face }, Case { { 248, 250 }, &face } })
    {
        // The hit is the deepest component at the point, which may be a part inside the expected
        // one. The walk climbs until it meets the expected component or a direct child of module
        // 2, so a press on a knob's inner part counts as the knob.
        auto* hit = page.getComponentAt (c.at);
        while (hit != nullptr && hit != c.reaches && hit->getParentComponent() != nullptr
               && hit->getParentComponent() != page.getModule (2))
            hit = hit->getParentComponent();
        EXPECT_EQ (hit, c.reaches) << c.at.toString();
    }
}

TEST (EffectsPage, LightsFollowTheirSwitchAtOneHalf)
{
    EffectsPageRig rig;
    auto* light = rig.page->findSourceNode ("r40-0058c8f9aecdf2f11d441cfb"); // sat.active
    ASSERT_NE (light, nullptr);
    bool takesClicks = true, childrenTakeClicks = true;
    light->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    // The light must let presses through to what lies beneath it.
    EXPECT_FALSE (takesClicks);
    // Renders the light and samples a pixel, so the test checks what is drawn and not a stored
    // state.
    const auto colourAtCentre = [light]
    {
        auto image = light->createComponentSnapshot (light->getLocalBounds());
        return image.getPixelAt (5, 5).getARGB();
    };

    const auto satActive = quarmelo::test::ControlRig::control ("sat.active");
    struct Case { float value; juce::uint32 colour; };
    // The cases alternate between lit and dark, so each refresh has to change the colour and a
    // stale picture fails. The threshold includes one half: 0.5 is lit and 0.49 is dark.
    for (const auto& c : { Case { 0.5f, 0xFFFFA56Bu }, Case { 0.49f, 0xFF4D4943u }, Case { 1.0f, 0xFFFFA56Bu },
                           Case { 0.0f, 0xFF4D4943u } })
    {
        rig.rig.model.store (satActive, c.value);
        rig.page->refreshFromModel();
        EXPECT_EQ (colourAtCentre(), c.colour) << c.value;
    }
}

TEST (EffectsPage, FluxKnobsFollowTheModulationTypesFirstChoice)
{
    EffectsPageRig rig;
    auto* time = rig.page->findSourceNode ("r40-7acaa39999bb9959d736bfdd");
    auto* drive = rig.page->findSourceNode ("r40-ee4a16bce7587d7142f28642");
    auto* rate = rig.page->findSourceNode ("r40-8d6322c7315fe7666587ba55");
    const auto modType = quarmelo::test::ControlRig::control ("mod.type");

    struct Case { float value; bool fluxOn; };
    // Exactly 0.5 still belongs to the first choice and 0.51 does not. A light treats the same 0.5
    // as on, so the two rules cannot share one comparison.
    for (const auto& c : { Case { 1.0f, false }, Case { 0.0f, true }, Case { 0.5f, true }, Case { 0.51f, false } })
    {
        rig.rig.model.store (modType, c.value);
        rig.page->refreshFromModel();
        EXPECT_EQ (time->isEnabled(), c.fluxOn) << c.value;
        EXPECT_EQ (drive->isEnabled(), c.fluxOn) << c.value;
        // The knobs that do not apply are disabled but stay in view, and the rate knob stays
        // enabled for each type.
        EXPECT_TRUE (time->isVisible());
        EXPECT_TRUE (drive->isVisible());
        EXPECT_TRUE (rate->isEnabled());
    }
}

TEST (EffectsPage, RailCallbacksReachTheOwnerThroughThePage)
{
    EffectsPageRig rig;
    auto* header = dynamic_cast<juce::Button*> (rig.page->findSourceNode ("r73-one-note-header"));
    ASSERT_NE (header, nullptr);
    EXPECT_FALSE (header->isEnabled()) << "nothing to call yet";

    std::vector<juce::String> heard;
    rig.page->onOneNoteAction = [&heard] (const juce::String& action, juce::Component*) { heard.push_back (action); };
    // Assigning the callback does not enable the header by itself; the refresh looks at whether
    // there is a callback. Clearing it further down needs a refresh for the same reason.
    rig.page->refreshFromModel();
    EXPECT_TRUE (header->isEnabled());
    header->triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (heard, (std::vector<juce::String> { "enable" }));

    rig.page->onOneNoteAction = nullptr;
    rig.page->refreshFromModel();
    EXPECT_FALSE (header->isEnabled());
}

TEST (EffectsPage, ClosingGesturesEndsAnOpenKnobGesture)
{
    EffectsPageRig rig;
    // Shown first so that the later setVisible (false) is a real change: JUCE does not notify a
    // component whose visibility stays the same.
    rig.page->setVisible (true);
    auto* drive = rig.page->findSourceNode ("r40-8f0df27de477b4419f80ed8e");
    quarmelo::test::SyntheticMouse mouse (*drive);
    mouse.press ({ 20.0f, 20.0f });
    mouse.dragTo (0.0f, -30.0f);
    // Proves that the drag opened a gesture, without which the zero below would say nothing.
    ASSERT_EQ (rig.rig.model.openGestures(), 1);

    // No mouse release is sent, so hiding the page has to end the gesture on its own.
    rig.page->setVisible (false);
    EXPECT_EQ (rig.rig.model.openGestures(), 0);
}
} // namespace
