/*
 * Checks that the three row-table lists (startup items, the ignore list and scan results) behave
 * alike under the keyboard and a screen reader, by running one parameterised suite over each. Each
 * Case plants its data, builds and shows its screen, and describes it in a ListScreen: the table,
 * the control after it, the index of the rows' last control and the expected row names in order.
 * The screens are owned by the fixture's kept vector and destroyed in TearDown before the shared
 * scan results are cleared. Two further fixtures test the startup list on its own (Select all, row
 * descriptions, clicks during a reload) and the ignore list's file chooser handing the keyboard
 * back to the screen.
 */
#include "AccessibleEventLog.h"
#include "Foundation/Settings.h"
#include "ManageScreenTest.h"
#include "Platform/Launchd/LaunchdTestFixture.h"
#include "Platform/Launchd/ServiceManagement.h"
#include "Screens/Common/FileChooser.h"
#include "Screens/Common/RowTable.h"
#include "Screens/Manage/IgnoreListViewController.h"
#include "Screens/Manage/StartupItemsTableModel.h"
#include "Screens/Manage/StartupItemsViewController.h"
#include "Detection/SharedLists.h"
#include "Screens/Scan/ScanResultViewController.h"
#include "Startup/DisabledStartupItemRecords.h"
#include "Startup/LaunchOnStartup.h"
#include "StartupTestWorld.h"

#include "Controls/FlatButton.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;
using platform::Array;
using platform::Dictionary;
using platform::LaunchdDomain;

// One list screen as the keyboard and a screen reader meet it.
struct ListScreen {
    // The screen as a whole, which is grabbed and searched from its window.
    QWidget* screen = nullptr;
    // The row table under test. Its model's row count must equal the size of names.
    RowTableView* table = nullptr;
    QWidget* nextControl = nullptr; // the control Tab reaches after the table
    int lastControl = 0;            // the rows' last control
    std::vector<QString> names;     // the rows' items, in order
};

struct Case {
    const char* name;
    // Builds and shows the screen, hands its ownership to kept, and describes it.
    std::function<ListScreen(std::vector<std::unique_ptr<QWidget>>& kept)> make;
};

template <class Screen>
Screen& shown(std::vector<std::unique_ptr<QWidget>>& kept)
{
    // The screen goes into kept at once, so it is destroyed in TearDown even if a later
    // expectation fails.
    auto* screen = new Screen;
    kept.emplace_back(screen);
    managetest::showInWindow(*screen);
    screen->activateWindow();
    // The window must be active because the tests send keys to QApplication::focusWidget, which
    // belongs to the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
    return *screen;
}

ListScreen startupManager(std::vector<std::unique_ptr<QWidget>>& kept)
{
    // The items are planted before the screen is made, so its first load finds both of them.
    startuptest::plantSessionItem("Driftnote");
    startuptest::plantSessionItem("Notes");
    auto& list = shown<StartupItemsViewController>(kept);
    // The wait ends before the ListScreen is returned, so the row-count check in SetUp sees both
    // rows. The rows name the items with .app appended.
    EXPECT_TRUE(managetest::waitFor([&] { return !list.model().isLoading(); }));
    return {&list, list.tableView, list.btnReload, StartupItemsViewController::switchControl,
            {"Driftnote.app", "Notes.app"}};
}

ListScreen ignoreList(std::vector<std::unique_ptr<QWidget>>& kept)
{
    // The paths are stored in settings before the screen exists. The rows show the full paths, and
    // each row has a single control (lastControl 0).
    const std::vector<std::string> paths{"/Users/a/Downloads/Driftnote.dmg", "/Users/a/Desktop/Notes.app"};
    appGroupDefaults()->setObject(SettingsKey::ignoreAllPaths, Array(paths.begin(), paths.end()));
    auto& list = shown<IgnoreListViewController>(kept);
    return {&list, list.tableView, list.btnRefresh, 0, {QString::fromStdString(paths[0]), QString::fromStdString(paths[1])}};
}

