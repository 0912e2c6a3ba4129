/*
 * Composes the label of a choice control, opens its menu and writes the picked row back. Reading
 * goes from the model through readInputs and composeText to the cached text that paint draws.
 * Editing starts in showMenu, which takes a snapshot with menuState, builds the rows from it and
 * hands the same snapshot to applyMenuResult when the user has picked. Direct edits end in
 * refreshFromModel, while wavetable picks are only requests to the model.
 */
#include "UI/Controls/ChoiceSelector.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Controls/DestinationMenu.h"
#include "UI/Controls/FallbackLook.h"
#include "UI/Look/Hairline.h"
#include "UI/Controls/PairedGesture.h"

namespace vornith::ui
{
namespace
{
const juce::String dropDownSuffix = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x25BE);

// Highest destination index, not a count; roleText adds one where a count is wanted.
constexpr int lastDestination = 109;
constexpr int minimumMenuWidth = 150;
constexpr int menuItemHeight = 32;
} // namespace

ChoiceSelector::ChoiceSelector (const ControlEnvironment& environment, preview::Control controlToShow, float size)
    : RegisteredControl (environment), control (controlToShow), textSize (size)
{
    setComponentID (controlIdText (control));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // textComposed is still false here, so this first call composes a text whatever the inputs
    // are.
    refreshFromModel();
}

wireframe::QuarmeloLookAndFeel& ChoiceSelector::fallbackLookAndFeel()
{
    return fallbackLookFor<ChoiceSelector>();
}

float ChoiceSelector::stored (preview::Control other) const
{
    return storedValue (environment(), other);
}

// Overwrites each field that differs and reports whether any did. Fields that do not apply to the
// control's role keep their defaults and so never count as a change.
bool ChoiceSelector::readInputs (Inputs& into) const
{
    auto* model = environment().model;
    const auto role = selectorRoleFor (control);
    auto changed = false;
    const auto update = [&changed] (auto& field, const auto& value)
    {
        if (field != value)
        {
            field = value;
            changed = true;
        }
    };

    if (model != nullptr)
    {
        auto modelText = model->getChoiceDisplayName (control);
        if (modelText != into.modelText)
        {
            // The old string goes into the local and is freed with it, which saves a second copy.
            into.modelText.swap (modelText);
            changed = true;
        }
    }
    else if (! into.modelText.empty())
    {
        into.modelText.clear();
        changed = true;
    }

    update (into.value, stored (control));
    if (role == SelectorRole::oscillatorMode)
        update (into.partnerFlag, stored (oneShotFlagFor (control)));

    if (model != nullptr && role == SelectorRole::wavetable)
    {
        const auto preview = model->wavetablePreview ((std::size_t) laneOf (control));
        // The address serves only for comparison and is never followed. The revision and the two
        // flags below catch changes made while the address stays the same.
        update (into.preview, static_cast<const void*> (preview.get()));
        update (into.previewRevision, preview != nullptr ? preview->revision : std::uint64_t {});
        update (into.previewBusy, preview != nullptr && preview->busy);
        update (into.previewImported, preview != nullptr && preview->hasSample);
    }
    return changed;
}

void ChoiceSelector::refreshFromModel()
{
    // Nothing new since the last refresh: nothing to compose.
    if (! readInputs (shownInputs) && textComposed)
        return;
    // Without this flag a first refresh whose inputs happened to equal the defaults of Inputs
    // would leave the text empty.
    textComposed = true;

    // A wavetable lane's detail text (why a table did not load) is what a
    // screen reader should hear for the selector.
    if (auto* model = environment().model; model != nullptr && selectorRoleFor (control) == SelectorRole::wavetable)
        if (const auto preview = model->wavetablePreview ((std::size_t) laneOf (control)); preview != nullptr)
            if (! preview->errorText.empty())
                setTitle (juce::String::fromUTF8 (preview->errorText.c_str()));

    const auto composed = composeText();
    // Inputs can move without changing the words: a glide value going from 0.1 to 0.2 is LINKED
    // both times, and needs no repaint.
    if (composed == text)
        return;
    text = composed;
    repaint();
}

// Takes the model's own name for the choice first, then the parameter's choice names at the stored
// value, and lets roleText replace or keep the result. If all of that yields nothing, "--" stands
// in, so the drop-down mark never appears alone.
juce::String ChoiceSelector::composeText() const
{
    juce::String shown;
    if (auto* model = environment().model)
        shown = juce::String::fromUTF8 (model->getChoiceDisplayName (control).c_str());

    if (shown.isEmpty())
    {
        const auto names = choiceNamesOf (parameterFor (environment(), control));
        if (! names.isEmpty())
            shown = names[choiceIndexFor (stored (control), names.size())];
    }

    shown = roleText (shown);
    return (shown.isEmpty() ? juce::String ("--") : shown) + dropDownSuffix;
}

