#include "UI/Tour/TourFirstRun.h"

#include "State/Files/LibraryLocations.h"
#include "UI/Preferences/SkinPreference.h"

namespace vornith::ui::tour
{
FirstRunPlaces FirstRunPlaces::standard()
{
    // The factory installer leaves its id beside the library it installed,
    // so QUARMELO_PRESET_FACTORY_FOLDER moves both together.
    const auto library = state::LibraryLocations::factoryLibraryFolder();

    return { library == juce::File() ? juce::File() : library.getSiblingFile ("installation-id"),
             "Trelm-QUARMELO-install-tour",
             skin::SkinPreference::defaultSettingsFile().getSiblingFile ("tour-installation-id") };
}
} // namespace vornith::ui::tour
