#pragma once

#include "State/Files/FileStatus.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace vornith::state
{
/** Answers worked out from one file's bytes, each kept with the status
    snapshot its file had around the work, so a file asked about again and
    again while it does not change is read once. An equal trusted snapshot
    proves the bytes unchanged; where snapshots prove nothing (an untrusted
    file system, a file that changed during the work) the file is read on
    every question. Safe from any thread; the work runs outside the lock. */
template <typename Answer>
class UnchangedFileAnswers
{
public:
    /** Once answers for `maximumPaths` paths are kept, every one is dropped
        before another is kept. */
    explicit UnchangedFileAnswers (std::size_t maximumPaths) : capacity (maximumPaths) {}

    /** The answer kept for `file` while it is unchanged; otherwise
        `work (file)`, kept when the file's snapshot was valid and the same
        before and after the work. What `work` throws reaches the caller and
        nothing is kept. */
    template <typename Work>
    Answer answerFor (const juce::File& file, Work&& work)
    {
        const auto before = FileStatus::take (file, false);
        const auto path = file.getFullPathName();

        if (auto known = find (path, before))
            return *known;

        auto answer = work (file);

        if (before.valid && FileStatus::take (file, false) == before)
            remember (path, before, answer);

        return answer;
    }

private:
    struct Kept
    {
        FileStatusSnapshot status;
        Answer answer;
    };

    std::optional<Answer> find (const juce::String& path, const FileStatusSnapshot& status)
    {
        if (! status.valid)
            return std::nullopt;

        const std::lock_guard<std::mutex> lock (mutex);
        const auto known = answers.find (path);

        // Spelled out: an Answer that is itself an optional must come back
        // wrapped, never as the outer optional.
        std::optional<Answer> found;

        if (known != answers.end() && known->second.status == status)
            found.emplace (known->second.answer);

        return found;
    }

    void remember (const juce::String& path, const FileStatusSnapshot& status, const Answer& answer)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (answers.size() >= capacity && answers.count (path) == 0)
            answers.clear();

        answers.insert_or_assign (path, Kept { status, answer });
    }

    const std::size_t capacity;
    std::mutex mutex;
    std::unordered_map<juce::String, Kept> answers;
};
} // namespace vornith::state