// The LFO, glide, phase and oscillator roles ignore the name passed in and derive their words from
// stored values. A wavetable lane replaces it only while loading or holding a sample, and the
// remaining roles hand it back as it came.
juce::String ChoiceSelector::roleText (juce::String shown) const
{
    auto* model = environment().model;

    switch (selectorRoleFor (control))
    {
        case SelectorRole::lfoDestination:
            return destinationDisplayName ((std::size_t) choiceIndexFor (stored (control), lastDestination + 1));
        case SelectorRole::glideMode:
            return roundHalfToEven (stored (control)) < 1.0 ? "LINKED" : "PER OSC";
        case SelectorRole::phaseMode:
            return roundHalfToEven (stored (control)) < 1.0 ? "UNLOCKED" : "LOCKED";
        case SelectorRole::oscillatorMode:
            return fixedSelectorNames (SelectorRole::oscillatorMode)
                [oscillatorModeIndex (stored (control), stored (oneShotFlagFor (control)))];
        case SelectorRole::wavetable:
        {
            if (model == nullptr)
                return shown;
            const auto preview = model->wavetablePreview ((std::size_t) laneOf (control));
            if (preview == nullptr)
                return shown;
            // Tested before hasSample, so a lane that is loading again shows that and not the name
            // of the table it still holds.
            if (preview->busy)
                return "LOADING...";
            if (preview->hasSample)
                return juce::String::fromUTF8 (preview->name.c_str());
            return shown;
        }
        case SelectorRole::plainChoice:
        case SelectorRole::filterMode: break;
    }
    return shown;
}

juce::StringArray ChoiceSelector::listNames() const
{
    const auto role = selectorRoleFor (control);
    // Roles with a fixed list never consult the parameter; an empty list means that the names come
    // from the parameter below.
    if (auto fixed = fixedSelectorNames (role); ! fixed.isEmpty())
        return fixed;

    auto names = choiceNamesOf (parameterFor (environment(), control));
    // VINTAGE is no value of the mode parameter but a separate flag, so its row has to be added
    // after the parameter's own choices.
    if (role == SelectorRole::filterMode && ! names.isEmpty())
        names.add ("VINTAGE");
    return names;
}

// The oscillator and filter roles spread one selection over two controls, so both have to be read
// to find the row to tick.
int ChoiceSelector::currentIndex (int count) const
{
    const auto role = selectorRoleFor (control);
    if (role == SelectorRole::oscillatorMode)
        return oscillatorModeIndex (stored (control), stored (oneShotFlagFor (control)));
    if (role == SelectorRole::filterMode)
        return filterModeMenuIndex (stored (control), stored (vintageFlagFor (control)));
    return choiceIndexFor (stored (control), count);
}

// Gathers everything the menu rows depend on into one value. Building the rows and decoding the
// result both work from it, without asking the model again.
SelectorMenuState ChoiceSelector::menuState() const
{
    SelectorMenuState state;
    state.role = selectorRoleFor (control);
    state.names = listNames();
    state.currentIndex = currentIndex (state.names.size());

    if (state.role == SelectorRole::filterMode)
        state.polivoksRefused = otherFilterHoldsPolivoks (stored (partnerFilterMode (control)));

    if (auto* model = environment().model; model != nullptr && state.role == SelectorRole::wavetable)
    {
        const auto lane = (std::size_t) laneOf (control);
        // With a sample loaded, the tick belongs to an imported table, found by its key, and no
        // factory row may carry it.
        if (const auto preview = model->wavetablePreview (lane); preview != nullptr && preview->hasSample)
        {
            state.importedTableActive = true;
            state.activeTableKey = preview->factoryId;
        }
        state.library = model->wavetableLibrary();
    }
    return state;
}

void ChoiceSelector::showMenu()
{
    // Captured by value in the callback below, so the result is decoded against the rows the user
    // saw, even if the library changes while the menu is open.
    const auto state = menuState();
    const auto entries = selectorMenuEntries (state);
    if (entries.empty())
        return;

    auto* look = environment().lookAndFeel;
    auto menu = buildPopupMenu (entries, look);
    const auto options = popupOptionsFor (environment(), this,
                                          juce::PopupMenu::Options()
                                              .withMaximumNumColumns (1)
                                              .withMinimumWidth (std::max (getWidth(), minimumMenuWidth))
                                              .withStandardItemHeight (menuItemHeight));

    // The call returns at once and the callback runs later, when this selector may already be
    // deleted; the SafePointer is null in that case.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<ChoiceSelector> (this), state] (int result)
    {
        if (safe != nullptr)
            safe->applyMenuResult (state, result);
    });
}

