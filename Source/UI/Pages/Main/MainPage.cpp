/*
 * Builds the synth page's component tree from constant geometry rows and connects its widgets to
 * the page's callbacks or to the environment's model. The Impl constructor works in one pass:
 * parameter slots first, then navigation, special rows, keys and captions, with a refresh at the
 * end. Components are registered by source id on the way, and most by element code too, which is
 * what the two lookup methods read. Click handlers test the page's callbacks when they run,
 * because the owner sets them after construction. Hiding, disabling or destroying the page ends
 * gestures first and then releases held notes.
 */
#include "UI/Pages/Main/MainPage.h"

#include "UI/Pages/Main/MainPageImpl.h"
#include "UI/Pages/Main/MainPagePerformance.h"
#include "UI/Panels/OneShotDrop.h"
#include "UI/Panels/OneShotSelector.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::ui::r73
{
namespace
{
// A key reports just its note and whether it is down, so keyChanged plays all of them at this one
// level.
constexpr float keyVelocity = 0.82f;
constexpr int lastKeyNote = 84;
constexpr juce::uint32 macroPlate = 0xFF202020u; // the caption's own rename field colour

juce::String textOf (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

// Goes through string_view to compare characters; == on two char pointers would compare addresses.
bool is (const geometry::Node& row, const char* sourceRef)
{
    return std::string_view (row.sourceRef) == sourceRef;
}

// A role not named here gives "menu", so the fallback branch of addSpecial yields a menu button
// for it.
juce::String presetActionFor (const juce::String& role)
{
    if (role == "preset-previous") return "previous";
    if (role == "preset-next")     return "next";
    if (role == "preset-save")     return "save";
    if (role == "preset-browser")  return "browse";
    return "menu";
}
} // namespace

//==============================================================================
MainPage::MainPage (ControlEnvironment& environment)
{
    // The Impl constructor already adds children to this page, but impl itself stays null until
    // that constructor has returned.
    impl = std::make_unique<Impl> (*this, environment);
    setLookAndFeel (environment.lookAndFeel != nullptr ? environment.lookAndFeel : &Impl::look());
    setComponentID ("r73.main.page");
    setSize (geometry::pageWidth, geometry::pageHeight);
    // paint() grounds the whole page, so what lies beneath need not be drawn.
    setOpaque (true);
}

MainPage::~MainPage()
{
    // Gestures and notes end while the widgets, the callbacks and the look still exist. The reset
    // then destroys the children before the page's own Component base goes.
    cancelGestures();
    releaseHeldNotes();
    setLookAndFeel (nullptr);
    impl.reset();
}

juce::Component* MainPage::findSourceNode (const juce::String& sourceId) const
{
    // For ids registered with emplace the first component wins; a control place is the exception,
    // as refreshBinding overwrites its entry whenever another slot shows.
    const auto found = impl->sourceNodes.find (sourceId);
    return found != impl->sourceNodes.end() ? found->second : nullptr;
}

juce::Component* MainPage::findSourceRef (const juce::String& sourceRef) const
{
    const auto found = impl->sourceRefs.find (sourceRef);
    if (found == impl->sourceRefs.end())
        return nullptr;

    // The slots of a control place all carry the same element code, so the visibility test picks
    // the one showing. isVisible reads the component's own flag, so this also works while the page
    // itself is hidden. Entries of destroyed widgets read as null and are passed over.
    for (const auto& entry : found->second)
        if (auto* component = entry.getComponent(); component != nullptr && component->isVisible())
            return component;
    return nullptr;
}

void MainPage::releaseHeldNotes()
{
    // impl is null while Impl is being built and, since reset clears the pointer before deleting,
    // also while it is being destroyed.
    if (impl != nullptr)
        impl->releaseHeldNotes();
}

void MainPage::cancelGestures()
{
    if (impl != nullptr)
        impl->cancel();
}

void MainPage::visibilityChanged()
{
    // Runs for showing as well as hiding; hiding alone acts, because a hidden page cannot count on
    // the mouse-up that would end a drag or a note.
    if (! isVisible())
    {
        cancelGestures();
        releaseHeldNotes();
    }
}

void MainPage::enablementChanged()
{
    // isEnabled also takes the parents into account, and JUCE passes their changes down, so
    // disabling a parent releases the notes too.
    if (! isEnabled())
    {
        cancelGestures();
        releaseHeldNotes();
    }
}

//==============================================================================
wireframe::QuarmeloLookAndFeel& MainPage::Impl::look()
{
    // Built on first use and shared by all pages whose environment brings no look of its own.
    static wireframe::QuarmeloLookAndFeel shared;
    return shared;
}

MainPage::Impl::Impl (MainPage& owner, ControlEnvironment& environmentToUse)
    : page (owner), environment (environmentToUse), envelopeGraph (environmentToUse)
{
    // These must exist before the special rows are walked, since addSpecial dereferences them to
    // place them.
    leftMeter = std::make_unique<Meter>();
    rightMeter = std::make_unique<Meter>();
    pitchWheel = std::make_unique<Wheel> (*this, true);
    modWheel = std::make_unique<Wheel> (*this, false);
    presetLabel = std::make_unique<PresetLabel>();
    dice = std::make_unique<DiceButton>();

    // The order also sets the stacking: children added later lie in front of earlier ones and get
    // the mouse first where they overlap.
    buildBindings();
    buildNavigation();
    for (const auto& row : geometry::special)
        addSpecial (row);
    buildHeaderAndDice();
    buildGlideBankButtons();
    buildKeys();
    buildMacroCaptions();
    wireLfoGraph();
    // Comes last so that it finds all the widgets in place.
    refresh();
}

MainPage::Impl::~Impl()
{
    // Repeats what the page's destructor did. A note already released is not sent again, because
    // keyChanged has cleared its remembered model.
    cancel();
    releaseHeldNotes();
    envelopeGraph.finish();
}

//==============================================================================
void MainPage::Impl::stamp (juce::Component& component, const char* sourceId, const char* sourceRef, geometry::Frame frame)
{
    component.setBounds (frame.x, frame.y, frame.w, frame.h);
    component.getProperties().set ("r73.sourceId", textOf (sourceId));
    component.getProperties().set ("r73.sourceRef", textOf (sourceRef));

    auto& list = sourceRefs[textOf (sourceRef)];
    // Drops entries whose component is gone, so the list does not grow each time replaceSlotWidget
    // builds a new widget. A widget being replaced is still alive during this call; its entry goes
    // at the next stamp of the same code.
    list.erase (std::remove_if (list.begin(), list.end(), [] (const auto& entry) { return entry == nullptr; }), list.end());
    list.emplace_back (&component);
}

// Takes no ownership: the caller must keep the component alive as long as the page can look it up.
void MainPage::Impl::place (juce::Component& component, const geometry::Node& row)
{
    stamp (component, row.sourceId, row.sourceRef, row.frame);
    sourceNodes.emplace (textOf (row.sourceId), &component);
    page.addAndMakeVisible (component);
}

std::unique_ptr<juce::TextButton> MainPage::Impl::makeButton (const geometry::Node& row, const juce::String& text)
{
    std::unique_ptr<juce::TextButton> button;
    // This one row gets the rate button class; it travels as a TextButton, so callers handle it
    // like the others.
    if (is (row, "MENU-171"))
        button = std::make_unique<ArpRateButton> (*this);
    else
        button = std::make_unique<juce::TextButton>();

    button->setButtonText (text);
    stamp (*button, row.sourceId, row.sourceRef, row.frame);
    button->setComponentID ("r73.main." + textOf (row.sourceRef));

    // setColour stores the values, so a later palette change does not reach the button through
    // this code.
    const auto& palette = skin::ActiveSkinPalette::storage().palette;
    button->setColour (juce::TextButton::buttonColourId, palette.buttonFill);
    button->setColour (juce::TextButton::buttonOnColourId, palette.buttonOnFill);
    button->setColour (juce::TextButton::textColourOffId, palette.ink);

    // The map and the page hold plain pointers from here on, so the caller has to keep the
    // returned button, as the callers here do through own.
    sourceNodes.emplace (textOf (row.sourceId), button.get());
    page.addAndMakeVisible (*button);
    return button;
}

void MainPage::Impl::configureSourceDrop (ChoiceSelector& selector, const geometry::ControlRow& row)
{
    // Copied out so that the drop handler needs no reference to the row. The model, in contrast,
    // is read at drop time, so the file goes to the one then current. makeSlotWidget calls this
    // again for each replacement selector.
    const int oscillator = row.oscIndex;
    selector.acceptsFileDrag = [] (const juce::StringArray& files) { return isOneShotDrop (files); };
    selector.onFilesDropped = [this, oscillator] (const juce::StringArray& files)
    {
        loadOneShotDrop (environment.model, oscillator, files, defaultOneShotPlayback());
    };
}

//==============================================================================
void MainPage::Impl::buildNavigation()
{
    for (const auto& row : geometry::navigation)
    {
        auto& button = own (makeButton (row, textOf (row.text)));
        const auto role = textOf (row.role);
        const auto code = textOf (row.sourceRef);

        // This role opens a settings menu at the button instead of navigating; the element code
        // tells the voice glide button from the oscillator one.
        if (role == "ART-004")
        {
            button.setTooltip (code == "BU-032" ? "Voice glide settings" : "Oscillator glide settings");
            button.onClick = [this, &button, code] { showContextMenu (&button, code); };
        }
        else
        {
            button.onClick = [this, role]
            {
                if (page.onNavigate)
                    page.onNavigate (role);
            };
        }
    }
}

// Sorts a row by role for the arpeggiator and by element code for the rest. A code no branch names
// ends in the last one and becomes a preset button, so a new kind of row needs its own branch
// before that.
void MainPage::Impl::addSpecial (const geometry::Node& row)
{
    const auto role = textOf (row.role);
    const auto code = textOf (row.sourceRef);

    if (role == "arpeggiator")
    {
        auto& button = own (makeButton (row, textOf (row.text)));
        arpeggiatorButtons[code] = &button;
        button.onClick = [this, &button, code] { showArpeggiatorMenu (code, &button); };
    }
    else if (code == "BU-300")
    {
        place (*dice, row);
    }
    else if (code == "BU-164" || code == "BU-165" || code == "BU-166")
    {
        // Banks count from 0 and captions from 1: BU-165 gives bank 1 and the text "2".
        const int bank = code == "BU-164" ? 0 : code == "BU-165" ? 1 : 2;
        auto& button = own (makeButton (row, juce::String (bank + 1)));
        lfoBankButtons[(std::size_t) bank] = &button;
        button.onClick = [this, bank] { page.selectLfoBank (bank); };
    }
    else if (code == "BU-436")
    {
        auto& button = own (makeButton (row, "EDIT"));
        button.setTooltip ("Edit One Note part mutes and sound locks");
        oneNoteEditButton = &button;
        button.onClick = [this, &button]
        {
            if (page.onOneNoteAction)
                page.onOneNoteAction ("edit", &button);
        };
    }
    else if (code == "DSP-004")
    {
        place (outputScope, row);
    }
    else if (code == "DSP-005")
    {
        place (envelopeGraph, row);
    }
    else if (code == "DSP-006")
    {
        place (lfoGraph, row);
    }
    else if (code == "MTR-003" || code == "MTR-004")
    {
        place (code == "MTR-003" ? *leftMeter : *rightMeter, row);
    }
    else if (code == "SH-653" || code == "SH-654")
    {
        place (code == "SH-653" ? *pitchWheel : *modWheel, row);
    }
    else if (code == "VAL-002")
    {
        place (*presetLabel, row);
        // Stands until the owner pushes a preset name.
        presetLabel->setText ("INIT / INIT", juce::dontSendNotification);
        presetLabel->setJustificationType (juce::Justification::centred);
        presetLabel->setFont (juce::Font (14.0f));
        presetLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFEDE9D9u));
        presetLabel->setInterceptsMouseClicks (true, false);
        presetLabel->onLabelClick = [this]
        {
            if (page.onPresetAction)
                page.onPresetAction ("browse", presetLabel.get());
        };
    }
    else if (code == "DSP-037" || code == "DSP-038" || code == "DSP-039")
    {
        const int oscillator = code == "DSP-037" ? 0 : code == "DSP-038" ? 1 : 2;
        auto view = std::make_unique<ui044::OscillatorPreview> (environment, oscillator);
        place (*view, row);
        view->onClick = [this, oscillator]
        {
            // Looked up at each click, because refreshBinding may have replaced the selector since
            // the last one. It is found whether or not its slot is showing, and a null result
            // makes the click do nothing.
            if (auto* selector = dynamic_cast<OneShotSelector*> (oneShotFileButtonOf (oscillator)))
                selector->openPanel();
        };
        // The frame is kept beside the view so that refreshPreviews can put the view back in its
        // place.
        previews.emplace_back (row.frame, std::move (view));
    }
    else if (code == "MENU-018")
    {
        auto button = std::make_unique<MoodButton>();
        button->setButtonText ("MOOD");
        place (*button, row);
        button->setComponentID ("one.note.mood");
        auto& kept = own (std::move (button));
        moodButton = &kept;
        oneNoteButtons.push_back (&kept);
        kept.onClick = [this, &kept] { oneNoteButtonClicked (kept, "mood"); };
    }
    else if (code == "MENU-020")
    {
        auto button = std::make_unique<MidiExportButton>();
        button->setButtonText ("EXPORT MIDI");
        button->setTooltip ("Drag MIDI into your DAW, or click for layer export and save options");
        // The unique_ptr is moved into own further down; the button itself stays at this address,
        // so the handler can keep it.
        auto* raw = button.get();
        button->onDragOut = [this, raw]
        {
            if (page.onOneNoteAction)
                page.onOneNoteAction ("drag-midi", raw);
        };
        place (*button, row);
        button->setComponentID ("one.note.export");
        auto& kept = own (std::move (button));
        oneNoteButtons.push_back (&kept);
        kept.onClick = [this, &kept] { oneNoteButtonClicked (kept, "export"); };
    }
    else if (code == "BU-034")
    {
        ampButton = &own (makeButton (row, textOf (row.text)));
        // The amp button goes straight to envelope 0, while the filter and mod buttons open a menu
        // first.
        ampButton->onClick = [this] { page.selectEnvelopeBank (0); };
    }
    else if (code == "BU-035")
    {
        filterButton = &own (makeButton (row, textOf (row.text)));
        filterButton->onClick = [this] { envelopeMenu (filterButton, false); };
    }
    else if (code == "BU-036")
    {
        modButton = &own (makeButton (row, textOf (row.text)));
        modButton->onClick = [this] { envelopeMenu (modButton, true); };
    }
    else if (code == "MENU-015")
    {
        lfoShapeButton = &own (makeButton (row, textOf (row.text)));
        lfoShapeButton->onClick = [this]
        {
            // lfoBank is read at the click, so the menu is for the LFO shown then, not the one
            // shown when the button was built.
            if (page.onLfoShapeMenu)
                page.onLfoShapeMenu (lfoBank, lfoShapeButton);
        };
    }
    else
    {
        auto& button = own (makeButton (row, textOf (row.text)));
        presetButtons.push_back (&button);
        button.onClick = [this, &button, action = presetActionFor (role)]
        {
            if (page.onPresetAction)
                page.onPresetAction (action, &button);
        };
    }
}

