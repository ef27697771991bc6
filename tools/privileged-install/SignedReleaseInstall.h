#pragma once

#include "Platform/Sparkle/BundleReplacement.h"

#include <sys/types.h>

#include <optional>
#include <string>

// Installs, as root, the release archive `archive` of a user's download in place of
// the installed application at `installed`, only when it is the publisher's: the
// archive (a regular file of `caller` or root, reached without links) is read once
// into a stage of root's beside the application, its `signature` is checked against
// the publisher's key of the installed Info.plist, and only then is it unpacked
// there, as root, and the bundle it holds put in place (platform::UpdateStage). Why
// it was not installed, or none when it was; nothing is left of the stage either way.
std::optional<std::string> installSignedRelease(const std::string& installed, const std::string& archive,
                                                const std::string& signature, uid_t caller,
                                                const platform::ReleaseLimits& limits);
