// The browse page of the one-shot panel: the library list, its category
// filter, loading a row, stepping through the shown rows and keeping the
// lane's current sample marked.

#include "UI/Panels/OneShotPanel.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Panels/OneShotPanelLook.h"

namespace vornith::ui
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

// These are the three fields the page shows or selects by, so a difference in one of them is what
// makes refreshLibrary rebuild the list.
bool sameEntry (const preview::OneShotLibraryEntry& a, const preview::OneShotLibraryEntry& b)
{
    return a.key == b.key && a.name == b.name && a.category == b.category;
}

const juce::String allCategories { "ALL CATEGORIES" };
} // namespace

// Leaves `rows` holding indices into the old library, so rebuildRows has to run before a row is
// looked up again; refreshLibrary keeps that order.
void OneShotPanel::takeLibrary (std::vector<preview::OneShotLibraryEntry> entries)
{
    library = std::move (entries);
    categoryNames.clear();
    for (const auto& entry : library)
        categoryNames.addIfNotAlreadyThere (fromUtf8 (entry.category));
    // The sort ignores case, and the resulting order fixes the ids that categoryMenu hands out and
    // applyCategoryChoice reads back.
    categoryNames.sort (true);
}

void OneShotPanel::refreshLibrary()
{
    auto fresh = model->oneShotLibrary();
    // The sizes are compared first because std::equal walks `library` for as many entries as
    // `fresh` has and would run past a shorter one. An unchanged library returns early, which
    // leaves the list's rows and selection alone.
    const bool same = fresh.size() == library.size()
                   && std::equal (fresh.begin(), fresh.end(), library.begin(), sameEntry);
    if (same)
        return;
    takeLibrary (std::move (fresh));
    rebuildRows();
}

// Maps visible rows to library indices. With categories Kick, Snare, Kick and the filter on Kick,
// `rows` becomes {0, 2}, so visible row 1 is library[2]. An empty filter lets all entries through.
void OneShotPanel::rebuildRows()
{
    rows.clear();
    for (std::size_t i = 0; i < library.size(); ++i)
        if (categoryFilter.isEmpty() || fromUtf8 (library[i].category) == categoryFilter)
            rows.push_back (i);

    // Changing the list's content or selection can call selectedRowsChanged, which would load a
    // sample as if the user had clicked. The guard marks these changes as the panel's own.
    selectionGuard = true;
    sampleList.updateContent();
    selectRowOfChosenKey();
    selectionGuard = false;
    button (previousButton).setEnabled (! rows.empty() && model != nullptr);
    button (nextButton).setEnabled (! rows.empty() && model != nullptr);
}

// Callers raise selectionGuard around this. When the filter hides the chosen entry no row is
// marked, but chosenKey stays, so the mark returns once the entry is shown again.
void OneShotPanel::selectRowOfChosenKey()
{
    sampleList.deselectAllRows();
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        if (library[rows[r]].key == chosenKey)
        {
            sampleList.selectRow ((int) r, false, true);
            return;
        }
    }
}

// A busy preview is passed over, so the row just picked stays marked while its sample loads. Only
// a settled preview replaces the chosen key and name.
void OneShotPanel::syncSelection()
{
    if (current != nullptr && ! current->busy)
    {
        chosenKey = current->factoryId;
        chosenName = current->name;
        // A sample without a factory id is looked up by name; where names repeat, the first entry
        // in library order gets the mark.
        if (chosenKey.empty())
            for (const auto& entry : library)
                if (entry.name == chosenName)
                {
                    chosenKey = entry.key;
                    break;
                }
    }
    selectionGuard = true;
    selectRowOfChosenKey();
    selectionGuard = false;
}

int OneShotPanel::getNumRows()
{
    return (int) rows.size();
}

void OneShotPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& entry = library[rows[(std::size_t) row]];

    g.setColour (juce::Colour (selected ? OneShotPanelLook::hoverColour : OneShotPanelLook::bodyColour));
    g.fillRect (0, 0, width, height);
    if (selected)
    {
        g.setColour (OneShotPanelLook::accent());
        g.fillRect (0, 0, 3, height);
    }

    const auto nameFont = menuFont (9.0f, selected);
    // At a width of 400 the name covers 11 to 256 and the category 260 to 390, so the two never
    // touch. The lower bound of zero keeps a narrow list from giving a negative width.
    const float nameWidth = std::max (0.0f, (float) width - 155.0f);
    g.setColour (juce::Colour (OneShotPanelLook::textColour));
    g.fillPath (menuTextPath (ellipsizedArtworkText (fromUtf8 (entry.name), nameFont, nameWidth), nameFont,
                              { 11.0f, 0.0f, nameWidth, (float) height }, juce::Justification::centredLeft));

    const auto categoryFont = menuFont (9.0f, false);
    g.setColour (juce::Colour (OneShotPanelLook::secondaryTextColour));
    g.fillPath (menuTextPath (ellipsizedArtworkText (fromUtf8 (entry.category), categoryFont, 130.0f), categoryFont,
                              { (float) width - 140.0f, 0.0f, 130.0f, (float) height },
                              juce::Justification::centredLeft));
}

juce::String OneShotPanel::getTooltipForRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& entry = library[rows[(std::size_t) row]];
    return fromUtf8 (entry.name) + juce::String::fromUTF8 (" \xe2\x80\x94 ") + fromUtf8 (entry.category);
}

// Reached by the user's clicks and keys as well as by the panel's own selection changes; the guard
// tells them apart. A negative row, as after a deselection, is turned away by selectFactoryEntry.
void OneShotPanel::selectedRowsChanged (int lastRowSelected)
{
    if (! selectionGuard)
        selectFactoryEntry (lastRowSelected);
}

// The common path for list clicks and for stepping with navigateSample. It records the choice at
// once and sends the request; syncSelection later brings key and name in line with what the model
// loaded.
void OneShotPanel::selectFactoryEntry (int row)
{
    if (! isLive() || row < 0 || row >= (int) rows.size())
        return;

    releaseAudition();
    const auto& entry = library[rows[(std::size_t) row]];
    chosenKey = entry.key;
    chosenName = entry.name;
    // With a sample loaded, its range, direction and loop carry over.
    model->requestOneShotFactory ((std::size_t) lane, entry.key, settingsForRequest());

    // Stepping arrives here without the list knowing the new row, so it is selected explicitly.
    // Without the guard, selectRow would re-enter this method and request the sample again.
    selectionGuard = true;
    sampleList.selectRow (row, false, true);
    selectionGuard = false;
}

//==============================================================================
juce::PopupMenu OneShotPanel::categoryMenu() const
{
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice. Id 1 clears the
    // filter and category i has id i + 2.
    menu.addItem (1, allCategories, true, categoryFilter.isEmpty());
    for (int i = 0; i < categoryNames.size(); ++i)
        menu.addItem (i + 2, categoryNames[i], true, categoryNames[i] == categoryFilter);
    return menu;
}

void OneShotPanel::showCategories()
{
    showAtButton (categoryMenu(), categoryButton, 240, [] (OneShotPanel& panel, int result)
                  { panel.applyCategoryChoice (result); });
}

void OneShotPanel::applyCategoryChoice (int result)
{
    // With three categories the valid ids are 1 to 4, and id 3 picks categoryNames[1].
    if (! isLive() || result < 1 || result > categoryNames.size() + 1)
        return;
    setCategory (result == 1 ? juce::String() : categoryNames[result - 2]);
}

void OneShotPanel::setCategory (const juce::String& name)
{
    // An unknown category leaves filter, button text and rows as they were; an empty name means
    // all categories.
    if (name.isNotEmpty() && ! categoryNames.contains (name))
        return;
    categoryFilter = name;
    button (categoryButton).setButtonText (name.isEmpty() ? allCategories : name);
    rebuildRows();
}

void OneShotPanel::navigateSample (int delta)
{
    const int n = (int) rows.size();
    if (n == 0)
        return;

    for (int r = 0; r < n; ++r)
    {
        if (library[rows[(std::size_t) r]].key == chosenKey)
        {
            // A negative remainder stays negative in C++, hence the added n: from row 0 of 5, a
            // step of -1 gives (-1 + 5) % 5 = 4, the last row.
            selectFactoryEntry (((r + delta) % n + n) % n);
            return;
        }
    }
    // The chosen sample is not among the shown rows, so stepping forward enters at the first row
    // and stepping back at the last.
    selectFactoryEntry (delta <= 0 ? n - 1 : 0);
}
} // namespace vornith::ui
