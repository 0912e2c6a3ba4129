/*
 * Turns the settings content and the wired actions into a nested popup menu whose item ids the
 * dispatcher later maps back to calls. build() makes the root and hangs the sub-menus on it; each
 * menu starts in makeMenu(), so they share one look. Ticks and texts come from the getters while
 * building and do not follow later changes. The ids list filled by skinMenu() has to accompany the
 * menu's result, because an expansion item carries only a position.
 */
#include "UI/SettingsMenu/SettingsMenuBuilder.h"

#include "UI/SettingsMenu/SettingsMenuIds.h"
#include "UI/SettingsMenu/SettingsMenuLinks.h"
#include "UI/Skin/SkinId.h"

namespace vornith::skin
{
namespace
{
using Ids = SettingsMenuIds;

/** Adds a separator unless the menu is empty or already ends in one: a
    divider at the top or two in a row would read as a missing item. */
void addSeparator (juce::PopupMenu& menu)
{
    // Starting at true makes an empty menu count as ending in a separator; otherwise the loop
    // leaves the last item's answer here.
    bool endsInSeparator = true;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        endsInSeparator = items.getItem().isSeparator;

    if (! endsInSeparator)
        menu.addSeparator();
}

juce::String semitoneText (int semitones)
{
    // Only 1 takes the singular, so 0 reads "0 semitones".
    return juce::String (semitones) + (semitones == 1 ? " semitone" : " semitones");
}

struct BuiltInSkinEntry
{
    const char* text;
    SkinId skin;
};

// An entry's position is also its index in content.builtInAvailable and its offset from
// firstBuiltInSkin, so the order is fixed: Ember Walnut at 1 reads builtInAvailable[1].
constexpr BuiltInSkinEntry builtInSkinEntries[] {
    { "Zivare Viduvor", SkinId::silverConsole },
    { "Ember Walnut", SkinId::emberWalnut },
    { "Black Console", SkinId::blackConsole },
};

constexpr const char* interfaceSizeTexts[] { "85%", "100%", "125%", "150%" };
// Indexed by the view's own value, so a new view needs its text at that position.
constexpr const char* viewTexts[] { "Waveform", "Lissajous", "Ribbon" };
} // namespace

// Content and actions are kept as references and must outlive the builder; the view is a copy.
SettingsMenuBuilder::SettingsMenuBuilder (const SettingsMenuContent& contentToShow, const SettingsMenuActions& wired,
                                          ui::orbelisk::View viewNow, juce::LookAndFeel* menuLook)
    : content (contentToShow), actions (wired), view (viewNow), look (menuLook)
{
}

juce::PopupMenu SettingsMenuBuilder::makeMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (look);
    return menu;
}

juce::PopupMenu SettingsMenuBuilder::build (juce::StringArray& ids) const
{
    auto menu = makeMenu();

    if (content.versionText.isNotEmpty())
        menu.addSectionHeader ("QUARMELO " + content.versionText);

    // Disabled, so the line can be read but not chosen.
    if (content.artworkStatus.isNotEmpty())
        menu.addItem (Ids::artworkStatus, content.artworkStatus, false);

    menu.addItem (SettingsMenuLinks::linkItem (Ids::checkForUpdate, "Check for Update"));
    menu.addItem (SettingsMenuLinks::linkItem (Ids::expansions, "Expansions"));
    addSeparator (menu);

    menu.addSubMenu ("Skin", skinMenu (ids), true);
    // An unwired action greys out the whole sub-menu, though its items are still built.
    menu.addSubMenu ("Interface size", interfaceSizeMenu(), static_cast<bool> (actions.setInterfaceScale));
    menu.addSubMenu ("Visualizer", visualizerMenu(), true);
    menu.addSubMenu ("Macro MIDI mapping", macroMappingMenu(), static_cast<bool> (actions.learnMacroController));
    menu.addSubMenu ("Pitch wheel range", pitchWheelMenu(), static_cast<bool> (actions.setPitchWheelRange));
    // The getter is tested before the call because calling an empty std::function throws; without
    // it the item is simply not ticked.
    menu.addItem (Ids::lightCpu, "Light CPU Mode", static_cast<bool> (actions.toggleLightCpu),
                  actions.isLightCpu && actions.isLightCpu());
    addSeparator (menu);

    addPresetActions (menu);
    return menu;
}

