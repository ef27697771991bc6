/*
 * Tests the download alert, whose controller is fed a path and a malware record through showWith.
 * It checks the alert's texts and its Delete button, which moves the item to the Trash or removes
 * it outright. Each removal is judged by deleteState, the button and label texts, what it printed
 * and the file system; a refused or failed removal keeps the item and returns to the offered state
 * with a reason line. Each close takes the shown path off the newDownloadPathsWithNags list, and
 * queued hits are shown one after another. Tests that call startAgent drive the whole agent from
 * downloads renamed into Downloads, and HeldPrompt holds an administrator prompt open so the
 * in-progress state can be inspected.
 */
#include "AccessibleEventLog.h"
#include "AlertWindowTest.h"

#include "Agent/AlertNotifications.h"
#include "Agent/AlertWindows.h"
#include "Agent/DownloadAlert.h"
#include "Controls/FlatButton.h"
#include "Controls/HandCursorButton.h"
#include "FilePermissionsObeyed.h"
#include "ImmutableFolder.h"
#include "Platform/Authorization/AuthorizationAgent.h"
#include "Platform/FileManager/FileManager.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using platform::AuthorizationAgent;
using platform::AuthorizationAnswer;

// Three publisher rows, the second without a company and the third without a version, so the
// joined company and version texts must skip those gaps.
MalwareList snapfyreRecord()
{
    MalwareList record;
    record.appName = "Snapfyre Search";
    record.sigInfo = "Browser hijacker";
    record.publisher = std::vector<Publisher>{{1, 1, "Snapfyre Ltd", "2.1", {}},
                                              {2, 1, std::nullopt, "2.4", {}},
                                              {3, 1, "Brightlane Media", std::nullopt, {}}};
    return record;
}

class DownloadAlertTest : public AlertWindowTest {
protected:
    void SetUp() override
    {
        AlertWindowTest::SetUp();
        // Every test starts with a planted download and a fresh alert controller.
        item = testsupport::plantFile(testsupport::homeFolder() / "Downloads/SnapfyreInstaller.dmg", "dmg");
        alert = std::make_unique<DownloadProtectionViewController>();
    }
    void TearDown() override
    {
        // Clears any prompt a test installed, so its answer cannot reach the next test.
        AuthorizationAgent::reset();
        AlertWindowTest::TearDown();
        ::unsetenv("PLATFORM_UID"); // once no work of the agent's runs
    }

    void post(const fs::path& path, const MalwareList& record = snapfyreRecord())
    {
        // Shows the alert as the agent's notification would, with the path and the record in its
        // payload.
        showWith(*alert, AlertNotification::newDownloadedItem,
                 {{AlertKey::newDownloadedItem, path.string()}, {AlertKey::detectedMalwareList, record}});
    }

    // Presses Delete, waits for the removal it starts, and returns what it printed.
    std::string pressDelete()
    {
        // Output is captured around the press; pressDeleteOf waits for the removal to finish, so
        // the captured text holds its whole report.
        testing::internal::CaptureStdout();
        pressDeleteOf(*alert);
        return testing::internal::GetCapturedStdout();
    }

    // Static so it also works on the controller the agent itself shows.
    static void pressDeleteOf(DownloadProtectionViewController& shown)
    {
        widgettest::click(*shown.btnDelete);
        // A click only starts the removal; state is checked only after isRemoving turns false.
        EXPECT_TRUE(waitFor([&] { return !shown.isRemoving(); }));
    }

    // The offered state: the one shown before any removal, and the one a kept item returns to.
    void expectOffered()
    {
        EXPECT_EQ(alert->deleteState(), DownloadProtectionViewController::itemPresent);
        EXPECT_EQ(alert->btnDelete->text(), text("IDS_BGX_41"));
        EXPECT_EQ(alert->lblAttention->text(), text("IDS_BGX_58"));
        EXPECT_FALSE(alert->btnIgnoreThisApp->isHidden());
        EXPECT_TRUE(alert->isVisible());
    }

    // The state after a successful removal, where Ignore This App is hidden.
    void expectRemoved()
    {
        EXPECT_EQ(alert->deleteState(), DownloadProtectionViewController::itemRemoved);
        EXPECT_EQ(alert->btnDelete->text(), text("IDS_BGX_170"));
        EXPECT_EQ(alert->lblMessage->text(), text("IDS_BGX_182"));
        EXPECT_TRUE(alert->btnIgnoreThisApp->isHidden());
    }