void MainPage::Impl::oneNoteButtonClicked (juce::TextButton& button, const juce::String& action)
{
    // The button's "mood.step" property can turn a click into a step: -1 sends "previous-mood", 1
    // sends "next-mood", and 0 or no property sends the action passed in.
    const int step = (int) button.getProperties().getWithDefault ("mood.step", 0);
    const auto sent = step < 0 ? juce::String ("previous-mood") : step > 0 ? juce::String ("next-mood") : action;
    if (page.onOneNoteAction)
        page.onOneNoteAction (sent, &button);
    // Cleared after use; otherwise the next plain click would repeat the step.
    button.getProperties().set ("mood.step", 0);
}

void MainPage::Impl::buildHeaderAndDice()
{
    // The header has no geometry row, so its bounds and source id are set by hand. It carries no
    // element code, and findSourceRef does not find it.
    oneNoteHeader.setButtonText ("ONE NOTE ENGINE");
    oneNoteHeader.setComponentID ("one.note.enable");
    oneNoteHeader.setBounds (1041, 549, 242, 17);
    oneNoteHeader.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    oneNoteHeader.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    oneNoteHeader.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFEEE6D3u));
    oneNoteHeader.setTooltip ("Enable or disable One Note Engine");
    oneNoteHeader.getProperties().set ("r73.sourceId", "r73-one-note-header");
    sourceNodes.emplace ("r73-one-note-header", &oneNoteHeader);

    dice->setButtonText ("ROLL");
    dice->setComponentID ("one.note.roll");

    page.addAndMakeVisible (oneNoteHeader);
    // If the dice's row has already placed it, adding it again changes neither its bounds nor its
    // stacking.
    page.addAndMakeVisible (*dice);

    oneNoteHeader.onClick = [this]
    {
        if (page.onOneNoteAction)
            page.onOneNoteAction ("enable", &oneNoteHeader);
    };
    dice->onClick = [this]
    {
        // The animation runs even when no callback is set.
        dice->animateRoll();
        if (page.onOneNoteAction)
            page.onOneNoteAction ("roll", dice.get());
    };
}

