/*
 * Tests a set of dragged paths and passes it to the model as one request. loadOneShotDrop runs
 * isOneShotDrop itself, so a caller may hand it untested paths, and one bad path keeps the whole
 * set from the model.
 */
#include "UI/Panels/OneShotDrop.h"

#include <string>
#include <vector>

namespace vornith::ui
{
namespace
{
constexpr int maximumDroppedFiles = 4;
}

dsp::oneshot::PlaybackSettings defaultOneShotPlayback() noexcept
{
    return { 0.0, 1.0, 0.0, 1.0, 0.0, false, 0 };
}

bool isOneShotDrop (const juce::StringArray& files)
{
    if (files.isEmpty() || files.size() > maximumDroppedFiles)
        return false;

    for (const auto& path : files)
    {
        // A relative path would be read against whatever the working folder
        // happens to be; only full paths name a file the user dragged.
        if (! juce::File::isAbsolutePath (path))
            return false;

        const juce::File file (path);
        // existsAsFile is false for a folder. The extension match ignores case, so "KICK.WAV"
        // passes; the contents are not read here.
        if (! file.existsAsFile() || ! file.hasFileExtension ("wav;aif;aiff;flac"))
            return false;
    }
    return true;
}

void loadOneShotDrop (preview::UiModel* model, int lane, const juce::StringArray& files,
                      const dsp::oneshot::PlaybackSettings& settings)
{
    // The lane is tested before the casts below, which would turn -1 into a huge index.
    if (model == nullptr || lane < 0 || lane > 2 || ! isOneShotDrop (files))
        return;

    std::vector<std::string> paths;
    paths.reserve ((std::size_t) files.size());
    for (const auto& path : files)
        paths.push_back (juce::File (path).getFullPathName().toStdString());

    if (paths.size() == 1)
        model->requestOneShotFile ((std::size_t) lane, paths.front(), settings);
    else
        model->requestOneShotFiles ((std::size_t) lane, paths, settings);
}
} // namespace vornith::ui
