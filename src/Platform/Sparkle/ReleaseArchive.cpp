#include "Platform/Sparkle/ReleaseArchive.h"

#include "Platform/Sparkle/ReleaseBundle.h"
#include "Platform/Tools/ZipExtraction.h"
#include "Platform/Tools/ZipListing.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The "*.app" entry of an unpacked archive that may replace the application of
// `identifier`, or why there is none.
std::optional<std::string> findReleaseBundle(const fs::path& folder, const std::string& identifier,
                                             std::string& bundle)
{
    std::string problem = "the downloaded archive holds no application";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".app")
            continue;
        const auto entryProblem = releaseBundleProblem(entry.path().string(), identifier);
        if (!entryProblem) {
            bundle = entry.path().string();
            return std::nullopt;
        }
        problem = *entryProblem;
    }
    return problem;
}

} // namespace

std::optional<std::string> unpackRelease(const std::string& archive, const std::string& folder,
                                         const std::string& identifier, const ReleaseLimits& limits,
                                         std::string& bundle)
{
    // The listing refuses an honest archive over the limit without unpacking it; the
    // limit holds on what is unpacked all the same.
    const auto listed = listedTotals(archive);
    if (listed && listed->members > limits.members)
        return "it holds more than " + std::to_string(limits.members) + " members";
    UnzipResult unpacking = UnzipResult::Failed;
    if (listed)
        unpacking = listed->unpackedSize > limits.bytes ? UnzipResult::TooLarge
                                                        : unzipWithinLimit(archive, {}, folder, limits.bytes);
    if (unpacking == UnzipResult::TooLarge)
        return "it would unpack to more than " + std::to_string(limits.bytes) + " bytes";
    if (unpacking != UnzipResult::Unpacked)
        return "the downloaded archive could not be unpacked";
    return findReleaseBundle(folder, identifier, bundle);
}

} // namespace platform