    // The paths listed as alerted and not yet dismissed, read from the standard defaults.
    static std::optional<platform::Array> alertedPaths()
    {
        return standardDefaults().array(SettingsKey::newDownloadPathsWithNags);
    }

    std::unique_ptr<DownloadProtectionViewController> alert;
    fs::path item;
    // The user's Trash, looked up once per test.
    const fs::path trash = platform::userTrashPath();
};

TEST_F(DownloadAlertTest, APostedRecordShowsItsNameThreatPublishersVersionsAndPath)
{
    post(item);
    EXPECT_EQ(alert->path(), item.string());
    EXPECT_EQ(alert->lblAppNameValue->text(), "Snapfyre Search");
    EXPECT_EQ(alert->lblThreatValue->text(), "Browser hijacker");
    EXPECT_EQ(alert->lblCompanyValue->text(), "Snapfyre Ltd, Brightlane Media");
    // Joined values skip the missing company and the missing version of the record's rows.
    EXPECT_EQ(alert->lblVersionValue->text(), "2.1, 2.4");
    EXPECT_EQ(alert->lblPathValue->text(), QString::fromStdString(item.string()));
    EXPECT_EQ(alert->lblCompanyCaps->text(), text("IDS_BGX_64") + ":");
    EXPECT_EQ(alert->lblDetailsCaps->text(), "Details");
    EXPECT_EQ(alert->lblAppName->text(), text("IDS_BGX_1"));
    expectOffered();
    widgettest::saveGrab(*alert, "DownloadAlert-found");

    MalwareList wordy = snapfyreRecord();
    wordy.appName = "Snapfyre Search Companion and Browser Homepage Assistant";
    wordy.sigInfo = "Browser hijacker that replaces the search engine";
    wordy.publisher->push_back({4, 1, "Orlundo Apps International Distribution Services", "10.14.2 (build 4471)", {}});
    // The alert is closed before the next post, so the long texts replace the first ones rather
    // than queueing behind them.
    alert->close();
    post(testsupport::homeFolder() / "Downloads/Snapfyre Search Companion Installer for Every Browser.dmg", wordy);
    widgettest::saveGrab(*alert, "DownloadAlert-long-texts");
}

// The record's texts and the file name come from outside: markup in them is text.
TEST_F(DownloadAlertTest, MarkupInTheRecordAndTheFileNameIsShownAsTyped)
{
    MalwareList marked = snapfyreRecord();
    marked.appName = "<b>Snap</b> <i>Search</i>";
    marked.sigInfo = "<i>Browser</i> hijacker";
    marked.publisher = std::vector<Publisher>{{1, 1, "<u>Snapfyre</u> Ltd", "<br>2.1", {}}};
    // The file name itself holds markup and an entity, and the alert must show it as typed.
    post(testsupport::plantFile(testsupport::homeFolder() / "Downloads/<h1>Setup&amp;.dmg"), marked);
    EXPECT_EQ(alert->lblAppNameValue->text().toStdString(), *marked.appName);
    int shown = 0;
    // Every label showing text must use plain-text format, so tags appear literally; counting more
    // than 8 proves the loop checked the filled labels.
    for (const QLabel* label : alert->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_GT(shown, 8);
    widgettest::saveGrab(*alert, "DownloadAlert-markup-as-typed");
}

TEST_F(DownloadAlertTest, PublisherTextsSkipMissingValues)
{
    MalwareList noRows;
    MalwareList emptyRows;
    // Two default rows carry no company or version, so both joined texts are empty, with no stray
    // separators.
    emptyRows.publisher = std::vector<Publisher>{{}, {}};
    for (const auto& record : {noRows, emptyRows}) {
        const PublisherTexts texts = publisherTexts(record);
        EXPECT_EQ(texts.company, "");
        EXPECT_EQ(texts.version, "");
    }
}

TEST_F(DownloadAlertTest, AMistypedPayloadChangesNothing)
{
    // A path of the wrong type is not taken: the alert keeps no path.
    showWith(*alert, AlertNotification::newDownloadedItem, {{AlertKey::newDownloadedItem, 42}});
    EXPECT_EQ(alert->path(), std::nullopt);
    // A record of the wrong type: the path is taken, but the labels stay empty.
    showWith(*alert, AlertNotification::newDownloadedItem,
             {{AlertKey::newDownloadedItem, item.string()}, {AlertKey::detectedMalwareList, 1}});
    EXPECT_EQ(alert->path(), item.string());
    EXPECT_EQ(alert->lblPathValue->text(), "");
    EXPECT_EQ(alert->lblAppNameValue->text(), "");
}

TEST_F(DownloadAlertTest, DeleteMovesToTheTrashThenTheSameButtonCloses)
{
    standardDefaults().setObject(SettingsKey::newDownloadPathsWithNags, platform::Array{item.string()});
    post(item);
    // A successful removal prints nothing.
    EXPECT_EQ(pressDelete(), "");
    EXPECT_FALSE(fs::exists(item));
    EXPECT_TRUE(fs::exists(trash / "SnapfyreInstaller.dmg"));
    expectRemoved();
    widgettest::saveGrab(*alert, "DownloadAlert-removed");

    // A second press on the same button, whose text has changed, closes the alert; the close
    // empties the alerted list and the path.
    pressDelete();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alertedPaths(), platform::Array{});
    EXPECT_EQ(alert->path(), std::nullopt);
}

