/*
 * Turns a skin folder's package.json into a checked ExpansionSkinPackage and provides the file and
 * JSON reading that this needs. readJsonBytes fetches a bounded file, parseJsonObject decodes it,
 * parse checks the members in an order where later steps use the results of earlier ones, and read
 * then compares the listed files with the disk. A broken rule throws std::runtime_error with a
 * sentence, so a caller gets either a complete package or none. Resource contents are not hashed
 * here: read checks kind and size, and hashFor hands out the listed hash.
 */
#include "UI/Skin/ExpansionSkinPackage.h"

#include "State/Banks/ExpansionSkinId.h"
#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "Text/OutsideJson.h"
#include "State/Files/WholeFileRead.h"
#include "UI/Skin/ArtworkDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <stdexcept>

namespace vornith::skin::native
{
namespace
{
// Descriptors and manifests nest a few levels; unknown members kept in the
// metadata may nest more, but never this deep.
constexpr int maximumJsonNesting = 256;

[[noreturn]] void refuse (const char* sentence)
{
    throw std::runtime_error (sentence);
}

// A number with a fraction part is parsed as a double and so fails here, rather than being cut
// down to a whole byte count.
bool isJsonInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}


/** A name Windows keeps for a device, with or without an extension. */
bool isReservedDeviceName (std::string_view component)
{
    // Only the part before the first dot counts, so "aux.tar.gz" gives "aux" and is reserved.
    const auto base = component.substr (0, component.find ('.'));
    // Reads three characters of base without checking, so it may be called only once the size is
    // known to be 3 or 4.
    const auto is = [base] (const char* name)
    {
        for (size_t i = 0; i < 3; ++i)
            if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) base[i]) != (juce::juce_wchar) name[i])
                return false;

        return true;
    };

    if (base.size() == 3)
        return is ("CON") || is ("PRN") || is ("AUX") || is ("NUL");

    // COM1 to COM9 and LPT1 to LPT9 match; "com10" has five characters and passes.
    return base.size() == 4 && (is ("COM") || is ("LPT")) && base[3] >= '1' && base[3] <= '9';
}

/** The characters a component of a resource path may hold. */
bool isPathCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
        || c == '-';
}

/** The path with ASCII letters in lower case; only for paths that passed
    safePath, whose characters are all ASCII. */
std::string lowerCaseAscii (const juce::String& path)
{
    std::string lower (path.toRawUTF8(), path.getNumBytesAsUTF8());

    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    return lower;
}

// The leading dot rules out ".", ".." and hidden names. A trailing dot is refused because Windows
// drops it, which would make "a." and "a" one file.
bool safeComponent (std::string_view component)
{
    return ! component.empty() && component.front() != '.' && component.back() != '.'
        && ! isReservedDeviceName (component);
}

bool hasLineBreakOrTab (const juce::String& text)
{
    return text.containsAnyOf ("\r\n\t");
}

bool safePathUnder (const juce::String& path, const char* prefix)
{
    return ExpansionSkinPackage::safePath (path) && path.startsWith (prefix);
}

void readVersion (const juce::var& descriptor, bool schemaOne, ExpansionSkinPackage& package)
{
    // Not null here: the schema matched in parse, and only a dynamic object can have supplied that
    // member.
    const auto* object = descriptor.getDynamicObject();

    // Schema one may leave the version out and then keeps the package's default. In schema two a
    // missing version reads as void and fails the integer test below, and a version that is given
    // is checked under both schemas.
    if (schemaOne && ! object->hasProperty ("version"))
        return;

    const auto& value = object->getProperty ("version");

    if (! value.isInt() || (int) value <= 0 || (int) value >= 1000000)
        refuse ("Expansion skin needs a whole-number version from 1 to 999999");

    package.version = (int) value;
}

