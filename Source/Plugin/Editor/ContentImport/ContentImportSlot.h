#pragma once

#include "Plugin/Editor/ContentImport/ContentImportResults.h"
#include "UI/ContentImport/ContentImportPanel.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vornith::plugin
{
/** The editor's one content import panel: each new import replaces the
    previous panel, placed centred over the editor and always on top. Every
    import gets a number of its own, so a result that arrives late can tell
    whether the panel it came from is still the one showing. Message thread
    only. */
class ContentImportSlot : public ContentImportResults::Panels
{
public:
    using ResultCallback = ui::ContentImportPanel::ResultCallback;
    /** Builds the panel for a package; tests build it over a scripted
        content library. */
    using MakePanel = std::function<std::unique_ptr<ui::ContentImportPanel> (
        const juce::File& package, const juce::File& userFolder, ResultCallback onInstalled)>;

    static std::unique_ptr<ui::ContentImportPanel> makePanel (const juce::File& package, const juce::File& userFolder,
                                                              ResultCallback onInstalled);

    explicit ContentImportSlot (juce::Component& editor, MakePanel make = makePanel);
    ~ContentImportSlot() override;

    ContentImportSlot (const ContentImportSlot&) = delete;
    ContentImportSlot& operator= (const ContentImportSlot&) = delete;

    /** Replaces the panel by a new one importing `package` and shows it;
        `callbackFor` gives the new import's result callback from its number. */
    void open (const juce::File& package, const juce::File& userFolder,
               const std::function<ResultCallback (std::uint64_t import)>& callbackFor);

    /** Whether there is a panel and it is visible. */
    bool isPanelShowing() const;
    void bringPanelToFront();
    /** Destroys the panel, if any; a running installation still reports. */
    void close();

    bool isShowing (std::uint64_t import) const override;
    void dismiss (std::uint64_t import) override;

    ui::ContentImportPanel* panel() const noexcept { return current.get(); }
    /** The number of the newest import, 0 before the first. */
    std::uint64_t currentImport() const noexcept { return openedCount; }

    void usePanelMaker (MakePanel maker) { make = std::move (maker); }

private:
    juce::Component& editor;
    MakePanel make;
    std::unique_ptr<ui::ContentImportPanel> current;
    std::uint64_t openedCount = 0;
};
} // namespace vornith::plugin
