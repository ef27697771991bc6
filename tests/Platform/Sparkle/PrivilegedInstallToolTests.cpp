/*
 * Runs the privileged-install tool as a child of /bin/sh and checks the one line it prints and its
 * exit status. The first test gives it requests that fail the argument and ownership checks; each
 * must end with status 2 and leave the test root untouched. SignedArchiveInstall puts an installed
 * 1.0 bundle in the root's Applications folder. Each of its tests calls downloadRelease first,
 * because that sets the archive and signature which install then passes on, together with
 * PKEXEC_UID naming the real user. A release that passes every check installs with status 0 and no
 * output; a refused one gives status 1 and leaves Applications as it was.
 */
#include "Platform/Sparkle/SUUpdater.h"
#include "Platform/Tools/ToolPaths.h"
#include "Platform/Tools/ToolProcess.h"
#include "RealUser.h"
#include "Releases.h"
#include "TestRoot.h"
#include "UpdateSigning.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PrivilegedInstallTool = testsupport::PlatformRootTest;

// The raised install tool takes its arguments from a process the user runs: what
// makes no request, or names an application in a folder the user could change, is
// refused with one line and exit status 2 before anything is read or written.
TEST_F(PrivilegedInstallTool, RefusesWhatMakesNoSafeRequest)
{
    const fs::path applications = testsupport::underRoot("/Applications");
    const fs::path usersFolder = testsupport::homeFolder() / "Applications";
    fs::create_directories(usersFolder / "Mine.app/Contents");
    // Given to the user, this folder fails the tool's check that the application's folder is
    // root's alone.
    testsupport::RealUserThread::giveToUser(usersFolder);
    const std::string release = (testsupport::homeFolder() / "release.zip").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    const std::string usersApplication = (usersFolder / "Mine.app").string();
    const fs::path usersBundle = applications / "Users.app";
    fs::create_directories(usersBundle / "Contents");
    // This bundle sits in root's Applications folder, so the folder check passes, but once given
    // to the user it fails at its Info.plist.
    testsupport::RealUserThread::giveToUser(usersBundle);
    // In order: no arguments and two arguments give the usage line; a relative path, a path
    // through "..", and a name without .app are not plain application paths; a relative archive
    // path is refused too.
    const Case cases[] = {
        {{}, "usage: privileged-install <installed application> <release archive> <signature>"},
        {{"a", "b"}, "usage: privileged-install <installed application> <release archive> <signature>"},
        {{"Applications/X.app", release, "c2ln"}, "\u201cApplications/X.app\u201d is not a plain absolute path of an application"},
        {{(applications / "../X.app").string(), release, "c2ln"},
         "\u201c" + (applications / "../X.app").string() + "\u201d is not a plain absolute path of an application"},
        {{(applications / "X").string(), release, "c2ln"},
         "\u201c" + (applications / "X").string() + "\u201d is not a plain absolute path of an application"},
        {{(applications / "X.app").string(), "release.zip", "c2ln"}, "\u201crelease.zip\u201d is not a plain absolute path"},
        {{usersApplication, release, "c2ln"}, "the folder of \u201c" + usersApplication + "\u201d is not root\u2019s alone"},
        {{usersBundle.string(), release, "c2ln"},
         "the Info.plist of \u201c" + usersBundle.string() + "\u201d is not root\u2019s alone"},
    };
    // The tree is taken once, after setup, and compared after all cases, so no refused request may
    // write anything.
    const auto before = testsupport::folderTree(testsupport::platformRootFolder());
    const std::string tool = (platform::standInToolFolder() / "privileged-install").string();
    for (const Case& each : cases) {
        // The shell replaces itself with the tool, whose path is $0, and sends its standard error
        // into the captured output, so each argument of the case reaches the tool as one unchanged
        // word.
        std::vector<std::string> arguments{"-c", "exec \"$0\" \"$@\" 2>&1", tool};
        arguments.insert(arguments.end(), each.arguments.begin(), each.arguments.end());
        auto run = platform::ToolProcess::launch("/bin/sh", arguments, platform::ToolProcess::Capture::Output);
        ASSERT_TRUE(run);
        // The output is read to its end before waiting for exit, so a tool writing into a full
        // pipe cannot stall the wait.
        const std::string said = run->readOutputToEnd();
        EXPECT_EQ(run->waitForExit(), 2) << each.said;
        EXPECT_EQ(said, "privileged-install: " + each.said + "\n");
    }
    EXPECT_EQ(testsupport::folderTree(testsupport::platformRootFolder()), before);
}

