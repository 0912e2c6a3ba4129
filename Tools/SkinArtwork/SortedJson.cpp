/*
 * Copies a JSON value with its object keys in sorted order, then offers that copy as text, as
 * bytes and as a file, each form built from the one before it so that they agree.
 */
#include "SortedJson.h"

#include <algorithm>

namespace quarmelo::skinart
{
namespace
{
juce::var withSortedKeys (const juce::var& value)
{
    if (auto* array = value.getArray())
    {
        juce::Array<juce::var> sorted;
        for (const auto& element : *array)
            sorted.add (withSortedKeys (element));
        return sorted;
    }
    if (auto* object = value.getDynamicObject())
    {
        std::vector<juce::Identifier> keys;
        for (const auto& property : object->getProperties())
            keys.push_back (property.name);
        std::sort (keys.begin(), keys.end(), [] (const juce::Identifier& a, const juce::Identifier& b) {
            return a.toString().compare (b.toString()) < 0;
        });

        // DynamicObject keeps properties in the order they were set, and JSON::toString writes
        // them in that order, so adding the keys sorted is enough. The returned var takes
        // ownership.
        auto* sorted = new juce::DynamicObject();
        for (const auto& key : keys)
            sorted->setProperty (key, withSortedKeys (object->getProperty (key)));
        return juce::var (sorted);
    }
    return value;
}
} // namespace

juce::String sortedJsonText (const juce::var& value)
{
    return juce::JSON::toString (withSortedKeys (value), false);
}

juce::MemoryBlock sortedJsonBytes (const juce::var& value)
{
    const auto text = sortedJsonText (value) + "\n";
    // The byte count leaves out the null terminator, so the block ends in the newline.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool writeSortedJson (const juce::File& file, const juce::var& value)
{
    const auto bytes = sortedJsonBytes (value);
    return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace quarmelo::skinart
