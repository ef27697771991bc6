#pragma once

#include <optional>
#include <string>

namespace platform {

// Why the release in the verified archive `archive` may not take the place of the
// installed application of `identifier` at `installedVersion`, judged by the
// Info.plist of each application ("<name>.app") at the top of the archive, unpacked
// alone into the new folder `folder` (removed again): none carries the identifier, or
// one that does is not newer. None when it may; the whole release is judged again
// when it is put in place.
std::optional<std::string> releaseInfoProblem(const std::string& archive, const std::string& folder,
                                              const std::string& identifier, const std::string& installedVersion);

} // namespace platform
