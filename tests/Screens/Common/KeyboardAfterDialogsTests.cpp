// After a chooser, sheet or dialog closes by a typed key, the window it came from is
// active and its control has the keyboard, with a screen reader listening and
// whatever order the window system's activation comes in.
#include "AccessibleEventLog.h"
#include "AuthorizationDialogAnswerer.h"
#include "KeyEchoTextTable.h"
#include "Screens/Common/AuthorizationPrompt.h"
#include "Screens/Common/ConfirmationSheet.h"
#include "Screens/Common/FileChooser.h"
#include "Screens/Common/ModalAlert.h"
#include "Screens/Common/UpdaterWindow.h"
#include "WidgetTestSupport.h"

#include "Controls/FlatButton.h"
#include "Foundation/PresentationSlots.h"
#include "Foundation/TextTable.h"
#include "Platform/Authorization/AuthorizationAgent.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// When the window system's activation of the window the dialog came from arrives.
enum class Activation {
    none,         // never: the window system keeps the focus where it was
    whileClosing, // as the dialog hides, while whatever it left open is still open
};

// A real key press and release, as the window system hands it to the program: to the
// open popup when there is one, else to the window's focus.
void typeKey(QWindow& window, Qt::Key key)
{
    QTest::keyClick(&window, key);
}

// Runs `act` on the event loop's next turns until it returns true.
void whenReady(const std::function<bool()>& act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (act())
            timer->deleteLater();
    });
    timer->start(10);
}

class KeyboardAfterDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        first = new QPushButton("First", &window);
        second = new QPushButton("Second", &window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.resize(480, 360);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::TabFocusReason);
    }
    void TearDown() override
    {
        delete dimmingOverlay().data();
        platform::AuthorizationAgent::reset();
    }

    // The window system activates the window as `dialog` hides, at once.
    void activateAsItHides(QWidget& dialog, Activation activation)
    {
        if (activation == Activation::none)
            return;
        dialog.installEventFilter(&activator);
        activator.onHide = [this] {
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
                window.windowHandle(), Qt::ActiveWindowFocusReason);
        };
    }

    // Once every dialog is gone: the window is active, `focused` has the keyboard
    // and Tab moves it on.
    void expectKeyboardBackOn(QWidget* focused, QWidget* next)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000))
            << "the active window is " << (QApplication::activeWindow() ? "another" : "none");
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_EQ(QApplication::focusWidget(), focused);
        typeKey(*window.windowHandle(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
        ASSERT_FALSE(log.of(QAccessible::Focus, window).empty()) << "a reader hears where the keyboard is";
        EXPECT_TRUE(log.of(QAccessible::Focus, window).back().object == next);
    }

    // Calls `onHide` when a watched widget hides.
    struct HideWatch : QObject {
        std::function<void()> onHide;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && onHide)
                onHide();
            return false;
        }
    };

    widgettest::AccessibleEventLog log; // a reader listens
    QWidget window;
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    HideWatch activator;
};

// Return with the typed name's completion list open chooses the file, and the
// keyboard is back on the window, whenever the window system activates it.
TEST_F(KeyboardAfterDialogs, TheChooserClosedByReturnWithItsCompletionListOpen)
{
    QTemporaryDir folder;
    for (const char* name : {"notes.txt", "notes.txt.bak"})
        QFile(folder.filePath(name)).open(QIODevice::WriteOnly);
    for (const Activation activation : {Activation::none, Activation::whileClosing}) {
        SCOPED_TRACE(activation == Activation::none ? "no activation" : "activation while closing");
        std::optional<std::vector<std::string>> chosen;
        beginFileChooser(*first, {"Add", "Choose items to ignore", true, false, true},
                         [&](int, const std::vector<std::string>& paths) { chosen = paths; });
        QFileDialog* chooser = window.findChildren<QFileDialog*>().last();
        chooser->setDirectory(folder.path());
        activateAsItHides(*chooser, activation);
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        auto* typed = chooser->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(typed);
        typed->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(typed, "notes.tx");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (typed->completer()->popup()->isVisible())
                return true;
            QTest::keyClick(typed, Qt::Key_Backspace); // typed again once the folder is read
            QTest::keyClicks(typed, "x");
            return false;
        })) << "the completion list opens";
        QTest::keyClicks(typed, "t");
        ASSERT_TRUE(QApplication::activePopupWidget());
        typeKey(*QApplication::activePopupWidget()->windowHandle(), Qt::Key_Return);

        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, std::vector<std::string>{folder.filePath("notes.txt").toStdString()});
        expectKeyboardBackOn(first, second);
        second->setFocus(Qt::TabFocusReason);
        typeKey(*window.windowHandle(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), first);
    }
}

