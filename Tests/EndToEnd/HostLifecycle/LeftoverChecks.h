#pragma once

// What a plug-in may not leave once its module is unloaded: threads of its
// own in the host's process (their code is gone), and an import's, review's
// or installation's staging in the user's library (half-written content).

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace quarmelo::lifecycle
{
// The names of this process's threads (/proc/self/task/*/comm).
std::multiset<std::string> threadNames();

// The threads beyond those named in `before`, by name. A thread ends a
// moment after whoever stopped it stops waiting, so this waits up to the
// given time for them to go.
std::vector<std::string> threadsBeyond (const std::multiset<std::string>& before,
                                        std::chrono::milliseconds wait = std::chrono::seconds (1));

// Every entry below the folder whose name starts as a staging entry of an
// import, review or installation does, as a path relative to the folder.
std::vector<std::string> stagingLeftIn (const std::string& folder);

// Whether anything below the folder is named as a review's staging.
bool reviewStagingIn (const std::string& folder);

// Whether anything below the folder is named as an installation's staging.
bool installationStagingIn (const std::string& folder);

// The number of preset files below the folder outside any job's staging, or
// the folder itself when it is a preset file.
int presetFilesIn (const std::string& folder);
} // namespace quarmelo::lifecycle
