#pragma once

#include "State/Content/ContentItem.h"
#include "State/Content/ContentPlan.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vornith::state::content
{
/** SHA-256 hex of the items' selection keys, sorted and joined with "\n". */
juce::String selectionDigest (const std::vector<Item>& items);

/** The package folder of one selection of a package version: the SHA-256
    hex of "id:packageVersion:digest:selectionDigest". The same selection
    always lands in the same folder, another one beside it. */
juce::String packageFolderName (const Plan& plan, const juce::String& selection);

/** The Plan items to install for the kinds: the chosen items and every item
    of the package a chosen preset names as a sound dependency, in Plan
    order. A dependency that an installed package already provides is not
    taken again. Throws the dependency sentences. */
std::vector<Item> selectItems (const Plan& plan, unsigned int kinds, const std::vector<Item>& available);
} // namespace vornith::state::content
