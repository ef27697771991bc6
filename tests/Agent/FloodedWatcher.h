#pragma once

#include "EntrySwapper.h"
#include "Foundation/FileWatcher.h"
#include "Platform/Dispatch/Dispatch.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A file watcher of one folder whose first event holds its stream up while a
// process of the user's exchanges two folders in it in a loop, long enough for the
// system's event queue to overflow: what is done meanwhile has no event of its
// own. Then every event but those of the exchanged folders goes on to `handler`
// on the main queue: what the flood hid is found by a rescan or not at all.
class FloodedWatcher {
public:
    FloodedWatcher(const std::filesystem::path& folder, FileWatcher::Callback handler)
        : folder_(folder), watcher_({folder.string()})
    {
        watcher_.queue = [](std::function<void()> task) { task(); };
        watcher_.callback = [this, handler = std::move(handler)](const FileWatcherEvent& event) {
            {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return !held_; });
            }
            if (event.path.find("/exchanged-") == std::string::npos)
                platform::dispatch::asyncMain([handler, event] { handler(event); });
        };
        watcher_.start();
    }
    ~FloodedWatcher()
    {
        release();
        watcher_.stop();
    }
    FloodedWatcher(const FloodedWatcher&) = delete;
    FloodedWatcher& operator=(const FloodedWatcher&) = delete;

    // Floods the watcher, runs `meanwhile` during the flood, ends it and lets the
    // stream go on.
    void flood(const std::function<void()>& meanwhile)
    {
        std::filesystem::create_directories(folder_ / "exchanged-one");
        std::filesystem::create_directories(folder_ / "exchanged-two");
        {
            const testsupport::EntrySwapper swapper(folder_ / "exchanged-one", folder_ / "exchanged-two");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            meanwhile();
        }
        release();
    }

private:
    void release()
    {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = true;
    FileWatcher watcher_;
};