ListScreen scanResultsList(std::vector<std::unique_ptr<QWidget>>& kept)
{
    std::vector<ScanResult> records;
    // Two parent records, each selected and holding one item. Their ids, 0 and 1, come from the
    // vector's size at the time each one is made.
    for (const char* title : {"Search Lens", "Mac Booster"}) {
        ScanResult record;
        record.id = static_cast<std::int64_t>(records.size());
        record.isParent = true;
        record.isSelected = true;
        record.title = title;
        record.items = std::vector<ScanResultItem>{{std::string("/Applications/") + title + ".app"}};
        records.push_back(std::move(record));
    }
    // The shared results are replaced here, and TearDown clears them again.
    scanResults().replace(std::move(records));
    auto& list = shown<ScanResultViewController>(kept);
    return {&list, list.tableView, list.btnCleanNow, 0, {"Search Lens", "Mac Booster"}};
}

const Case cases[] = {
    {"StartupManager", startupManager}, {"IgnoreList", ignoreList}, {"ScanResults", scanResultsList}};

class RowTablesTest : public testsupport::LaunchdTest, public testing::WithParamInterface<Case> {
protected:
    // Accessibility is switched on before the screen is made, so reader interfaces exist for the
    // tests. The screen is made under English texts.
    void SetUp() override
    {
        LaunchdTest::SetUp();
        QAccessible::setActive(true);
        managetest::withEnglish([&] { list = GetParam().make(kept); }); // the grabs read as the user does
        // The row count must match the expected names, because the per-row loops below index names
        // by row.
        ASSERT_EQ(list.table->model()->rowCount(), static_cast<int>(list.names.size()));
    }
    void TearDown() override
    {
        // The screens go first, then the shared scan results, then the launchd fixture.
        kept.clear();
        scanResults().clear();
        LaunchdTest::TearDown();
    }

    QVariant state(int row, int control) const
    {
        // Reads a row's control through that control's own checkedRole on column 0. For example,
        // control 0 on row 1 reads index(1, 0) with rowControls()[0].checkedRole, so tests can
        // compare values before and after a flip.
        const RowControl& each = list.table->rowControls()[static_cast<std::size_t>(control)];
        const QVariant value = list.table->model()->index(row, 0).data(each.checkedRole);
        return value;
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // ASSERT in a void helper returns from the helper only. The key is sent to whatever widget
        // has focus, which is how the user's keystroke arrives.
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void grab(const char* what)
    {
        managetest::withEnglish([&] {
            // The viewport is repainted before the settled grab. Names take the form
            // RowTable-<case>-<what>, for example RowTable-IgnoreList-FirstControlFocused.
            list.table->viewport()->update();
            widgettest::saveSettledGrab(*list.screen, QString("RowTable-%1-%2").arg(GetParam().name, what));
        });
    }

    // Members are destroyed in reverse order, so the text table and the seams outlive the screens
    // held in kept.
    screentest::KeyEchoTextTable texts;
    screentest::ScreenSeams seams;
    std::vector<std::unique_ptr<QWidget>> kept;
    ListScreen list;
};

TEST_P(RowTablesTest, TabWalksTheFirstRowsControlsThenLeavesTheTableAndShiftTabComesBack)
{
    // A Tab-reason focus must land on row 0, control 0.
    list.table->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), list.table);
    EXPECT_EQ(list.table->currentIndex().row(), 0);
    EXPECT_EQ(list.table->currentControl(), 0);
    grab("FirstControlFocused");
    // Each Tab inside the row keeps focus on the table and moves to the next control. For a
    // one-control list (lastControl 0) this loop does not run.
    for (int control = 1; control <= list.lastControl; ++control) {
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), list.table);
        EXPECT_EQ(list.table->currentControl(), control);
    }
    grab("LastControlFocused");
    // One more Tab leaves the table for nextControl. Backtab then comes back to row 0's last
    // control, not its first.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list.nextControl) << "Tab leaves the table";
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list.table);
    EXPECT_EQ(list.table->currentControl(), list.lastControl);
    EXPECT_EQ(list.table->currentIndex().row(), 0);
}