// Once the user has given the alert the keyboard: Tab shows the ring on Delete, Return
// presses the focused button or else Delete (OK once the item is gone).
TEST_F(DownloadAlertTest, TheKeyboardReachesDeleteAndReturnPressesTheFocusedOrTheMainButton)
{
    post(item);
    // Keyboard focus needs an active window, which the test gives the alert as a user's click
    // would.
    alert->activateWindow(); // as the user's click on it does
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert.get()));
    // Focus starts on Ignore This App so one Tab must land on Delete.
    alert->btnIgnoreThisApp->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), alert->btnDelete);
    widgettest::saveGrab(*alert, "DownloadAlert-delete-focused");

    // With no button focused, Return goes to the main button, which is Delete here.
    alert->btnDelete->clearFocus(); // Return on the body: the main button
    testing::internal::CaptureStdout();
    QTest::keyClick(alert.get(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !alert->isRemoving(); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(fs::exists(trash / "SnapfyreInstaller.dmg"));
    expectRemoved();
    // After the removal, Enter presses the same main button, which now closes the alert.
    QTest::keyClick(alert.get(), Qt::Key_Enter);
    EXPECT_FALSE(alert->isVisible()) << "OK closes";

    const fs::path other = testsupport::plantFile(testsupport::homeFolder() / "Downloads/Other.dmg", "dmg");
    post(other);
    alert->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert.get()));
    alert->btnIgnoreThisApp->setFocus(Qt::TabFocusReason);
    // Return on a focused button presses that button rather than the main one.
    QTest::keyClick(alert->btnIgnoreThisApp, Qt::Key_Return);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(fs::exists(other)) << "Return pressed the focused Ignore This App, not Delete";
}

TEST_F(DownloadAlertTest, DeleteRemovesForGoodWhenTheSettingSaysSo)
{
    // With moving to the Trash switched off, Delete removes the item and nothing appears in the
    // Trash.
    appGroupDefaults()->setBool(SettingsKey::moveDeletedToTrash, false);
    post(item);
    pressDelete();
    EXPECT_FALSE(fs::exists(item));
    EXPECT_FALSE(fs::exists(trash / "SnapfyreInstaller.dmg"));
    expectRemoved();
}

// The alert says why Delete failed, as the clean's result line does, and offers
// Delete again; the next item shown has the first state's texts.
TEST_F(DownloadAlertTest, AFailedRemovalSaysWhyAndKeepsTheFirstState)
{
    // A Trash that is a file: the move fails.
    fs::remove_all(trash);
    // A plain file planted where the Trash folder was.
    testsupport::plantFile(trash);
    post(item);
    // The failure report names the item's path.
    EXPECT_NE(pressDelete().find(item.string()), std::string::npos);
    EXPECT_TRUE(fs::exists(item));
    expectOffered();
    EXPECT_EQ(alert->path(), item.string());
    EXPECT_EQ(alert->lblSubMessage->text().toStdString(), "\u201cSnapfyreInstaller.dmg\u201d was kept: Not a directory.");
    widgettest::saveGrab(*alert, "DownloadAlert-delete-failed");

    alert->close();
    post(item);
    // A new post resets the sub-message that the failure had replaced.
    EXPECT_EQ(alert->lblSubMessage->text(), text("IDS_BGX_180"));
}

