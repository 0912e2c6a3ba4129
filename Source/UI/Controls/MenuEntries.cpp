/*
 * Turns lists of menu rows into JUCE popup menus, searches them and shows them. Showing goes
 * through one shared presenter slot: while it is empty a real popup menu is built and opened,
 * otherwise the presenter gets the rows and the callback instead. ScopedMenuPresenter fills that
 * slot and puts the former content back when it ends.
 */
#include "UI/Controls/MenuEntries.h"

namespace vornith::ui
{
namespace
{
ScopedMenuPresenter::Presenter& presenterInForce()
{
    static ScopedMenuPresenter::Presenter presenter;
    return presenter;
}
} // namespace

MenuEntry MenuEntry::item (int id, juce::String text, bool enabled, bool ticked)
{
    return { Kind::item, id, std::move (text), enabled, ticked, {} };
}

MenuEntry MenuEntry::sectionHeader (juce::String text)
{
    // Headers, separators and submenus carry id 0, the same number a dismissed menu reports, and
    // findMenuEntry() does not match them.
    return { Kind::sectionHeader, 0, std::move (text), true, false, {} };
}

MenuEntry MenuEntry::separator()
{
    return { Kind::separator, 0, {}, true, false, {} };
}

MenuEntry MenuEntry::subMenu (juce::String text, std::vector<MenuEntry> children, bool ticked)
{
    return { Kind::subMenu, 0, std::move (text), true, ticked, std::move (children) };
}

juce::PopupMenu buildPopupMenu (const MenuEntries& entries, juce::LookAndFeel* look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (look);

    for (const auto& entry : entries)
    {
        switch (entry.kind)
        {
            case MenuEntry::Kind::item:
                menu.addItem (entry.id, entry.text, entry.enabled, entry.ticked);
                break;
            case MenuEntry::Kind::sectionHeader:
                menu.addSectionHeader (entry.text);
                break;
            case MenuEntry::Kind::separator:
                menu.addSeparator();
                break;
            case MenuEntry::Kind::subMenu:
                menu.addSubMenu (entry.text, buildPopupMenu (entry.children, look), entry.enabled, nullptr,
                                 entry.ticked);
                break;
        }
    }
    return menu;
}

// Searches depth first in display order: an item inside an earlier submenu wins over a later
// top-level item with the same id. The pointer refers into entries and lasts as long as that list
// is left unchanged.
const MenuEntry* findMenuEntry (const MenuEntries& entries, int id)
{
    for (const auto& entry : entries)
    {
        if (entry.kind == MenuEntry::Kind::item && entry.id == id)
            return &entry;
        if (entry.kind == MenuEntry::Kind::subMenu)
            if (const auto* found = findMenuEntry (entry.children, id))
                return found;
    }
    return nullptr;
}

void showMenuEntriesAsync (const MenuEntries& entries, juce::LookAndFeel* look, const juce::PopupMenu::Options& options,
                           MenuResultCallback onResult)
{
    if (auto& presenter = presenterInForce(); presenter != nullptr)
    {
        presenter (entries, options, std::move (onResult));
        return;
    }
    buildPopupMenu (entries, look).showMenuAsync (options, std::move (onResult));
}

ScopedMenuPresenter::ScopedMenuPresenter (Presenter presenter) : previous (presenterInForce())
{
    presenterInForce() = std::move (presenter);
}

ScopedMenuPresenter::~ScopedMenuPresenter()
{
    // Presenters must end in reverse order of creation. With A and then B, B restores A and A
    // restores the empty slot; ending A first would leave A in force after B.
    presenterInForce() = std::move (previous);
}
} // namespace vornith::ui
