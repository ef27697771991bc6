#include "Platform/Files/FileDataCopy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// The most one call is asked to move; the kernel moves less than 2 GiB at a time.
constexpr off_t largestMove = off_t{1} << 30;
constexpr std::size_t bufferSize = std::size_t{1} << 17;

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// The kernel cannot move bytes this way between these two files (another file
// system, a kind of file it does not take): the next way is tried.
bool wayRefused(int error)
{
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

} // namespace

std::error_code FileDataCopy::copy(int source, int target, const struct stat& seen)
{
    const off_t size = seen.st_size;
    if (size <= 0)
        return {};
    if (seen.st_blocks * 512 >= size) // every byte allocated: no hole to keep
        return copyRange(source, target, 0, size);
    off_t data = ::lseek(source, 0, SEEK_DATA);
    while (data >= 0 && data < size) {
        const off_t hole = ::lseek(source, data, SEEK_HOLE);
        if (hole < 0)
            return lastError();
        if (const auto error = copyRange(source, target, data, std::min(hole, size) - data))
            return error;
        data = ::lseek(source, std::max(hole, data + 1), SEEK_DATA);
    }
    if (data < 0 && errno != ENXIO) // ENXIO: no data after the last hole
        return lastError();
    return ::ftruncate(target, size) == 0 ? std::error_code() : lastError();
}

std::error_code FileDataCopy::copyRange(int source, int target, off_t offset, off_t length)
{
    while (length > 0) {
        const ssize_t moved = moveOnce(source, target, offset, static_cast<std::size_t>(std::min(length, largestMove)));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0 && way_ != Way::readAndWrite && wayRefused(errno)) {
            way_ = way_ == Way::copyFileRange ? Way::sendFile : Way::readAndWrite;
            continue;
        }
        if (moved < 0)
            return lastError();
        if (moved == 0) // the source was cut short meanwhile
            return {};
        offset += moved;
        length -= moved;
    }
    return {};
}

ssize_t FileDataCopy::moveOnce(int source, int target, off_t offset, std::size_t length)
{
    if (way_ == Way::copyFileRange) {
        loff_t from = offset;
        loff_t to = offset;
        return ::copy_file_range(source, &from, target, &to, length, 0);
    }
    if (way_ == Way::sendFile) {
        off_t from = offset;
        return ::lseek(target, offset, SEEK_SET) < 0 ? -1 : ::sendfile(target, source, &from, length);
    }
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize);
    const ssize_t read = ::pread(source, buffer_.get(), std::min(length, bufferSize), offset);
    for (ssize_t written = 0; written < read;) {
        const ssize_t put = ::pwrite(target, buffer_.get() + written, static_cast<std::size_t>(read - written),
                                     offset + written);
        if (put < 0 && errno != EINTR)
            return -1;
        written += std::max<ssize_t>(put, 0);
    }
    return read;
}

} // namespace platform