// The download the triage matched was replaced by another entry of the same name
// before Delete (the user's own file moved there): Delete keeps that entry, and the
// line says the item changed since it was found.
TEST_F(DownloadAlertTest, DeleteKeepsAnEntryThatIsNotTheOneFound)
{
    // foundItem carries the identity of the file as found, taken before anything changes.
    showWith(*alert, AlertNotification::newDownloadedItem,
             {{AlertKey::newDownloadedItem, item.string()},
              {AlertKey::detectedMalwareList, snapfyreRecord()},
              {AlertKey::foundItem, *platform::identityAt(item.string())}});
    // The found file is moved away and a new file is planted under its name, so the identity at
    // the path no longer matches.
    fs::rename(item, item.parent_path() / "elsewhere.dmg");
    testsupport::plantFile(item, "the user's");
    pressDelete();
    EXPECT_EQ(testsupport::readFileText(item), "the user's");
    EXPECT_FALSE(fs::exists(trash / "SnapfyreInstaller.dmg"));
    expectOffered();
    EXPECT_EQ(alert->lblSubMessage->text().toStdString(),
              "\u201cSnapfyreInstaller.dmg\u201d was kept: It changed since it was found.");
    widgettest::saveGrab(*alert, "DownloadAlert-delete-changed-since-found");
}

TEST_F(DownloadAlertTest, ProtectedPathsAreNeverRemoved)
{
    // The Downloads folder itself, and a link there named like an app but pointing at Documents.
    const auto downloads = testsupport::homeFolder() / "Downloads";
    const auto link = downloads / "Documents.app";
    fs::create_directory_symlink(testsupport::homeFolder() / "Documents", link);
    for (const auto& path : {downloads, link}) {
        post(path);
        // Each refusal prints "protected".
        EXPECT_NE(pressDelete().find("protected"), std::string::npos) << path;
        // symlink_status checks the link itself, not its target, so a removed link would be
        // caught.
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
        expectOffered();
        // The kept line quotes the file name of the path the alert holds.
        const std::string shown = fs::path(alert->path().value_or("")).filename().string();
        EXPECT_EQ(alert->lblSubMessage->text().toStdString(),
                  "\u201c" + shown + "\u201d was kept: your system or your account needs it.")
            << path;
    }
    EXPECT_FALSE(fs::exists(trash / "Documents.app"));
}

TEST_F(DownloadAlertTest, AnUnwritableBundleGoesThroughThePrivilegedRemover)
{
    const auto bundle = testsupport::plantFile(testsupport::homeFolder() / "Downloads/Snapfyre.app/Contents/Info.plist")
                            .parent_path()
                            .parent_path();
    // Makes the bundle unwritable; where the file system cannot, the test is skipped.
    testsupport::ImmutableFolder locked(bundle);
    if (!locked.isSet())
        GTEST_SKIP() << "this file system or process cannot make a folder immutable";
    ASSERT_FALSE(platform::FileManager::defaultManager().isWritableFile(bundle.string()));
    int requests = 0;
    // Installs a prompt that counts requests and answers `given`; a grant lifts the lock, so the
    // privileged removal can then succeed.
    const auto answer = [&](AuthorizationAnswer given) {
        AuthorizationAgent::setPrompt([&, given](const platform::AuthorizationRequest&) {
            ++requests;
            // The administrator's rights stand for lifting the lock.
            if (given == AuthorizationAnswer::Grant)
                locked.unlock();
            return given;
        });
    };
    post(bundle);

    // Cancel: the plain removal fails, one request is made, and the bundle stays.
    answer(AuthorizationAnswer::Cancel);
    EXPECT_NE(pressDelete().find(bundle.string()), std::string::npos) << "the plain removal's failure";
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(fs::exists(bundle));
    expectOffered();

    // Grant: a second request, and this time the bundle reaches the Trash whole.
    answer(AuthorizationAnswer::Grant);
    EXPECT_EQ(pressDelete(), "");
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_TRUE(fs::exists(trash / "Snapfyre.app/Contents/Info.plist"));
    expectRemoved();
}

