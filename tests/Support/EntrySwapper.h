#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Malware running as the user: a child process exchanging two entries
// (renameat2 RENAME_EXCHANGE) in a tight loop, from its making until its end; it
// ends with its parent too.
class EntrySwapper {
public:
    // Returns once the first exchange is made (or after 5 s without one).
    EntrySwapper(const std::filesystem::path& one, const std::filesystem::path& other)
    {
        const std::string first = one.string();
        const std::string second = other.string();
        const pid_t parent = ::getpid();
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
                ::_exit(1);
            while (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) != 0) {
            }
            (void)!::write(started[1], "s", 1);
            for (;;)
                (void)::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
        }
        ::close(started[1]);
        pollfd waiting{started[0], POLLIN, 0};
        (void)::poll(&waiting, 1, 5000);
        ::close(started[0]);
    }
    ~EntrySwapper()
    {
        if (pid_ > 0 && ::kill(pid_, SIGKILL) == 0)
            ::waitpid(pid_, nullptr, 0);
    }
    EntrySwapper(const EntrySwapper&) = delete;
    EntrySwapper& operator=(const EntrySwapper&) = delete;

    bool isRunning() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

} // namespace testsupport