// Down moves the current row, shown selected; Space flips the control the keyboard is
// on in that row, and nothing else.
TEST_P(RowTablesTest, SpaceOnAControlReachedByTheKeyboardFlipsThatRowsItemOnly)
{
    list.table->setFocus(Qt::TabFocusReason);
    // Down moves to row 1, then Tab walks to its last control.
    key(Qt::Key_Down);
    for (int control = 1; control <= list.lastControl; ++control)
        key(Qt::Key_Tab);
    ASSERT_EQ(list.table->currentIndex().row(), 1);
    // The selection follows the current row, so only row 1 is selected.
    EXPECT_EQ(list.table->selectionModel()->selectedRows(), QModelIndexList{list.table->model()->index(1, 0)});
    const QVariant first = state(0, list.lastControl);
    // Row 0's value is also recorded, to show that Space changed row 1 and nothing else.
    const QVariant before = state(1, list.lastControl);
    key(Qt::Key_Space);
    EXPECT_NE(state(1, list.lastControl), before);
    EXPECT_EQ(state(0, list.lastControl), first);
    EXPECT_EQ(QApplication::focusWidget(), list.table);
}

// Home and End reach the list's first and last rows, selected, as Up and Down reach the next.
TEST_P(RowTablesTest, HomeAndEndGoToTheFirstAndTheLastRow)
{
    list.table->setFocus(Qt::TabFocusReason);
    // last is rowCount minus 1, which is 1 for these two-row lists. The order End, Home, End
    // checks both directions, and that End still works after Home.
    const int last = list.table->model()->rowCount() - 1;
    for (const auto& [key, row] : {std::pair{Qt::Key_End, last}, {Qt::Key_Home, 0}, {Qt::Key_End, last}}) {
        // The binding named key hides the member function, so the call goes through this.
        this->key(key);
        EXPECT_EQ(list.table->currentIndex().row(), row);
        EXPECT_EQ(list.table->selectionModel()->selectedRows(), QModelIndexList{list.table->model()->index(row, 0)});
    }
}

// Searches the accessible tree under `root` for an object of that name.
QAccessibleInterface* findNamed(QAccessibleInterface* root, const QString& name, int depth = 0)
{
    // Depth beyond 12 stops the search, which bounds the recursion. A child that yields no
    // interface arrives here as null and ends that branch.
    if (!root || depth > 12)
        return nullptr;
    // The match uses contains, so the first name that includes the text wins, in depth-first
    // order.
    if (root->text(QAccessible::Name).contains(name))
        return root;
    for (int child = 0; child < root->childCount(); ++child)
        if (QAccessibleInterface* found = findNamed(root->child(child), name, depth + 1))
            return found;
    return nullptr;
}

TEST_P(RowTablesTest, AReaderFindsEveryRowAndItsControlsByTheItemsName)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list.table);
    // A table interface is needed for cellAt and columnDescription below.
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_FALSE(table->text(QAccessible::Name).isEmpty()) << "the table is named by its list";
    // The column description must equal the model's header for column 0 and must not be empty.
    EXPECT_EQ(table->tableInterface()->columnDescription(0), list.table->model()->headerData(0, Qt::Horizontal));
    EXPECT_FALSE(table->tableInterface()->columnDescription(0).isEmpty());
    for (int row = 0; row < static_cast<int>(list.names.size()); ++row) {
        const QString& name = list.names[static_cast<std::size_t>(row)];
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, 0);
        ASSERT_TRUE(cell);
        // Each cell is named by its item text and nothing else.
        EXPECT_EQ(cell->text(QAccessible::Name), name) << "named by its item alone, as its check boxes";
        // A search started from the window must reach this same cell object, so a reader that
        // begins at the window finds the row.
        EXPECT_EQ(findNamed(QAccessible::queryAccessibleInterface(list.screen->window()), name), cell)
            << "found from the window";
        // The cell's children are its controls, lastControl plus 1 of them. Each is a checkable
        // check box named like the row, whose parent and index point back to this cell and
        // position.
        ASSERT_EQ(cell->childCount(), list.lastControl + 1);
        for (int control = 0; control <= list.lastControl; ++control) {
            QAccessibleInterface* each = cell->child(control);
            EXPECT_EQ(each->role(), QAccessible::CheckBox);
            EXPECT_EQ(each->text(QAccessible::Name), name);
            EXPECT_TRUE(each->state().checkable);
            EXPECT_EQ(each->parent(), cell);
            EXPECT_EQ(cell->indexOfChild(each), control);
        }
    }
    // The reader's Toggle flips the second row's last control, and only that.
    const QVariant first = state(0, list.lastControl);
    const QVariant before = state(1, list.lastControl);
    // The reader's control for row 1's last control, reached through the cell.
    QAccessibleInterface* control = table->tableInterface()->cellAt(1, 0)->child(list.lastControl);
    control->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_NE(state(1, list.lastControl), before);
    EXPECT_EQ(state(0, list.lastControl), first);
    // The expected flag is true only if before was neither true as a bool nor Qt::Checked. For
    // example, Qt::Unchecked gives true and Qt::Checked gives false.
    EXPECT_EQ(control->state().checked, !before.toBool() && before != Qt::Checked);
}