// A bundle of someone else's in the user's Downloads, its Contents the user's; the
// user played as 501 with the kernel refusing what a user may not do: after Cancel
// no removal with the user's rights follows, which would empty the Contents.
TEST_F(DownloadAlertTest, CancelRemovesNothingWhereOnlyAnAdministratorMayRemove)
{
    // Removing for good leaves no Trash move to fall back on.
    appGroupDefaults()->setBool(SettingsKey::moveDeletedToTrash, false);
    const auto bundle = testsupport::plantFile(testsupport::homeFolder() / "Downloads/Snapfyre.app/Contents/Info.plist")
                            .parent_path()
                            .parent_path();
    // The bundle gets another owner than the one the test runs as.
    ASSERT_EQ(::chown(bundle.c_str(), 65534, 65534), 0);
    ::setenv("PLATFORM_UID", "501", 1);
    AuthorizationAgent::setPrompt([](const platform::AuthorizationRequest&) { return AuthorizationAnswer::Cancel; });
    post(bundle);
    {
        // Only inside this scope does the kernel refuse what the played user may not do; without
        // that the test is skipped.
        testsupport::FilePermissionsObeyed obeyed;
        if (!obeyed.isSet())
            GTEST_SKIP() << "the kernel cannot be made to refuse here";
        // The reason names the missing administrator rights.
        EXPECT_NE(pressDelete().find("an administrator\u2019s rights were not given"), std::string::npos);
    }
    ::unsetenv("PLATFORM_UID");
    // The Contents must still be there: no removal with the user's rights ran after Cancel.
    EXPECT_TRUE(fs::exists(bundle / "Contents/Info.plist"));
    expectOffered();
}

// Hits that come while one is shown wait their turn; each close takes only the
// path the user was shown off the alerted list, then shows the next.
TEST_F(DownloadAlertTest, HitsThatComeWhileOneIsShownWaitAndEachCloseDismissesOnlyTheShownOne)
{
    const auto second = testsupport::plantFile(testsupport::homeFolder() / "Desktop/SnapfyreSetup.pkg");
    const std::string other = "/Users/someone/Downloads/Other.dmg";
    standardDefaults().setObject(SettingsKey::newDownloadPathsWithNags,
                                 platform::Array{item.string(), other, second.string(), item.string()});
    post(item);
    post(second);
    // The same path again is not queued a second time: the place reads 1 of 2.
    post(item); // the same alert again
    EXPECT_EQ(alert->lblPathValue->text(), QString::fromStdString(item.string()));
    EXPECT_EQ(alert->queuePlace().text(), "1 " + text("IDS_BGX_261") + " 2");

    // Closing shows the next hit and takes every listing of the shown item off the list, leaving
    // the unseen path and the second hit.
    widgettest::click(*alert->btnClose);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->path(), second.string());
    EXPECT_EQ(alert->lblPathValue->text(), QString::fromStdString(second.string()));
    EXPECT_EQ(alertedPaths(), (platform::Array{other, second.string()}));

    // The last close hides the alert and leaves only the path that was never shown.
    widgettest::click(*alert->btnClose);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alertedPaths(), platform::Array{other});
    EXPECT_EQ(alert->path(), std::nullopt);

    // An absent list stays absent; a mistyped one is left as it is.
    for (const platform::Value& stored : {platform::Value(), platform::Value(std::string("mistyped"))}) {
        // Each stored value is put back before its round, and the close must leave it unchanged.
        standardDefaults().setObject(SettingsKey::newDownloadPathsWithNags, stored);
        post(item);
        widgettest::click(*alert->btnClose);
        EXPECT_EQ(standardDefaults().object(SettingsKey::newDownloadPathsWithNags),
                  stored.isNull() ? std::nullopt : std::optional(stored));
    }
}

// Three matching downloads renamed in together: the alert shows them one after
// another, each can be deleted, and none is left listed as alerted unseen.
TEST_F(DownloadAlertTest, ThreeDownloadsInARowAreEachShownAndDeletable)
{
    widgettest::NotificationRecorder posts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto downloads = testsupport::homeFolder() / "Downloads";
    const std::vector<std::string> names{"OrlundoInstaller.dmg", "SnapfyreInstaller.dmg", "Qlorvex Mac Booster.app"};
    std::vector<std::string> renamed;
    for (const auto& name : names)
        renamed.push_back(renameInto(downloads, name).string());
    // Each of the three renames must produce its own post.
    ASSERT_TRUE(waitForPosts(posts, names.size()));
    auto& shown = dynamic_cast<DownloadProtectionViewController&>(
        *delegate->alertWindows().windowController(AlertKind::download));
    EXPECT_EQ(shown.queuePlace().text(), "1 " + text("IDS_BGX_261") + " 3");
    widgettest::saveGrab(shown, "DownloadAlert-1-of-3");

    std::vector<std::string> seen;
    // Each round deletes the shown item and presses Delete again; that second press moves on to
    // the next item, and after the last it closes.
    for (std::size_t place = 1; place <= names.size(); ++place) {
        ASSERT_TRUE(shown.isVisible()) << place;
        ASSERT_TRUE(shown.path()) << place;
        seen.push_back(*shown.path());
        EXPECT_EQ(shown.queuePlace().text(), QString("%1 %2 3").arg(place).arg(text("IDS_BGX_261")));
        EXPECT_EQ(shown.lblPathValue->text(), QString::fromStdString(*shown.path()));
        pressDeleteOf(shown);
        EXPECT_EQ(shown.deleteState(), DownloadProtectionViewController::itemRemoved) << *shown.path();
        widgettest::click(*shown.btnDelete);
    }
    EXPECT_FALSE(shown.isVisible());
    // The order the items are shown in is not fixed, so both lists are sorted before comparing.
    std::sort(seen.begin(), seen.end());
    std::sort(renamed.begin(), renamed.end());
    EXPECT_EQ(seen, renamed);
    for (const auto& name : names)
        EXPECT_TRUE(fs::exists(trash / name)) << name;
    // Nothing is left listed as alerted after all three are handled.
    EXPECT_EQ(alertedPaths(), platform::Array{});
}