// A window-modal sheet and the application-modal alert answered by Return.
TEST_F(KeyboardAfterDialogs, SheetsAndAlertsAnsweredByReturn)
{
    const AlertContent question{"Stop Scan?", "The scan is paused.", {"Yes", "No"}};
    for (const Activation activation : {Activation::none, Activation::whileClosing}) {
        SCOPED_TRACE(activation == Activation::none ? "no activation" : "activation while closing");
        std::optional<int> response;
        beginSheet(*first, question, [&](int answer) { response = answer; });
        auto* sheet = window.findChildren<QDialog*>().last();
        activateAsItHides(*sheet, activation);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        typeKey(*sheet->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(response, alertFirstButtonReturn);
        expectKeyboardBackOn(first, second);

        whenReady([&] {
            QWidget* alert = QApplication::activeModalWidget();
            if (!alert || QApplication::activeWindow() != alert)
                return false;
            activateAsItHides(*alert, activation);
            typeKey(*alert->windowHandle(), Qt::Key_Return);
            return true;
        });
        second->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(runModalAlert(question), alertFirstButtonReturn);
        expectKeyboardBackOn(second, first);
        first->setFocus(Qt::TabFocusReason);
    }
}

// The administrator dialog and the updater's window, which Escape answers.
TEST_F(KeyboardAfterDialogs, TheAuthorizationDialogAndTheUpdaterWindowClosedByEscape)
{
    installAuthorizationPrompt();
    for (const Activation activation : {Activation::none, Activation::whileClosing}) {
        SCOPED_TRACE(activation == Activation::none ? "no activation" : "activation while closing");
        screentest::AuthorizationDialogAnswerer escape([&](AuthorizationDialog& dialog) {
            activateAsItHides(dialog, activation);
            whenReady([&dialog] {
                if (QApplication::activeWindow() != &dialog)
                    return false;
                typeKey(*dialog.windowHandle(), Qt::Key_Escape);
                return true;
            });
        });
        EXPECT_EQ(askWithAuthorizationDialog({{"system.privilege.admin"}, "Removing needs an administrator."}),
                  platform::AuthorizationAnswer::Cancel);
        expectKeyboardBackOn(first, second);
        first->setFocus(Qt::TabFocusReason);

        UpdaterWindow updater;
        activateAsItHides(updater, activation);
        updater.showUpToDate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&updater));
        typeKey(*updater.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(updater.isVisible());
        expectKeyboardBackOn(first, second);
        first->setFocus(Qt::TabFocusReason);
    }
}

// Return and keypad Enter press the button that has the keyboard in the
// administrator dialog, whose keyboard starts on Cancel.
TEST_F(KeyboardAfterDialogs, ReturnAndEnterPressTheFocusedButtonOfTheAuthorizationDialog)
{
    installAuthorizationPrompt();
    struct Case {
        const char* name;
        bool tabToAllow;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        platform::AuthorizationAnswer answer;
    };
    const Case cases[] = {
        {"Return on Cancel", false, Qt::Key_Return, Qt::NoModifier, platform::AuthorizationAnswer::Cancel},
        {"keypad Enter on Cancel", false, Qt::Key_Enter, Qt::KeypadModifier, platform::AuthorizationAnswer::Cancel},
        {"Return on Allow", true, Qt::Key_Return, Qt::NoModifier, platform::AuthorizationAnswer::Grant},
        {"keypad Enter on Allow", true, Qt::Key_Enter, Qt::KeypadModifier, platform::AuthorizationAnswer::Grant},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        bool openedOnCancel = false;
        screentest::AuthorizationDialogAnswerer answerer([&](AuthorizationDialog& dialog) {
            whenReady([&] {
                if (QApplication::activeWindow() != &dialog)
                    return false;
                openedOnCancel = QApplication::focusWidget() == dialog.btnCancel;
                if (test.tabToAllow)
                    typeKey(*dialog.windowHandle(), Qt::Key_Tab);
                QTest::keyClick(dialog.windowHandle(), test.key, test.modifiers);
                if (dialog.isVisible()) // unanswered: Escape, so that the test goes on
                    typeKey(*dialog.windowHandle(), Qt::Key_Escape);
                return true;
            });
        });
        EXPECT_EQ(askWithAuthorizationDialog({{"system.privilege.admin"}, "Removing needs an administrator."}),
                  test.answer);
        EXPECT_TRUE(openedOnCancel);
        expectKeyboardBackOn(first, second);
        first->setFocus(Qt::TabFocusReason);
    }
}

// The updater's window: Return presses the focused button; an answer that shows the
// next step keeps the window, and the keyboard, there, and a reader on the button
// with the keyboard hears each new step's heading.
TEST_F(KeyboardAfterDialogs, TheUpdaterWindowKeepsTheKeyboardFromStepToStepAndReturnPressesTheFocusedButton)
{
    const screentest::KeyEchoTextTable texts; // every button has its title
    const platform::SUAppcastItem release{"Release", "42", "4.2", "", ""};
    UpdaterWindow updater;
    int hides = 0;
    activator.onHide = [&] { ++hides; };
    updater.installEventFilter(&activator);
    std::optional<bool> installed;
    updater.showUpdateFound(release, [&](bool install) {
        installed = install;
        updater.showDownloading(0, 100, [] {});
    });
    ASSERT_TRUE(QTest::qWaitForWindowActive(&updater));
    typeKey(*updater.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), updater.btnPrimary);
    typeKey(*updater.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(installed, true) << "Return pressed Install, which had the keyboard";
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(QApplication::activeWindow(), &updater);
    EXPECT_EQ(QApplication::focusWidget(), updater.btnSecondary) << "Install is gone: Cancel has the keyboard";
    ASSERT_FALSE(log.of(QAccessible::Focus, updater).empty());
    EXPECT_EQ(log.of(QAccessible::Focus, updater).back().description, screenText("IDS_BGX_306"));

    updater.showReadyToInstallOnQuit(release);
    QCoreApplication::processEvents();
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(QApplication::activeWindow(), &updater);
    const auto described = log.of(QAccessible::DescriptionChanged, *updater.btnSecondary);
    ASSERT_FALSE(described.empty());
    EXPECT_EQ(described.back().description, screenText("IDS_BGX_308"));
    QTest::keyClick(updater.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(updater.isVisible()) << "keypad Enter pressed OK";
    expectKeyboardBackOn(first, second);
}

} // namespace
