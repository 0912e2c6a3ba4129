#include "UI/Presets/PresetBar.h"

#include "UI/Presets/PresetSaveCard.h"

namespace vornith::ui
{
namespace
{
constexpr const char* producerCategory = "YELT";
constexpr const char* userBank = "User Presets";

/** What the form opens with: the loaded preset's details, or the init sound's. */
struct SaveDefaults
{
    juce::String name { "INIT" }, category { "INIT" }, author, description, bank { userBank };
    juce::StringArray categories { state::PresetManager::userCategories };
    juce::StringArray banks { userBank };
};

SaveDefaults saveDefaultsOf (const state::PresetManager* manager)
{
    SaveDefaults defaults;
    if (manager == nullptr)
        return defaults;

    if (const auto name = manager->getCurrentName(); name.isNotEmpty())
        defaults.name = name;
    if (const auto category = manager->getCurrentCategory();
        category.isNotEmpty() && state::PresetManager::validLibraryLabel (category) && category != producerCategory)
        defaults.category = category;

    const auto loaded = manager->getPreset (manager->getCurrentIndex());
    defaults.author = loaded.author;
    defaults.description = loaded.description;
    if (! loaded.factory)
        defaults.bank = loaded.bank;
    defaults.categories = manager->availableCategories();
    defaults.banks = manager->availableBanks();
    return defaults;
}

/** Where a save of these values lands, as the library tells presets apart. */
juce::String saveTarget (const juce::String& name, const juce::String& category, const juce::String& bank)
{
    return name.trim().toLowerCase() + "\n" + category.trim().toUpperCase() + "\n" + bank.trim();
}

bool refusedAsExisting (const juce::String& error)
{
    return error.startsWith ("A preset called ");
}
} // namespace

juce::String PresetBar::saveFailureText (const juce::String& error)
{
    return error.isNotEmpty() ? error : juce::String (couldNotSaveText);
}

void PresetBar::openSaveDialog()
{
    const auto defaults = saveDefaultsOf (manager);
    offeredReplacement.clear();

    auto form = std::make_unique<ModalCard> (look, "SAVE PRESET", true, juce::String(), defaults.categories,
                                             defaults.name, defaults.category, defaults.author, defaults.banks,
                                             defaults.bank, defaults.description);
    const juce::WeakReference<PresetBar> bar (this);
    form->onCancel = [bar]
    {
        if (bar != nullptr)
            bar->closeCard();
    };
    form->onResult = [bar] (const juce::String& name, const juce::String& category, const juce::String& author,
                            const juce::String& bankName, const juce::String& description)
    {
        if (bar != nullptr)
            bar->commitSave (name, category, author, bankName, description);
    };
    showCard (std::move (form));
}

bool PresetBar::mayReplace (const juce::String& name, const juce::String& category, const juce::String& bank) const
{
    if (offeredReplacement.isNotEmpty() && offeredReplacement == saveTarget (name, category, bank))
        return true;

    // Saving the loaded user preset again under its own name, category and
    // bank is the ordinary way to keep an edit, and needs no second
    // confirmation. Another bank typed would move that file into it, so that
    // is asked like any other replacement. An empty bank keeps the file's own.
    const auto row = manager->getCurrentIndex();
    const auto loaded = manager->getPreset (row);
    const auto typedBank = bank.trim();
    if (row < 0 || loaded.factory || ! loaded.name.equalsIgnoreCase (name.trim())
        || loaded.category != category.trim().toUpperCase() || (typedBank.isNotEmpty() && typedBank != loaded.bank))
        return false;

    // The library replaces the first user preset of that name and category,
    // which has to be the loaded one.
    for (int i = 0; i < manager->getNumPresets(); ++i)
    {
        const auto entry = manager->getPreset (i);
        if (! entry.factory && entry.category == loaded.category && entry.name.equalsIgnoreCase (loaded.name))
            return i == row;
    }
    return false;
}

void PresetBar::commitSave (const juce::String& name, const juce::String& category, const juce::String& author,
                            const juce::String& bank, const juce::String& description)
{
    if (manager == nullptr)
    {
        closeCard();
        return;
    }

    const bool replace = mayReplace (name, category, bank);
    juce::String error;
    if (manager->saveUserPreset (name, category, replace, error, author, bank, description))
    {
        offeredReplacement.clear();
        closeCard();
        refresh();
        return;
    }

    // Another preset of that name would be replaced: say so, and replace it
    // only when SAVE is pressed again with the same values.
    if (! replace && refusedAsExisting (error))
    {
        offeredReplacement = saveTarget (name, category, bank);
        error << "\n" << replaceHint;
    }
    else
        offeredReplacement.clear();

    if (card == nullptr)
        return;
    card->message = saveFailureText (error);
    card->resized();
    card->repaint();
}
} // namespace vornith::ui