// A reader hears a control it holds change state, whether its own Toggle, the
// keyboard or a click flipped it; and of that control only. A control whose
// description says its state (the startup item's "Status: ...") is heard with the
// new description.
TEST_P(RowTablesTest, AReaderHearsTheControlItHoldsChangeState)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list.table);
    QAccessibleInterface* control = table->tableInterface()->cellAt(1, 0)->child(list.lastControl);
    ASSERT_TRUE(control);
    // Runs the flip while logging accessibility events. Every StateChanged event must target this
    // control and have checked set, and the names of those events are returned. DescriptionChanged
    // events are collected: there must be none if the control had no description, and otherwise
    // exactly one, carrying the new text.
    const auto heardChanges = [&](const std::function<void()>& flip) {
        const bool before = control->state().checked;
        const QString describedBefore = control->text(QAccessible::Description);
        widgettest::AccessibleEventLog log;
        flip();
        EXPECT_NE(control->state().checked, before);
        std::vector<QString> heard;
        std::vector<QString> described;
        for (const auto& event : log.events) {
            if (event.type == QAccessible::StateChanged) {
                EXPECT_EQ(event.target, QAccessible::uniqueId(control)) << event.name.toStdString();
                EXPECT_TRUE(event.state.checked);
                heard.push_back(event.name);
            } else if (event.type == QAccessible::DescriptionChanged) {
                EXPECT_EQ(event.target, QAccessible::uniqueId(control)) << event.name.toStdString();
                described.push_back(event.description);
            }
        }
        if (describedBefore.isEmpty()) {
            EXPECT_TRUE(described.empty());
        } else {
            EXPECT_EQ(described, std::vector<QString>{control->text(QAccessible::Description)});
            EXPECT_NE(control->text(QAccessible::Description), describedBefore);
        }
        return heard;
    };
    // The three flips run in turn, each one reversing the previous. Each must produce exactly one
    // StateChanged event, named by row 1's item.
    const std::vector<QString> once{list.names[1]};
    EXPECT_EQ(heardChanges([&] { control->actionInterface()->doAction(QAccessibleActionInterface::toggleAction()); }),
              once);
    EXPECT_EQ(heardChanges([&] {
                  list.table->setFocus(Qt::TabFocusReason);
                  key(Qt::Key_Down);
                  for (int each = 1; each <= list.lastControl; ++each)
                      key(Qt::Key_Tab);
                  key(Qt::Key_Space);
              }),
              once);
    EXPECT_EQ(heardChanges([&] {
                  // The click lands at the centre of the control's rectangle, in viewport
                  // coordinates.
                  widgettest::click(*list.table->viewport(), list.table->controlRect(1, list.lastControl).center());
              }),
              once);
}

