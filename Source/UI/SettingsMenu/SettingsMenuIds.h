#pragma once

namespace vornith::skin
{
/** The result ids of the settings menu's items. */
struct SettingsMenuIds
{
    static constexpr int firstBuiltInSkin = 1; // 1..3, one per built-in skin
    static constexpr int interfaceSize85 = 11; // 11..14: 85, 100, 125, 150 %
    static constexpr int openUserPresetsFolder = 21;
    static constexpr int checkForUpdate = 22;
    static constexpr int expansions = 23;
    static constexpr int initializePreset = 24;
    static constexpr int setAsDefault = 25;
    static constexpr int importContent = 26;
    static constexpr int exportUserPresets = 27;
    static constexpr int lightCpu = 29;
    static constexpr int installSkin = 30;
    static constexpr int replayTour = 32;
    static constexpr int about = 33;
    static constexpr int artworkStatus = 34; // a disabled line, never chosen
    static constexpr int firstView = 40; // 40..42, one per scope view
    static constexpr int firstLearn = 100; // 100..103, one per macro
    static constexpr int firstClearMapping = 110; // 110..113
    static constexpr int cancelLearn = 120;
    static constexpr int firstPitchUp = 200; // 200..224: 0..24 semitones
    static constexpr int firstPitchDown = 250; // 250..274
    static constexpr int firstControllerChoice = 1000; // + 128 * macro + cc
    static constexpr int firstExpansionSkin = 6000; // + position in the list
    static constexpr int firstSkinRemoval = 7000; // + position in the list

    static constexpr int macros = 4;
    static constexpr int controllers = 120; // CC 0..119
    static constexpr int controllerStride = 128;
    static constexpr int maximumSemitones = 24;
};
} // namespace vornith::skin