juce::PopupMenu SettingsMenuBuilder::skinMenu (juce::StringArray& ids) const
{
    auto menu = makeMenu();

    // The index also advances past skins that are not installed, so ids never shift: with Ember
    // Walnut missing, Black Console still gets firstBuiltInSkin + 2.
    for (size_t index = 0; index < std::size (builtInSkinEntries); ++index)
    {
        const auto& entry = builtInSkinEntries[index];

        if (content.builtInAvailable[index])
            menu.addItem (Ids::firstBuiltInSkin + static_cast<int> (index), entry.text, true,
                          content.displayedSkinId == skinIdentifier (entry.skin));
    }

    // The list must start empty, since its size gives the next expansion item's offset.
    ids.clearQuick();

    if (! content.expansionSkins.empty())
        addSeparator (menu);

    for (const auto& skin : content.expansionSkins)
    {
        juce::PopupMenu::Item item (skin.name);
        // Read before the id is added below, so the size is this skin's position: 6000 for the
        // first, 6001 for the second.
        item.itemID = Ids::firstExpansionSkin + ids.size();
        item.isTicked = skin.id == content.displayedSkinId;

        // A skin without a valid preview is still listed, just without a picture.
        if (auto preview = content.expansionPreviews.find (skin.id);
            preview != content.expansionPreviews.end() && preview->second.isValid())
            item.image = std::make_unique<juce::DrawableImage> (preview->second);

        menu.addItem (std::move (item));
        ids.add (skin.id);
    }

    addSeparator (menu);
    // The ellipsis is made from its code point because a juce::String built from a plain char
    // literal expects ASCII.
    menu.addItem (Ids::installSkin, juce::String ("Install skin") + juce::String::charToString (0x2026),
                  static_cast<bool> (actions.installSkin));

    if (! content.expansionSkins.empty())
        menu.addSubMenu ("Remove skin", skinRemovalMenu(), static_cast<bool> (actions.requestSkinRemoval));

    return menu;
}

juce::PopupMenu SettingsMenuBuilder::skinRemovalMenu() const
{
    auto menu = makeMenu();
    const bool wired = static_cast<bool> (actions.requestSkinRemoval);

    // These positions are looked up in the ids that skinMenu() collected, so both loops must walk
    // expansionSkins in the same order and skip nothing: the third skin is 6002 there and 7002
    // here.
    for (size_t index = 0; index < content.expansionSkins.size(); ++index)
        menu.addItem (Ids::firstSkinRemoval + static_cast<int> (index), content.expansionSkins[index].name, wired);

    return menu;
}

juce::PopupMenu SettingsMenuBuilder::interfaceSizeMenu() const
{
    auto menu = makeMenu();

    for (int index = 0; index < static_cast<int> (std::size (interfaceSizeTexts)); ++index)
        menu.addItem (Ids::interfaceSize85 + index, interfaceSizeTexts[index]);

    return menu;
}

juce::PopupMenu SettingsMenuBuilder::visualizerMenu() const
{
    auto menu = makeMenu();

    // The offset here is the view's value, while the dispatcher reads it as a position in views,
    // so the two must agree.
    for (auto choice : ui::orbelisk::views)
        menu.addItem (Ids::firstView + choice, viewTexts[choice], true, choice == view);

    return menu;
}

