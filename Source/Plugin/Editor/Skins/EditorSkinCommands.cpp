/*
 * Starts the listing and removal of expansion skins as jobs and applies their results to the menu
 * and the editor. A removal comes back through expansionSkinRemoved(), which starts a new listing;
 * that listing comes back through expansionSkinsListed(). Jobs and dialog answers reach this
 * object through a target reference that is checked or resolved later, so a late answer finds null
 * once the object is gone. Most editor functions are tested before use, since each may be empty.
 */
#include "Plugin/Editor/Skins/EditorSkinCommands.h"

#include "UI/Skin/SkinLocation.h"

#include <algorithm>

namespace vornith::plugin
{
EditorSkinCommands::Jobs EditorSkinCommands::Jobs::background()
{
    return { [] (skin::ExpansionSkinJobTargetReference target, const juce::File& userFolder, bool proofAllowed,
                 std::function<void()> completion)
             { skin::ExpansionSkinListJob::start (std::move (target), userFolder, proofAllowed, std::move (completion)); },
             [] (skin::ExpansionSkinJobTargetReference target, const juce::File& userFolder, const juce::String& id,
                 std::function<void (const juce::String&)> completion)
             { skin::ExpansionSkinRemovalJob::start (std::move (target), userFolder, id, std::move (completion)); } };
}

// The chooser is built from the member `documents`, not from the parameter, which has already been
// moved from. This relies on `documents` being declared before `chooser` in the class.
EditorSkinCommands::EditorSkinCommands (skin::SettingsMenuContent& menuContent, Editor editorFunctions,
                                        Jobs backgroundJobs, ContentChooser::Show showChooser,
                                        std::function<juce::File()> documentsFolder)
    : menu (menuContent),
      editor (std::move (editorFunctions)),
      jobs (std::move (backgroundJobs)),
      documents (std::move (documentsFolder)),
      chooser (std::move (showChooser), documents)
{
}

EditorSkinCommands::~EditorSkinCommands() = default;

juce::String EditorSkinCommands::selection() const
{
    // Without the editor's function the selection reads as empty.
    return editor.selectedIdentifier ? editor.selectedIdentifier() : juce::String();
}

juce::File EditorSkinCommands::userFolder() const
{
    return editor.userFolder ? editor.userFolder() : juce::File();
}

//==============================================================================
void EditorSkinCommands::refreshExpansionSkinList (std::function<void()> completion)
{
    jobs.list (this, userFolder(), skin::native::expansionProofPermitted(), std::move (completion));
}

void EditorSkinCommands::expansionSkinsListed (std::vector<skin::native::ExpansionSkinPackage> packages,
                                               std::map<juce::String, juce::Image> previews)
{
    menu.expansionPreviews = std::move (previews);
    // Must be worked out before the next line moves the packages into the menu, because afterwards
    // the vector can no longer be searched.
    const bool missing = selectionMissingFrom (packages);
    menu.expansionSkins = std::move (packages);

    // Only a vanished skin that is on screen needs replacing; one merely
    // selected falls back at the next reload anyway.
    if (missing && editor.displayedFamily && editor.displayedFamily() == selection() && editor.reload)
        editor.reload();
}

bool EditorSkinCommands::selectionMissingFrom (const std::vector<skin::native::ExpansionSkinPackage>& packages) const
{
    const auto selected = selection();

    // An id that is not a valid expansion id, an empty one for instance, can't be missing from
    // this list, so it never causes a reload.
    if (! skin::native::ExpansionSkinPackage::validId (selected))
        return false;

    return std::none_of (packages.begin(), packages.end(),
                         [&selected] (const auto& package) { return package.id == selected; });
}

//==============================================================================
void EditorSkinCommands::chooseSkinFile()
{
    using Browser = juce::FileBrowserComponent;
    const ContentChooser::Request request { chooserTitle, documents ? documents() : juce::File(), chooserPattern,
                                            Browser::openMode | Browser::canSelectFiles };

    // The callback holds a reference rather than a plain `this`, because the dialog may answer
    // after this object is destroyed; get() is then null and the file is ignored.
    chooser.choose (request, [self = skin::ExpansionSkinJobTargetReference (this)] (const juce::File& file)
                    {
                        if (auto* commands = static_cast<EditorSkinCommands*> (self.get()))
                            if (commands->editor.importFile)
                                commands->editor.importFile (file);
                    });
}

//==============================================================================
juce::String EditorSkinCommands::removalQuestion (const juce::String& id, const juce::String& name)
{
    // A skin without a display name is named by its id, so the question never shows empty quotes.
    return "Remove \"" + (name.isNotEmpty() ? name : id)
           + "\" from this computer? Presets and sounds are not affected. You can install the skin file again later.";
}

void EditorSkinCommands::confirmSkinRemoval (const juce::String& id, const juce::String& name)
{
    // With no way to ask, nothing is removed; the question is never skipped in favour of removing
    // directly.
    if (! editor.confirm)
        return;

    // The id is captured by value, since the caller's string may be gone by the time the user
    // answers.
    editor.confirm (removalTitle, removalQuestion (id, name), removalButton,
                    [self = skin::ExpansionSkinJobTargetReference (this), id] (bool confirmed)
                    {
                        if (auto* commands = static_cast<EditorSkinCommands*> (self.get()); commands != nullptr && confirmed)
                            commands->removeExpansionSkin (id);
                    });
}

void EditorSkinCommands::removeExpansionSkin (const juce::String& id, std::function<void (const juce::String&)> completion)
{
    jobs.removal (this, userFolder(), id, std::move (completion));
}

void EditorSkinCommands::expansionSkinRemoved (const juce::String& id, const juce::String& error)
{
    const bool removed = error.isEmpty();

    // The fallback is chosen before the refresh and the reload, so both work from it and not from
    // the removed id. The `true` persists the choice. If another skin is selected, the selection
    // stays as it is.
    if (removed && selection() == id && editor.setSelectedIdentifier)
        editor.setSelectedIdentifier (fallbackSkin, true);

    // The list shows what is installed now, after a failure as well.
    refreshExpansionSkinList ({});

    // Runs after any successful removal, even of a skin that was not selected; a failed one leaves
    // the mounted skin alone.
    if (removed && editor.reload)
        editor.reload();

    if (editor.showNotice)
        editor.showNotice (removed ? juce::String (removedText) : error, removalNoticeMilliseconds);
}
} // namespace vornith::plugin