void MainPage::Impl::buildGlideBankButtons()
{
    for (int i = 1; i <= 3; ++i)
    {
        auto& button = glideBankButtons[(std::size_t) i - 1];
        const auto sourceId = "r73-glide-bank-" + juce::String (i);
        button.setButtonText (juce::String (i));
        // The buttons start at x 502, 527 and 552; at 22 wide they leave gaps of 3.
        button.setBounds (502 + 25 * (i - 1), 244, 22, 18);
        button.setComponentID ("r73.glide.bank." + juce::String (i));
        button.getProperties().set ("r73.sourceId", sourceId);
        sourceNodes.emplace (sourceId, &button);
        // Added hidden, unlike the buttons from makeButton.
        page.addChildComponent (button);
        button.onClick = [this, bank = i - 1]
        {
            // Ends any gesture while the old bank's control is still showing, before the refresh
            // can swap it for another.
            cancel();
            glideBank = bank;
            refresh();
        };
    }
}

void MainPage::Impl::buildKeys()
{
    for (const auto& row : geometry::keys)
    {
        const auto note = (std::uint8_t) row.note;
        auto key = std::make_unique<PianoKey> (&environment, note, (std::uint8_t) row.black != 0, row.note == lastKeyNote,
                                               [this] (std::uint8_t n, bool down) { keyChanged (n, down); });
        stamp (*key, row.sourceId, row.sourceRef, row.frame);
        key->setComponentID ("r73.key." + juce::String (row.note));
        sourceNodes.emplace (textOf (row.sourceId), key.get());
        page.addAndMakeVisible (*key);
        keys.push_back (std::move (key));
    }
}