// An absent member leaves the package's default in place, while a present one of the wrong type
// refuses the whole skin instead of being ignored.
void readOptionalTexts (const juce::var& descriptor, ExpansionSkinPackage& package)
{
    const auto* object = descriptor.getDynamicObject();

    if (object->hasProperty ("minimumProductVersion"))
    {
        const auto& value = object->getProperty ("minimumProductVersion");

        if (! value.isString())
            refuse ("Invalid minimum product version");

        package.minimumProductVersion = ExpansionSkinPackage::parseProductVersion (value.toString());
    }

    if (object->hasProperty ("author"))
    {
        const auto& value = object->getProperty ("author");
        package.author = value.toString();

        if (! value.isString() || package.author.length() > 64 || hasLineBreakOrTab (package.author))
            refuse ("Invalid expansion skin author");
    }
}

void readEntryPoints (const juce::var& descriptor, ExpansionSkinPackage& package)
{
    package.main = descriptor["main"].toString();
    package.projection = descriptor["projection"].toString();
    package.effects = descriptor["effects"].toString();

    // Two of the three paths are fixed by the layout; only the projection may be chosen, and it
    // must stay under the same folder.
    if (package.main != "silver-console/skin.json" || package.effects != "silver-console/effects/effects.json"
        || ! safePathUnder (package.projection, "silver-console/"))
        refuse ("Invalid expansion skin entry points");
}

// Needs the entry points already read, since the end of the function looks them up among the
// listed paths.
void readFileTable (const juce::var& descriptor, ExpansionSkinPackage& package)
{
    const auto* rows = descriptor["files"].getArray();

    if (rows == nullptr || rows->isEmpty() || rows->size() > ExpansionSkinPackage::maximumResources)
        refuse ("Invalid expansion resource table");

    // Built once, because making an Identifier looks its name up in JUCE's string pool and the
    // table can hold thousands of rows.
    static const juce::Identifier pathKey ("path"), bytesKey ("bytes"), sha256Key ("sha256");
    // Paths differing only in case would name one file on some systems.
    std::unordered_set<std::string> seen;
    seen.reserve ((size_t) rows->size());
    package.files.reserve ((size_t) rows->size());
    juce::int64 total = 0;

    for (const auto& row : *rows)
    {
        const auto& path = row[pathKey];

        // The order matters: lowerCaseAscii relies on safePath having passed, and the insert both
        // records the path and reports a repeat. After "silver-console/a.png", a row for
        // "silver-console/A.png" is refused.
        if (! path.isString() || ! safePathUnder (path.toString(), "silver-console/")
            || ! seen.insert (lowerCaseAscii (path.toString())).second)
            refuse ("Invalid or duplicate expansion resource path");

        const auto& bytes = row[bytesKey];
        const auto& sha256 = row[sha256Key];

        if (! isJsonInteger (bytes) || (juce::int64) bytes < 1
            || (juce::int64) bytes > ExpansionSkinPackage::maximumResourceBytes || ! sha256.isString()
            || ! state::isSha256Hex (sha256.toString()))
            refuse ("Invalid expansion resource size or hash");

        // Compares with what is left instead of adding first, so the sum cannot pass the limit.
        // With a limit of 100 and 90 used, 10 remain: a file of 10 fits and one of 11 is refused.
        if (ExpansionSkinPackage::maximumTotalBytes - total < (juce::int64) bytes)
            refuse ("Expansion artwork exceeds its total size limit");

        package.files.push_back ({ path.toString(), sha256.toString(), (juce::int64) bytes });
        total += (juce::int64) bytes;
    }

    // The set holds lower-case paths, so the entry points are lowered the same way before the
    // lookup.
    for (const auto* entryPoint : { &package.main, &package.projection, &package.effects })
        if (seen.count (lowerCaseAscii (*entryPoint)) == 0)
            refuse ("Missing expansion skin entry point");
}

/** Whether listed files are plain files of a package folder with their
    listed sizes, as plainFile and a size check would say, for packages of
    thousands of files that discovery reads each time it lists them: one
    status call per file, made relative to the package folder held open, and
    each folder on the way asked once. */
