#pragma once

#include "State/Content/ContentItem.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vornith::state::content
{
inline constexpr juce::int64 maximumDescriptorBytes = 4194304;
inline constexpr int maximumInstalledPackages = 256;
inline constexpr int maximumReceiptItems = 4096;

/** A package folder of the content root and its receipt object. */
using Receipt = std::pair<juce::File, juce::var>;

/** Reads a JSON descriptor (a receipt, index or manifest) of 1 byte to
    4 MiB that must hold an object; never follows a link. */
juce::var readJson (const juce::File& file);

/** The receipts of every installed package of the user's content root
    that reads cleanly, newest "install.json" first; damaged packages are
    left out (readInstalledContent names them). Throws only when the content
    root itself is linked or not a folder. */
std::vector<Receipt> receipts (const juce::File& userFolder);

/** What review learns of the installed content, read package by package:
    the receipts and items of every package that reads cleanly (factory items
    first, then newest receipt first, without repeats) and one notice for
    each package, stray entry or factory library left out as damaged. */
struct InstalledContent
{
    std::vector<Receipt> receipts;
    std::vector<Item> items;
    juce::StringArray notices;
    /** Package entries of the content root, damaged ones included: each
        takes a place among the 256 a library holds. */
    int packageCount = 0;
};

/** One damaged package cannot hide every other one: unlike `receipts` and
    ContentLibrary::installed this never fails on a package, only on a content
    root that is not a plain folder. */
InstalledContent readInstalledContent (const juce::File& userFolder);

/** The items a receipt (or the factory index) lists, checked and resolved
    to files inside the folder. The factory package digest marks the items of
    the verified factory package. */
std::vector<Item> readInstalledItems (const juce::File& folder, const juce::var& receipt,
                                      const juce::String& factoryPackageDigest);
} // namespace vornith::state::content