TEST_F(DownloadAlertTest, TheAgentsAlertForAMatchingDownloadDeletesItToTheTrash)
{
    widgettest::NotificationRecorder alerts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto download = renameInto(testsupport::homeFolder() / "Downloads", "OrlundoInstaller.dmg");
    ASSERT_TRUE(waitForPosts(alerts, 1));
    auto& shown = dynamic_cast<DownloadProtectionViewController&>(
        *delegate->alertWindows().windowController(AlertKind::download));
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.lblPathValue->text(), QString::fromStdString(download.string()));
    EXPECT_FALSE(shown.lblAppNameValue->text().isEmpty());
    widgettest::saveGrab(shown, "DownloadAlert-from-agent");

    pressDeleteOf(shown);
    EXPECT_TRUE(fs::exists(trash / "OrlundoInstaller.dmg"));
    // The second press of the same button closes the alert.
    widgettest::click(*shown.btnDelete);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(alertedPaths(), platform::Array{});
}

// An authorisation prompt that keeps the removal asking it waiting until release(),
// or the end of the object.
class HeldPrompt {
public:
    // The prompt runs on the removal's thread and blocks there until release; its answer is always
    // Cancel.
    HeldPrompt()
    {
        AuthorizationAgent::setPrompt([this](const platform::AuthorizationRequest&) {
            asked = true;
            answered_.wait();
            return AuthorizationAnswer::Cancel;
        });
    }
    // Releasing on destruction keeps an early-failing test from leaving the removal thread
    // blocked.
    ~HeldPrompt() { release(); }
    void release()
    {
        // The exchange lets the test and the destructor both call release while set_value runs
        // only once; a second set_value on a promise would throw.
        if (!released_.exchange(true))
            answer_.set_value();
    }

    // Set on the removal's thread and polled by the test, hence atomic.
    std::atomic<bool> asked{false};

private:
    std::promise<void> answer_;
    // A shared future, so the prompt lambda can wait on it without consuming it.
    std::shared_future<void> answered_ = answer_.get_future().share();
    std::atomic<bool> released_{false};
};

