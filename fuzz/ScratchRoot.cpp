/*
 * Makes one temporary folder per process at the first scratchRoot call and points PLATFORM_ROOT,
 * HOME and XDG_CONFIG_HOME into it, so code under test reads and writes its files there. The
 * folder is removed at normal exit, and writeInput drops a fuzz input into it as a whole file.
 */
#include "ScratchRoot.h"

#include "Platform/Root/PlatformRoot.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace fuzzing {

namespace {

fs::path makeRoot()
{
    std::string pattern = (fs::temp_directory_path() / "bg-fuzz-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so the pattern must be a mutable string.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    const fs::path root = pattern;
    ::setenv("PLATFORM_ROOT", root.c_str(), 1);
    ::setenv("HOME", (root / "linux-home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "linux-home/.config").c_str(), 1);
    fs::create_directories(platform::homeDirectory());
    // The handler calls scratchRoot again; by exit the static is set, so it returns the same path
    // rather than making a new folder.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(scratchRoot(), ignored);
    });
    return root;
}

} // namespace

const fs::path& scratchRoot()
{
    // Never destroyed: the removal at exit still needs it.
    static const fs::path* const root = new fs::path(makeRoot());
    return *root;
}

void writeInput(const fs::path& path, const std::uint8_t* data, std::size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace fuzzing
