/*
 * Finds what a plug-in left behind: threads of this process beyond an earlier list, and staging
 * entries or presets in a folder tree. The folder checks share one recursive walk and differ in
 * the name test they hand it. A walk that meets an error stops and keeps what it has found, so an
 * unreadable folder looks like an empty one.
 */
#include "LeftoverChecks.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace quarmelo::lifecycle
{
namespace
{
    namespace fs = std::filesystem;

    constexpr std::array<const char*, 5> stagingPrefixes { ".bank-import-", ".inspect-", ".publish-", ".retired-",
                                                           ".receipt-" };

    // Searching backwards from position 0 can match only at the start, so the rest of the name is
    // not scanned.
    bool startsWith (const std::string& name, const char* prefix) { return name.rfind (prefix, 0) == 0; }

    bool isStagingName (const std::string& name)
    {
        return std::any_of (stagingPrefixes.begin(), stagingPrefixes.end(),
                            [&name] (const char* prefix) { return startsWith (name, prefix); });
    }

    // Every part of the path is tested, so ".inspect-1/pads/a.quarmelopreset" counts as staged
    // although its own name is plain.
    bool liesInStaging (const fs::path& relativePath)
    {
        return std::any_of (relativePath.begin(), relativePath.end(),
                            [] (const fs::path& part) { return isStagingName (part.string()); });
    }

    // Files and folders at any depth are tested by their last name alone, and matches come back
    // relative to the folder.
    template <typename Predicate>
    std::vector<std::string> entriesNamed (const std::string& folder, Predicate matches)
    {
        std::vector<std::string> found;
        std::error_code error;
        for (fs::recursive_directory_iterator entry (folder, error), end; ! error && entry != end;
             entry.increment (error))
            if (matches (entry->path().filename().string()))
                found.push_back (fs::relative (entry->path(), folder).string());
        return found;
    }
} // namespace

// A multiset, because several threads may carry the same name. A thread that ends between the
// listing and the read is left out.
std::multiset<std::string> threadNames()
{
    std::multiset<std::string> names;
    std::error_code error;
    for (fs::directory_iterator task ("/proc/self/task", error), end; ! error && task != end; task.increment (error))
    {
        std::ifstream comm (task->path() / "comm");
        std::string name;
        if (std::getline (comm, name))
            names.insert (name);
    }
    return names;
}

// Counts matter: if one "worker" was there before and two are now, one "worker" is returned.
// Threads that have since ended are not reported. The list is read again every 10 ms, giving
// threads time to finish, and at least once even with no wait.
std::vector<std::string> threadsBeyond (const std::multiset<std::string>& before, std::chrono::milliseconds wait)
{
    const auto bound = std::chrono::steady_clock::now() + wait;
    for (;;)
    {
        const auto now = threadNames();
        std::vector<std::string> extra;
        std::set_difference (now.begin(), now.end(), before.begin(), before.end(), std::back_inserter (extra));
        if (extra.empty() || std::chrono::steady_clock::now() >= bound)
            return extra;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

std::vector<std::string> stagingLeftIn (const std::string& folder)
{
    return entriesNamed (folder, isStagingName);
}

bool reviewStagingIn (const std::string& folder)
{
    return ! entriesNamed (folder, [] (const std::string& name) { return startsWith (name, ".inspect-"); }).empty();
}

bool installationStagingIn (const std::string& folder)
{
    return ! entriesNamed (folder, [] (const std::string& name) { return startsWith (name, ".publish-"); }).empty();
}

int presetFilesIn (const std::string& folder)
{
    // The name must be longer than the extension, so a file called just ".quarmelopreset" is not
    // counted.
    const auto isPreset = [] (const std::string& name) {
        const std::string extension = ".quarmelopreset";
        return name.size() > extension.size() && name.compare (name.size() - extension.size(), extension.size(), extension) == 0;
    };
    // The path may name a single preset instead of a folder; its name alone then decides, and
    // nothing is walked.
    if (isPreset (fs::path (folder).filename().string()))
        return 1;
    // A review's copy of the dropped presets is no preset of the library: an
    // installation that replaces the review's staging with as many presets
    // must count as a change.
    const auto presets = entriesNamed (folder, isPreset);
    return static_cast<int> (std::count_if (presets.begin(), presets.end(),
                                            [] (const std::string& path) { return ! liesInStaging (path); }));
}
} // namespace quarmelo::lifecycle
