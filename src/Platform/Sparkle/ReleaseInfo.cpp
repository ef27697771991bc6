#include "Platform/Sparkle/ReleaseInfo.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Sparkle/Appcast.h"
#include "Platform/Tools/ZipExtraction.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The most the Info.plists of a release (nested bundles' included) unpack to.
constexpr std::uint64_t maximumInfoBytes = 16 << 20;

// The "CFBundleVersion" of the unpacked "<name>.app" at `bundle` when it is a copy
// of the application of `identifier`, its folders and Info.plist no links; none when
// it is not.
std::optional<std::string> versionOfCopy(const fs::path& bundle, const std::string& identifier)
{
    std::error_code error;
    for (const fs::path& folder : {bundle, bundle / "Contents"})
        if (fs::symlink_status(folder, error).type() != fs::file_type::directory)
            return std::nullopt;
    if (fs::symlink_status(bundle / "Contents/Info.plist", error).type() != fs::file_type::regular)
        return std::nullopt;
    const Bundle release(bundle.string());
    if (identifier.empty() || release.bundleIdentifier() != identifier)
        return std::nullopt;
    const Value* version = release.objectForInfoDictionaryKey("CFBundleVersion");
    return version && version->asText() ? *version->asText() : std::string();
}

// The verdict on the applications unpacked at the top of `folder`.
std::optional<std::string> unpackedInfoProblem(const fs::path& folder, const std::string& identifier,
                                               const std::string& installedVersion)
{
    bool copyFound = false;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != ".app")
            continue;
        const auto version = versionOfCopy(it->path(), identifier);
        if (!version)
            continue;
        if (compareVersions(*version, installedVersion) <= 0)
            return "it is not newer than the installed version " + installedVersion;
        copyFound = true;
    }
    if (!copyFound)
        return "it is not a copy of " + (identifier.empty() ? std::string("this application") : identifier);
    return std::nullopt;
}

} // namespace

std::optional<std::string> releaseInfoProblem(const std::string& archive, const std::string& folder,
                                              const std::string& identifier, const std::string& installedVersion)
{
    const UnzipResult unpacked = unzipWithinLimit(archive, {"*/Contents/Info.plist"}, folder, maximumInfoBytes);
    std::optional<std::string> problem;
    if (unpacked == UnzipResult::TooLarge)
        problem = "its Info.plist files would unpack to more than " + std::to_string(maximumInfoBytes) + " bytes";
    else if (unpacked != UnzipResult::Unpacked)
        problem = "the downloaded archive holds no application or could not be unpacked";
    else
        problem = unpackedInfoProblem(folder, identifier, installedVersion);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return problem;
}

} // namespace platform
