/*
 * Opens the system's file dialog for a save or load request and passes the chosen file to the
 * caller's completion. The dialog runs asynchronously, so launch() returns before there is a
 * result.
 */
#include "UI/Panels/ShapeFileChooser.h"

namespace vornith::ui044
{
namespace
{
    class NativeShapeFileChooser final : public ShapeFileChooser
    {
    public:
        void launch (const Request& request, Completion completion) override
        {
            // The finished chooser is kept until the next one replaces it: its
            // own callback may still be on the stack when it completes.
            chooser = std::make_unique<juce::FileChooser> (request.title, juce::File(), request.patterns, true);
            chooser->launchAsync (flagsFor (request),
                                  [done = std::move (completion)] (const juce::FileChooser& finished)
                                  {
                                      // Calling an empty std::function would throw, so a launch
                                      // without a completion just drops the result.
                                      if (done)
                                          done (finished.getResult());
                                  });
        }

    private:
        static int flagsFor (const Request& request) noexcept
        {
            return request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting
                                : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        }

        // Must outlive the open dialog: destroying the chooser ends it, and its callback does not
        // run.
        std::unique_ptr<juce::FileChooser> chooser;
    };
} // namespace

std::unique_ptr<ShapeFileChooser> makeNativeShapeFileChooser()
{
    return std::make_unique<NativeShapeFileChooser>();
}
} // namespace vornith::ui044
