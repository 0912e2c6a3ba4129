/*
 * Turns the id of a chosen settings menu item back into an action call or a change to the skin or
 * scope preference. dispatch() tries the groups in turn; those with id ranges subtract the range's
 * first id to recover the argument. A group answers true for an id it owns even if the action is
 * unwired, so the search ends there. The ids list must be the one filled when that same menu was
 * built, because expansion items hold only positions in it.
 */
#include "UI/SettingsMenu/SettingsMenuDispatcher.h"

#include "UI/SettingsMenu/SettingsMenuIds.h"
#include "UI/SettingsMenu/SettingsMenuLinks.h"
#include "UI/Skin/SkinId.h"

namespace vornith::skin
{
namespace
{
using Ids = SettingsMenuIds;

bool within (int value, int first, int count)
{
    // The range excludes first + count, so a count of 0, as with an empty ids list, matches
    // nothing.
    return value >= first && value < first + count;
}

void callIfWired (const std::function<void()>& action)
{
    if (action)
        action();
}

// Same order as the builder's size texts: the third item, "125%", has offset 2 and gives 1.25f.
constexpr float interfaceScales[] { 0.85f, 1.0f, 1.25f, 1.5f };
} // namespace

SettingsMenuDispatcher::SettingsMenuDispatcher (const SettingsMenuContent& menuContent,
                                                const SettingsMenuActions& wired, SkinPreference& skin,
                                                ui::orbelisk::Preference& scope)
    : content (menuContent), actions (wired), skinPreference (skin), scopePreference (scope)
{
}

void SettingsMenuDispatcher::dispatch (int result, const juce::StringArray& ids) const
{
    // A popup menu reports 0 when it is closed without a choice.
    if (result == 0)
        return;

    // Each group takes the results of its own items; the first that does ends
    // the search.
    static_cast<void> (dispatchSkin (result, ids) || dispatchCommand (result) || dispatchScopeOrSize (result)
                       || dispatchMacro (result) || dispatchPitchWheel (result));
}

bool SettingsMenuDispatcher::dispatchSkin (int result, const juce::StringArray& ids) const
{
    // The same offset indexes availableSkins and builtInAvailable, so both must keep the order of
    // the builder's entries, and availableSkins may not outgrow the three flags.
    if (within (result, Ids::firstBuiltInSkin, static_cast<int> (availableSkins.size())))
    {
        const auto index = static_cast<size_t> (result - Ids::firstBuiltInSkin);

        // Checked again because the content may have changed since the menu was built; the id
        // still counts as handled.
        if (content.builtInAvailable[index])
            skinPreference.setSkin (availableSkins[index]);

        return true;
    }

    // An expansion that vanished since the menu opened is still chosen by its
    // id; only its display name is gone.
    if (within (result, Ids::firstExpansionSkin, ids.size()))
    {
        const auto id = ids[result - Ids::firstExpansionSkin];
        skinPreference.setIdentifier (id, content.expansionName (id));
        return true;
    }

    if (within (result, Ids::firstSkinRemoval, ids.size()))
    {
        const auto id = ids[result - Ids::firstSkinRemoval];

        // A skin that has left the list is still requested by id, with an empty name.
        if (actions.requestSkinRemoval)
            actions.requestSkinRemoval (id, content.expansionName (id));

        return true;
    }

    return false;
}

bool SettingsMenuDispatcher::dispatchCommand (int result) const
{
    switch (result)
    {
        case Ids::openUserPresetsFolder: callIfWired (actions.openUserPresetsFolder); return true;
        case Ids::initializePreset:      callIfWired (actions.initializePreset); return true;
        case Ids::setAsDefault:          callIfWired (actions.setAsDefault); return true;
        case Ids::importContent:         callIfWired (actions.importContent); return true;
        case Ids::exportUserPresets:     callIfWired (actions.exportUserPresets); return true;
        case Ids::lightCpu:              callIfWired (actions.toggleLightCpu); return true;
        case Ids::installSkin:           callIfWired (actions.installSkin); return true;
        case Ids::replayTour:            callIfWired (actions.replayTour); return true;
        case Ids::about:                 callIfWired (actions.showAbout); return true;
        case Ids::checkForUpdate:
        // Both link items share this call, and the result tells it which one was chosen.
        case Ids::expansions:            SettingsMenuLinks::openLinkForChoice (result, actions.openUrl); return true;
        default:                         return false;
    }
}

bool SettingsMenuDispatcher::dispatchScopeOrSize (int result) const
{
    if (within (result, Ids::firstView, static_cast<int> (ui::orbelisk::views.size())))
    {
        // The offset is used as a position in views, not as the view's value.
        scopePreference.setView (ui::orbelisk::views[static_cast<size_t> (result - Ids::firstView)]);
        return true;
    }

    if (within (result, Ids::interfaceSize85, static_cast<int> (std::size (interfaceScales))))
    {
        if (actions.setInterfaceScale)
            actions.setInterfaceScale (interfaceScales[result - Ids::interfaceSize85]);

        return true;
    }

    return false;
}

bool SettingsMenuDispatcher::dispatchMacro (int result) const
{
    if (within (result, Ids::firstLearn, Ids::macros) || result == Ids::cancelLearn)
    {
        // Cancelling shares the learn callback, with -1 in place of a macro; firstLearn + 3 starts
        // learning for macro 3.
        if (actions.learnMacroController)
            actions.learnMacroController (result == Ids::cancelLearn ? -1 : result - Ids::firstLearn);

        return true;
    }

    if (within (result, Ids::firstClearMapping, Ids::macros))
    {
        // A controller of -1 clears the mapping.
        if (actions.setMacroController)
            actions.setMacroController (result - Ids::firstClearMapping, -1);

        return true;
    }

    // Covers whole strides, so any ids between a macro's last controller and the next macro's
    // block are claimed here too.
    if (within (result, Ids::firstControllerChoice, Ids::macros * Ids::controllerStride))
    {
        const int choice = result - Ids::firstControllerChoice;
        // Undoes the builder's formula: a choice of 2 * controllerStride + 7 leaves remainder 7,
        // the controller, and quotient 2, the macro.
        const int controller = choice % Ids::controllerStride;

        // Ids in the gap after a block's last controller would give a number out of range, so they
        // change nothing.
        if (controller < Ids::controllers && actions.setMacroController)
            actions.setMacroController (choice / Ids::controllerStride, controller);

        return true;
    }

    return false;
}

bool SettingsMenuDispatcher::dispatchPitchWheel (int result) const
{
    for (const bool up : { true, false })
    {
        const int firstId = up ? Ids::firstPitchUp : Ids::firstPitchDown;

        // The extra one is for 0 semitones, which is a choice of its own: firstId + 0 sets a range
        // of 0.
        if (within (result, firstId, Ids::maximumSemitones + 1))
        {
            if (actions.setPitchWheelRange)
                actions.setPitchWheelRange (up, result - firstId);

            return true;
        }
    }

    return false;
}
} // namespace vornith::skin