// Delete runs off the agent's main thread: while the removal waits for an
// administrator's answer, the alert says it is deleting and the agent goes on
// alerting the next download; then the alert says what came of the removal.
TEST_F(DownloadAlertTest, TheAgentAlertsADownloadWhileARemovalOfItsOwnRuns)
{
    ::setenv("PLATFORM_UID", "501", 1); // the user played: the download below is someone else's
    widgettest::NotificationRecorder posts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto downloads = testsupport::homeFolder() / "Downloads";
    const auto bundle = renameInto(downloads, "Qlorvex Mac Booster.app");
    // Another owner's bundle makes the removal as the played user ask for an administrator's
    // rights.
    ASSERT_EQ(::chown(bundle.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(waitForPosts(posts, 1));
    auto& shown = dynamic_cast<DownloadProtectionViewController&>(
        *delegate->alertWindows().windowController(AlertKind::download));
    // The prompt is installed after the first alert and before Delete, so only the removal's
    // request reaches it.
    HeldPrompt prompt;
    widgettest::click(*shown.btnDelete);
    ASSERT_TRUE(waitFor([&] { return prompt.asked.load(); }));
    EXPECT_TRUE(shown.isRemoving());
    // During the removal, Delete stays enabled but shows the deleting text, while Ignore This App
    // is disabled.
    EXPECT_TRUE(shown.btnDelete->isEnabled()) << "it keeps the keyboard and refuses presses";
    EXPECT_FALSE(shown.btnIgnoreThisApp->isEnabled());
    EXPECT_EQ(shown.btnDelete->text(), text("IDS_BGX_320"));
    widgettest::saveGrab(shown, "DownloadAlert-deleting");

    // A second download arrives while the removal is blocked; the agent must still post it and
    // queue it as 2 of 2.
    renameInto(downloads, "OrlundoInstaller.dmg");
    EXPECT_TRUE(waitForPosts(posts, 2)) << "the agent alerts while its removal runs";
    EXPECT_EQ(shown.queuePlace().text(), "1 " + text("IDS_BGX_261") + " 2");
    EXPECT_TRUE(shown.isRemoving());

    testing::internal::CaptureStdout();
    // Releasing answers Cancel, so the removal reports the bundle as kept.
    prompt.release();
    EXPECT_TRUE(waitFor([&] { return !shown.isRemoving(); }));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("was not removed"), std::string::npos);
    EXPECT_TRUE(fs::exists(bundle));
    EXPECT_TRUE(shown.btnDelete->isEnabled());
    EXPECT_EQ(shown.btnDelete->text(), text("IDS_BGX_41"));
    EXPECT_EQ(shown.deleteState(), DownloadProtectionViewController::itemPresent);
    EXPECT_EQ(shown.lblSubMessage->text().toStdString(),
              "\u201cQlorvex Mac Booster.app\u201d was kept: an administrator\u2019s rights were not given.");
    widgettest::saveGrab(shown, "DownloadAlert-delete-kept");
}

// A bundle of someone else's in the user's Downloads, the user played as 501: Delete
// asks for an administrator's rights, and the removal waits for the answer.
class HeldRemovalTest : public DownloadAlertTest {
protected:
    void SetUp() override
    {
        DownloadAlertTest::SetUp();
        bundle = testsupport::plantFile(testsupport::homeFolder() / "Downloads/Qlorvex Mac Booster.app/Contents/Info.plist")
                     .parent_path()
                     .parent_path();
        // Another owner plus the played user makes Delete ask for an administrator's rights.
        ASSERT_EQ(::chown(bundle.c_str(), 65534, 65534), 0);
        ::setenv("PLATFORM_UID", "501", 1);
    }

    // Gives the alert the keyboard, as the user's click on it does, and tabs to Delete.
    void tabToDelete()
    {
        // Keyboard focus needs an active window.
        alert->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(alert.get()));
        // Focus starts on Ignore This App, so one Tab must land on Delete.
        alert->btnIgnoreThisApp->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), alert->btnDelete);
    }

    // The last event of `type` a reader got for Delete.
    static std::optional<widgettest::AccessibleEventLog::Event> lastHeard(const widgettest::AccessibleEventLog& log,
                                                                          QAccessible::Event type, QWidget& button)
    {
        // All events of that type for the button, in order; empty gives nullopt.
        const auto heard = log.of(type, button);
        return heard.empty() ? std::nullopt : std::optional(heard.back());
    }

    // The line shown and announced when the held removal ends with Cancel.
    const std::string keptLine = "\u201cQlorvex Mac Booster.app\u201d was kept: an administrator\u2019s rights were not given.";
    fs::path bundle;
};

