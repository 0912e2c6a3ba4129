/*
 * Holds at most one panel and a counter that rises with each opening. A number matches only while
 * it is the newest, which keeps a late result from a replaced panel from acting on its successor.
 * Closing leaves the counter alone, so visibility is checked separately.
 */
#include "Plugin/Editor/ContentImport/ContentImportSlot.h"

namespace vornith::plugin
{
std::unique_ptr<ui::ContentImportPanel> ContentImportSlot::makePanel (const juce::File& package,
                                                                     const juce::File& userFolder,
                                                                     ResultCallback onInstalled)
{
    return std::make_unique<ui::ContentImportPanel> (package, userFolder, std::move (onInstalled));
}

ContentImportSlot::ContentImportSlot (juce::Component& e, MakePanel m) : editor (e), make (std::move (m))
{
}

// The editor must still exist here, because close() takes the panel out of it.
ContentImportSlot::~ContentImportSlot()
{
    close();
}

void ContentImportSlot::open (const juce::File& package, const juce::File& userFolder,
                              const std::function<ResultCallback (std::uint64_t import)>& callbackFor)
{
    const auto import = ++openedCount;
    auto next = make (package, userFolder, callbackFor (import));
    close();
    current = std::move (next);

    current->setBounds (ui::ContentImportPanel::boundsInParent (editor.getWidth(), editor.getHeight()));
    current->setAlwaysOnTop (true);
    editor.addAndMakeVisible (*current);
    current->toFront (true);
}

bool ContentImportSlot::isPanelShowing() const
{
    return current != nullptr && current->isVisible();
}

void ContentImportSlot::bringPanelToFront()
{
    if (current != nullptr)
        current->toFront (true);
}

void ContentImportSlot::close()
{
    if (current == nullptr)
        return;
    editor.removeChildComponent (current.get());
    current.reset();
}

bool ContentImportSlot::isShowing (std::uint64_t import) const
{
    // After a third opening, import 2 gets false although panel 3 is visible.
    return import == openedCount && isPanelShowing();
}

void ContentImportSlot::dismiss (std::uint64_t import)
{
    // Unlike isShowing(), this also accepts a hidden panel.
    if (import == openedCount && current != nullptr)
        current->dismiss();
}
} // namespace vornith::plugin
