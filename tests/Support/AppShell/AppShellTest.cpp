/*
 * Builds and dismantles the fixture around each launched-application test. SetUp registers three
 * loopback routes before starting the server: an analytics route that records "category/action"
 * and can hold its answer, and two routes that serve the `appcast` and `archive` strings. It then
 * installs a copy of the built application and rewrites its Info.plist through setInfo, which also
 * makes that copy the main bundle. publishSmallRelease builds a versioned bundle and hands it to
 * serveRelease, which zips it, signs it and fills those two strings. TearDown releases the
 * windows, ends pending analytics waits and launchd jobs, then kills any leftover agents and
 * restores the process-wide bundle and reachability settings.
 */
#include "AppShellTest.h"

#include "App/AllViewControllers.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Reachability/NetworkReachability.h"
#include "Platform/Tools/ToolProcess.h"
#include "Platform/Values/PropertyList.h"
#include "RootProcesses.h"
#include "UpdateSigning.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

// Qt requires argc and argv to stay valid for the QApplication's whole lifetime, hence the
// statics. The application is created once per process and reused by later suites.
void AppShellTest::SetUpTestSuite()
{
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

void AppShellTest::SetUp()
{
    LaunchdTest::SetUp();
    // Saved because setInfo replaces the process's main bundle path, and TearDown restores it.
    mainBundleBefore_ = platform::Bundle::main().bundlePath();
    // The handler runs on the server's thread, so events_ is guarded by mutex_. It holds each
    // answer until analyticsAnswerDelay has passed, checking every 50 ms so that ending_ cuts the
    // wait short. For example, with a 1 s delay a hit is recorded at once and answered about a
    // second later, or at teardown.
    server.server.Post("/collect", [this](const httplib::Request& request, httplib::Response&) {
        const QUrlQuery form(QString::fromStdString(request.body));
        {
            std::lock_guard lock(mutex_);
            events_.push_back((form.queryItemValue("ec") + "/" + form.queryItemValue("ea")).toStdString());
        }
        const auto answerAt = std::chrono::steady_clock::now() + analyticsAnswerDelay.load();
        while (!ending_ && std::chrono::steady_clock::now() < answerAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    // Both content routes read `appcast` and `archive` when a request arrives, so serveRelease can
    // change them after the server has started.
    server.server.Get("/appcast.xml", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(appcast, "application/rss+xml");
    });
    server.server.Get("/release.zip", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(archive, "application/zip");
    });
    server.start();
    bundle = testsupport::underRoot("/Applications/Bastion Guardpoint.app");
    // copy_symlinks copies links inside the bundle as links instead of copying their targets.
    fs::copy(BG_APP_BUNDLE, bundle,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    setInfo({{"SUFeedURL", server.url("/appcast.xml")},
             {"SUPublicEDKey", testsupport::testPublisher().publicKey()},
             {"BGDefinitionsServer", server.url("").substr(7)},
             {"BGAnalyticsURL", server.url("/collect")}});
    ::setenv("BG_ANALYTICS_URL", server.url("/collect").c_str(), 1);
    platform::forceReachabilityFlags(platform::ReachabilityFlags{});
}

void AppShellTest::TearDown()
{
    // Each test launches anew: its windows and screens end with it, closed ones too,
    // which only an event loop (none runs here) would delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AllViewControllers::releaseAll();
    // Set before the jobs are removed so that analytics handlers still holding an answer return
    // promptly.
    ending_ = true;
    LaunchdTest::TearDown(); // no job restarts an agent from here on
    for (const pid_t pid : runningAgents())
        ::kill(pid, SIGKILL);
    platform::clearReachabilityOverride();
    platform::Bundle::setMainBundlePath(mainBundleBefore_);
}

void AppShellTest::setInfo(const platform::Dictionary& values)
{
    // Assumes the plist's top level is a dictionary. A failed write aborts setInfo before the main
    // bundle path is switched.
    const std::string path = (bundle / "Contents/Info.plist").string();
    platform::Value info = *platform::readPropertyListFile(path);
    for (const auto& [key, value] : values)
        (*info.asDictionary())[key] = value;
    ASSERT_TRUE(platform::writePropertyListFile(path, info));
    platform::Bundle::setMainBundlePath(bundle.string());
}

void AppShellTest::serveRelease(const fs::path& folder, const std::string& version)
{
    // The folder is passed as $1 to sh rather than spliced into the command, so paths with spaces
    // survive. -0 stores the files uncompressed.
    auto zip = platform::ToolProcess::launch(
        "/bin/sh", {"-c", "cd \"$1\" && zip -0 -q -r r.zip \"Bastion Guardpoint.app\"", "sh", folder.string()},
        platform::ToolProcess::Capture::Nothing);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip->waitForExit(), 0);
    archive = testsupport::readFileText(folder / "r.zip");
    // The length and EdDSA signature are computed from the exact bytes the release route serves.
    // The folder can then be removed because the archive is kept in memory.
    appcast = "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
              "<enclosure url=\"" + server.url("/release.zip") + "\" sparkle:version=\"" + version +
              "\" length=\"" + std::to_string(archive.size()) + "\" sparkle:edSignature=\"" +
              testsupport::testPublisher().sign(archive) + "\"/></item></channel></rss>";
    fs::remove_all(folder);
}

void AppShellTest::publishSmallRelease(const std::string& version)
{
    const fs::path work = testsupport::platformRootFolder() / "release";
    fs::create_directories(work / "Bastion Guardpoint.app/Contents");
    const std::string info = (work / "Bastion Guardpoint.app/Contents/Info.plist").string();
    fs::copy_file(bundle / "Contents/Info.plist", info);
    platform::Value plist = *platform::readPropertyListFile(info);
    (*plist.asDictionary())["CFBundleVersion"] = version;
    ASSERT_TRUE(platform::writePropertyListFile(info, plist));
    const fs::path executable = platform::Bundle((work / "Bastion Guardpoint.app").string()).executablePath();
    testsupport::plantFile(executable, "#!/bin/sh\n");
    fs::permissions(executable, fs::perms::owner_exec, fs::perm_options::add);
    serveRelease(work, version);
}

std::vector<std::string> AppShellTest::analyticsEvents()
{
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers can iterate it while handlers keep
    // appending.
    return events_;
}

bool AppShellTest::waitForAnalyticsEvents(std::size_t count)
{
    return waitUntil([&] { return analyticsEvents().size() >= count; });
}

std::vector<pid_t> AppShellTest::runningAgents()
{
    std::vector<pid_t> agents;
    for (const auto& application : testsupport::runningCopiesOf("com.tarnwicklabs.activeguardsentinelwarden"))
        agents.push_back(application.processIdentifier);
    return agents;
}

bool AppShellTest::waitForAgent(const std::function<bool(const std::vector<pid_t>&)>& condition)
{
    // Keeps the main loop running while it polls, for up to 20 s, and returns whether the
    // condition was met.
    return platform::dispatch::runMainLoopUntil([&] { return condition(runningAgents()); }, std::chrono::seconds(20));
}