// A change of the current row while the keyboard is elsewhere raises no focus event,
// as a reload does; with the keyboard in the table the reader hears the new row.
TEST_P(RowTablesTest, TheTableRaisesFocusEventsOnlyWhileItHasTheKeyboard)
{
    // Focus moves off the table first, so the current-row change below happens while the table
    // does not have the keyboard.
    list.nextControl->setFocus(Qt::TabFocusReason);
    widgettest::AccessibleEventLog log;
    list.table->setCurrentIndex(list.table->model()->index(1, 0));
    // Queued events are delivered before the log is read, so a late Focus event would still be
    // caught.
    QCoreApplication::processEvents();
    for (const auto& event : log.events)
        EXPECT_NE(event.type, QAccessible::Focus) << event.name.toStdString();

    list.table->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The events caused by focusing the table are dropped, so only the Up key's events are
    // searched.
    log.events.clear();
    // Up moves from row 1, set above, to row 0.
    key(Qt::Key_Up);
    const auto focus = std::find_if(log.events.begin(), log.events.end(),
                                    [](const auto& event) { return event.type == QAccessible::Focus; });
    ASSERT_NE(focus, log.events.end());
    EXPECT_EQ(focus->name, list.names[0]) << "the first row's tick box";
}

// Each case's name becomes the test's parameter suffix, for example
// Lists/RowTablesTest.HomeAndEndGoToTheFirstAndTheLastRow/IgnoreList.
INSTANTIATE_TEST_SUITE_P(Lists, RowTablesTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixture for the startup list alone. Each test plants its items before calling makeList, so they
// are in place before the list loads.
class StartupListTest : public testsupport::LaunchdTest {
protected:
    void SetUp() override
    {
        LaunchdTest::SetUp();
        QAccessible::setActive(true);
    }

    void makeList()
    {
        // Shows and activates the list, then waits until its model stops loading. The ASSERTs
        // return from this helper only.
        list = std::make_unique<StartupItemsViewController>();
        managetest::showInWindow(*list);
        list->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
        ASSERT_TRUE(managetest::waitFor([&] { return !list->model().isLoading(); }));
    }

    screentest::KeyEchoTextTable texts;
    screentest::ScreenSeams seams;
    std::unique_ptr<StartupItemsViewController> list;
};

// Space on Select all ticks the list and leaves the keyboard, and the reader, on it.
TEST_F(StartupListTest, SelectAllRaisesNoFocusEventForTheTable)
{
    // Three items, all ticked by one Space on Select all, give 3/3.
    for (const char* name : {"Driftnote", "Notes", "Photo Organizer"})
        startuptest::plantSessionItem(name);
    makeList();
    // The expected accessible name is the text key itself, as the fixture's text table returns it.
    EXPECT_EQ(list->checkBoxSelectAll->accessibleName(), "IDS_BGX_290");
    list->checkBoxSelectAll->setFocus(Qt::TabFocusReason);
    widgettest::AccessibleEventLog log;
    QTest::keyClick(list->checkBoxSelectAll, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->lblSelectedItems->text(), "3/3");
    EXPECT_EQ(QApplication::focusWidget(), list->checkBoxSelectAll);
    // Any Focus event that is logged must come from Select all, never from the table.
    for (const auto& event : log.events) {
        if (event.type == QAccessible::Focus) {
            EXPECT_EQ(event.object, list->checkBoxSelectAll) << event.name.toStdString();
        }
    }
    // Each of the four controls must have a non-empty accessible name.
    for (QWidget* control : {static_cast<QWidget*>(list->checkBoxSelectAll), static_cast<QWidget*>(list->tableView),
                             static_cast<QWidget*>(list->btnReload), static_cast<QWidget*>(list->btnDeleteItems)})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
            << control->objectName().toStdString();
}

// A row's other columns, and what tells two items of a name apart, are its description.
TEST_F(StartupListTest, AReaderHearsARowsPublisherStatusAndPlaceAsItsDescription)
{
    startuptest::plantSessionItem("Driftnote");
    makeList();
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(list->tableView)->tableInterface()->cellAt(0, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "Driftnote.app");
    const QString description = cell->text(QAccessible::Description);
    // The description starts with one labelled field and contains a second field whose value is
    // the status text an enabled row shows. It ends with the item's name.
    EXPECT_TRUE(description.startsWith("IDS_BGX_37: ")) << description.toStdString();
    EXPECT_TRUE(description.contains(", IDS_BGX_38: IDS_BGX_23, ")) << description.toStdString();
    EXPECT_TRUE(description.endsWith("Driftnote.app")) << description.toStdString();
}

// 300 launch agents of the user's, off, and the product's own agent, on: Refresh,
// and a click on the first row's switch while the list loads, and again the moment
// the new rows are handed to the table (before it laid them out or painted them). The
// first row's item is switched, or nothing; never another, the product's agent least.
TEST_F(StartupListTest, AClickDuringAReloadSwitchesTheClickedRowsItemOrNothing)
{
    const fs::path agents = testsupport::homeFolder() / "Library/LaunchAgents";
    // The labels run from com.example.many001 to many300, zero-padded to three digits so they sort
    // in numeric order.
    for (int each = 1; each <= 300; ++each) {
        const std::string label = QString("com.example.many%1").arg(each, 3, 10, QChar('0')).toStdString();
        startuptest::plantPlist(agents / (label + ".plist"),
                                Dictionary{{"Label", label}, {"ProgramArguments", Array{"/bin/sleep", "30"}}});
    }
    const std::string productAgent = "com.tarnwicklabs.activeguardsentinelwarden";
    const Dictionary agentJob{{"Label", productAgent}, {"ProgramArguments", Array{"/bin/sleep", "30"}}};
    startuptest::plantPlist(agents / (productAgent + ".plist"), agentJob);
    // Only the product's agent is loaded into launchd. The 300 planted plists stay unloaded.
    ASSERT_TRUE(platform::SMJobSubmit(LaunchdDomain::User, agentJob, nullptr, nullptr));
    makeList();
    list->btnLaunchAgents->click();
    RowTableView& table = *list->tableView;
    // 300 planted agents plus the product's agent give 301 rows, and row 0 is many001.
    ASSERT_EQ(table.model()->rowCount(), 301);
    const QString firstRow = table.model()->index(0, 0).data(RowTableView::itemKeyRole).toString();
    ASSERT_TRUE(firstRow.contains("com.example.many001"));
    const auto clickFirstRowsSwitch = [&] {
        widgettest::click(*table.viewport(), table.controlRect(0, StartupItemsViewController::switchControl).center());
    };
    // The labels of the jobs launchd holds in the user domain, sorted so that comparisons do not
    // depend on launchd's order.
    const auto loadedLabels = [] {
        std::vector<std::string> labels;
        for (const platform::Value& job : platform::SMCopyAllJobDictionaries(LaunchdDomain::User))
            labels.push_back(*job.asDictionary()->at("Label").asText());
        std::ranges::sort(labels);
        return labels;
    };
    ASSERT_EQ(loadedLabels(), std::vector<std::string>{productAgent});

    // The reload starts the load, and the click right after it lands while the model is still
    // loading. launchd must stay unchanged.
    list->clickedReload();
    clickFirstRowsSwitch(); // while the list loads
    EXPECT_EQ(loadedLabels(), std::vector<std::string>{productAgent});
    // A second click fires from the model's reset, when the rows have been handed over but not yet
    // laid out. It is disconnected after loading so that later resets click nothing.
    QMetaObject::Connection handedOver = QObject::connect(table.model(), &QAbstractItemModel::modelReset, &table,
                                                          [&] { clickFirstRowsSwitch(); });
    ASSERT_TRUE(managetest::waitFor([&] { return !list->model().isLoading(); }));
    QObject::disconnect(handedOver);
    const std::vector<std::string> loaded = loadedLabels();
    // Either the click switched row 0 on (many001 now loaded beside the product's agent) or it did
    // nothing. Any other result means a different row was switched.
    EXPECT_TRUE(loaded == std::vector<std::string>{productAgent}
                || loaded == (std::vector<std::string>{"com.example.many001", productAgent}))
        << testing::PrintToString(loaded);
    // The reload keeps many001 as row 0, and no disabled-agent record is written.
    EXPECT_EQ(table.model()->index(0, 0).data(RowTableView::itemKeyRole).toString(), firstRow);
    EXPECT_TRUE(disabledLaunchAgents().empty()) << "no switched-off record written";
}

// After the file chooser (a window of its own, active while it is open) the screen's
// window is active again, and the keyboard is on Add, or on the row just added, from
// where Tab moves on, with a reader listening.
class IgnoreListChooserTest : public testsupport::LaunchdTest {
protected:
    void SetUp() override
    {
        LaunchdTest::SetUp();
        setFileChooserPresenter({}); // the real chooser
    }

    // Space on Add, the chooser's window taking the activation, then the chosen file's
    // name typed and Return, or Escape.
    void chooseWithTheKeyboard(const std::optional<std::string>& chosen)
    {
        // Space goes to the window and reaches the focused Add button, which opens the chooser.
        QTest::keyClick(screen.windowHandle(), Qt::Key_Space);
        const auto choosers = screen.findChildren<QFileDialog*>();
        // Exactly one chooser may exist. An earlier one is deleted at the end of this helper.
        ASSERT_EQ(choosers.size(), 1);
        QFileDialog& chooser = *choosers.front();
        // The chooser's window must be active before keys are sent to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        if (chosen) {
            const QFileInfo file(QString::fromStdString(*chosen));
            chooser.setDirectory(file.absolutePath());
            const auto* files = chooser.findChild<QFileSystemModel*>();
            ASSERT_TRUE(files);
            // QFileSystemModel fills a folder's listing in the background, so the test waits until
            // the file has a valid index before typing its name.
            ASSERT_TRUE(QTest::qWaitFor([&] { return files->index(file.absoluteFilePath()).isValid(); }))
                << "the chooser lists the folder";
            QTest::keyClicks(QApplication::focusWidget(), file.fileName()); // the name field has the keyboard
        }
        QWidget* popup = QApplication::activePopupWidget(); // the name's completion list, when open
        // While a completion popup is open, Return or Escape goes to the popup's window, because
        // the popup takes key events first.
        QTest::keyClick(popup ? popup->windowHandle() : chooser.windowHandle(), chosen ? Qt::Key_Return : Qt::Key_Escape);
        // Deferred deletions run now, so the closed chooser is gone and activation can return to
        // the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &screen; }));
    }

    // Declared before the screen, so the log exists while the screen is built and outlives it.
    widgettest::AccessibleEventLog reader;
    screentest::KeyEchoTextTable texts;
    IgnoreListViewController screen;
};

