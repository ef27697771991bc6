/*
 * Turns the verified bytes of a release archive into a release bundle on disk.
 * writeVerifiedArchive puts the bytes into a folder of the caller's. listingProblem measures the
 * archive's own listing against the limits. unpackRelease runs that check again, unpacks under a
 * byte cap and takes the first application that releaseBundleProblem accepts. Each step returns a
 * reason phrase, or none on success, so callers run them in order and stop at the first reason;
 * `archive` and `bundle` are written only when their step succeeds.
 */
#include "Platform/Sparkle/ReleaseArchive.h"

#include "Platform/Sparkle/ReleaseBundle.h"
#include "Platform/Tools/ZipExtraction.h"
#include "Platform/Tools/ZipListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The "*.app" entry of an unpacked archive that may replace the application of
// `identifier`, or why there is none.
std::optional<std::string> findReleaseBundle(const fs::path& folder, const std::string& identifier,
                                             std::string& bundle)
{
    // This reason survives only when the folder holds no ".app" entry or cannot be listed, since
    // the error_code constructor then yields an empty iteration. Each rejected bundle overwrites
    // it, so with two rejected bundles the reason given is that of the one iterated last.
    std::string problem = "the downloaded archive holds no application";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".app")
            continue;
        const auto entryProblem = releaseBundleProblem(entry.path().string(), identifier);
        // The first bundle accepted wins, and entries after it are not looked at.
        if (!entryProblem) {
            bundle = entry.path().string();
            return std::nullopt;
        }
        problem = *entryProblem;
    }
    return problem;
}

// Shared so that a refusal by the listing and a refusal while unpacking read the same.
std::string tooLargeProblem(const ReleaseLimits& limits)
{
    return "it would unpack to more than " + std::to_string(limits.bytes) + " bytes";
}

} // namespace

std::optional<std::string> writeVerifiedArchive(int folder, const std::string& folderPath,
                                                std::span<const std::uint8_t> bytes, std::string& archive)
{
    // O_EXCL fails when "release.zip" already exists, so the bytes never go into a file found
    // there. O_NOFOLLOW refuses a link, and 0600 leaves the copy readable by its owner alone.
    const int fd = ::openat(folder, "release.zip", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::unique_ptr<FILE, decltype(&std::fclose)> file(fd >= 0 ? ::fdopen(fd, "wb") : nullptr, std::fclose);
    // When fdopen succeeds, the descriptor belongs to `file` and fclose closes it. When it fails,
    // the descriptor is closed here.
    if (!file && fd >= 0)
        ::close(fd);
    // A short write or a failed flush refuses the copy.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0)
        return "the verified archive could not be written";
    archive = folderPath + "/release.zip";
    return std::nullopt;
}

std::optional<std::string> listingProblem(const std::string& archive, const ReleaseLimits& limits)
{
    const auto listed = listedTotals(archive);
    if (!listed)
        return "the downloaded archive could not be unpacked";
    // The member count is checked first, so an archive over both limits is reported by its count.
    if (listed->members > limits.members)
        return "it holds more than " + std::to_string(limits.members) + " members";
    if (listed->unpackedSize > limits.bytes)
        return tooLargeProblem(limits);
    return std::nullopt;
}

std::optional<std::string> unpackRelease(const std::string& archive, const std::string& folder,
                                         const std::string& identifier, const ReleaseLimits& limits,
                                         std::string& bundle)
{
    // The listing refuses an honest archive over the limit without unpacking it; the
    // limit holds on what is unpacked all the same.
    if (auto problem = listingProblem(archive, limits))
        return problem;
    // Any result other than Unpacked or TooLarge is reported as the general unpacking failure.
    const UnzipResult unpacking = unzipWithinLimit(archive, {}, folder, limits.bytes);
    if (unpacking == UnzipResult::TooLarge)
        return tooLargeProblem(limits);
    if (unpacking != UnzipResult::Unpacked)
        return "the downloaded archive could not be unpacked";
    return findReleaseBundle(folder, identifier, bundle);
}

} // namespace platform
