// The move to the Trash across file systems, ~/Downloads on /dev/shm (a tmpfs) and
// the Trash on the bench root's disk, of one 1 GB file and of 100,000 small files,
// each run beside `cp -a` of the same item to the Trash's disk in the same process:
// the ratio is the move's time over the copy's (the move also removes the item).
#include "BenchRoot.h"
#include "PairedRuns.h"

#include "Platform/FileManager/FileManager.h"
#include "Platform/Root/PlatformRoot.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t gigabyte = std::size_t{1} << 30;
constexpr int smallFiles = 100000;
constexpr int smallFilesPerFolder = 1000;
constexpr std::size_t smallFileSize = 1024;

// A folder of the bench's own on /dev/shm, removed when the benchmarks end.
const fs::path& sharedMemoryFolder()
{
    static const fs::path folder = [] {
        std::string pattern = "/dev/shm/bg-bench-downloads-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

// ~/Downloads as the user linked it to the tmpfs, and the Trash and the folder that
// `cp -a` writes into, both on the bench root's disk.
struct Places {
    fs::path downloads = fs::path(platform::homeDirectory()) / "Downloads";
    fs::path trash = platform::userTrashPath();
    fs::path copies = fs::path(platform::homeDirectory()) / "Copies";
};

const Places& places()
{
    static const Places made = [] {
        Places places;
        fs::create_directories(places.downloads.parent_path());
        fs::create_directory_symlink(sharedMemoryFolder(), places.downloads);
        return places;
    }();
    return made;
}

void writeFile(const fs::path& path, std::size_t size)
{
    static const std::vector<char> pattern = [] {
        std::vector<char> bytes(std::size_t{1} << 20);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7919 % 251 + 1);
        return bytes;
    }();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t left = size; fd >= 0 && left > 0;) {
        const ssize_t written = ::write(fd, pattern.data(), std::min(left, pattern.size()));
        if (written <= 0)
            std::abort();
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

void plantOneLargeFile(const fs::path& item)
{
    writeFile(item, gigabyte);
}

void plantSmallFiles(const fs::path& item)
{
    for (int folder = 0; folder < smallFiles / smallFilesPerFolder; ++folder) {
        const fs::path leaf = item / ("Contents/Resources/f" + std::to_string(folder));
        fs::create_directories(leaf);
        for (int file = 0; file < smallFilesPerFolder; ++file)
            writeFile(leaf / ("r" + std::to_string(file) + ".dat"), smallFileSize);
    }
}

// Before each timed run: the Trash and the copies empty, the item in Downloads, and
// every written page on the disk, so that no run pays for the one before it.
void prepare(const fs::path& item, const std::function<void(const fs::path&)>& plant)
{
    fs::remove_all(places().trash);
    fs::remove_all(places().copies);
    fs::create_directories(places().trash);
    fs::create_directories(places().copies);
    if (!fs::exists(item))
        plant(item);
    ::sync();
}

void runMoveBesideCopy(benchmark::State& state, const std::string& name,
                       const std::function<void(const fs::path&)>& plant)
{
    const fs::path item = places().downloads / name;
    const std::string copy = "cp -a '" + item.string() + "' '" + (places().copies / name).string() + "'";
    PairedRuns runs;
    bool moved = true;
    for (auto _ : state)
        runs.run([&] { prepare(item, plant); }, [&] { moved = moved && std::system(copy.c_str()) == 0; },
                 [&] { moved = moved && platform::FileManager::defaultManager().trashItem(item, nullptr, nullptr); });
    if (!moved || !fs::exists(places().trash / name) || fs::exists(item))
        state.SkipWithError("the item was not copied or not moved");
    runs.report(state);
}

void BM_MoveOneGigabyteFileAcrossBesideCpArchive(benchmark::State& state)
{
    runMoveBesideCopy(state, "Installer.dmg", plantOneLargeFile);
}
BENCHMARK(BM_MoveOneGigabyteFileAcrossBesideCpArchive)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MoveHundredThousandSmallFilesAcrossBesideCpArchive(benchmark::State& state)
{
    runMoveBesideCopy(state, "Qlorvex.app", plantSmallFiles);
}
BENCHMARK(BM_MoveHundredThousandSmallFilesAcrossBesideCpArchive)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    const int status = runBenchmarksInBenchRoot(argc, argv);
    fs::remove_all(sharedMemoryFolder());
    return status;
}
