/*
 * Records Qt accessibility events by installing a free function as Qt's update handler and
 * switching platform accessibility on while a log lives. The handler reaches the log through a
 * file-level pointer, so one log is live at a time: a second would take over the pointer and the
 * first one's end would clear it. `of` then filters the kept events by type and by widget subtree.
 */
#include "AccessibleEventLog.h"

#include <QWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace widgettest {

namespace {

AccessibleEventLog* activeLog = nullptr;

void record(QAccessibleEvent* event)
{
    // The last four fields start empty and are filled only for focus, name, description and state
    // change events.
    AccessibleEventLog::Event kept{event->type(), event->object(), event->child(), {}, {}, {}, {}};
    const bool changedState = event->type() == QAccessible::StateChanged;
    const bool changedText = event->type() == QAccessible::NameChanged || event->type() == QAccessible::DescriptionChanged;
    if (event->type() == QAccessible::Focus || changedState || changedText)
        if (QAccessibleInterface* target = event->accessibleInterface()) {
            kept.target = QAccessible::uniqueId(target);
            kept.name = target->text(QAccessible::Name);
            kept.description = target->text(QAccessible::Description);
            // For a state change only the states that changed are kept, not the object's full
            // state.
            kept.state = changedState ? static_cast<QAccessibleStateChangeEvent*>(event)->changedStates()
                                      : target->state();
        }
    // No null check: `record` is installed only while a log exists.
    activeLog->events.push_back(std::move(kept));
}

// What a screen reader's registration does: Qt raises its events only while active.
void setAccessibilityActive(bool active)
{
    // Without a platform accessibility object nothing is switched on.
    if (QPlatformAccessibility* accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility())
        accessibility->setActive(active);
}

} // namespace

AccessibleEventLog::AccessibleEventLog()
{
    activeLog = this;
    QAccessible::installUpdateHandler(record);
    setAccessibilityActive(true);
}

AccessibleEventLog::~AccessibleEventLog()
{
    setAccessibilityActive(false);
    // The handler is removed before the pointer is cleared, so `record` never runs with no log.
    QAccessible::installUpdateHandler(nullptr);
    activeLog = nullptr;
}

std::vector<AccessibleEventLog::Event> AccessibleEventLog::of(QAccessible::Event type, const QWidget& widget) const
{
    std::vector<Event> found;
    for (const Event& event : events) {
        // A destroyed object (cleared QPointer) or one that is no widget gives null and is
        // skipped.
        const auto* target = qobject_cast<const QWidget*>(event.object.data());
        if (event.type == type && target && (target == &widget || widget.isAncestorOf(target)))
            found.push_back(event);
    }
    return found;
}

} // namespace widgettest