class ListedFileCheck
{
public:
    // A folder that is missing, linked or cannot be opened leaves -1, and holds then answers false
    // for any file. O_PATH is enough because the descriptor only serves as the base for status
    // calls.
    explicit ListedFileCheck (const juce::File& packageFolder)
        : directory (packageFolder.isDirectory() && ! packageFolder.isSymbolicLink()
                         ? ::open (packageFolder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                         : -1)
    {
    }

    ~ListedFileCheck()
    {
        if (directory >= 0)
            ::close (directory);
    }

    // A copy would close the same descriptor a second time.
    ListedFileCheck (const ListedFileCheck&) = delete;
    ListedFileCheck& operator= (const ListedFileCheck&) = delete;

    /** `relativePath` passed safePath, so it names something inside the
        folder without any "." or ".." step. */
    bool holds (const juce::String& relativePath, juce::int64 bytes)
    {
        struct stat status {};

        // AT_SYMLINK_NOFOLLOW covers only the last part of the path; a linked folder further up
        // would still be followed, which is why the loop below asks about the parents.
        if (directory < 0 || ::fstatat (directory, relativePath.toRawUTF8(), &status, AT_SYMLINK_NOFOLLOW) != 0
            || ! S_ISREG (status.st_mode) || (juce::int64) status.st_size != bytes)
            return false;

        // The folders between, deepest first, up to one already known to be
        // a real folder (whose own way up was proven with it).
        juce::StringArray unproven;

        // For "silver-console/effects/a.png" this asks about "silver-console/effects" and then
        // "silver-console". The next file in that folder stops at the first step.
        for (auto parent = folderPart (relativePath); parent.isNotEmpty(); parent = folderPart (parent))
        {
            if (realFolders.count (parent) > 0)
                break;

            if (::fstatat (directory, parent.toRawUTF8(), &status, AT_SYMLINK_NOFOLLOW) != 0
                || ! S_ISDIR (status.st_mode))
                return false;

            unproven.add (parent);
        }

        // Recorded only once the whole chain has passed. Adding a folder earlier would let a later
        // file stop at it although a folder above it had failed.
        for (const auto& parent : unproven)
            realFolders.insert (parent);

        return true;
    }

private:
    /** The path up to its last "/", or "" at the top. */
    static juce::String folderPart (const juce::String& path)
    {
        const auto slash = path.lastIndexOfChar ('/');
        // Without a slash the index is -1 and the result is empty, which ends the walk in holds.
        return slash > 0 ? path.substring (0, slash) : juce::String();
    }

    int directory;
    // Paths relative to the package folder that were found to be real folders. The answers are not
    // asked again, so the object should live only for one pass over the table.
    std::unordered_set<juce::String> realFolders;
};

void readPreview (const juce::var& descriptor, ExpansionSkinPackage& package)
{
    const auto* object = descriptor.getDynamicObject();

    if (! object->hasProperty ("preview"))
        return;

    const auto& value = object->getProperty ("preview");
    package.preview = value.toString();

    if (! value.isString() || ! ExpansionSkinPackage::safePath (package.preview)
        || ! package.preview.endsWithIgnoreCase (".png"))
        refuse ("Expansion skin preview must be a listed PNG");

    // The match is exact, including case. A preview that is not listed, or is listed but too
    // large, ends at the same refusal below.
    for (const auto& resource : package.files)
        if (resource.path == package.preview)
        {
            if (resource.bytes <= ExpansionSkinPackage::maximumPreviewBytes)
                return;

            break;
        }

    refuse ("Expansion skin preview must be a listed PNG of at most 512 KiB");
}
} // namespace

