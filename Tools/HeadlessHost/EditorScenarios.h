#pragma once

#include "EditorSession.h"

#include <functional>
#include <vector>

namespace quarmelo::host
{
/** A named sequence of user actions on an open editor with its checks; it
    returns false with the reason when a check fails. It may reopen the
    editor or replace the session's instance. */
struct EditorScenario
{
    const char* name;
    const char* description;
    std::function<bool (EditorSession&, juce::String& failure)> run;
};

const std::vector<EditorScenario>& editorScenarios();
const EditorScenario* findEditorScenario (const juce::String& name);
} // namespace quarmelo::host
