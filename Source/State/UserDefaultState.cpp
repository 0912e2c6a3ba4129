/*
 * Loads and saves one block of state bytes as a whole file. Reading and writing both resolve the
 * path afresh through file() and share one size rule, so a block that write() accepts is never too
 * large or too small for read(). The empty path that file() gives for a relative override makes
 * both fail before they touch the disk.
 */
#include "State/UserDefaultState.h"

#include "State/Files/WholeFileRead.h"

#include <cstdlib>

namespace vornith::state
{
namespace
{
    bool sizeAllowed (juce::int64 bytes) noexcept
    {
        return bytes >= 1 && bytes <= (juce::int64) UserDefaultState::maximumBytes;
    }
} // namespace

juce::File UserDefaultState::file()
{
    if (const char* overridden = std::getenv (environmentVariable))
    {
        const juce::String path = juce::String::fromUTF8 (overridden);
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (relativePath);
}

bool UserDefaultState::read (juce::MemoryBlock& state)
{
    const auto location = file();
    if (location == juce::File() || ! location.existsAsFile() || ! sizeAllowed (location.getSize()))
        return false;

    juce::FileInputStream stream (location);
    if (stream.failedToOpen())
        return false;

    // One byte more than allowed, so a file that grew since its size was taken
    // is noticed rather than cut short.
    juce::MemoryBlock contents;
    const auto bytesRead = readToEndOfHandle (stream, contents, (juce::int64) maximumBytes + 1);
    // A file that grew to 3 MiB gives 2097153 here and is refused; one emptied in the meantime
    // gives 0 and is refused too.
    if (stream.getStatus().failed() || ! sizeAllowed (bytesRead))
        return false;

    // Hands the buffer over without copying it; the caller's old bytes are freed along with
    // contents.
    state.swapWith (contents);
    return true;
}

juce::Result UserDefaultState::write (const juce::MemoryBlock& state)
{
    const auto target = file();
    if (target == juce::File() || ! sizeAllowed ((juce::int64) state.getSize()))
        return juce::Result::fail (cannotSaveMessage);

    const auto folder = target.getParentDirectory();
    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail (folder.getFullPathName() + "\n" + created.getErrorMessage());

    // The temporary file is deleted when `temporary` goes out of scope, also
    // after a failed step.
    const juce::TemporaryFile temporary (target);
    // The order matters: the target is replaced only once every byte has reached the temporary
    // file.
    if (! temporary.getFile().replaceWithData (state.getData(), state.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not save " + target.getFullPathName());

    return juce::Result::ok();
}
} // namespace vornith::state
