/*
 * Gives tests folders of their own, temporary environment values and a way to read a refusal as
 * text. The folder and environment classes do their work in the constructor and undo it in the
 * destructor, so scope decides how long a change lasts.
 */
#include "TestFolders.h"

#include <unistd.h> // getpid: parallel test processes need distinct scratch folders

#include <cstdlib>

namespace quarmelo::test
{
ScratchFolder::ScratchFolder()
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("quarmelo-content-test-" + juce::String ((int) ::getpid()) + "-" + juce::Uuid().toString()))
{
    root.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    // Links are not followed, so a test's link to another folder is removed without emptying its
    // target.
    root.deleteRecursively (false);
}

juce::File ScratchFolder::write (const juce::String& relativePath, const juce::String& text) const
{
    auto file = root.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // Written as UTF-8 without a byte order mark and with plain "\n", so byte counts in tests
    // hold.
    file.replaceWithText (text, false, false, "\n");
    return file;
}

ScopedEnvironment::ScopedEnvironment (const char* variable, const char* value)
    : name (variable)
{
    // Copied before the change, because setenv() may invalidate the pointer from getenv().
    if (const auto* old = std::getenv (variable))
        previous = juce::String (old);

    if (value != nullptr)
        ::setenv (variable, value, 1);
    else
        ::unsetenv (variable);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (previous.has_value())
        ::setenv (name.toRawUTF8(), previous->toRawUTF8(), 1);
    else
        ::unsetenv (name.toRawUTF8());
}

juce::String refusalOf (const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& refusal)
    {
        // Other exception types pass through and fail the test.
        return juce::String::fromUTF8 (refusal.what());
    }

    return {};
}
} // namespace quarmelo::test

namespace quarmelo::test
{
MemoryScratchFolder::MemoryScratchFolder()
{
    const juce::File memory ("/dev/shm");
    const auto base = memory.isDirectory() && ! memory.isSymbolicLink()
                        ? memory
                        : juce::File::getSpecialLocation (juce::File::tempDirectory);
    root = base.getChildFile ("quarmelo-test-" + juce::String ((int) ::getpid()) + "-" + juce::Uuid().toString());
    root.createDirectory();
}

MemoryScratchFolder::~MemoryScratchFolder()
{
    root.deleteRecursively (false);
}
} // namespace quarmelo::test
