#pragma once

#include "Platform/Sparkle/BundleReplacement.h"

#include <optional>
#include <string>

namespace platform {

// Unpacks the release archive `archive` into the new folder `folder` and finds in it
// the "*.app" that may replace the application of `identifier` (releaseBundleProblem):
// an archive that lists more members than `limits` allows, or would unpack to more
// bytes, is refused before anything is written. Why there is no such release, or
// none, with its path in `bundle`.
std::optional<std::string> unpackRelease(const std::string& archive, const std::string& folder,
                                         const std::string& identifier, const ReleaseLimits& limits,
                                         std::string& bundle);

} // namespace platform
