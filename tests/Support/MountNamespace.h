#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A tmpfs mounted at `at` with `options` (as mount(8) takes them).
struct Tmpfs {
    std::filesystem::path at;
    std::string options;
};

// What `work` found wrong, run in a child process of its own mount namespace with
// a tmpfs at each of `mounts`; `skipped` where no namespace can be had. A child
// still running after a minute is killed, and that is said.
struct ChildReport {
    bool skipped = false;
    std::string wrong;
};
inline ChildReport inMountNamespace(const std::vector<Tmpfs>& mounts, const std::function<std::string()>& work)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {false, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        for (const Tmpfs& each : mounts)
            if (::mount("bgx-test", each.at.c_str(), "tmpfs", 0, each.options.c_str()) != 0)
                ::_exit(77);
        const std::string wrong = work();
        ::_exit(::write(report[1], wrong.data(), wrong.size()) == static_cast<ssize_t>(wrong.size()) ? 0 : 1);
    }
    ::close(report[1]);
    ChildReport result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    char buffer[512];
    for (pollfd waiting{report[0], POLLIN, 0};;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) == 0) {
            ::kill(child, SIGKILL);
            result.wrong += "it did not end within a minute";
            break;
        }
        const ssize_t got = ::read(report[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.wrong.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.skipped = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    if (!result.skipped && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        result.wrong += " (status " + std::to_string(status) + ")";
    return result;
}

} // namespace testsupport
