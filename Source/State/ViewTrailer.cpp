// The view trailer: how the editor's view travels behind the state tree of
// the full host state.

#include "State/ViewState.h"

#include "State/BinaryTreeScan.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

namespace vornith::state
{
namespace
{
    const juce::Identifier viewType { "QUARMELO_VIEW" };
    const juce::Identifier versionProperty { "version" };
    const juce::Identifier pageProperty { "page" };
    const juce::Identifier envelopeBankProperty { "envelopeBank" };
    const juce::Identifier lfoBankProperty { "lfoBank" };
    const juce::Identifier editorWidthProperty { "editorWidth" };
    const juce::Identifier randomizePatternProperty { "randomizePattern" };
    const juce::Identifier randomizeSoundProperty { "randomizeSound" };

    constexpr int writtenVersion = 1;
    // The view tree is flat; a nested one is not ours.
    constexpr int viewTreeDepth = 2;

    // A missing property reads as a void var, which is not an int, so all five keys must be
    // present. The type is tested because converting a var would quietly turn text into a number.
    bool holdsInts (const juce::ValueTree& tree)
    {
        for (const auto* key : { &versionProperty, &pageProperty, &envelopeBankProperty, &lfoBankProperty,
                                 &editorWidthProperty })
            if (! tree.getProperty (*key).isInt())
                return false;
        return true;
    }

    /** The view stored in a "QUARMELO_VIEW" tree, or nothing. Later versions are
        read the same way, so a newer build's view is still adopted. */
    std::optional<ViewState> viewFromTree (const juce::ValueTree& tree)
    {
        // Ints and bools keep their types in JUCE's binary tree format, so these strict tests
        // accept what appendTrailer() wrote. A version of 0 or less is refused.
        if (! tree.isValid() || tree.getType() != viewType || ! holdsInts (tree)
            || ! tree.getProperty (randomizePatternProperty).isBool()
            || ! tree.getProperty (randomizeSoundProperty).isBool()
            || (int) tree.getProperty (versionProperty) < writtenVersion)
            return std::nullopt;

        ViewState view;
        view.page = tree.getProperty (pageProperty);
        view.envelopeBank = tree.getProperty (envelopeBankProperty);
        view.lfoBank = tree.getProperty (lfoBankProperty);
        view.editorWidth = tree.getProperty (editorWidthProperty);
        view.randomizePattern = tree.getProperty (randomizePatternProperty);
        view.randomizeSound = tree.getProperty (randomizeSoundProperty);
        // Right types do not mean right ranges: page 4 or a width of 500 gets this far and is
        // refused here.
        if (! view.isValid())
            return std::nullopt;
        return view;
    }
} // namespace

void ViewState::appendTrailer (juce::MemoryOutputStream& stream) const
{
    // After a default view is saved there is no trailer to find, so readTrailer() returns false
    // and the caller's view stays as it was.
    if (! isValid() || isDefault())
        return;

    juce::ValueTree tree (viewType);
    tree.setProperty (versionProperty, writtenVersion, nullptr);
    tree.setProperty (pageProperty, page, nullptr);
    tree.setProperty (envelopeBankProperty, envelopeBank, nullptr);
    tree.setProperty (lfoBankProperty, lfoBank, nullptr);
    tree.setProperty (editorWidthProperty, editorWidth, nullptr);
    tree.setProperty (randomizePatternProperty, randomizePattern, nullptr);
    tree.setProperty (randomizeSoundProperty, randomizeSound, nullptr);

    // The magic goes out as raw bytes with no length or terminator, directly behind what the
    // stream already holds. readTrailer() looks for it exactly at the end of the state tree, so
    // nothing may be written in between.
    stream.write (trailerMagic.data(), trailerMagic.size());
    tree.writeToStream (stream);
}

bool ViewState::readTrailer (const void* blob, std::size_t size, ViewState& view)
{
    if (blob == nullptr || size == 0)
        return false;

    const auto* bytes = static_cast<const char*> (blob);
    // The trailer's position is not stored anywhere; it follows from measuring the state tree at
    // the start of the blob.
    const auto stateEnd = measureBinaryValueTree (bytes, size);
    if (! stateEnd)
        return false;

    // At least one byte must follow the magic.
    const auto magicSize = trailerMagic.size();
    // The size test must come first, as it keeps memcmp inside the blob. With the tree ending at
    // 100 and an 8-byte magic, a size of 108 is refused and 109 passes, so viewSize below is at
    // least 1 and cannot wrap.
    if (*stateEnd + magicSize >= size
        || std::memcmp (bytes + *stateEnd, trailerMagic.data(), magicSize) != 0)
        return false;

    const auto* viewBytes = bytes + *stateEnd + magicSize;
    const auto viewSize = size - *stateEnd - magicSize;
    // Measured before JUCE builds the tree, so data that fails the scan or its depth limit never
    // reaches readFromData(). The measured length is not used.
    if (! measureBinaryValueTree (viewBytes, viewSize, viewTreeDepth))
        return false;

    const auto stored = viewFromTree (juce::ValueTree::readFromData (viewBytes, viewSize));
    if (! stored)
        return false;
    view = *stored;
    return true;
}
} // namespace vornith::state
