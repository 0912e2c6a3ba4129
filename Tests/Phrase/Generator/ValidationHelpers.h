#pragma once

#include "TestScenes.h"

#include "engine/Validation.h"

#include <algorithm>
#include <functional>
#include <string>

namespace tralvek::testing
{
inline bool has (const Messages& messages, const std::string& text)
{
    return std::find (messages.begin(), messages.end(), text) != messages.end();
}

/** A crafted bad scene: a generated scene of a version with one change. */
struct BadScene
{
    const char* what;
    std::function<void (Scene&)> change;
    const char* expected;
};

inline Messages messagesAfter (const Scene& valid, const std::function<void (Scene&)>& change)
{
    auto scene = std::make_unique<Scene> (valid);
    change (*scene);
    return validate (*scene);
}
} // namespace tralvek::testing