TEST_F(IgnoreListChooserTest, TheKeyboardIsOnAddOrTheNewRowAfterTheChooser)
{
    managetest::showInWindow(screen);
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // The keyboard starts on Add, so the Space sent to the window presses it.
    screen.btnAdd->setFocus(Qt::TabFocusReason);
    // Escape chooses nothing, and the keyboard returns to Add.
    chooseWithTheKeyboard(std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), screen.btnAdd);

    // A real file under the test root, because the chooser has to list it before its name can be
    // typed.
    const std::string added = testsupport::underRoot("/Users/a/Downloads/new.dmg").string();
    fs::create_directories(fs::path(added).parent_path());
    std::ofstream(added) << "x";
    chooseWithTheKeyboard(added);
    EXPECT_EQ(QApplication::focusWidget(), screen.tableView);
    // The new row is current and shows the chosen path.
    EXPECT_EQ(screen.tableView->currentIndex().data().toString().toStdString(), added);
    // Counts the Focus events heard for the screen so far; the Tab must add at least one.
    const std::size_t heard = reader.of(QAccessible::Focus, screen).size();
    QTest::keyClick(screen.windowHandle(), Qt::Key_Tab);
    EXPECT_GT(reader.of(QAccessible::Focus, screen).size(), heard) << "Tab moves the keyboard on, and a reader hears it";
}

} // namespace
