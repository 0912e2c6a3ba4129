#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state::content
{
/** Kinds of content, one bit each; a kind mask ORs them. */
enum ItemKind : int
{
    presetKind = 1,
    skinKind = 2,
    oneShotKind = 4,
    wavetableKind = 8,
    allKinds = 15
};

/** One content item: what review finds, installation installs and the
    receipts hand back. */
struct Item
{
    int kind = presetKind;
    juce::String id;
    juce::String name;
    juce::String sha256;
    juce::String bank;
    juce::String category;
    juce::String author;
    juce::String comment;
    bool factory = false;
    juce::File file;
    int rootNote = -1;
    juce::var dependencies;
    juce::int64 bytes = 0;
    int version = 1;
};

/** Package ids, package versions and item ids: 1 to 128 characters of
    letters, digits, ".", "_" and "-", not beginning with ".". */
bool validIdentity (const juce::String& text);

/** Display names: trimmed, 1 to 160 characters, on one line. */
bool validName (const juce::String& text);

/** The key that tells installed copies of one item apart: id "@" sha256. */
juce::String key (const Item& item);

/** Kind, ":" and key: two items with the same selection key are one item. */
juce::String selectionKey (const Item& item);
} // namespace vornith::state::content
