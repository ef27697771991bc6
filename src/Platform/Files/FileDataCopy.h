#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <system_error>

namespace platform {

// Copies the data of open regular files, holes kept as holes: only the ranges that
// hold data are copied (SEEK_DATA / SEEK_HOLE), so a sparse file takes no more
// blocks in its copy than in itself. The kernel moves the bytes where it can
// (copy_file_range, then sendfile), else they are read and written; the way that
// worked is kept for the next file, as files of one walk share their file systems.
class FileDataCopy {
public:
    // Copies the first `seen.st_size` bytes of `source` (whose fstat is `seen`) into
    // the empty file `target`; what the source grows by meanwhile is left out.
    [[nodiscard]] std::error_code copy(int source, int target, const struct stat& seen);

private:
    enum class Way { copyFileRange, sendFile, readAndWrite };

    std::error_code copyRange(int source, int target, off_t offset, off_t length);
    // Bytes moved at `offset`: 0 at the source's end, -1 with errno at a failure.
    ssize_t moveOnce(int source, int target, off_t offset, std::size_t length);

    Way way_ = Way::copyFileRange;
    std::unique_ptr<char[]> buffer_; // for reads and writes, made at the first
};

} // namespace platform
