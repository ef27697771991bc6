/*
 * Installs a user's release archive as root only after its signature verifies. The steps run in a
 * fixed order: read the archive into memory, make a stage beside the installed application, check
 * the signature against the key of the installed Info.plist, write the verified bytes into the
 * stage, then unpack and install from there. Each step returns a reason and stops the chain, so
 * nothing is unpacked from bytes that failed the check, and the bytes checked are the very bytes
 * written, since the user's file is read only once.
 */
#include "SignedReleaseInstall.h"

#include "Platform/Files/FileRead.h"
#include "Platform/Sparkle/ReleaseArchive.h"
#include "Platform/Sparkle/ReleaseSignature.h"
#include "Platform/Sparkle/SUUpdater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <variant>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes of the archive at `path`, read on descriptors: a regular file of
// `caller` or root, no larger than a release may be; or why not.
std::optional<std::string> readArchive(const std::string& path, uid_t caller, Bytes& bytes)
{
    std::error_code error;
    const platform::ItemPlace place = platform::openItemPlace(path, error);
    // O_NOFOLLOW refuses a final link, and O_NONBLOCK keeps a FIFO placed there from blocking the
    // open before fstat rejects it.
    const platform::Descriptor file(
        place.folder ? ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                     : -1);
    struct stat seen {};
    // A place that could not be opened gives -1 and lands here too.
    if (!file || ::fstat(file.get(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return "the release is no archive (a regular file reached without links)";
    if (seen.st_uid != caller && seen.st_uid != 0)
        return "the release archive does not belong to the user who asked";
    // The size is checked before reading, and the same limit is passed to the read.
    if (static_cast<std::uint64_t>(seen.st_size) > platform::SUUpdater::maximumUpdateSize)
        return "the release archive is larger than " + std::to_string(platform::SUUpdater::maximumUpdateSize) + " bytes";
    if (!platform::readOpenFile(file.get(), path, bytes, platform::SUUpdater::maximumUpdateSize))
        return "the release archive could not be read";
    return std::nullopt;
}

// Unpacks the staged archive in the stage and puts the bundle it holds in place.
std::optional<std::string> installFromStage(platform::UpdateStage& stage, const std::string& archive,
                                            const platform::ReleaseLimits& limits)
{
    std::string bundle;
    const std::string unpacked = stage.path() + "/unpacked";
    // Unpacks into "unpacked" inside the stage, passing the installed application's identifier;
    // `bundle` receives the path of the bundle found.
    if (auto problem = unpackRelease(archive, unpacked, stage.installedText("CFBundleIdentifier"),
                                     limits, bundle))
        return problem;
    // Only the bundle's last name is kept and reopened relative to the stage's descriptor, so it
    // is resolved inside the stage.
    const std::string inStage = "unpacked/" + std::filesystem::path(bundle).filename().string();
    const platform::Descriptor release(
        ::openat(stage.folder(), inStage.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!release)
        return std::string("the unpacked release could not be opened");
    return stage.install(release.get(), 0, limits);
}

} // namespace

std::optional<std::string> installSignedRelease(const std::string& installed, const std::string& archive,
                                                const std::string& signature, uid_t caller,
                                                const platform::ReleaseLimits& limits)
{
    Bytes bytes;
    if (auto problem = readArchive(archive, caller, bytes))
        return problem;
    auto made = platform::UpdateStage::beside(installed);
    if (auto* problem = std::get_if<std::string>(&made))
        return *problem;
    auto& stage = std::get<platform::UpdateStage>(made);
    // The key comes from the installed Info.plist, never from the archive itself.
    const std::string key = stage.installedText(platform::publicEDKeyInfoKey);
    if (auto problem = platform::releaseSignatureProblem(bytes, key, signature))
        return problem;
    std::string staged;
    // The verified bytes in memory, not the user's file, are written into the stage; `staged`
    // receives their path there.
    if (auto problem = platform::writeVerifiedArchive(stage.folder(), stage.path(), bytes, staged))
        return problem;
    return installFromStage(stage, staged, limits);
}
