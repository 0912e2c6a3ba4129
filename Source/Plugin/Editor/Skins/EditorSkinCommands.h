#pragma once

#include "Plugin/Editor/ContentChooser.h"
#include "UI/SettingsMenu/SettingsMenuContent.h"
#include "UI/Skin/ExpansionSkinJobs.h"

#include <functional>

namespace vornith::plugin
{
/** The settings menu's skin commands: refreshing the list of installed
    expansion skins, installing a skin file and removing an expansion skin.
    The work runs in the background jobs; this class starts them and carries
    out their results on the message thread. It reaches the editor only
    through the functions it is given, so it works without a skin mounted.
    The jobs hold it weakly: results for a closed editor are dropped. */
class EditorSkinCommands final : public skin::ExpansionSkinJobTarget
{
public:
    /** What the commands use of the editor. An empty function is skipped. */
    struct Editor
    {
        std::function<juce::File()> userFolder;
        std::function<juce::String()> selectedIdentifier;
        std::function<void (const juce::String& id, bool persist)> setSelectedIdentifier;
        /** The family of the skin artwork on screen; empty when none. */
        std::function<juce::String()> displayedFamily;
        /** Resolves and loads the selected skin again. */
        std::function<void()> reload;
        std::function<void (const juce::String& text, int milliseconds)> showNotice;
        /** Asks a question with a confirm button; the answer may come after
            the editor is gone. */
        std::function<void (const juce::String& title, const juce::String& message, const juce::String& confirm,
                            std::function<void (bool confirmed)> answer)>
            confirm;
        /** Hands a chosen skin file to the content import. */
        std::function<void (const juce::File& file)> importFile;
    };

    /** The background halves; tests put fakes here. */
    struct Jobs
    {
        std::function<void (skin::ExpansionSkinJobTargetReference, const juce::File& userFolder, bool proofAllowed,
                            std::function<void()> completion)>
            list;
        std::function<void (skin::ExpansionSkinJobTargetReference, const juce::File& userFolder,
                            const juce::String& id, std::function<void (const juce::String&)> completion)>
            removal;

        /** The list pool and the content workers. */
        static Jobs background();
    };

    EditorSkinCommands (skin::SettingsMenuContent& menu, Editor editor, Jobs jobs = Jobs::background(),
                        ContentChooser::Show showChooser = ContentChooser::showNative,
                        std::function<juce::File()> documents = ContentChooser::defaultDocumentsFolder);
    ~EditorSkinCommands() override;

    /** Lists the installed expansion skins in the background and hands them
        to the menu; `completion` runs after that, unless the editor is gone.
        When the selected expansion skin has vanished while it is on screen,
        the skin is reloaded (a built-in one takes its place). */
    void refreshExpansionSkinList (std::function<void()> completion);

    /** Opens the skin file dialog, unless one is open; a chosen file goes to
        the content import, which installs it. */
    void chooseSkinFile();
    bool isChoosingSkinFile() const noexcept { return chooser.isOpen(); }

    /** Asks before removing the expansion skin `id` named `name`. */
    void confirmSkinRemoval (const juce::String& id, const juce::String& name);

    /** Removes the expansion skin in the background. Afterwards the list is
        refreshed; on success the silver console replaces a removed selected
        skin and the skin is reloaded; a notice tells the outcome. The
        completion always gets the error text (empty on success). */
    void removeExpansionSkin (const juce::String& id, std::function<void (const juce::String&)> completion = {});

    /** The question asked before a removal. */
    static juce::String removalQuestion (const juce::String& id, const juce::String& name);

    static constexpr const char* chooserTitle = "Install a QUARMELO skin";
    static constexpr const char* chooserPattern = "*.quarmeloskin";
    static constexpr const char* removalTitle = "Remove skin";
    static constexpr const char* removalButton = "Remove";
    static constexpr const char* removedText = "Skin removed.";
    static constexpr int removalNoticeMilliseconds = 7000;
    /** What a removed selected skin falls back to. */
    static constexpr const char* fallbackSkin = "silver-console";

private:
    void expansionSkinsListed (std::vector<skin::native::ExpansionSkinPackage> packages,
                               std::map<juce::String, juce::Image> previews) override;
    void expansionSkinRemoved (const juce::String& id, const juce::String& error) override;

    /** Whether the selected skin is an expansion missing from `packages`. */
    bool selectionMissingFrom (const std::vector<skin::native::ExpansionSkinPackage>& packages) const;
    juce::String selection() const;
    juce::File userFolder() const;

    skin::SettingsMenuContent& menu;
    Editor editor;
    Jobs jobs;
    std::function<juce::File()> documents;
    ContentChooser chooser;
};
} // namespace vornith::plugin