void MainPage::Impl::keyChanged (std::uint8_t note, bool down)
{
    // The mask keeps the index within 0..127. Each note remembers the model that received its
    // note-on, so its note-off goes there even if the environment has changed models since. With
    // key 60 pressed on model A and released under model B, A gets the note-off. The pointer is
    // plain, so held notes must be released before that model is destroyed.
    auto& remembered = noteModels[note & 0x7f];
    if (down)
    {
        if (environment.model == nullptr)
            return;
        remembered = environment.model;
        remembered->noteOn (note, keyVelocity);
    }
    else if (auto* model = std::exchange (remembered, nullptr))
    {
        // The exchange has already emptied the entry, so a second release of the same key sends
        // nothing.
        model->noteOff (note);
    }
}

void MainPage::Impl::releaseHeldNotes()
{
    // Concerns keys pressed on this page; notes the model holds from elsewhere are left alone.
    for (auto& key : keys)
        key->releaseIfPressed();
}

void MainPage::Impl::buildMacroCaptions()
{
    for (int i = 0; i < 4; ++i)
    {
        auto caption = std::make_unique<ui044::MacroSourceCaption> (environment, i, 6.0f);
        // The name prints light, as on a skin's dark plate; drawn by the look
        // alone it would vanish into the white macro panel without one.
        caption->setBackground (juce::Colour (macroPlate));
        // Caption i takes the frame of paint row TXT-126 plus i, so i = 2 uses TXT-128. Without a
        // matching row the caption would have no bounds and no lookup entry.
        const auto code = "TXT-" + juce::String (126 + i);
        for (const auto& row : geometry::paint)
        {
            if (code != row.sourceRef)
                continue;
            stamp (*caption, row.sourceId, row.sourceRef, row.frame);
            sourceNodes.emplace (textOf (row.sourceId), caption.get());
            break;
        }
        page.addAndMakeVisible (*caption);
        macroCaptions[(std::size_t) i] = std::move (caption);
    }
}

void MainPage::Impl::wireLfoGraph()
{
    lfoGraph.onBeginEdit = [this]
    {
        // An edit needs an enabled page, a callback and the owner's consent, tested in that order;
        // with no callback set it is refused.
        return page.isEnabled() && page.onLfoEditStarting && page.onLfoEditStarting();
    };
    lfoGraph.onShapeChanged = [this] (const dsp::mod::EditableShape& shape)
    {
        if (page.onLfoShapeEdited)
            page.onLfoShapeEdited (lfoBank, shape);
    };
    lfoGraph.onGesture = [this] (bool starting)
    {
        if (page.onLfoGesture)
            page.onLfoGesture (starting);
    };
}

juce::Component* MainPage::Impl::oneShotFileButtonOf (int oscillator) const
{
    // An oscillator has two one-shot selectors, the root variant in its position row and the file
    // selector in its source row; the variant test leaves the second. Do not store the result,
    // since a slot change can destroy the widget.
    for (const auto& binding : bindings)
        for (const auto& slot : binding.slots)
            if (auto* selector = dynamic_cast<OneShotSelector*> (slot.get()))
                if (selector->getLane() == oscillator && ! selector->isRootVariant())
                    return selector;
    return nullptr;
}
} // namespace vornith::ui::r73