juce::PopupMenu SettingsMenuBuilder::macroMappingMenu() const
{
    auto menu = makeMenu();

    for (int macro = 0; macro < Ids::macros; ++macro)
        menu.addSubMenu (macroTitle (macro), macroMenu (macro), true);

    addSeparator (menu);
    menu.addItem (Ids::cancelLearn, "Cancel MIDI Learn", static_cast<bool> (actions.learnMacroController));
    return menu;
}

juce::String SettingsMenuBuilder::macroTitle (int macro) const
{
    // Without a getter the macro counts as unassigned. Macro 0 on controller 7 gives "Macro 1 - CC
    // 7", as only the shown number starts at 1.
    const int controller = actions.getMacroController ? actions.getMacroController (macro) : -1;
    const auto mapping = controller < 0 ? juce::String (" - Unassigned") : " - CC " + juce::String (controller);
    return "Macro " + juce::String (macro + 1) + mapping;
}

juce::PopupMenu SettingsMenuBuilder::macroMenu (int macro) const
{
    auto menu = makeMenu();
    const bool learning = actions.getLearningMacro && actions.getLearningMacro() == macro;
    const int controller = actions.getMacroController ? actions.getMacroController (macro) : -1;

    menu.addItem (Ids::firstLearn + macro, learning ? "Waiting for MIDI CC..." : "Learn next MIDI controller",
                  static_cast<bool> (actions.learnMacroController), learning);
    menu.addItem (Ids::firstClearMapping + macro, "Clear mapping", static_cast<bool> (actions.setMacroController));
    addSeparator (menu);

    // Each macro owns a block of controllerStride ids: macro 2 with CC 7 is firstControllerChoice
    // + 2 * controllerStride + 7. The stride must not be less than controllers, or neighbouring
    // blocks would overlap. An unmapped macro has -1, which ticks nothing.
    for (int cc = 0; cc < Ids::controllers; ++cc)
        menu.addItem (Ids::firstControllerChoice + Ids::controllerStride * macro + cc, "CC " + juce::String (cc), true,
                      cc == controller);

    return menu;
}

juce::PopupMenu SettingsMenuBuilder::pitchWheelMenu() const
{
    auto menu = makeMenu();
    menu.addSubMenu ("Up", pitchDirectionMenu (true), true);
    menu.addSubMenu ("Down", pitchDirectionMenu (false), true);
    return menu;
}

juce::PopupMenu SettingsMenuBuilder::pitchDirectionMenu (bool up) const
{
    auto menu = makeMenu();
    const int firstId = up ? Ids::firstPitchUp : Ids::firstPitchDown;
    // The fallback of -1 matches no entry, so nothing is ticked when the range is unknown.
    const int range = actions.getPitchWheelRange ? actions.getPitchWheelRange (up) : -1;

    // Runs up to and including the maximum, which makes maximumSemitones + 1 items; the dispatcher
    // accepts the same count.
    for (int semitones = 0; semitones <= Ids::maximumSemitones; ++semitones)
        menu.addItem (firstId + semitones, semitoneText (semitones), true, semitones == range);

    return menu;
}

void SettingsMenuBuilder::addPresetActions (juce::PopupMenu& menu) const
{
    menu.addItem (Ids::openUserPresetsFolder, "Open user presets folder",
                  static_cast<bool> (actions.openUserPresetsFolder));
    menu.addItem (Ids::initializePreset, "Initialize preset", static_cast<bool> (actions.initializePreset));
    menu.addItem (Ids::setAsDefault, "Set as default", static_cast<bool> (actions.setAsDefault));
    menu.addItem (Ids::importContent, "Import content...", static_cast<bool> (actions.importContent));
    menu.addItem (Ids::exportUserPresets, "Export user presets...", static_cast<bool> (actions.exportUserPresets));

    // Unlike the items above, the tour and about items are left out, not greyed, when unwired.
    if (actions.replayTour)
        menu.addItem (Ids::replayTour, "Replay welcome tour");

    if (actions.showAbout)
    {
        addSeparator (menu);
        menu.addItem (Ids::about, "About QUARMELO");
    }
}
} // namespace vornith::skin
