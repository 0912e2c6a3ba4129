#pragma once

// Reads a built popup menu as lines of text, one per item, so a test can
// compare a whole menu with what it should hold: "---" a separator, "== x" a
// section header, "x >" a sub-menu, "x #id" an item; " disabled" and
// " ticked" follow where they apply.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quarmelo::test
{
inline juce::String describeMenuItem (const juce::PopupMenu::Item& item)
{
    if (item.isSeparator)
        return "---";

    if (item.isSectionHeader)
        return "== " + item.text;

    auto line = item.subMenu != nullptr ? item.text + " >" : item.text + " #" + juce::String (item.itemID);

    if (! item.isEnabled)
        line << " disabled";

    if (item.isTicked)
        line << " ticked";

    return line;
}

inline std::vector<juce::String> menuOutline (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        lines.push_back (describeMenuItem (items.getItem()));

    return lines;
}

/** The item whose text is `text` (the first one), or nullptr. */
inline const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == text)
            return &items.getItem();

    return nullptr;
}

/** The sub-menu titled `text`; fails the test when there is none. */
inline const juce::PopupMenu& subMenuTitled (const juce::PopupMenu& menu, const juce::String& text)
{
    static const juce::PopupMenu none;
    const auto* item = findMenuItem (menu, text);
    EXPECT_TRUE (item != nullptr && item->subMenu != nullptr) << "no sub-menu " << text;
    return item != nullptr && item->subMenu != nullptr ? *item->subMenu : none;
}

/** Calls `visit` for the menu and every sub-menu below it, with its path. */
inline void forEachMenu (const juce::PopupMenu& menu, const juce::String& path,
                         const std::function<void (const juce::PopupMenu&, const juce::String&)>& visit)
{
    visit (menu, path);

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().subMenu != nullptr)
            forEachMenu (*items.getItem().subMenu, path + "/" + items.getItem().text, visit);
}

inline std::vector<juce::String> lines (std::initializer_list<const char*> texts)
{
    std::vector<juce::String> result;

    for (const auto* text : texts)
        result.push_back (juce::CharPointer_UTF8 (text));

    return result;
}
} // namespace quarmelo::test
