#include "State/Files/PathSafety.h"

#include "State/Files/ContentRefusal.h"

#include <sys/stat.h>

namespace vornith::state::content
{
namespace
{
/** The entry itself (never what a link points to) is of the type. */
bool hasType (const juce::File& entry, mode_t type)
{
    struct stat status {};
    return ::lstat (entry.getFullPathName().toRawUTF8(), &status) == 0 && (status.st_mode & S_IFMT) == type;
}

bool hasForbiddenCharacter (const juce::String& path)
{
    return path.containsAnyOf ("\\:*?\"<>|") || path.contains ("//");
}

bool isAmbiguousSegment (const juce::String& segment, bool pathIsAncillary)
{
    if (segment.isEmpty() || segment == "." || segment == ".." || segment != segment.trim()
        || segment.endsWithChar ('.'))
        return true;

    // A leading dot hides a file on most systems; only the bank skin folder
    // and files that are skipped anyway may carry one.
    return segment.startsWithChar ('.') && segment != ".quarmelo-skin" && ! pathIsAncillary;
}

bool hasControlCharacter (const juce::String& segment)
{
    for (auto p = segment.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c < 32 || c == 127)
            return true;
    }

    return false;
}

bool isReservedDeviceName (const juce::String& segment)
{
    const auto base = segment.upToFirstOccurrenceOf (".", false, false).toUpperCase();

    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;

    return base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT"))
        && base[3] >= '1' && base[3] <= '9';
}
} // namespace

bool ancillary (const juce::String& relativePath)
{
    if (relativePath.startsWith ("__MACOSX/"))
        return true;

    const auto last = relativePath.fromLastOccurrenceOf ("/", false, false);

    return last.startsWith ("._") || last == ".DS_Store" || last.equalsIgnoreCase ("README.txt")
        || last.equalsIgnoreCase ("README.md") || last.equalsIgnoreCase ("LICENSE.txt");
}

void safePath (const juce::String& path)
{
    // A refusal must name what it refuses; an empty path has nothing to name.
    if (path.isEmpty())
        reject ("Missing content path.");

    if (path.length() > maximumPathLength || path.startsWithChar ('/')
        || path.startsWithChar ('~') || hasForbiddenCharacter (path))
        reject ("Unsafe content path: " + path);

    juce::StringArray segments;
    segments.addTokens (path, "/", {});

    // addTokens drops nothing, so "a/" gives two segments and "" one.
    if (segments.size() > maximumPathSegments)
        reject ("Content path is too deep.");

    const bool pathIsAncillary = ancillary (path);

    for (const auto& segment : segments)
    {
        if (isAmbiguousSegment (segment, pathIsAncillary))
            reject ("Ambiguous content path: " + path);

        if (hasControlCharacter (segment))
            reject ("Control character in content path.");

        if (isReservedDeviceName (segment))
            reject ("Reserved content filename.");
    }
}

bool isContainedPlainFile (const juce::File& folder, const juce::File& file)
{
    // One lstat per entry on the way: it tells the type without following
    // a link, which is all this needs to know.
    if (! file.isAChildOf (folder) || ! hasType (file, S_IFREG))
        return false;

    for (auto parent = file.getParentDirectory(); parent != folder; parent = parent.getParentDirectory())
        if (parent.isRoot() || ! hasType (parent, S_IFDIR))
            return false;

    return hasType (folder, S_IFDIR);
}
} // namespace vornith::state::content