// Delete pressed by Space keeps the keyboard while it works and after: the keys a
// user presses next neither close the alert nor start a second removal, and a
// reader on the button hears "Deleting…", then the result, in its name and
// description; a kept item and a removed one alike.
TEST_F(HeldRemovalTest, DeleteByTheKeyboardKeepsItAndSaysWhatCameOfTheRemoval)
{
    post(bundle);
    tabToDelete();
    // The log is created before Delete, so every announcement the removal causes is recorded.
    widgettest::AccessibleEventLog log; // a reader listens
    HeldPrompt prompt;
    QTest::keyClick(alert->btnDelete, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return prompt.asked.load(); }));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(alert.get());
    EXPECT_TRUE(window->state().busy);
    // Each key pressed mid-removal must leave the alert shown, the removal running, and focus on
    // Delete.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(alert->isVisible()) << key;
        EXPECT_TRUE(alert->isRemoving()) << key;
        EXPECT_EQ(QApplication::focusWidget(), alert->btnDelete) << key;
    }
    const auto deleting = lastHeard(log, QAccessible::NameChanged, *alert->btnDelete);
    ASSERT_TRUE(deleting);
    EXPECT_EQ(deleting->name, text("IDS_BGX_320"));
    EXPECT_TRUE(log.of(QAccessible::Focus, *alert->btnClose).empty()) << "the keyboard never went to Close";
    widgettest::saveGrab(*alert, "DownloadAlert-working");

    testing::internal::CaptureStdout();
    prompt.release();
    EXPECT_TRUE(waitFor([&] { return !alert->isRemoving(); }));
    // The captured output is only drained here, since the kept line is checked through the reader
    // instead.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(bundle));
    EXPECT_FALSE(window->state().busy);
    EXPECT_EQ(QApplication::focusWidget(), alert->btnDelete);
    const auto kept = lastHeard(log, QAccessible::DescriptionChanged, *alert->btnDelete);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, text("IDS_BGX_41"));
    EXPECT_EQ(kept->description.toStdString(), keptLine);
    // The window's description joins a fixed text and the kept line with a space.
    EXPECT_EQ(window->text(QAccessible::Description).toStdString(), text("IDS_BGX_179").toStdString() + " " + keptLine);

    // The second half repeats the keyboard press for the user's own item, which is removed.
    alert->close();
    ::unsetenv("PLATFORM_UID"); // the download below is the user's
    post(item);
    tabToDelete();
    QTest::keyClick(alert->btnDelete, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return !alert->isRemoving(); }));
    expectRemoved();
    EXPECT_EQ(QApplication::focusWidget(), alert->btnDelete);
    const auto removed = lastHeard(log, QAccessible::DescriptionChanged, *alert->btnDelete);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->name, text("IDS_BGX_170"));
    // The removed announcement starts with two fixed texts joined by ": ".
    EXPECT_TRUE(removed->description.startsWith(text("IDS_BGX_181") + ": " + text("IDS_BGX_182")))
        << removed->description.toStdString();
}

// The user closes the alert while Delete works, and the item is kept: the alert
// comes back with the item and the reason, and the item is listed as alerted again.
TEST_F(HeldRemovalTest, AnItemKeptAfterItsAlertWasClosedIsAlertedAgainWithTheReason)
{
    // The item starts listed as alerted.
    standardDefaults().setObject(SettingsKey::newDownloadPathsWithNags, platform::Array{bundle.string()});
    post(bundle);
    HeldPrompt prompt;
    widgettest::click(*alert->btnDelete);
    ASSERT_TRUE(waitFor([&] { return prompt.asked.load(); }));
    // Closing mid-removal hides the alert and takes the item off the list.
    widgettest::click(*alert->btnClose);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alertedPaths(), platform::Array{});

    testing::internal::CaptureStdout();
    prompt.release();
    // After Cancel the alert comes back by itself, with the item and the reason.
    EXPECT_TRUE(waitFor([&] { return alert->isVisible(); }));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(alert->path(), bundle.string());
    expectOffered();
    EXPECT_EQ(alert->lblSubMessage->text().toStdString(), keptLine);
    // The kept item is listed as alerted again.
    EXPECT_EQ(alertedPaths(), platform::Array{bundle.string()});
    widgettest::saveGrab(*alert, "DownloadAlert-kept-after-close");
}

// Ignore This App only dismisses the alert: it records nothing, and a later event
// for the same path alerts again.
TEST_F(DownloadAlertTest, IgnoreThisAppRecordsNothingAndTheSamePathAlertsAgain)
{
    const platform::Array ignored{std::string("/Applications/Kept.app")};
    appGroupDefaults()->setObject(SettingsKey::ignoreAllPaths, ignored);
    widgettest::NotificationRecorder posts(AlertNotification::newDownloadedItem);
    startAgent();
    const auto downloads = testsupport::homeFolder() / "Downloads";
    const auto download = renameInto(downloads, "OrlundoInstaller.dmg");
    ASSERT_TRUE(waitForPosts(posts, 1));
    auto& shown = dynamic_cast<DownloadProtectionViewController&>(
        *delegate->alertWindows().windowController(AlertKind::download));
    // A snapshot of the whole suite, which must be unchanged after Ignore This App.
    const auto suiteBefore = appGroupDefaults()->dictionaryRepresentation();
    widgettest::click(*shown.btnIgnoreThisApp);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(appGroupDefaults()->array(SettingsKey::ignoreAllPaths), ignored);
    EXPECT_EQ(appGroupDefaults()->dictionaryRepresentation(), suiteBefore);
    EXPECT_EQ(alertedPaths(), platform::Array{});
    EXPECT_TRUE(fs::exists(download));

    // Renaming a download of the same name in again alerts the same path again.
    renameInto(downloads, "OrlundoInstaller.dmg");
    ASSERT_TRUE(waitForPosts(posts, 2));
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.path(), download.string());
}

} // namespace
