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
};

fs::path makeOwnFolder()
{
    std::error_code error;
    auto base = fs::temp_directory_path (error);
    if (error)
        base = "/tmp";

    std::string pattern = (base / "quarmelo-test-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("quarmelo tests: cannot create a temporary home");
        std::exit (2);
    }
    return pattern;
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
    const auto root = makeOwnFolder();
    isolateUserFolders (root);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    fs::remove_all (root, ignored);
    return result;
}
