/*
 * Renders the scan screens with English texts after seeding the settings they read, saves a grab
 * of each state for people to look at, and checks a few pixels and positions that a change of look
 * could break. Each test hosts its controller in the shared window and drives it through its own
 * methods, posted notifications or button clicks, saving a grab after each step. The stop sheet is
 * first answered through the test seams and then shown for real, so that it and the dimmed window
 * can be grabbed.
 */
#include "ScanScreenTest.h"

#include "Controls/FlatButton.h"
#include "Foundation/Settings.h"
#include "Screens/Scan/OverviewViewController.h"
#include "Screens/Scan/ScanProcessViewController.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace K = SettingsKey;

namespace {

// Each screen in the product's texts, colours and images, at the main window's
// content size, saved to <build>/grabs for a person to look at.
class ScanScreenGrabs : public ScanScreenTest {
protected:
    void SetUp() override
    {
        // The base setup runs before the text table is switched, so the English table is set on
        // top of whatever the base fixture prepares.
        ScanScreenTest::SetUp();
        useEnglishTable();
    }
};

TEST_F(ScanScreenGrabs, OverviewWithThePanelClosedAndOpen)
{
    // Active protection on and startup protection off give the two status lines different states.
    // Definitions marked out of date, with a new version of 2.5, produce the status text checked
    // below.
    appGroupDefaults()->setBool(K::isActiveProtectionEnabled, true);
    appGroupDefaults()->setBool(K::isStartupProtectionEnabled, false);
    standardDefaults().setBool(K::isDefinitionsAreUpToDate, false);
    standardDefaults().setDouble(K::definitionsOldVersion, 1.0);
    standardDefaults().setDouble(K::definitionsNewVersion, 2.5);
    standardDefaults().setInteger(K::totalDeceptiveAppsRemovedSoFar, 3);
    standardDefaults().setObject(K::lastScanDate, platform::Value(platform::Date(std::chrono::system_clock::now())));

    OverviewViewController overview;
    host(overview);
    // The hardware text is given as a fixed string, so the panel shows the same content on every
    // run.
    overview.showHardware("Hardware:\n      Processor Name: AMD EPYC 7763 64-Core Processor\n"
                          "      Processor Speed: 2.45 GHz\nGraphics/Displays:\n"
                          "      Chipset Model: Acme Corp Rocket GPU\n      VRAM (Dynamic, Max): 2 GB\n");
    // viewWillAppear and then viewDidAppear are called in the order a shown screen gets them, and
    // the status text is checked only after both.
    overview.viewWillAppear();
    overview.viewDidAppear();
    // With isDefinitionsAreUpToDate false and definitionsNewVersion 2.5, the status names the new
    // version.
    EXPECT_EQ(overview.btnDefinationStatusValue->text(), "New definitions available: 2.5");
    QApplication::processEvents(); // the restyled status titles settle, as under the event loop
    widgettest::saveGrab(overview, "overview");
    // The panel button is filled in the light grey the look sets, with no border.
    for (const QPoint inside : {QPoint(4, 20), QPoint(20, 36)})
        EXPECT_TRUE(widgettest::nearColor(widgettest::pixelAt(*overview.btnSystemInfo, inside), QColor(216, 216, 216)))
            << widgettest::pixelAt(*overview.btnSystemInfo, inside).name().toStdString();

    overview.btnSystemInfo->click();
    // The panel's animation is found by its object name and set to 200 ms, so the grab is taken at
    // that point without waiting for the animation to run.
    overview.boxsysteminfo->findChild<QAbstractAnimation*>("SwitchToView1")->setCurrentTime(200);
    widgettest::saveGrab(overview, "overview-system-information");

    // The open panel, with its shadow, ends every status line's text, and its button
    // lies on no card.
    const QRect panel = overview.boxsysteminfo->geometry().adjusted(-10, 0, 0, 0);
    // The panel's rectangle, widened 10 pixels to the left, stands for the panel and its shadow.
    // Each status text's end is its advance width measured from the button's own left edge and
    // mapped into the overview's coordinates, and it must lie left of that edge.
    for (QPushButton* status : {overview.btnActiveProtectionValue, overview.btnDefinationStatusValue}) {
        const int textEnd = status->mapTo(&overview, QPoint(status->fontMetrics().horizontalAdvance(status->text()), 0)).x();
        EXPECT_LT(textEnd, panel.left()) << status->text().toStdString();
    }
    // The two cards are found by object name, and neither may overlap the panel button's geometry.
    for (const char* card : {"boxgradient", "boxStatus"})
        EXPECT_FALSE(overview.findChild<QWidget*>(card)->geometry().intersects(overview.btnSystemInfo->geometry())) << card;
}

TEST_F(ScanScreenGrabs, ScanProgressWhileScanningAndItsStopSheet)
{
    ScanProcessViewController screen;
    host(screen);
    // Posts progress as the scan would report it: 2 found, 1843 objects scanned, 42 percent, with
    // a path under the test's home folder.
    platform::NotificationCenter::defaultCenter().post(
        "NotifyScanProcessBGX",
        {{"totalFound", std::int64_t{2}},
         {"path", testsupport::homeFolder().string() + "/Library/Application Support/Qlorvex/cache/settings.dat"},
         {"objectsScanned", std::int64_t{1843}},
         {"percentage", 42.0}});
    widgettest::saveGrab(screen, "scan-progress");

    // The first stop goes to the seams, and the sheet is answered with its second button. That is
    // the same choice the real box's second button makes below, where it leaves the scan unpaused.
    screen.btnStopScan->click();
    seams.answerSheet(alertSecondButtonReturn);

    // An empty presenter brings up the real message box, so the dimmed window and the sheet itself
    // can be grabbed.
    setSheetPresenter({});
    screen.btnStopScan->click();
    widgettest::saveGrab(window, "scan-progress-stop-dimmed");
    const auto boxes = window.findChildren<QMessageBox*>();
    // Exactly one box must be in the window, so the seam-answered stop left none behind.
    ASSERT_EQ(boxes.size(), 1);
    widgettest::saveGrab(*boxes.front(), "scan-progress-stop-sheet");
    // The second button resumes: the scan is not paused and no dimming overlay remains.
    boxes.front()->buttons().at(1)->click();
    EXPECT_FALSE(Scan::shared().isPaused);
    EXPECT_FALSE(dimmingOverlay());

    // isScanCompleted false gives the incomplete-scan state that is grabbed last.
    platform::NotificationCenter::defaultCenter().post("NotifyScanProcessCompleteBGX", {{"isScanCompleted", false}});
    widgettest::saveGrab(screen, "scan-incomplete");
}

} // namespace