// The installed application of root's, a release of it that a user (65534) downloaded
// and the user's request to the raised tool, run as the elevation tool runs it.
class SignedArchiveInstall : public testsupport::PlatformRootTest {
protected:
    void SetUp() override
    {
        PlatformRootTest::SetUp();
        installed = testsupport::underRoot("/Applications/Updatable App.app");
        releases::writeBundle(installed, "1.0", "");
        download = testsupport::homeFolder() / "Library/Caches/Update.x";
        fs::create_directories(download);
    }

    // The zip of a release at `version` of `identifier`, signed by `key`, as the
    // user's download.
    void downloadRelease(const std::string& version, const testsupport::PublisherKey& key = testsupport::testPublisher(),
                         const std::string& identifier = releases::identifier)
    {
        releases::writeBundle(download / "Updatable App.app", version, "", identifier);
        archive = download / "update.zip";
        std::ofstream(archive, std::ios::binary) << releases::zipped(download, "Updatable App.app");
        signature = key.sign(testsupport::readFileText(archive));
        // The home folder is handed to the user last, so the release and archive just written are
        // the user's too, as the tool requires of the archive.
        testsupport::RealUserThread::giveToUser(testsupport::homeFolder());
    }

    // What the tool said and its exit status, asked by the user for `target`.
    std::pair<std::string, int> install(const fs::path& target, const fs::path& release) const
    {
        // PKEXEC_UID names the real user as the one who asked; the tool refuses an archive that
        // this user does not own.
        auto run = platform::ToolProcess::launch(
            "/bin/sh",
            {"-c", "PKEXEC_UID=" + std::to_string(testsupport::RealUserThread::kUser) + " exec \"$0\" \"$@\" 2>&1",
             (platform::standInToolFolder() / "privileged-install").string(), target.string(), release.string(),
             signature},
            platform::ToolProcess::Capture::Output);
        // A failed launch yields status -1, which no test expects, so the test fails instead of
        // crashing.
        if (!run)
            return {"", -1};
        std::string said = run->readOutputToEnd();
        return {said, run->waitForExit()};
    }

    fs::path installed;
    fs::path download;
    fs::path archive;
    std::string signature;
};

// A release signed with the installed key, newer, of the same identifier, is
// installed whole, root's; the stages that earlier installs killed before their end
// left beside the application go with it.
TEST_F(SignedArchiveInstall, ASignedNewerReleaseIsInstalledAndStaleStagesGo)
{
    downloadRelease("2.0");
    testsupport::plantFile(installed.parent_path() / ".Updatable App.app.update.1234/new.app/Contents/Info.plist");
    testsupport::plantFile(installed.parent_path() / ".Updatable App.app.update.99/release.zip");
    // Stages of this bundle carry its name and an update number; the other application's stage
    // must survive.
    testsupport::plantFile(installed.parent_path() / ".Other.app.update.5/kept");
    const auto [said, status] = install(installed, archive);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "");
    EXPECT_EQ(testsupport::readFileText(installed / "Contents/MacOS/Updatable"), "release 2.0");
    struct stat seen {};
    ASSERT_EQ(::stat((installed / "Contents/MacOS/Updatable").c_str(), &seen), 0);
    // The installed executable is owned by uid 0, though the release came from the user's
    // download.
    EXPECT_EQ(seen.st_uid, 0u);
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(installed.parent_path()))
        beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    // Both stages of this bundle are gone; only the other application's stage and the bundle
    // remain.
    EXPECT_EQ(beside, (std::vector<std::string>{".Other.app.update.5", "Updatable App.app"}));
}

