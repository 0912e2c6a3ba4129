#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vornith::ui
{
/** One row of a popup menu as data. The controls build their menus as lists
    of entries and turn them into a juce::PopupMenu only to show them, so what
    a menu offers (ids, texts, enabled and ticked states) can be read and
    checked without a screen. */
struct MenuEntry
{
    enum class Kind
    {
        item,
        sectionHeader,
        separator,
        subMenu
    };

    Kind kind = Kind::item;
    int id = 0;
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    std::vector<MenuEntry> children; ///< the rows of a submenu

    static MenuEntry item (int id, juce::String text, bool enabled = true, bool ticked = false);
    static MenuEntry sectionHeader (juce::String text);
    static MenuEntry separator();
    static MenuEntry subMenu (juce::String text, std::vector<MenuEntry> children, bool ticked = false);
};

using MenuEntries = std::vector<MenuEntry>;

/** The entries as a popup menu drawn in `look` (the default look when null);
    submenus get the same look. */
juce::PopupMenu buildPopupMenu (const MenuEntries& entries, juce::LookAndFeel* look);

/** The first entry with this id, searching submenus too; null when none. */
const MenuEntry* findMenuEntry (const MenuEntries& entries, int id);

/** Receives the chosen item id, 0 when the menu was dismissed. */
using MenuResultCallback = std::function<void (int)>;

/** Shows the entries as a popup menu and returns at once; `onResult` runs
    when the menu closes. Goes through the presenter in force. */
void showMenuEntriesAsync (const MenuEntries& entries, juce::LookAndFeel* look, const juce::PopupMenu::Options& options,
                           MenuResultCallback onResult);

/** Puts another presenter in place of JUCE's popup menus for as long as it
    exists, so a menu can be read and an item picked without a screen (tests
    keep the callback and call it with the item they choose). Message thread
    only; presenters nest. */
class ScopedMenuPresenter
{
public:
    using Presenter = std::function<void (const MenuEntries&, const juce::PopupMenu::Options&, MenuResultCallback)>;

    explicit ScopedMenuPresenter (Presenter presenter);
    ~ScopedMenuPresenter();

    ScopedMenuPresenter (const ScopedMenuPresenter&) = delete;
    ScopedMenuPresenter& operator= (const ScopedMenuPresenter&) = delete;

private:
    Presenter previous;
};
} // namespace vornith::ui
