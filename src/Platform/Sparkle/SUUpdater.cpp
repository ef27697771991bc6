/*
 * Checks an application's update feed, downloads a newer release, verifies and unpacks it, and
 * installs it when the application quits. A check starts from the daily timer, a background call
 * or the user. check() reads the feed on a global queue, and finishCheck() on the main queue
 * either asks the user or calls download(). download() runs fetchRelease() on a global queue, and
 * finishDownload() keeps the result for installUpdatesIfAvailable(). Every callback holds a weak
 * pointer to alive_, so none reaches a destroyed updater. checkGeneration_ drops feed results that
 * a later check or a cancel made stale, and inProgress_ keeps one check or download at a time.
 */
#include "Platform/Sparkle/SUUpdater.h"

#include "Platform/Authorization/Authorization.h"
#include "Platform/Authorization/Elevation.h"
#include "Platform/Authorization/ProcessUser.h"
#include "Platform/Root/PlatformRoot.h"
#include "Platform/Sparkle/BundleReplacement.h"
#include "Platform/Files/FileRead.h"
#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Sparkle/ReleaseArchive.h"
#include "Platform/Sparkle/ReleaseInfo.h"
#include "Platform/Sparkle/ReleaseSignature.h"
#include "Platform/Sparkle/UpdateTransfer.h"
#include "Platform/Tools/ToolPaths.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

// The delegate's hooks do nothing by default, so a delegate overrides only the ones it needs.
void SUUpdaterDelegate::updaterWillDownloadUpdate(SUUpdater&, const SUAppcastItem&, const std::string&) {}
void SUUpdaterDelegate::updaterDidDownloadUpdate(SUUpdater&, const SUAppcastItem&) {}
void SUUpdaterDelegate::updaterDidAbortWithError(SUUpdater&, const SUError&) {}
void SUUpdaterDelegate::updaterDidNotFindUpdate(SUUpdater&) {}

