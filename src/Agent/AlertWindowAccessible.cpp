/*
 * Gives every AlertWindow an accessible interface of the alert-message role whose name,
 * description and busy state are read live from the window's own accessors.
 * installAlertWindowAccessibility registers it.
 */
#include "Agent/AlertWindowAccessible.h"

#include "Agent/AlertWindow.h"
#include "Controls/AccessibleFactory.h"

#include <QAccessibleWidget>

namespace {

class AlertWindowAccessible : public QAccessibleWidget {
public:
    explicit AlertWindowAccessible(AlertWindow& window) : QAccessibleWidget(&window, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return alert().alertName();
        case QAccessible::Description: return alert().alertDescription();
        default: return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = alert().isBusy();
        return state;
    }

private:
    // The cast relies on this interface being made only for AlertWindow widgets.
    AlertWindow& alert() const { return *static_cast<AlertWindow*>(widget()); }
};

} // namespace

void installAlertWindowAccessibility()
{
    controls::installAccessibleInterface<AlertWindow, AlertWindowAccessible>();
}