// Anything but a newer release of the target's own identifier signed with the
// target's own key, in an archive the user owns, is refused in one line: nothing of
// the installed application changes and no stage is left.
TEST_F(SignedArchiveInstall, WhatIsNotTheTargetPublishersNewerReleaseIsRefused)
{
    const testsupport::PublisherKey otherKey;
    const fs::path other = testsupport::underRoot("/Applications/Other.app");
    const std::string notThePublishers = "the release is not signed by the application\u2019s publisher";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string said;
        // An empty target means the installed bundle; unpackedFolder sends the release's unpacked
        // bundle folder in place of the archive.
        fs::path target = {};
        bool unpackedFolder = false;
    };
    // resize_file past SUUpdater::maximumUpdateSize makes a sparse file that exceeds the size
    // limit without writing its bytes. The chown to 4242 gives the archive to someone other than
    // the user PKEXEC_UID names. The last three cases target Other.app, which is refused for a key
    // that does not match, for having no key, and for a release of another identifier.
    const Case cases[] = {
        {"altered after signing", [&] { downloadRelease("2.0"); std::ofstream(archive, std::ios::app) << "x"; },
         notThePublishers},
        {"signed with another key", [&] { downloadRelease("2.0", otherKey); }, notThePublishers},
        {"unsigned", [&] { downloadRelease("2.0"); signature.clear(); }, "the release is not signed"},
        {"an older release", [&] { downloadRelease("0.9"); }, "it is not newer than the installed version 1.0"},
        {"the same release", [&] { downloadRelease("1.0"); }, "it is not newer than the installed version 1.0"},
        {"the installed bundle holds no key",
         [&] { downloadRelease("2.0"); releases::writeBundle(installed, "1.0", "", releases::identifier, ""); },
         "the installed application names no publisher\u2019s key (SUPublicEDKey)"},
        {"the unpacked folder instead of the archive", [&] { downloadRelease("2.0"); },
         "the release is no archive (a regular file reached without links)", {}, true},
        {"an archive larger than a release may be (sparse)",
         [&] { downloadRelease("2.0"); fs::resize_file(archive, platform::SUUpdater::maximumUpdateSize + 1); },
         "the release archive is larger than 536870912 bytes"},
        {"an archive of another user's",
         [&] { downloadRelease("2.0"); ASSERT_EQ(::chown(archive.c_str(), 4242, 4242), 0); },
         "the release archive does not belong to the user who asked"},
        {"another application, signed with ours",
         [&] { releases::writeBundle(other, "1.0", "", "com.example.other", otherKey.publicKey()); downloadRelease("2.0"); },
         notThePublishers, other},
        {"another application of no key",
         [&] { releases::writeBundle(other, "1.0", "", "com.example.other", ""); downloadRelease("2.0"); },
         "the installed application names no publisher\u2019s key (SUPublicEDKey)", other},
        {"another application, signed with its key, of our identifier",
         [&] { releases::writeBundle(other, "1.0", "", "com.example.other", otherKey.publicKey()); downloadRelease("2.0", otherKey); },
         "it is not a copy of com.example.other", other},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The bundle is rewritten at 1.0 with the test key each round, so a case that strips its
        // key leaves no trace in the next.
        releases::writeBundle(installed, "1.0", "");
        each.prepare();
        const fs::path target = each.target.empty() ? installed : each.target;
        // The tree is taken after prepare, so the Other.app some cases create counts as already
        // there.
        const auto before = testsupport::folderTree(testsupport::underRoot("/Applications"));
        const auto [said, status] = install(target, each.unpackedFolder ? download / "Updatable App.app" : archive);
        // Refusals after the argument checks end with status 1, set apart from the status 2 of
        // malformed requests.
        EXPECT_EQ(status, 1);
        EXPECT_EQ(said, "privileged-install: " + each.said + "\n");
        EXPECT_EQ(testsupport::folderTree(testsupport::underRoot("/Applications")), before);
    }
}

} // namespace
