/*
 * Builds the effects page: five movable pedal modules above the lower part of an embedded synth
 * page. The page's public methods mostly forward to Impl, whose constructor creates the rail and
 * modules first and then fills them from the constant geometry rows. Components are registered by
 * source id on the way, which is what the find methods search. A new order is stored and then laid
 * out by moving whole modules. Hiding, disabling or destroying the page ends running gestures and
 * releases the rail's held notes.
 */
#include "UI/Pages/Effects/EffectsPage.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Pages/Effects/EffectsPageImpl.h"
#include "UI/Skin/ActiveSkinPalette.h"
#include "State/Parameters/ParameterTables.h"

#include <stdexcept>
#include <string_view>

namespace vornith::ui::r73
{
namespace
{
namespace fx = effectsGeometry;

/** The rail shows the synth page from this line down. */
constexpr int railTop = 524;
constexpr juce::uint32 macroCaptionGround = 0xFF0E0E0Eu;
constexpr const char* oneNoteHeaderId = "r73-one-note-header";

juce::String textOf (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

// A text shorter than the prefix is simply unequal, as substr stops at its end.
bool startsWith (const char* text, std::string_view prefix)
{
    return std::string_view (text).substr (0, prefix.size()) == prefix;
}

// The palette's colours are copied into the button, so a later palette change needs another call
// to show.
void colourLikeTitle (juce::TextButton& button)
{
    const auto& palette = skin::ActiveSkinPalette::storage().palette;
    button.setColour (juce::TextButton::buttonColourId, palette.buttonFill);
    button.setColour (juce::TextButton::textColourOffId, palette.ink);
}

// An unknown widget kind falls through to an active switch, so a new kind needs its own case here.
std::unique_ptr<juce::Component> makeControl (ControlEnvironment& environment, const fx::ControlRow& row)
{
    const auto control = preview::controlAt (row.control);
    switch (row.widgetKind)
    {
        case fx::rotaryKnob:     return std::make_unique<ParameterRotary> (environment, control);
        case fx::choiceSelector: return std::make_unique<ChoiceSelector> (environment, control, 10.0f);
        case fx::segmentedTab:   return std::make_unique<SegmentedTab> (environment, control, juce::StringArray {});
        case fx::activeSwitch:
        default:                 return std::make_unique<ActiveSwitch> (environment, control, true);
    }
}
} // namespace

//==============================================================================
bool isRackPermutation (const EffectsPage::Order& order) noexcept
{
    // Five ids that are all in range and all different must be 0 to 4 once each, so no final check
    // is needed. The range test comes first because the id then indexes seen.
    std::array<bool, 5> seen {};
    for (const auto effect : order)
    {
        if (effect > 4 || seen[effect])
            return false;
        seen[effect] = true;
    }
    return true;
}

int dropPositionForModuleX (int moduleX) noexcept
{
    // The argument hides the constant of the same name, hence the fx:: on the rack's origin. A
    // module dragged to x = 300 gives 172 / 260, about 0.66, and so position 1; one far to the
    // left gives a negative position, limited to 0.
    const double position = roundHalfToEven ((moduleX - fx::moduleX) / (double) fx::moduleStep);
    return juce::jlimit (0, 4, (int) position);
}

EffectsPage::Order withEffectAt (EffectsPage::Order order, std::uint8_t effectId, int position) noexcept
{
    const auto* from = std::find (order.begin(), order.end(), effectId);
    if (from == order.end() || position < 0 || position > 4)
        return order;
    // Only the stretch between the old and new positions rotates by one, and the others keep their
    // places. In { 2, 3, 4, 0, 1 }, moving effect 3 to position 3 gives { 2, 4, 0, 3, 1 }; moving
    // effect 0 to position 0 gives { 0, 2, 3, 4, 1 }.
    const auto start = (int) (from - order.begin());
    if (start < position)
        std::rotate (order.begin() + start, order.begin() + start + 1, order.begin() + position + 1);
    else if (start > position)
        std::rotate (order.begin() + position, order.begin() + start, order.begin() + start + 1);
    return order;
}

fx::Frame fx::moduleLocal (Frame pageFrame, std::int32_t slot) noexcept
{
    if (slot < 0 || slot > 4)
        return pageFrame;
    // The slot is an effect id, so its position has to be looked up. The default order is right
    // here even after a reorder, because the rows are drawn in it and children travel with their
    // module. For slot 0, at position 3, x = 937 becomes 937 - 908 = 29.
    const auto position = (int) (std::find (defaultOrder.begin(), defaultOrder.end(), slot) - defaultOrder.begin());
    return { pageFrame.x - (moduleX + moduleStep * position), pageFrame.y - moduleY, pageFrame.w, pageFrame.h };
}

const std::array<std::int32_t, 5> fx::defaultOrder { 2, 3, 4, 0, 1 };

//==============================================================================
EffectsPage::EffectsPage (ControlEnvironment& environment)
{
    impl = std::make_unique<Impl> (*this, environment);
    setLookAndFeel (environment.lookAndFeel != nullptr ? environment.lookAndFeel : &Impl::fallbackLook());
    setComponentID ("r73.effects.page");
    setSize (fx::pageWidth, fx::pageHeight);
}

EffectsPage::~EffectsPage()
{
    // Both calls work through impl, so they must come before it is reset. The look is detached
    // while the page's children still exist.
    cancelGestures();
    releaseHeldNotes();
    setLookAndFeel (nullptr);
    impl.reset();
}

void EffectsPage::setOrder (const Order& order)
{
    // An order arriving during a drag is dropped, not queued, so a caller that still wants it must
    // set it again afterwards.
    if (impl->drag.active || ! isRackPermutation (order) || order == impl->order)
        return;
    impl->order = order;
    impl->layoutModules();
}

EffectsPage::Order EffectsPage::getOrder() const noexcept { return impl->order; }
bool EffectsPage::isDragging() const noexcept { return impl->drag.active; }
void EffectsPage::cancelReorder() { impl->cancelDrag(); }

void EffectsPage::cancelGestures()
{
    // The page's impl pointer stays null until Impl's constructor has returned, and is null again
    // once reset.
    if (impl != nullptr)
        impl->cancelGestures();
}

void EffectsPage::releaseHeldNotes()
{
    if (impl != nullptr && impl->rail != nullptr)
        impl->rail->releaseHeldNotes();
}

void EffectsPage::setPresetText (const juce::String& text) { impl->rail->setPresetText (text); }
void EffectsPage::setOneNoteEditAvailable (bool available) { impl->rail->setOneNoteEditAvailable (available); }
void EffectsPage::setWheelValues (float pitch, float mod) { impl->rail->setWheelValues (pitch, mod); }

void EffectsPage::setOneNoteState (bool enabled, const juce::String& mood, const juce::String& key)
{
    impl->rail->setOneNoteState (enabled, mood, key);
}

void EffectsPage::setPopupHost (juce::Component* host) { impl->popupHost = host; }
void EffectsPage::closePedalSettings() {}

juce::Component* EffectsPage::getModule (std::uint8_t effectId) const noexcept
{
    return effectId < impl->modules.size() ? impl->modules[effectId].get() : nullptr;
}

juce::Component* EffectsPage::findSourceNode (const juce::String& sourceId) const
{
    const auto found = impl->sourceMap.find (sourceId);
    return found != impl->sourceMap.end() ? found->second : nullptr;
}

juce::Component* EffectsPage::findSourceRef (const juce::String& sourceRef) const
{
    // The reference is read from each component's properties, so this is a linear search. Null
    // entries can occur, since the one-note header is mapped without a check.
    for (const auto& [id, component] : impl->sourceMap)
        if (component != nullptr && component->getProperties()["r73.sourceRef"].toString() == sourceRef)
            return component;
    return nullptr;
}

void EffectsPage::visibilityChanged()
{
    if (! isVisible())
    {
        cancelGestures();
        releaseHeldNotes();
    }
}

void EffectsPage::enablementChanged()
{
    // JUCE also sends this when a parent is disabled, and isEnabled() takes the parents into
    // account.
    if (! isEnabled())
    {
        cancelGestures();
        releaseHeldNotes();
    }
}

//==============================================================================
wireframe::QuarmeloLookAndFeel& EffectsPage::Impl::fallbackLook()
{
    // Shared by pages given no look of their own; being static, it outlives the component that
    // points to it.
    static wireframe::QuarmeloLookAndFeel shared;
    return shared;
}

wireframe::QuarmeloLookAndFeel& EffectsPage::Impl::look() const
{
    return environment.lookAndFeel != nullptr ? *environment.lookAndFeel : fallbackLook();
}

EffectsPage::Impl::Impl (EffectsPage& owner, ControlEnvironment& environmentToUse)
    : page (owner), environment (environmentToUse), modType (controlForId ("mod.type"))
{
    const auto modTypeNames = choiceNamesOf (parameterFor (environment, modType));
    if (modTypeNames.size() >= 2)
        modTypeChoices = modTypeNames.size();

    // The order matters. The rail must exist before its components are aliased, and the modules
    // before place() can put anything in them. Drag faces precede the controls, lights and titles
    // because JUCE puts later children in front; otherwise a face would cover them. Modules have
    // only a size until layoutModules positions them.
    buildRail();
    aliasRailComponents();
    darkenMacroCaptions();
    mapSource (oneNoteHeaderId, rail->findSourceNode (oneNoteHeaderId));
    buildModules();
    buildDragFaces();
    buildControls();
    buildLights();
    buildTitles();
    buildNavigation();
    layoutModules();
    refresh();
}

EffectsPage::Impl::~Impl()
{
    cancelDrag();
}

void EffectsPage::Impl::buildRail()
{
    rail = std::make_unique<MainPage> (environment);
    railClip.setComponentID ("r73.effects.rail");
    railClip.setBounds (0, railTop, fx::pageWidth, fx::pageHeight - railTop);
    // The whole synth page is shifted up by railTop inside a clip that starts at railTop. Its y =
    // 524 therefore lands at 0 in the clip and at 524 on the board, and everything higher is cut
    // off.
    rail->setBounds (0, -railTop, fx::pageWidth, fx::pageHeight);
    railClip.addAndMakeVisible (*rail);
    page.addAndMakeVisible (railClip);
}

void EffectsPage::Impl::aliasRailComponents()
{
    for (const auto& row : fx::railAliases)
    {
        // The component stays a child of the rail and only gains the board's ids. A row whose
        // synth-page id is not found is skipped, so its board id finds nothing either.
        if (auto* component = rail->findSourceNode (textOf (row.mainSourceId)))
        {
            stamp (*component, row.sourceId, row.sourceRef);
            mapSource (textOf (row.sourceId), component);
        }
    }
}

void EffectsPage::Impl::darkenMacroCaptions()
{
    for (const std::string_view code : { "TXT-482", "TXT-483", "TXT-484", "TXT-485" })
    {
        const auto* row = std::find_if (fx::railAliases.begin(), fx::railAliases.end(),
                                        [code] (const fx::RailAlias& alias) { return code == alias.sourceRef; });
        if (row == fx::railAliases.end())
            continue;
        if (auto* caption = dynamic_cast<ui044::MacroSourceCaption*> (rail->findSourceNode (textOf (row->mainSourceId))))
            caption->setBackground (juce::Colour (macroCaptionGround));
    }
}

void EffectsPage::Impl::buildModules()
{
    // The index is the effect id, not the rack position, so this array keeps its order when the
    // pedals are rearranged.
    for (std::uint8_t effect = 0; effect < modules.size(); ++effect)
    {
        modules[effect] = std::make_unique<Module> (*this, effect);
        page.addAndMakeVisible (*modules[effect]);
    }
}

void EffectsPage::Impl::buildDragFaces()
{
    for (const auto& row : fx::paint)
    {
        // Only panel rows that belong to a module become drag faces; the range test also guards
        // the index into faces.
        if (row.slot < 0 || row.slot > 4 || ! startsWith (row.sourceRef, "PN-"))
            continue;
        const auto effect = (std::uint8_t) row.slot;
        auto& face = own (std::make_unique<DragFace> (*this, effect));
        faces[effect] = &face;
        place (face, row.sourceId, row.sourceRef, row.frame, row.slot);
    }
}

void EffectsPage::Impl::buildControls()
{
    for (const auto& row : fx::controls)
    {
        // The range is tested first because the number indexes controlIds. Throwing here stops the
        // page's construction, so a row never ends up driving a parameter other than the one it
        // names.
        if (row.control >= preview::controlCount || preview::controlIds[row.control] != row.expectedId)
            throw std::logic_error ("R73 FX parameter identity mismatch");

        auto& control = own (makeControl (environment, row));
        place (control, row.sourceId, row.sourceRef, row.frame, row.slot);
        // The maps and lists keep plain pointers to the control, so they must not be used after
        // its owner has released it.
        controlMap.emplace (preview::controlAt (row.control), &control);
        if (auto* bound = dynamic_cast<BoundControl*> (&control))
            boundControls.push_back (bound);
        if (row.fluxOnly != 0)
            fluxControls.push_back (&control);
    }
}

void EffectsPage::Impl::buildLights()
{
    for (const auto& row : fx::indicators)
    {
        // Each light has its own allocation, so its address in sourceMap stays valid when the
        // vector grows.
        lights.push_back (std::make_unique<Light> (preview::controlAt (row.control)));
        place (*lights.back(), row.sourceId, row.sourceRef, row.frame, row.slot);
    }
}

void EffectsPage::Impl::buildTitles()
{
    for (const auto& row : fx::titles)
    {
        const auto effect = (std::uint8_t) row.slot;
        auto& title = own (std::make_unique<Title> (*this, effect, textOf (row.text)));
        colourLikeTitle (title);
        titles[effect] = &title;
        place (title, row.sourceId, row.sourceRef, row.frame, row.slot);
        title.onClick = [this, effect, &title] { showPedalMenu (effect, &title); };
    }
}

void EffectsPage::Impl::buildNavigation()
{
    for (const auto& row : fx::navigation)
    {
        auto& button = own (std::make_unique<juce::TextButton> (textOf (row.text)));
        colourLikeTitle (button);
        button.setComponentID ("r73.effects." + textOf (row.sourceRef));
        place (button, row.sourceId, row.sourceRef, row.frame, row.slot);
        const auto screen = textOf (row.screenId);
        // This page's own tab is shown as on. JUCE buttons do not toggle on a click by default, so
        // the mark stays here whichever tab is pressed.
        button.setToggleState (screen == "ART-005", juce::dontSendNotification);
        button.onClick = [this, screen]
        {
            // Tested at the click, so the callback may be set after the page is built.
            if (page.onNavigate)
                page.onNavigate (screen);
        };
    }
}

void EffectsPage::Impl::place (juce::Component& component, const char* sourceId, const char* sourceRef,
                               fx::Frame frame, std::int32_t slot)
{
    const auto local = fx::moduleLocal (frame, slot);
    auto& parent = slot >= 0 && slot <= 4 ? static_cast<juce::Component&> (*modules[(std::size_t) slot])
                                          : static_cast<juce::Component&> (page);
    // The frame is relative to the parent chosen here: the module for slots 0 to 4, otherwise the
    // page.
    parent.addAndMakeVisible (component);
    component.setBounds (local.x, local.y, local.w, local.h);
    stamp (component, sourceId, sourceRef);
    mapSource (textOf (sourceId), &component);
}

void EffectsPage::Impl::stamp (juce::Component& component, const char* sourceId, const char* sourceRef)
{
    component.getProperties().set ("r73.sourceId", textOf (sourceId));
    component.getProperties().set ("r73.sourceRef", textOf (sourceRef));
}

void EffectsPage::Impl::mapSource (const juce::String& sourceId, juce::Component* component)
{
    // emplace keeps the first component if a source id is registered twice.
    sourceMap.emplace (sourceId, component);
}

//==============================================================================
EffectsPage::Impl::Module::Module (Impl& owner, std::uint8_t shownEffect) : impl (owner), effectId (shownEffect)
{
    setComponentID ("r73.effects.module." + juce::String (shownEffect));
    setSize (fx::moduleWidth, fx::moduleHeight);
}

EffectsPage::Impl::Light::Light (preview::Control shown) : control (shown)
{
    // Clicks pass through to whatever lies beneath the light.
    setInterceptsMouseClicks (false, false);
}

void EffectsPage::Impl::Light::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (lit ? 0xFFFFA56Bu : 0xFF4D4943u));
    // The inset of 1 on each side draws an 8 x 8 disc in a 10 x 10 frame.
    g.fillEllipse (getLocalBounds().toFloat().reduced (1.0f));
}
} // namespace vornith::ui::r73
