#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace testsupport {

// Holds each opening of one folder, by any process or thread, until `release`
// answers true (or 20 s pass), as a slow disk would: a race a test needs to
// happen at that point of another's walk happens there whatever the machine's
// load. Needs a kernel and rights that allow permission events (isHolding()).
class FolderOpenHold {
public:
    FolderOpenHold(const std::filesystem::path& folder, std::function<bool()> release)
        : release_(std::move(release)), events_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY))
    {
        if (events_ < 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
            return;
        if (::fanotify_mark(events_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, folder.c_str()) != 0)
            return;
        answering_ = std::thread([this] { answer(); });
    }
    ~FolderOpenHold()
    {
        if (answering_.joinable()) {
            (void)!::write(stop_[1], "s", 1);
            answering_.join();
        }
        for (const int fd : {events_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    FolderOpenHold(const FolderOpenHold&) = delete;
    FolderOpenHold& operator=(const FolderOpenHold&) = delete;

    bool isHolding() const { return answering_.joinable(); }

private:
    void answer()
    {
        pollfd waiting[] = {{events_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (::poll(waiting, 2, -1) > 0 && !(waiting[1].revents & POLLIN)) {
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t length = ::read(events_, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                waitForRelease();
                const fanotify_response allow{event->fd, FAN_ALLOW};
                (void)!::write(events_, &allow, sizeof allow);
                ::close(event->fd);
            }
        }
    }

    void waitForRelease() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release_() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::function<bool()> release_;
    int events_ = -1;
    int stop_[2] = {-1, -1};
    std::thread answering_;
};

} // namespace testsupport
