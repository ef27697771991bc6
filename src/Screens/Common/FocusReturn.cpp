#include "Screens/Common/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Another window of the program has the keyboard, or is about to.
bool keyboardTakenElsewhere(const QWidget& window)
{
    const QWidget* active = QApplication::activeWindow();
    const QWidget* modal = QApplication::activeModalWidget();
    return (active && active != &window) || (modal && modal != &window) || QApplication::activePopupWidget();
}

void giveKeyboardBack(QWidget* window)
{
    if (!window || !window->isVisible() || keyboardTakenElsewhere(*window))
        return;
    if (QApplication::activeWindow() == window) {
        if (QWidget* control = window->focusWidget(); control && !QApplication::focusWidget())
            control->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // The window system may focus the window already: its activation came while the
    // program could not take it, and no new one comes.
    if (QGuiApplication::focusWindow() == window->windowHandle())
        QApplication::setActiveWindow(window);
    else
        window->activateWindow();
}

// Lives as the dialog's child, so it ends when the dialog is deleted.
class FocusReturn : public QObject {
public:
    explicit FocusReturn(QWidget& dialog) : QObject(&dialog), dialog_(dialog) { dialog.installEventFilter(this); }
    ~FocusReturn() override { giveBackSoon({}); } // the dialog is being deleted

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &dialog_)
            return false;
        if (event->type() == QEvent::Show) {
            // Shown again straight after it hid, it keeps the window it came from first.
            QWidget* from = dialog_.parentWidget() ? dialog_.parentWidget()->window() : QApplication::activeWindow();
            if (from && from != &dialog_)
                origin_ = from;
        } else if (event->type() == QEvent::Hide && !dialog_.testAttribute(Qt::WA_DeleteOnClose))
            giveBackSoon(&dialog_); // kept: hidden is gone
        return false;
    }

private:
    // Nothing is given back while a kept dialog is shown again.
    void giveBackSoon(QPointer<QWidget> kept) const
    {
        if (origin_ && QCoreApplication::instance())
            QTimer::singleShot(0, origin_.data(), [window = origin_, kept] {
                if (!kept || !kept->isVisible())
                    giveKeyboardBack(window.data());
            });
    }

    QWidget& dialog_;
    QPointer<QWidget> origin_;
};

} // namespace

void returnFocusWhenClosed(QWidget& dialog)
{
    new FocusReturn(dialog);
}