namespace {

constexpr auto dailyCheck = std::chrono::hours(24);
// The largest feed and release taken from the server (a feed is kilobytes).
constexpr std::size_t maximumFeedSize = 4 * 1024 * 1024;
// Atomic because fetchRelease() reads it on a download thread while
// setMaximumUnpackedUpdateSizeForTesting() may store it from another.
std::atomic<std::uint64_t> unpackedUpdateLimit = SUUpdater::maximumUnpackedUpdateSize;
// How often a download tells its progress to the main queue.
constexpr auto progressInterval = std::chrono::milliseconds(100);

// A function-local static, so every updater shares one factory, which setUserDriverFactory()
// replaces.
SUUserDriverFactory& userDriverFactory()
{
    static SUUserDriverFactory factory;
    return factory;
}

// Empty for a missing key or a value without text, so callers test emptiness alone.
std::string infoText(const Bundle& bundle, const char* key)
{
    const Value* value = bundle.objectForInfoDictionaryKey(key);
    return value && value->asText() ? *value->asText() : std::string();
}

// mkdtemp replaces the trailing "XXXXXX" with unique characters and creates the folder, for
// example "Update.XXXXXX" becomes "Update." followed by six characters. An error from
// create_directories is ignored here: mkdtemp then fails and the result is empty.
std::string makeTemporaryFolder(const fs::path& parent, const std::string& prefix)
{
    std::error_code error;
    fs::create_directories(parent, error);
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A release that is not installed: one line on standard output, and the error.
SUError refusedRelease(const std::string& problem)
{
    SUError refusal{"The update was not installed: " + problem + ".", true};
    // Flushed at once, so the line is out even when the process ends right after, as it does when
    // an install runs at exit.
    std::cout << (refusal.message + '\n') << std::flush;
    return refusal;
}

// Removes the download folder ("Update.*") of a release archive, with everything in it.
void removeDownloadOf(const std::string& archive)
{
    std::error_code ignored;
    // The archive is always "<folder>/release.zip", so its parent is the whole "Update.*" folder,
    // download and unpacked copy included.
    fs::remove_all(fs::path(archive).parent_path(), ignored);
}

// The newer release the feed offers, or why the feed gave none.
std::optional<SUError> readFeed(const std::string& feed, const std::string& current, std::optional<SUAppcastItem>& newer)
{
    std::string text;
    const TransferResult fetched = fetchText(feed, maximumFeedSize, text);
    if (fetched == TransferResult::TooLarge)
        return SUError{"The update feed is larger than " + std::to_string(maximumFeedSize) + " bytes: " + feed};
    if (fetched != TransferResult::Received || !isAppcast(text))
        return SUError{"The update feed could not be read: " + feed};
    const auto newest = newestAppcastItem(text);
    // Only a strictly newer version counts. A feed whose newest item equals the installed version
    // leaves `newer` empty and reads as no update.
    if (newest && compareVersions(newest->versionString, current) > 0)
        newer = newest;
    return std::nullopt;
}

// What a download needs to know of the installed application.
struct DownloadTarget {
    std::string folder;           // the new folder it is downloaded into
    std::string identifier;       // of the installed application
    std::string installedVersion; // its "CFBundleVersion"
    std::string publicKey;        // the publisher's key, from the installed Info.plist
    bool unpack;                  // false where the raised install tool unpacks it
};

// Writes the downloaded archive's bytes, once their signature verifies, into the
// download folder as its verified copy: the copy's path, or why the archive is no
// release of the installed application's publisher.
std::optional<SUError> keepVerifiedCopy(const std::string& downloaded, const SUAppcastItem& item,
                                        const DownloadTarget& target, std::string& archive)
{
    std::vector<std::uint8_t> bytes;
    // At most maximumUpdateSize bytes are read, and the same bytes are then verified and written.
    if (!readWholeFile(downloaded, bytes, SUUpdater::maximumUpdateSize))
        return refusedRelease("the downloaded archive could not be read");
    // The bytes verified are the bytes written to "release.zip", so a later change to "update.zip"
    // cannot reach what is listed or unpacked.
    if (const auto problem = releaseSignatureProblem(bytes, target.publicKey, item.edSignature))
        return refusedRelease(*problem);
    const Descriptor folder(::open(target.folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (const auto problem = writeVerifiedArchive(folder.get(), target.folder, bytes, archive))
        return refusedRelease(*problem);
    std::error_code ignored;
    // The raw download goes only once its verified copy exists. On any refusal the caller removes
    // the whole folder instead.
    fs::remove(downloaded, ignored);
    return std::nullopt;
}

// Downloads the release into the target's folder, checks its signature, keeps the
// verified copy (the archive) and, once its listing is within the limits and its
// Info.plist shows a newer copy of the installed application, unpacks that copy when
// asked: the bundle it holds, or why not.
std::optional<SUError> fetchRelease(const SUAppcastItem& item, const DownloadTarget& target,
                                    const TransferObserver& observer, std::string& archive, std::string& bundle)
{
    const std::string downloaded = target.folder + "/update.zip";
    // An empty folder, when the identifier gives no cache folder or mkdtemp failed, counts as a
    // failed download.
    const TransferResult received =
        target.folder.empty() ? TransferResult::Failed
                              : downloadFile(item.fileURL, downloaded, SUUpdater::maximumUpdateSize, observer);
    if (received == TransferResult::TooLarge)
        return SUError{"The update is larger than " + std::to_string(SUUpdater::maximumUpdateSize) +
                           " bytes: " + item.fileURL,
                       true};
    if (received != TransferResult::Received)
        return SUError{"The update could not be downloaded: " + item.fileURL};
    if (auto refusal = keepVerifiedCopy(downloaded, item, target, archive))
        return refusal;
    const ReleaseLimits limits{unpackedUpdateLimit, SUUpdater::maximumUpdateMembers};
    // The checks go from cheap to costly: the listing unpacks nothing, the Info.plist check
    // unpacks only Info.plists into "info" and removes them, and the full unpack into "unpacked"
    // comes last.
    if (const auto problem = listingProblem(archive, limits))
        return refusedRelease(*problem);
    if (const auto problem =
            releaseInfoProblem(archive, target.folder + "/info", target.identifier, target.installedVersion))
        return refusedRelease(*problem);
    // On the administrator route the archive is kept as it is and `bundle` stays empty, which
    // installUpdatesIfAvailable() reads as "for the raised tool".
    if (!target.unpack)
        return std::nullopt;
    if (const auto problem = unpackRelease(archive, target.folder + "/unpacked", target.identifier, limits, bundle))
        return refusedRelease(*problem);
    return std::nullopt;
}

// The bundle's raised install tool, taken only from where this program started.
std::string installTool()
{
    return (standInToolFolder() / "privileged-install").string();
}

// What tells one offered release from another: its version, address and signature.
std::string releaseKey(const SUAppcastItem& item)
{
    // The three fields are joined with newlines, so a release whose version, address or signature
    // changed gets a new key and is offered again after an earlier refusal.
    return item.versionString + '\n' + item.fileURL + '\n' + item.edSignature;
}

// A release that nobody here can install: said instead of downloading it.
SUError administratorOnly(const SUAppcastItem& item)
{
    // The display version is preferred, and the build version is the fallback when it is empty.
    const std::string& version = item.displayVersionString.empty() ? item.versionString : item.displayVersionString;
    return {"Version " + version + " can only be installed by an administrator.", true, true};
}

// Whether the authorisation agent (the dialog) gives an administrator's rights to
// install the release in place of `bundle`.
bool administratorAllowsInstalling(const fs::path& bundle)
{
    // Returns false when no authorization can be made. Once one is made, it is freed before
    // returning on every path.
    AuthorizationRef authorization = nullptr;
    if (AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization) != errAuthorizationSuccess)
        return false;
    const AuthorizationRights rights{{"system.privilege.admin", {}, 0}};
    const AuthorizationEnvironment environment{
        {kAuthorizationEnvironmentPrompt,
         "Installing the new version of \u201c" + bundle.stem().string() + "\u201d needs an administrator\u2019s rights.", 0}};
    // The interaction flag lets the agent show its dialog with the prompt above, and
    // pre-authorizing gets the right now, so the user answers before the tool runs. Only a
    // successful copy of the right counts as given.
    const bool granted =
        AuthorizationCopyRights(authorization, &rights, &environment,
                                kAuthorizationFlagInteractionAllowed | kAuthorizationFlagExtendRights |
                                    kAuthorizationFlagPreAuthorize,
                                nullptr) == errAuthorizationSuccess;
    AuthorizationFree(authorization, kAuthorizationFlagDefaults);
    return granted;
}

// The updater's own folder of downloads, "~/Library/Caches/<identifier>"; empty for an
// identifier that is no single folder name.
fs::path downloadsFolder(const std::string& identifier)
{
    // Each rejected identifier could leave the "Caches" folder or name it itself. For example
    // "x.y" gives "~/Library/Caches/x.y", and "../x" gives an empty path, so nothing is
    // downloaded.
    if (identifier.empty() || identifier == "." || identifier == ".." || identifier.find('/') != std::string::npos)
        return {};
    return fs::path(homeDirectory()) / "Library/Caches" / identifier;
}

// Installs, as the process exits, the releases of updaters whose application never
// quit (a lost display ends the process through exit()).
void installAtExit(std::weak_ptr<SUUpdater*> updater)
{
    // The list, the process id and the one registration with atexit are made on the first call.
    // Weak pointers let destroyed updaters be skipped.
    static std::vector<std::weak_ptr<SUUpdater*>> waiting;
    static const pid_t process = ::getpid();
    [[maybe_unused]] static const int registered = std::atexit([] {
        // A forked child that runs exit handlers does not install.
        if (::getpid() != process)
            return;
        for (const auto& each : waiting)
            if (const auto self = each.lock())
                (*self)->installUpdatesIfAvailable();
    });
    // When aboutToQuit has already installed, the handler finds no kept archive and
    // installUpdatesIfAvailable() returns at once, so running both is harmless.
    waiting.push_back(std::move(updater));
}

} // namespace

void SUUpdater::setUserDriverFactory(SUUserDriverFactory factory)
{
    // Updaters that already made their driver keep it, since userDriver_ is made only once.
    userDriverFactory() = std::move(factory);
}

void SUUpdater::setMaximumUnpackedUpdateSizeForTesting(std::uint64_t size)
{
    unpackedUpdateLimit = size;
}

SUUpdater* SUUpdater::initForBundle(const Bundle& bundle)
{
    // One updater per bundle path, kept for the program's life. A null result from create() is
    // stored too, and since the slot stays empty, the next call tries again.
    static std::map<std::string, std::unique_ptr<SUUpdater>> updaters;
    auto& slot = updaters[bundle.bundlePath()];
    if (!slot) {
        slot = create(bundle);
        // Stale download folders are removed only when an updater is first made.
        if (slot)
            slot->removeStaleDownloads();
    }
    return slot.get();
}

std::unique_ptr<SUUpdater> SUUpdater::create(const Bundle& bundle)
{
    // A bundle without "SUFeedURL" gets no updater.
    if (infoText(bundle, "SUFeedURL").empty())
        return nullptr;
    return std::unique_ptr<SUUpdater>(new SUUpdater(bundle));
}

SUUpdater::SUUpdater(const Bundle& bundle)
    : bundlePath_(bundle.bundlePath())
    , bundleIdentifier_(bundle.bundleIdentifier().value_or(""))
    , alive_(std::make_shared<SUUpdater*>(this))
{
}

SUUpdater::~SUUpdater() = default;

void SUUpdater::setAutomaticallyChecksForUpdates(bool automaticallyChecks)
{
    // Turning checks on while the timer exists keeps that timer, so its 24-hour period is not
    // restarted.
    if (!automaticallyChecks)
        schedule_.reset();
    else if (!schedule_)
        schedule_ = std::make_unique<dispatch::RepeatingTimer>(dailyCheck, [this] { checkForUpdatesInBackground(); });
}

void SUUpdater::setAutomaticallyDownloadsUpdates(bool automaticallyDownloads)
{
    automaticallyDownloads_ = automaticallyDownloads;
}

void SUUpdater::checkForUpdatesInBackground()
{
    // A background check downloads only when automatic downloads are on.
    check(automaticallyDownloads_);
}

void SUUpdater::checkForUpdates(const void*)
{
    // The driver is made once, on the first user check that finds a factory.
    if (!userDriver_ && userDriverFactory())
        userDriver_ = userDriverFactory()();
    // Without a driver the check runs silently and never downloads.
    if (!userDriver_) { // no windows to ask the user with
        check(false);
        return;
    }
    if (userSession_) {
        userDriver_->bringToFront();
        return;
    }
    // A release kept on disk is shown as ready instead of checking again. One whose archive has
    // vanished is forgotten first, so checking goes ahead.
    forgetVanishedRelease();
    if (!downloaded_.archive.empty()) {
        userDriver_->showReadyToInstallOnQuit(downloadedItem_);
        return;
    }
    userSession_ = true;
    // A background download already under way is joined: with userSession_ now set,
    // finishDownload() reports to the user.
    if (cancelDownload_) { // a background download under way
        showDownloadProgress();
        return;
    }
    // Cancelling raises checkGeneration_, so the pending feed result no longer matches and is
    // dropped, and it clears inProgress_, so a new check can start.
    userDriver_->showCheckingForUpdates([alive = std::weak_ptr(alive_)] {
        if (const auto self = alive.lock()) {
            ++(*self)->checkGeneration_;
            (*self)->endUserCheck();
        }
    });
    check(false);
}

void SUUpdater::check(bool download)
{
    // inProgress_ stays true from here until finishCheck() stops or finishDownload() ends the
    // download it began.
    if (inProgress_)
        return;
    inProgress_ = true;
    const std::uint64_t generation = ++checkGeneration_;
    std::weak_ptr<SUUpdater*> alive = alive_;
    // The bundle as it is now: its Info.plist may have changed since the last check.
    const Bundle installed(bundlePath_);
    dispatch::asyncGlobal([alive, download, generation, feed = infoText(installed, "SUFeedURL"),
                           current = infoText(installed, "CFBundleVersion")] {
        std::optional<SUAppcastItem> newer;
        const std::optional<SUError> error = readFeed(feed, current, newer);
        dispatch::asyncMain([alive, newer, download, generation, error] {
            // A result is applied only while the updater exists and no later check or cancel
            // changed the generation.
            if (const auto self = alive.lock(); self && (*self)->checkGeneration_ == generation)
                (*self)->finishCheck(newer, download, error);
        });
    });
}

void SUUpdater::finishCheck(std::optional<SUAppcastItem> newer, bool download, std::optional<SUError> error)
{
    found_ = newer;
    if (userSession_) {
        finishUserCheck(newer, error);
        return;
    }
    // This filter applies only to background checks; a user session returns above and sees the
    // release again.
    if (newer && notInstalled_.contains(releaseKey(*newer))) // asked for once in this run, and not installed
        newer.reset();
    // A release found with no download asked for calls no delegate hook: only an error or no
    // release at all is reported.
    if (error || !newer || !download) {
        inProgress_ = false;
        if (error && delegate_)
            delegate_->updaterDidAbortWithError(*this, *error);
        else if (!newer && delegate_)
            delegate_->updaterDidNotFindUpdate(*this);
        return;
    }
    // The route is judged before downloading, so no bytes are fetched for a release this process
    // could not install.
    if (installRoute() == InstallRoute::none) { // nothing is downloaded that cannot be installed
        inProgress_ = false;
        std::cout << (administratorOnly(*newer).message + '\n') << std::flush;
        return;
    }
    // Marks this download as the delegate's, so finishDownload() reports to it; a download the
    // user chose leaves the flag clear.
    downloadForDelegate_ = true;
    if (delegate_)
        delegate_->updaterWillDownloadUpdate(*this, *newer, newer->fileURL);
    this->download(*newer);
}

// The user is told the result; a found release waits for the user's choice.
void SUUpdater::finishUserCheck(const std::optional<SUAppcastItem>& newer, const std::optional<SUError>& error)
{
    if (error || !newer) {
        endUserCheck();
        error ? userDriver_->showUpdaterError(*error) : userDriver_->showUpToDate();
        return;
    }
    if (installRoute() == InstallRoute::none) {
        endUserCheck();
        userDriver_->showUpdaterError(administratorOnly(*newer));
        return;
    }
    // Installing starts the download with the session and inProgress_ still set. Declining ends
    // both.
    userDriver_->showUpdateFound(*newer, [alive = std::weak_ptr(alive_), item = *newer](bool install) {
        const auto self = alive.lock();
        if (self && install)
            (*self)->download(item);
        else if (self)
            (*self)->endUserCheck();
    });
}

void SUUpdater::endUserCheck()
{
    inProgress_ = false;
    userSession_ = false;
}

std::string SUUpdater::prepareDownloadFolder() const
{
    const fs::path caches = downloadsFolder(bundleIdentifier_);
    // Empty when the identifier gives no cache folder or mkdtemp fails, which fetchRelease() then
    // treats as a failed download.
    return caches.empty() ? std::string() : makeTemporaryFolder(caches, "Update.");
}

void SUUpdater::removeStaleDownloads() const
{
    const fs::path caches = downloadsFolder(bundleIdentifier_);
    std::error_code error;
    // A listing error ends the loop, so a missing cache folder removes nothing.
    for (fs::directory_iterator it(caches, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->path().filename().string().starts_with("Update."))
            fs::remove_all(it->path(), ignored); // a link is removed, never followed
    }
}

void SUUpdater::download(const SUAppcastItem& item)
{
    // A fresh flag for each download, shared by the worker, the cancel button and
    // finishDownload(), so it outlives cancelDownload_ being reset.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelDownload_ = cancelled;
    received_ = 0;
    expected_ = 0; // the answer's Content-Length, once it comes
    if (userSession_)
        showDownloadProgress();
    std::weak_ptr<SUUpdater*> alive = alive_;
    const Bundle installed(bundlePath_);
    // Built on the main queue from the Info.plist as it is now. The archive is unpacked here
    // unless the route is the administrator's.
    DownloadTarget target{prepareDownloadFolder(), bundleIdentifier_, infoText(installed, "CFBundleVersion"),
                          infoText(installed, publicEDKeyInfoKey), installRoute() != InstallRoute::administrator};
    dispatch::asyncGlobal([alive, item, cancelled, target = std::move(target)] {
        auto told = std::chrono::steady_clock::now();
        const auto progress = [alive, &told](std::uint64_t received, std::uint64_t total) {
            // Reports closer than 100 ms apart are dropped. With `told` set at the start, a report
            // at 40 ms is skipped, one at 120 ms is sent, and the next must come at 220 ms or
            // later.
            if (std::chrono::steady_clock::now() - told < progressInterval)
                return;
            told = std::chrono::steady_clock::now();
            dispatch::asyncMain([alive, received, total] {
                const auto self = alive.lock();
                // Progress counts only while a download is live; once finishDownload() resets
                // cancelDownload_, a late report is ignored.
                if (self && (*self)->cancelDownload_) {
                    (*self)->received_ = received;
                    (*self)->expected_ = total;
                    if ((*self)->userSession_)
                        (*self)->showDownloadProgress();
                }
            });
        };
        std::string archive;
        std::string bundle;
        const std::optional<SUError> error =
            fetchRelease(item, target, {progress, cancelled.get()}, archive, bundle);
        // On failure the worker removes the whole download folder. On success it stays for the
        // install.
        if (error && !target.folder.empty()) {
            std::error_code ignored;
            fs::remove_all(target.folder, ignored);
        }
        dispatch::asyncMain([alive, item, archive, bundle, error] {
            if (const auto self = alive.lock())
                (*self)->finishDownload(item, {archive, bundle}, error);
        });
    });
}

void SUUpdater::showDownloadProgress()
{
    // The flag is shared with the transfer's observer, and the callback ends the user session, so
    // the result is not shown. The flag stays valid through the captured pointer even when the
    // updater is gone.
    userDriver_->showDownloading(received_, expected_, [alive = std::weak_ptr(alive_), cancel = cancelDownload_] {
        *cancel = true;
        if (const auto self = alive.lock())
            (*self)->userSession_ = false;
    });
}

void SUUpdater::finishDownload(const SUAppcastItem& item, DownloadedRelease release, std::optional<SUError> error)
{
    // Read before the reset, since download() set it for this very transfer.
    const bool cancelled = *cancelDownload_;
    cancelDownload_.reset();
    inProgress_ = false;
    // Both flags are cleared whatever the outcome. A cancelled download is reported to nobody.
    const bool toUser = std::exchange(userSession_, false) && !cancelled;
    const bool toDelegate = std::exchange(downloadForDelegate_, false) && delegate_ && !cancelled;
    // After an error there is nothing to remove: the worker already removed the folder.
    if (error) {
        if (toUser)
            userDriver_->showUpdaterError(*error);
        if (toDelegate)
            delegate_->updaterDidAbortWithError(*this, *error);
        return;
    }
    if (cancelled) { // finished before the cancel could stop it: nothing is kept
        removeDownloadOf(release.archive);
        return;
    }
    keepForInstallOnQuit(item, std::move(release));
    if (toUser)
        userDriver_->showReadyToInstallOnQuit(item);
    if (toDelegate)
        delegate_->updaterDidDownloadUpdate(*this, item);
}

void SUUpdater::keepForInstallOnQuit(const SUAppcastItem& item, DownloadedRelease release)
{
    downloaded_ = std::move(release);
    downloadedItem_ = item;
    // Installing is hooked once per updater, both to aboutToQuit and to exit. Without a
    // QCoreApplication nothing is hooked, and the release waits for an explicit
    // installUpdatesIfAvailable().
    if (auto* application = QCoreApplication::instance(); application && !installOnQuit_) {
        installOnQuit_ = true;
        QObject::connect(application, &QCoreApplication::aboutToQuit, [alive = std::weak_ptr(alive_)] {
            if (const auto self = alive.lock())
                (*self)->installUpdatesIfAvailable();
        });
        installAtExit(alive_);
    }
}

bool SUUpdater::installUpdatesIfAvailable()
{
    // Nothing kept, nothing installed: false.
    if (downloaded_.archive.empty())
        return false;
    std::optional<std::string> problem;
    // The administrator route hands the archive to the raised tool. An empty bundle on another
    // route means the route changed since the download. Otherwise the unpacked bundle is put in
    // place with the user's rights and the same limits as the download.
    if (installRoute() == InstallRoute::administrator)
        problem = installAsAdministrator();
    else if (downloaded_.bundle.empty()) // downloaded for the raised install tool
        problem = "only an administrator can install it";
    else
        problem = replaceBundleWithRelease(bundlePath_, downloaded_.bundle, ::getuid(),
                                           {unpackedUpdateLimit, maximumUpdateMembers});
    if (problem) {
        // The key keeps background checks from fetching the same release again in this run.
        notInstalled_.insert(releaseKey(downloadedItem_));
        refusedRelease(*problem);
    }
    // The download folder goes whether the install succeeded or not. True only when it did.
    discardDownloadedRelease();
    return !problem;
}

SUUpdater::InstallRoute SUUpdater::installRoute() const
{
    // The user's own rights come first. The administrator route needs a raised command longer than
    // the tool alone and a folder beside the application that only root can change; otherwise
    // nothing can install.
    if (userMayRemove(bundlePath_))
        return InstallRoute::userRights;
    const bool raisable = commandWithAdministratorRights({installTool()}).size() > 1;
    return raisable && onlyRootCanChange(fs::path(bundlePath_).parent_path().string()) ? InstallRoute::administrator
                                                                                       : InstallRoute::none;
}

std::optional<std::string> SUUpdater::installAsAdministrator() const
{
    // The user is asked in the agent's dialog before the tool is run, and a refusal becomes the
    // reason.
    if (!administratorAllowsInstalling(bundlePath_))
        return std::string("an administrator\u2019s rights were not given");
    const auto problem =
        runWithAdministratorRights({installTool(), bundlePath_, downloaded_.archive, downloadedItem_.edSignature});
    return problem ? std::optional(asPhrase(*problem)) : std::nullopt;
}

void SUUpdater::forgetVanishedRelease()
{
    std::error_code error;
    // symlink_status makes a link at the path count as present, so downloaded_ is cleared only
    // when nothing is there at all.
    if (!downloaded_.archive.empty() && !fs::exists(fs::symlink_status(downloaded_.archive, error)))
        downloaded_ = {};
}

void SUUpdater::discardDownloadedRelease()
{
    // Removes the whole "Update.*" folder, unpacked copy included, before forgetting the release.
    removeDownloadOf(downloaded_.archive);
    downloaded_ = {};
}

} // namespace platform
