#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A Unix socket bound at `path`, reached through a handle of its folder (a root's
// paths may be too long for sun_path); its descriptor, -1 when it could not be
// made. The entry stays once the socket is closed.
inline int bindSocketAt(const std::filesystem::path& path)
{
    const int folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const std::string reachable = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, reachable.c_str(), sizeof(address.sun_path) - 1);
    int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket);
        socket = -1;
    }
    ::close(folder);
    return socket;
}

// A file of `size` bytes at `path` that holds `data` at each of `offsets` and holes
// everywhere else (its folders made).
inline void plantSparseFile(const std::filesystem::path& path, off_t size, const std::vector<off_t>& offsets,
                            const std::string& data)
{
    std::filesystem::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (const off_t offset : offsets)
        (void)!::pwrite(fd, data.data(), data.size(), offset);
    (void)!::ftruncate(fd, size);
    ::close(fd);
}

// The bytes at `offset` of the file at `path`, as many as `length`.
inline std::string bytesAt(const std::filesystem::path& path, off_t offset, std::size_t length)
{
    std::string bytes(length, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? ::pread(fd, bytes.data(), length, offset) : -1;
    if (fd >= 0)
        ::close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// The bytes of disk the entry at `path` takes (a link's own, not its target's).
inline std::uint64_t allocatedBytes(const std::filesystem::path& path)
{
    struct stat seen {};
    return ::lstat(path.c_str(), &seen) == 0 ? static_cast<std::uint64_t>(seen.st_blocks) * 512 : 0;
}

} // namespace testsupport
