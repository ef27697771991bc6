/*
 * Replaces an installed application bundle with a downloaded release, working on folder
 * descriptors opened without following links. UpdateStage::beside opens the bundle and its parent
 * folder, reads the installed Info.plist, clears stages that killed installs left behind, and
 * makes a new private stage folder beside the bundle. install copies the release into the stage as
 * "new.app" under strict copy rules, checks that copy, and swaps it with the installed bundle in
 * one rename, so the old bundle ends up in the stage. The destructor removes the stage with
 * whatever it then holds. replaceBundleWithRelease runs these steps in that order for a path pair.
 */
#include "Platform/Sparkle/BundleReplacement.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Files/FileRead.h"
#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/FolderEntries.h"
#include "Platform/Files/TreeCopy.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/Sparkle/Appcast.h"
#include "Platform/Sparkle/ReleaseBundle.h"
#include "Platform/Values/PropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace platform {

namespace {

// Deeper than any bundle nests; a release deeper than this is refused.
constexpr int maximumDepth = 64;
// The largest Info.plist read of the installed application.
constexpr std::size_t maximumInfoSize = 1 << 20;
// The most stages of killed installs removed before a new one is made.
constexpr std::size_t maximumStaleStages = 16;

// Reads errno, so it has to be called right after the failing call, before anything else can
// change errno.
std::string lastErrorText()
{
    return std::error_code(errno, std::generic_category()).message();
}

Descriptor openEntry(int folder, const std::string& name, int flags)
{
    // O_NOFOLLOW makes the open fail when the last name is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs the process starts.
    return Descriptor(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

// Why the release's copy failed, said of an update.
std::string copyProblem(const TreeCopyFailure& failure)
{
    // The entry "." is the release's own top folder.
    const std::string entry = failure.entry == "." ? "the release" : "\u201c" + failure.entry + "\u201d";
    // Errors of other categories, such as system errors, are reported with their own message.
    if (failure.error.category() != treeCopyCategory())
        return entry + " could not be copied: " + failure.error.message();
    switch (static_cast<TreeCopyError>(failure.error.value())) {
    case TreeCopyError::notOwned:
        return entry + " does not belong to the user who downloaded it";
    case TreeCopyError::tooManyBytes:
        return "it holds more bytes than an update may";
    case TreeCopyError::tooManyMembers:
        return "it holds more members than an update may";
    case TreeCopyError::tooDeep:
        return "its folders nest deeper than " + std::to_string(maximumDepth);
    case TreeCopyError::otherFileSystem:
        return entry + " lies on another file system";
    case TreeCopyError::notFileOrFolder:
        // notFileOrFolder breaks out to the line after the switch, which also covers any value
        // outside the listed cases.
        break;
    }
    return entry + " is a link or no file or folder";
}

// The installed application's Contents/Info.plist, read on descriptors; empty when
// there is none.
Dictionary installedInfo(int bundle)
{
    // O_NONBLOCK keeps the open from waiting when Info.plist is a FIFO; the fstat check then
    // refuses anything but a regular file before any read.
    const Descriptor contents = openEntry(bundle, "Contents", O_PATH | O_DIRECTORY);
    const Descriptor info = contents ? openEntry(contents.get(), "Info.plist", O_RDONLY | O_NONBLOCK) : Descriptor();
    struct stat seen {};
    std::vector<std::uint8_t> bytes;
    // Any failure yields an empty dictionary, which beside reports as an application that names no
    // identifier.
    if (!info || ::fstat(info.get(), &seen) != 0 || !S_ISREG(seen.st_mode) ||
        !readOpenFile(info.get(), "Info.plist", bytes, maximumInfoSize))
        return {};
    const auto plist = parsePropertyList(bytes);
    const Dictionary* values = plist ? plist->asDictionary() : nullptr;
    return values ? *values : Dictionary();
}

std::string infoText(const Dictionary& info, const char* key)
{
    const auto found = info.find(key);
    return found != info.end() && found->second.asText() ? *found->second.asText() : std::string();
}

// A new folder of the caller's, only the caller's, in `folder`: its name.
std::optional<std::string> makeStage(int folder, const std::string& prefix)
{
    // Names are random; mkdirat fails with EEXIST when one is taken, and up to 100 are tried. Mode
    // 0700, which the umask can only narrow, keeps the folder the caller's alone.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + std::to_string(random());
        if (::mkdirat(folder, name.c_str(), 0700) == 0)
            return name;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Removes the stages named with `prefix` that installs killed before their end left
// in `folder`.
void removeStaleStages(int folder, const std::string& prefix)
{
    // At most 16 stale stages are removed per call, any more are left to later installs; removal
    // failures are ignored.
    auto entries = FolderEntries::open(openEntry(folder, ".", O_RDONLY | O_DIRECTORY));
    std::vector<std::string> stale;
    while (entries && stale.size() < maximumStaleStages) {
        const auto entry = entries->next();
        if (!entry)
            break;
        if (entry->name.starts_with(prefix))
            stale.emplace_back(entry->name);
    }
    // Names are collected first and removed afterwards, so removals do not disturb the folder
    // scan.
    for (const std::string& name : stale)
        (void)removeTree(folder, name);
}

std::string descriptorPath(int fd, const std::string& name)
{
    // The /proc/self/fd path lets functions that take paths reach the entry inside the folder this
    // descriptor holds open, even if that folder's own path changes.
    return "/proc/self/fd/" + std::to_string(fd) + "/" + name;
}

// Why the staged copy "new.app" may not take the place of the installed application.
std::optional<std::string> stagedCopyProblem(int stage, const Dictionary& installed)
{
    const std::string copy = descriptorPath(stage, "new.app");
    // The copy is checked first with the installed identifier; then its CFBundleVersion must be
    // strictly newer: installed "42" refuses a release of "42" and takes "43". An installed bundle
    // without a version compares as empty, so any non-empty release version counts as newer.
    if (auto problem = releaseBundleProblem(copy, infoText(installed, "CFBundleIdentifier")))
        return problem;
    const Bundle release(copy);
    const Value* version = release.objectForInfoDictionaryKey("CFBundleVersion");
    const std::string installedVersion = infoText(installed, "CFBundleVersion");
    if (!version || !version->asText() || compareVersions(*version->asText(), installedVersion) <= 0)
        return "it is not newer than the installed version " + installedVersion;
    return std::nullopt;
}

// Copies the release into the stage as "new.app": only its files and folders, each
// the user's, none writable by others or setuid.
std::optional<std::string> copyRelease(int stage, int release, uid_t owner, const ReleaseLimits& limits)
{
    // Only files and folders are copied, mode bits are masked to 0755 so no group or other write
    // bits and no setuid bits survive, and the owner, byte, member and depth limits are enforced
    // during the copy.
    const TreeCopyRules rules{.filesAndFoldersOnly = true,
                              .keepsOwnersAndTimes = false,
                              .keptModeBits = 0755,
                              .owner = owner,
                              .maximumBytes = limits.bytes,
                              .maximumMembers = limits.members,
                              .maximumDepth = maximumDepth};
    if (const auto failure = copyTree(release, ".", stage, "new.app", rules))
        return copyProblem(*failure);
    return std::nullopt;
}

} // namespace

std::variant<UpdateStage, std::string> UpdateStage::beside(const std::string& installed)
{
    std::error_code error;
    ItemPlace target = openItemPlace(installed, error);
    // Without the parent folder there is no bundle descriptor, and the same refusal below covers
    // both cases.
    Descriptor bundle = target.folder ? openEntry(target.folder.get(), target.name, O_PATH | O_DIRECTORY)
                                      : Descriptor();
    if (!bundle)
        return "the installed application is a link, no folder or out of reach";
    Dictionary info = installedInfo(bundle.get());
    if (infoText(info, "CFBundleIdentifier").empty())
        return "the installed application names no identifier";
    // The leading dot hides the stages, and the installed name in the prefix keeps the stages of
    // different applications in one folder apart.
    const std::string prefix = "." + target.name + ".update.";
    removeStaleStages(target.folder.get(), prefix);
    const auto name = makeStage(target.folder.get(), prefix);
    Descriptor stage = name ? openEntry(target.folder.get(), *name, O_PATH | O_DIRECTORY) : Descriptor();
    if (!stage)
        return "no folder for the update could be made beside the application: " + lastErrorText();
    UpdateStage made;
    made.place_ = std::move(target.folder);
    made.installedName_ = std::move(target.name);
    made.stage_ = std::move(stage);
    made.name_ = *name;
    // The path is built from the text path given, not from the descriptor.
    made.path_ = (std::filesystem::path(installed).parent_path() / *name).string();
    made.installedInfo_ = std::move(info);
    return made;
}

std::string UpdateStage::installedText(const char* key) const
{
    return infoText(installedInfo_, key);
}

UpdateStage::~UpdateStage()
{
    // This runs after success and after refusal alike: after the exchange the stage's "new.app" is
    // the old bundle, after a refusal it is the rejected copy, and the whole stage folder is
    // removed.
    if (place_)
        (void)removeTree(place_.get(), name_); // the old bundle, or the refused copy
}

std::optional<std::string> UpdateStage::install(int release, uid_t owner, const ReleaseLimits& limits)
{
    // The copy is checked rather than the release itself, so the checked files are exactly those
    // swapped in.
    if (auto problem = copyRelease(stage_.get(), release, owner, limits))
        return problem;
    if (auto problem = stagedCopyProblem(stage_.get(), installedInfo_))
        return problem;
    // RENAME_EXCHANGE swaps both names in one step, so the installed name never goes missing; when
    // it fails, the installed bundle stays as it was.
    if (::renameat2(stage_.get(), "new.app", place_.get(), installedName_.c_str(), RENAME_EXCHANGE) != 0)
        return "the application could not be replaced: " + lastErrorText();
    return std::nullopt;
}

std::optional<std::string> replaceBundleWithRelease(const std::string& installed, const std::string& release,
                                                    uid_t owner, const ReleaseLimits& limits)
{
    // The stage is made before the release is opened; on every return after this point the stage's
    // destructor clears it.
    auto made = UpdateStage::beside(installed);
    if (auto* problem = std::get_if<std::string>(&made))
        return *problem;
    std::error_code error;
    const ItemPlace source = openItemPlace(release, error);
    const Descriptor releaseFolder =
        source.folder ? openEntry(source.folder.get(), source.name, O_PATH | O_DIRECTORY) : Descriptor();
    // A release that is a symbolic link is refused here, because its last name is opened with
    // O_NOFOLLOW.
    if (!releaseFolder)
        return "the release is a link, no folder or out of reach";
    return std::get<UpdateStage>(made).install(releaseFolder.get(), owner, limits);
}

} // namespace platform
