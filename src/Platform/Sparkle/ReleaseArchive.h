#pragma once

#include "Platform/Sparkle/BundleReplacement.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// Writes the verified bytes of a release archive, once, as the new file "release.zip"
// of the new folder open as `folder` (at `folderPath`), a folder of the caller's
// alone: what is looked at and unpacked from then on is that copy, never the file the
// bytes were read from. The copy's path, or why it could not be written.
std::optional<std::string> writeVerifiedArchive(int folder, const std::string& folderPath,
                                                std::span<const std::uint8_t> bytes, std::string& archive);

// Why the archive's own listing refuses it, unread: it cannot be listed, or lists
// more members or more unpacked bytes than `limits` allow; none when it does not.
std::optional<std::string> listingProblem(const std::string& archive, const ReleaseLimits& limits);

// Unpacks the release archive `archive` into the new folder `folder` and finds in it
// the "*.app" that may replace the application of `identifier` (releaseBundleProblem):
// an archive its listing refuses (listingProblem), or one that would unpack to more
// bytes than `limits` allow, is refused before anything is written. Why there is no such release, or
// none, with its path in `bundle`.
std::optional<std::string> unpackRelease(const std::string& archive, const std::string& folder,
                                         const std::string& identifier, const ReleaseLimits& limits,
                                         std::string& bundle);

} // namespace platform