//==============================================================================
ExpansionSkinPackage ExpansionSkinPackage::parse (const juce::var& descriptor)
{
    // Anything without a schema member gives an empty text and is refused next, so the lookups
    // after that work on a real object.
    const auto schema = descriptor.isObject() ? descriptor["schema"].toString() : juce::String();

    if (schema != "quarmelo-expansion-skin/v2" && schema != "quarmelo-expansion-skin/v1")
        refuse ("Unsupported expansion skin schema. This skin may need a newer QUARMELO.");

    if (! descriptor["id"].isString() || ! validId (descriptor["id"].toString()))
        refuse ("Invalid expansion skin ID");

    if (! descriptor["name"].isString())
        refuse ("Expansion skin needs a display name");

    // The metadata is a deep copy of the descriptor, so it also keeps members that nothing here
    // reads and does not change with the caller's object.
    ExpansionSkinPackage package;
    package.metadata = descriptor.clone();
    package.id = descriptor["id"].toString();
    package.name = descriptor["name"].toString();

    // Comparing with the trimmed name refuses spaces at either end instead of silently removing
    // them.
    if (package.name.isEmpty() || package.name.length() > 64 || package.name != package.name.trim()
        || hasLineBreakOrTab (package.name))
        refuse ("Invalid expansion skin display name");

    if (descriptor["layout"].toString() != "silver-console-v1")
        refuse ("Unsupported expansion skin layout");

    readVersion (descriptor, schema.endsWith ("/v1"), package);
    readOptionalTexts (descriptor, package);
    package.palette = SkinPalette::parse (descriptor["colours"]);
    // These three keep this order: the file table checks that the entry points are listed, and the
    // preview is looked up in the finished table.
    readEntryPoints (descriptor, package);
    readFileTable (descriptor, package);
    readPreview (descriptor, package);
    return package;
}

ExpansionSkinPackage ExpansionSkinPackage::read (const juce::File& folder)
{
    const auto descriptorFile = folder.getChildFile ("package.json");

    if (! plainFile (descriptorFile, folder))
        refuse ("Expansion skin metadata is linked or missing");

    // The bytes are read once and handed on, so the hash and the parsed members describe the same
    // descriptor even if the file is replaced meanwhile.
    return read (folder, readJsonBytes (descriptorFile, maximumDescriptorBytes));
}

ExpansionSkinPackage ExpansionSkinPackage::read (const juce::File& folder, const juce::MemoryBlock& descriptorBytes)
{
    auto package = parse (parseJsonObject (descriptorBytes));
    package.folder = folder;
    package.manifestSha256 = kembrot::ui::runtime::artworkSha256 (descriptorBytes);

    // Every path passed safePath in parse, so joining it stays in the folder.
    ListedFileCheck listed (folder);

    // One missing file, or one whose size differs from its row, refuses the whole package.
    for (const auto& resource : package.files)
        if (! listed.holds (resource.path, resource.bytes))
            refuse ("Expansion resource is missing, linked or changed");

    return package;
}

bool ExpansionSkinPackage::validId (const juce::String& text)
{
    return state::banks::validExpansionSkinId (text);
}

