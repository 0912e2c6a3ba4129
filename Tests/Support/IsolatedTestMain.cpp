// The main of every test program: the tests run as a user with an empty home.
//
// Before any test starts, HOME and the XDG folders point into a fresh folder
// that this process owns, and the instrument's own location variables are
// cleared, so every location the instrument derives (presets, factory
// content, one-shots, default sound, installed bundle) lies inside it. A test
// never sees what the person running it has installed, and never writes where
// they keep their work. The folder is removed when the tests end.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

/** The instrument's variables that name where it finds or keeps files. */
constexpr const char* locationVariables[] = {
    "QUARMELO_PRESET_USER_FOLDER",
    "QUARMELO_PRESET_FACTORY_FOLDER",
    "QUARMELO_PRESET_LEGACY_USER_FOLDER",
    "QUARMELO_ONESHOT_LIBRARY",
    "QUARMELO_DEFAULT_STATE_FILE",
    "QUARMELO_VST3_BUNDLE",
    "QUARMELO_SKIN_ROOT",
    "QUARMELO_MATRIX_MACRO_MANIFEST",
    "QUARMELO_APPEARANCE_SETTINGS_FILE",
    "QUARMELO_SCOPE_SETTINGS_FILE",
    "QUARMELO_INTERFACE_SETTINGS_FILE",
};

/** Named after the program, so that a folder left by a crashed test says whose it is. */
fs::path makeOwnFolder (const char* program)
{
    std::error_code error;
    auto base = fs::temp_directory_path (error);
    if (error)
        base = "/tmp";

    const auto name = "quarmelo-test-" + fs::path (program).filename().string() + "-XXXXXX";
    std::string pattern = (base / name).string();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("quarmelo tests: cannot create a temporary home");
        std::exit (2);
    }
    return pattern;
}

fs::path ownFolder;
pid_t ownerProcess = 0;

/** Runs at every exit, also from a test that ends its process with exit().
    A child forked by a death test shares the path but not the folder's
    ownership, so only the process that made the folder removes it. */
void removeOwnFolder()
{
    if (::getpid() != ownerProcess)
        return;
    std::error_code ignored;
    fs::remove_all (ownFolder, ignored);
}

void pointAt (const char* variable, const fs::path& folder)
{
    fs::create_directories (folder);
    ::setenv (variable, folder.c_str(), 1);
}

void isolateUserFolders (const fs::path& root)
{
    const auto home = root / "home";
    pointAt ("HOME", home);
    pointAt ("XDG_CONFIG_HOME", home / ".config");
    pointAt ("XDG_DATA_HOME", home / ".local" / "share");
    pointAt ("XDG_CACHE_HOME", home / ".cache");
    pointAt ("XDG_STATE_HOME", home / ".local" / "state");
    for (const auto* variable : locationVariables)
        ::unsetenv (variable);
}
} // namespace

int main (int argc, char** argv)
{
    ownFolder = makeOwnFolder (argc > 0 ? argv[0] : "program");
    ownerProcess = ::getpid();
    std::atexit (removeOwnFolder);
    isolateUserFolders (ownFolder);

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
