#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A process that keeps creating files in a folder inside an item, as malware racing
// the item's removal does: by path, making the item's folders again where they are
// gone, or through a descriptor of the folder that it opened before. It runs until
// the object ends, which kills and reaps it. The child makes only system calls.
class RacingWriter {
public:
    enum class Reach { byPath, throughDescriptor };

    // Writes into `item` / `folder` (a relative path of folders).
    RacingWriter(const std::filesystem::path& item, const std::filesystem::path& folder, Reach reach)
    {
        std::filesystem::path made = item;
        folders_.push_back(made.string());
        for (const auto& step : folder)
            folders_.push_back((made /= step).string());
        std::filesystem::create_directories(made);
        void* shared = ::mmap(nullptr, sizeof(Count), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        written_ = new (shared) Count(0);
        const int held = reach == Reach::throughDescriptor ? ::open(made.c_str(), O_RDONLY | O_DIRECTORY) : -1;
        const std::string prefix = made.string() + "/";
        path_.assign(prefix.begin(), prefix.end());
        path_.resize(prefix.size() + 24);
        pid_ = ::fork();
        if (pid_ == 0)
            held >= 0 ? writeThrough(held) : writeByPath(prefix.size());
        if (held >= 0)
            ::close(held);
    }
    RacingWriter(const RacingWriter&) = delete;
    RacingWriter& operator=(const RacingWriter&) = delete;
    ~RacingWriter()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (written_)
            ::munmap(written_, sizeof(Count));
    }

    bool isRunning() const { return pid_ > 0 && written_; }

    // Waits until the writer has made `count` files; false after 20 s.
    bool waitForWritten(long count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (isRunning() && written_->load() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return isRunning() && written_->load() >= count;
    }

private:
    using Count = std::atomic<long>;

    // Writes `number` in decimal at `at`, ending it with a NUL.
    static void writeDigits(long number, char* at)
    {
        char reversed[24];
        int count = 0;
        do
            reversed[count++] = static_cast<char>('0' + number % 10);
        while ((number /= 10) > 0);
        while (count > 0)
            *at++ = reversed[--count];
        *at = '\0';
    }

    [[noreturn]] void writeThrough(int folder)
    {
        char name[24];
        for (long n = 0;; ++n) {
            writeDigits(n, name);
            const int fd = ::openat(folder, name, O_WRONLY | O_CREAT, 0644);
            if (fd >= 0) {
                ::close(fd);
                written_->fetch_add(1);
            }
        }
    }

    // Into path_, whose first `folderLength` characters name the folder and a "/".
    [[noreturn]] void writeByPath(std::size_t folderLength)
    {
        for (long n = 0;; ++n) {
            writeDigits(n, path_.data() + folderLength);
            const int fd = ::open(path_.data(), O_WRONLY | O_CREAT, 0644);
            if (fd >= 0) {
                ::close(fd);
                written_->fetch_add(1);
            } else if (errno == ENOENT) {
                for (const auto& folder : folders_)
                    ::mkdir(folder.c_str(), 0755);
            }
        }
    }

    std::vector<std::string> folders_;
    std::vector<char> path_;
    Count* written_ = nullptr;
    pid_t pid_ = -1;
};

} // namespace testsupport