bool ExpansionSkinPackage::safePath (const juce::String& text)
{
    // Read as bytes: a path of anything but ASCII letters, digits, ".", "_",
    // "-" and "/" is refused, so its bytes are its characters. Descriptors
    // list thousands of paths, each checked on every discovery.
    const std::string_view path (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (path.empty() || path.size() > 768 || text.endsWithIgnoreCase (".quarmelopreset"))
        return false;

    for (const auto c : path)
        if (c != '/' && ! isPathCharacter (c))
            return false;

    // Walks the path component by component. In "a/b" the first slash is at 1, giving "a", and the
    // search goes on from 2, where no slash is left and "b" is the last. A leading, doubled or
    // trailing slash yields an empty component and is refused, so absolute paths never pass. A
    // 25th component is refused as well.
    int components = 0;

    for (size_t start = 0;; ++components)
    {
        const auto slash = path.find ('/', start);

        if (components == 24 || ! safeComponent (path.substr (start, slash - start)))
            return false;

        if (slash == std::string_view::npos)
            return true;

        start = slash + 1;
    }
}

bool ExpansionSkinPackage::plainFile (const juce::File& file, const juce::File& folder)
{
    if (! folder.isDirectory() || folder.isSymbolicLink() || ! file.isAChildOf (folder) || ! vornith::state::FileStatus::isRegularFile (file))
        return false;

    // Climbs from the file to the folder and refuses a link at any step. A parent equal to the
    // step itself means the file system root was reached without meeting the folder, which would
    // otherwise loop forever.
    for (auto step = file; step != folder;)
    {
        const auto parent = step.getParentDirectory();

        if (step.isSymbolicLink() || parent == step)
            return false;

        step = parent;
    }

    return true;
}

std::array<int, 3> ExpansionSkinPackage::parseProductVersion (const juce::String& text)
{
    juce::StringArray parts;
    // Empty tokens are kept, so "1..2" yields three parts and is refused below for its empty
    // middle one.
    parts.addTokens (text, ".", {});

    if (parts.size() != 3)
        refuse ("Invalid minimum product version");

    std::array<int, 3> version {};

    for (int i = 0; i < 3; ++i)
    {
        // Four digits at most keep a part within 9999, so the conversion cannot overflow. Signs
        // and spaces are not digits and are refused: "2.10.3" becomes 2, 10, 3, while "2.+1.3"
        // fails.
        if (parts[i].isEmpty() || parts[i].length() > 4 || ! parts[i].containsOnly ("0123456789"))
            refuse ("Invalid minimum product version");

        version[(size_t) i] = parts[i].getIntValue();
    }

    return version;
}

juce::String ExpansionSkinPackage::productVersionText (const std::array<int, 3>& version)
{
    return juce::String (version[0]) + "." + juce::String (version[1]) + "." + juce::String (version[2]);
}

juce::File ExpansionSkinPackage::previewFile() const
{
    // A package that came from parse alone has no folder yet, so there is nothing to look in.
    if (preview.isEmpty() || folder == juce::File())
        return {};

    const auto file = folder.getChildFile (preview);
    const auto size = file.getSize();
    // Checked again at each call, because the file may have been changed, linked or removed since
    // the package was read.
    return plainFile (file, folder) && size >= 1 && size <= maximumPreviewBytes ? file : juce::File();
}

juce::String ExpansionSkinPackage::hashFor (const juce::String& path) const
{
    // The path must match a listed one exactly, including case; an empty result means it is not
    // listed.
    for (const auto& resource : files)
        if (resource.path == path)
            return resource.sha256;

    return {};
}

//==============================================================================
juce::var readJson (const juce::File& file, juce::int64 limit)
{
    return parseJsonObject (readJsonBytes (file, limit));
}

juce::MemoryBlock readJsonBytes (const juce::File& file, juce::int64 limit)
{
    const auto size = file.getSize();

    if (! vornith::state::FileStatus::isRegularFile (file) || file.isSymbolicLink() || size < 1 || size > limit)
        refuse ("Skin metadata missing or oversized");

    juce::FileInputStream input (file);

    if (! input.openedOk())
        refuse ("Skin metadata unreadable");

    juce::MemoryBlock bytes;
    // Asks for one byte more than the limit, so a file that grew after the size check shows up as
    // a count above the limit and is refused rather than cut short.
    const auto count = state::readToEndOfHandle (input, bytes, limit + 1);

    if (count < 1 || count > limit || input.getStatus().failed())
        refuse ("Skin metadata read failed");

    return bytes;
}

juce::var parseJsonObject (const juce::MemoryBlock& bytes)
{
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    const auto parsed = text::parseOutsideJson (text, maximumJsonNesting);

    if (! parsed.isObject())
        refuse ("Invalid skin metadata JSON");

    return parsed;
}
} // namespace vornith::skin::native
