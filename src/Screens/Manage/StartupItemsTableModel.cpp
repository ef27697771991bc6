/*
 * Presents either the login items or the launch agents of a StartupItemsModel as rows, following
 * menuClicked, and reads the model by reference on each call. Both record types go through the
 * recordData template. recordData answers the display, accessibility, tool tip, check, icon and
 * key roles, plus the company, status and switch roles that the row delegate draws from. A
 * record's key combines its kind, label and place.
 */
#include "Screens/Manage/StartupItemsTableModel.h"

#include "Foundation/TextTable.h"
#include "Screens/Common/PlainToolTip.h"
#include "Screens/Common/RowTable.h"
#include "Startup/StartupItemsModel.h"

#include <QImage>
#include <QStringList>

namespace {

QString qText(const std::optional<std::string>& text)
{
    // An absent text shows a placeholder screen text instead.
    return text ? QString::fromStdString(*text) : screenText("IDS_BGX_45");
}

// What tells two items of the same name apart: the label and where the item lives.
QString toolTipOf(const std::optional<std::string>& label, const std::optional<std::string>& path,
                  const std::optional<std::string>& failure = std::nullopt)
{
    // Absent or empty parts are skipped: a label "a", no path and a failure "b" give "a\nb".
    QStringList lines;
    for (const auto& line : {label, path, failure})
        if (line && !line->empty())
            lines << QString::fromStdString(*line);
    return lines.join('\n');
}

std::optional<std::string> placeOf(const LoginItem& item)
{
    // The application URL's path takes precedence; the program is the fallback and may itself be
    // absent.
    return item.appUrl ? std::optional(item.appUrl->path()) : item.program;
}

QString toolTipOf(const LoginItem& item)
{
    return toolTipOf(item.label, placeOf(item));
}

QString toolTipOf(const LaunchAgent& agent)
{
    return toolTipOf(agent.label(), agent.plistPath, agent.removalFailure);
}

template <class Record>
QString statusOf(const Record& item)
{
    // The invalid status takes precedence over the enabled state.
    return screenText(item.isInvalid ? "IDS_BGX_46" : item.isEnable ? "IDS_BGX_23" : "IDS_BGX_24");
}

} // namespace

StartupItemsTableModel::StartupItemsTableModel(const StartupItemsModel& items, QObject* parent)
    : RowTableModel("IDS_BGX_36", parent), items_(items)
{
}

QString StartupItemsTableModel::itemKey(const LoginItem& item)
{
    // The "login" prefix keeps a login item apart from an agent with the same label and place;
    // absent parts become empty strings.
    return QStringList{"login", QString::fromStdString(item.label.value_or("")),
                       QString::fromStdString(placeOf(item).value_or(""))}
        .join('\n');
}

QString StartupItemsTableModel::itemKey(const LaunchAgent& agent)
{
    return QStringList{"agent", QString::fromStdString(agent.label().value_or("")),
                       QString::fromStdString(agent.plistPath.value_or(""))}
        .join('\n');
}

int StartupItemsTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no rows.
    if (parent.isValid())
        return 0;
    const std::size_t count = items_.menuClicked() == StartupManager::loginItems ? items_.loginItems().size()
                                                                                  : items_.launchAgents().size();
    return static_cast<int>(count);
}

QVariant StartupItemsTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list currently shown, so an index outside it, such as one
    // from before the menu switched lists, gets no data.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (items_.menuClicked() == StartupManager::loginItems) {
        const LoginItem& item = items_.loginItems()[row];
        // Service-management login items get no working switch; launch agents are always
        // switchable.
        return recordData(item, !item.isSMLoginItem, role);
    }
    return recordData(items_.launchAgents()[row], true, role);
}

template <class Record>
QVariant StartupItemsTableModel::recordData(const Record& item, bool switchable, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return qText(item.name);
    case Qt::AccessibleDescriptionRole:
        // The company and status, as captioned columns, are followed by the tool tip's lines and
        // joined with ", ".
        return (captionedColumns({{"IDS_BGX_37", qText(item.company)}, {"IDS_BGX_38", statusOf(item)}})
                << toolTipOf(item).split('\n', Qt::SkipEmptyParts))
            .join(", ");
    case Qt::ToolTipRole:
        return plainToolTip(toolTipOf(item));
    case Qt::CheckStateRole:
        return item.isSelected ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        return item.icon && !item.icon->isEmpty() ? QVariant(item.icon->bitmap()) : QVariant();
    case RowTableView::itemKeyRole:
        return itemKey(item);
    case companyRole:
        return qText(item.company);
    case statusRole:
        return statusOf(item);
    case switchOnRole:
        return item.isEnable;
    case switchShownRole:
        return !item.isInvalid;
    case switchableRole:
        return switchable;
    default:
        return {};
    }
}