void ChoiceSelector::applyMenuResult (const SelectorMenuState& state, int result)
{
    const auto choice = selectorChoiceFor (state, result);
    auto* model = environment().model;
    // laneOf gives -1 for a control without a lane, which turns into a huge number here. Only the
    // two table kinds use it, and they arise only from a state with the wavetable role.
    const auto lane = (std::size_t) laneOf (control);

    switch (choice.kind)
    {
        case SelectorChoice::Kind::nothing:
            return;
        case SelectorChoice::Kind::importedTable:
            // No refresh follows a table request: the text changes once refreshFromModel finds
            // something new in the lane's preview.
            if (model != nullptr)
                model->requestWavetableLibrary (lane, choice.key);
            return;
        case SelectorChoice::Kind::factoryTable:
            if (model != nullptr)
                model->requestFactoryWavetable (lane, choice.index);
            return;
        case SelectorChoice::Kind::filterMode:
            chooseFilterMode (choice.index);
            return;
        case SelectorChoice::Kind::oscillatorMode:
            chooseOscillatorMode (choice.index);
            return;
        case SelectorChoice::Kind::value:
            if (model == nullptr)
                return;
            editAsOneGesture (environment(), control, choice.value);
            refreshFromModel();
            return;
    }
}

bool ChoiceSelector::chooseFilterMode (int index)
{
    auto* model = environment().model;
    // The role test matters because vintageFlagFor and partnerFilterMode accept any control and
    // treat all but filter 1's mode as filter 2's.
    if (model == nullptr || selectorRoleFor (control) != SelectorRole::filterMode || index < 0 || index > 3)
        return false;
    // Checked again although the menu greys these rows out, because the other filter may have
    // changed while the menu was open.
    if ((index == 1 || index == 2) && otherFilterHoldsPolivoks (stored (partnerFilterMode (control))))
        return false;

    const auto isVintage = index == 3;
    // Rows 0, 1 and 2 write the modes 0, 0.5 and 1 and clear the flag, since a set flag would win
    // over any mode. Row 3 sets the flag and puts the mode at 0, which also keeps this filter from
    // counting as a Polivoks one for its partner.
    editPairAsOneGesture (environment(), control, isVintage ? 0.0f : (float) index * 0.5f, vintageFlagFor (control),
                          isVintage ? 1.0f : 0.0f);
    refreshFromModel();
    return true;
}

// Rows 0 and 1 write that number as the mode and clear the one-shot flag; row 2 writes only the
// flag, as 1.
bool ChoiceSelector::chooseOscillatorMode (int index)
{
    auto* model = environment().model;
    if (model == nullptr || selectorRoleFor (control) != SelectorRole::oscillatorMode || index < 0 || index > 2)
        return false;

    // One-Shot leaves the oscillator mode where it is.
    editPairAsOneGesture (environment(), control, index < 2 ? std::optional<float> ((float) index) : std::nullopt,
                          oneShotFlagFor (control), index == 2 ? 1.0f : 0.0f);
    refreshFromModel();
    return true;
}

void ChoiceSelector::paint (juce::Graphics& g)
{
    auto& look = lookFor<ChoiceSelector> (environment());
    const auto enabled = isEnabled();
    look.drawGlassPanel (g, getLocalBounds().toFloat(), 3.0f, enabled);
    look.drawDisplayText (g, text, wireframe::textAreaInFrame (g, getLocalBounds(), { 8, 2 }), textSize, 1.2f, enabled ? 1.0f : 0.45f,
                          juce::Justification::centred);

    // The false argument asks for focus on this component itself, not on a child.
    if (hasKeyboardFocus (false))
    {
        g.setColour (look.findColour (juce::ComboBox::focusedOutlineColourId));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 3.0f, 1.5f);
    }
}

void ChoiceSelector::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled() && getLocalBounds().contains (event.getPosition()))
        showMenu();
}

bool ChoiceSelector::keyPressed (const juce::KeyPress& key)
{
    // A plain Down key is not taken; it opens the menu only together with Alt.
    const auto opens = key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey
                       || key == juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0);
    // The modal test keeps a key press from opening a menu behind another component that is
    // waiting for an answer.
    if (! opens || ! isEnabled() || isCurrentlyBlockedByAnotherModalComponent())
        return false;
    showMenu();
    return true;
}

// The outline drawn in paint depends on the focus, so gaining and losing it both need a repaint.
void ChoiceSelector::focusGained (FocusChangeType)
{
    repaint();
}

void ChoiceSelector::focusLost (FocusChangeType)
{
    repaint();
}

// Shared by hovering and dropping, so both follow the same rule; with no acceptsFileDrag set,
// every drag is refused.
bool ChoiceSelector::acceptsFiles (const juce::StringArray& files) const
{
    return isEnabled() && acceptsFileDrag && acceptsFileDrag (files);
}

bool ChoiceSelector::isInterestedInFileDrag (const juce::StringArray& files)
{
    return acceptsFiles (files);
}

void ChoiceSelector::filesDropped (const juce::StringArray& files, int, int)
{
    // Asked again at the drop, because the selector may have been disabled since the drag entered.
    if (! acceptsFiles (files) || ! onFilesDropped)
        return;
    // The local copy keeps the callable alive if the handler replaces onFilesDropped or deletes
    // this selector while it runs.
    const auto action = onFilesDropped;
    action (files);
}
} // namespace vornith::ui
