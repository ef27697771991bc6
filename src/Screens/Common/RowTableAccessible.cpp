/*
 * Presents a RowTableView to screen readers as a one-column table with hidden header cells, and
 * each check control inside a row as a child check box of that row's cell. A factory installed
 * once builds a RowTableAccessible for the view; it creates RowCell interfaces on demand,
 * registers them with QAccessible and caches their ids by kind and item key, so a cell keeps
 * following its item when rows move. Each cell likewise caches its RowControlAccessible children
 * by control number. Model changes prune the cell cache, and announceRowControlChanges tells
 * readers which controls flipped state.
 */
#include "Screens/Common/RowTableAccessible.h"

#include "Screens/Common/RowTable.h"

#include <QAccessibleWidget>

#include <map>
#include <memory>
#include <vector>

namespace {

// The view numbers its children as a table with a header row and a header column,
// both hidden here: the corner, the column's header, then each row's header and cell.
constexpr int childrenPerRow = 2;
constexpr int columnHeaderChild = 1;

// Child number of a row's cell. For example, row 0 gives (0 + 1) * 2 + 1 = 3, and its row header
// is 2; the corner is 0 and the column header is 1.
int cellChild(int row)
{
    return (row + 1) * childrenPerRow + 1;
}

// A check state is on only when it is a true bool or exactly Qt::Checked, so Qt::PartiallyChecked
// counts as off.
bool isOn(const QVariant& state)
{
    return state.typeId() == QMetaType::Bool ? state.toBool() : state.value<Qt::CheckState>() == Qt::Checked;
}

// Keys named to a reader for each action. An action not listed here gets no binding.
QStringList keyBindingsOf(const QString& action)
{
    if (action == QAccessibleActionInterface::toggleAction())
        return {QStringLiteral("Space")};
    if (action == QAccessibleActionInterface::pressAction())
        return {QStringLiteral("Return")};
    if (action == QAccessibleActionInterface::showMenuAction())
        return {QStringLiteral("Menu")};
    return {};
}

class RowCell;

// One control of a row, as a check box.
class RowControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Takes the control's current checked state as already heard, so the first announceChange only
    // fires after a real change.
    RowControlAccessible(RowCell& cell, RowTableView& view, int control);

    bool isValid() const override;
    // No QObject stands behind a control; readers reach it through the id its cell registered.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QString text(QAccessible::Text which) const override;
    QRect rect() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // An invalid control offers no action, so a reader cannot toggle a control its row no longer
    // shows.
    QStringList actionNames() const override { return isValid() ? QStringList{toggleAction()} : QStringList{}; }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override { return keyBindingsOf(name); }

    // The control's index into view_.rowControls().
    int control() const { return control_; }
    // A state change and a description change event when the control is ticked or
    // not since a reader last heard.
    void announceChange();

private:
    int row() const;
    bool isChecked() const;
    int descriptionRole() const;

    // The cell deletes this interface when the cell itself is deleted.
    RowCell& cell_;
    RowTableView& view_;
    int control_;
    // The checked state last reported to readers; announceChange compares against it and flips it.
    bool heardChecked_ = false;
};

// The column's header, a row's header (the corner without an item), or a row's cell,
// which follows its row's item.
class RowCell : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    // Children 0 and 1 are rowHeader and columnHeader with no item. The other even numbers are row
    // headers and the odd numbers are cells.
    enum class Kind { columnHeader, rowHeader, cell };

    // Made by `table`, which deletes it: the view is there for as long as the table is valid.
    RowCell(QAccessibleInterface& table, RowTableView& view, Kind kind, QString item, int row)
        : table_(table), view_(view), kind_(kind), item_(std::move(item)), lastRow_(row)
    {
    }
    // Deletes only the control interfaces still registered. An id whose interface QAccessible has
    // already dropped is skipped, so nothing is deleted twice.
    ~RowCell() override
    {
        for (const auto& [control, id] : controls_)
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
    }

    // The corner and column header, which have no item, stay valid as long as the table is. A
    // row's header or cell is valid only while its item is still listed.
    bool isValid() const override { return table_.isValid() && (item_.isNull() || row() >= 0); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_.window(); }
    QAccessibleInterface* parent() const override { return &table_; }
    // Only a cell has children: the controls the view shows in its row now, in control order.
    int childCount() const override { return kind_ == Kind::cell ? static_cast<int>(shownControls().size()) : 0; }
    // Child numbers count shown controls only. If a row shows controls 0 and 2, child 1 is control
    // 2.
    QAccessibleInterface* child(int number) const override
    {
        const std::vector<int> shown = kind_ == Kind::cell ? shownControls() : std::vector<int>();
        return number >= 0 && static_cast<std::size_t>(number) < shown.size()
                   ? controlInterface(shown[static_cast<std::size_t>(number)])
                   : nullptr;
    }
    // Accepts only a control whose parent is this cell, and answers with its position among the
    // controls shown now, or -1 when the control is hidden.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* control = dynamic_cast<const RowControlAccessible*>(child);
        if (!control || control->parent() != this)
            return -1;
        const std::vector<int> shown = shownControls();
        const auto found = std::find(shown.begin(), shown.end(), control->control());
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }
    // Hit-tests the shown controls in order and returns the first whose screen rectangle holds the
    // point.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int number = 0; number < childCount(); ++number)
            if (child(number)->rect().contains(x, y))
                return child(number);
        return nullptr;
    }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text which) const override
    {
        if (!isValid())
            return {};
        // Only Name and Description map to item roles. Any other text kind gets -1 and yields
        // empty text.
        const int role = which == QAccessible::Name ? Qt::AccessibleTextRole
                         : which == QAccessible::Description ? Qt::AccessibleDescriptionRole
                                                             : -1;
        // The column header names itself from the model's first horizontal header. A row header
        // has no text.
        if (kind_ == Kind::columnHeader)
            return which == QAccessible::Name ? view_.model()->headerData(0, Qt::Horizontal).toString() : QString();
        return kind_ == Kind::cell && role >= 0 ? index().data(role).toString() : QString();
    }

    QRect rect() const override
    {
        if (!isValid() || kind_ != Kind::cell)
            return {}; // the view's headers are hidden
        // visualRect is in viewport coordinates; only its top-left is mapped to the screen, and
        // the size is kept.
        const QRect place = view_.visualRect(index());
        return {view_.viewport()->mapToGlobal(place.topLeft()), place.size()};
    }

    QAccessible::Role role() const override
    {
        switch (kind_) {
        case Kind::columnHeader:
            return QAccessible::ColumnHeader;
        case Kind::rowHeader:
            return QAccessible::RowHeader;
        case Kind::cell:
            break;
        }
        return QAccessible::Cell;
    }

    // Header cells are reported invisible because the view hides its headers.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (kind_ != Kind::cell) {
            state.invisible = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        // Selection follows the current row only; the view's selection model is not consulted.
        state.selected = view_.currentIndex().row() == row();
        // When a control in the row has the focus, currentControl() is at least 0 and the cell
        // itself is not focused.
        state.focused = view_.hasFocus() && view_.currentIndex().row() == row() && view_.currentControl() < 0;
        state.offscreen = !view_.viewport()->rect().intersects(view_.visualRect(index()));
        // A row checkbox is reported on the cell only when the view has no row controls. Otherwise
        // the controls carry the checked states as children.
        if (view_.rowControls().empty() && (index().flags() & Qt::ItemIsUserCheckable)) {
            state.checkable = true;
            state.checked = isOn(index().data(Qt::CheckStateRole));
        }
        // A row is expandable only when it answers expandedRole with a valid value; collapsed is
        // always the opposite of expanded.
        if (const QVariant expanded = index().data(RowTableView::expandedRole); expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !expanded.toBool();
        }
        return state;
    }

    // Header cells give neither interface, so readers get no table-cell data or actions from them.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (kind_ == Kind::cell && type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (kind_ == Kind::cell && type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() && kind_ == Kind::cell ? view_.cellActionNames(row()) : QStringList();
    }
    // Prefers the view's own wording for the action and falls back to Qt's standard name when the
    // view returns an empty string.
    QString localizedActionName(const QString& name) const override
    {
        const QString own = isValid() ? view_.cellActionName(row(), name) : QString();
        return own.isEmpty() ? QAccessibleActionInterface::localizedActionName(name) : own;
    }
    // Acts only on names actionNames lists now, which excludes header cells and invalid cells.
    void doAction(const QString& name) override
    {
        if (actionNames().contains(name))
            view_.doCellAction(row(), name);
    }
    QStringList keyBindingsForAction(const QString& name) const override { return keyBindingsOf(name); }

    bool isSelected() const override { return isValid() && view_.currentIndex().row() == row(); }
    // Every cell shares the one column header, which the table makes or finds at child 1.
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* header = table_.child(columnHeaderChild);
        return header ? QList{header} : QList<QAccessibleInterface*>();
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return &table_; }

    // The inverse of the table's child(). For example, a row header whose item sits at row 2 gives
    // cellChild(2) - 1 = 7.
    int childNumber() const
    {
        switch (kind_) {
        case Kind::columnHeader:
            return columnHeaderChild;
        case Kind::rowHeader:
            // A row header without an item is the corner, child 0.
            return item_.isNull() ? 0 : cellChild(row()) - 1;
        case Kind::cell:
            break;
        }
        return cellChild(row());
    }

    // The row that shows the cell's item now; -1 when none does.
    int row() const
    {
        // Without a model no row can be found, so the cell counts as gone.
        if (item_.isNull() || !view_.model())
            return -1;
        // lastRow_ is passed as the hint where the item was last seen. A found row replaces it,
        // and a miss keeps the old hint.
        const int row = view_.rowOfItem(item_, lastRow_);
        if (row >= 0)
            lastRow_ = row;
        return row;
    }
    // Column 0 of the current row. When the item is gone, row -1 gives an invalid index.
    QModelIndex index() const { return view_.model()->index(row(), 0); }

    // Reaches only control interfaces already made and still registered, since only those can have
    // been heard by a reader.
    void announceControlChanges() const
    {
        for (const auto& [control, id] : controls_)
            if (QAccessibleInterface* made = QAccessible::accessibleInterface(id))
                static_cast<RowControlAccessible*>(made)->announceChange();
    }

    // Reuses the registered interface while QAccessible still holds it. Otherwise it makes and
    // registers a new one under the same control number.
    QAccessibleInterface* controlInterface(int control) const
    {
        if (const auto known = controls_.find(control); known != controls_.end())
            if (QAccessibleInterface* made = QAccessible::accessibleInterface(known->second))
                return made;
        // The cast drops const because the control keeps its parent as a non-const reference.
        auto* made = new RowControlAccessible(*const_cast<RowCell*>(this), view_, control);
        controls_[control] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

private:
    // Asks the view, control by control, which controls the current row shows. With no row, -1 is
    // passed to rowShowsControl.
    std::vector<int> shownControls() const
    {
        std::vector<int> shown;
        const int at = row();
        for (int control = 0; static_cast<std::size_t>(control) < view_.rowControls().size(); ++control)
            if (view_.rowShowsControl(at, control))
                shown.push_back(control);
        return shown;
    }

    QAccessibleInterface& table_;
    RowTableView& view_;
    Kind kind_;
    QString item_; // none for the column's header and the corner
    // Updated from const lookups in row(), so it is mutable.
    mutable int lastRow_;
    // Control number to registered id. Entries are filled lazily by controlInterface.
    mutable std::map<int, QAccessible::Id> controls_;
};

RowControlAccessible::RowControlAccessible(RowCell& cell, RowTableView& view, int control)
    : cell_(cell), view_(view), control_(control)
{
    heardChecked_ = isValid() && isChecked();
}

bool RowControlAccessible::isChecked() const
{
    // Reads the row item's data under the checkedRole that the view declares for this control.
    return isOn(cell_.index().data(view_.rowControls()[static_cast<std::size_t>(control_)].checkedRole));
}

void RowControlAccessible::announceChange()
{
    // Fires nothing when the control is gone or its state matches what readers last heard.
    // Repeated calls after one change therefore announce it once.
    if (!isValid() || isChecked() == heardChecked_)
        return;
    // Flipped rather than re-read, because isChecked() has just been shown to differ from it.
    heardChecked_ = !heardChecked_;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    if (descriptionRole() < 0)
        return;
    // The description says the state in words: a reader reads it again.
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

// A negative role means the control has no description, so no DescriptionChanged event is sent.
int RowControlAccessible::descriptionRole() const
{
    return view_.rowControls()[static_cast<std::size_t>(control_)].descriptionRole;
}

// Turns invalid when the cell's item leaves the list or the row stops showing this control.
bool RowControlAccessible::isValid() const
{
    return cell_.isValid() && view_.rowShowsControl(row(), control_);
}

QWindow* RowControlAccessible::window() const
{
    return cell_.window();
}

QAccessibleInterface* RowControlAccessible::parent() const
{
    return &cell_;
}

int RowControlAccessible::row() const
{
    return cell_.row();
}

QString RowControlAccessible::text(QAccessible::Text which) const
{
    if (!isValid())
        return {};
    if (which == QAccessible::Name)
        return cell_.index().data(Qt::DisplayRole).toString();
    if (which == QAccessible::Description && descriptionRole() >= 0)
        return cell_.index().data(descriptionRole()).toString();
    return {};
}

QRect RowControlAccessible::rect() const
{
    // An empty rectangle from the view is passed on as empty instead of being mapped to a point on
    // the screen.
    const QRect place = isValid() ? view_.controlRect(row(), control_) : QRect();
    return place.isEmpty() ? QRect() : QRect(view_.viewport()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State RowControlAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // A control the row shows but does not have is reported, and stays checkable, yet is disabled
    // and unfocusable.
    const bool takesInput = view_.rowHasControl(row(), control_);
    state.focusable = takesInput;
    state.disabled = !takesInput;
    state.checkable = true;
    state.checked = isChecked();
    // Focused only when the view has the focus, this control's row is current, and the view's
    // current control is this one.
    state.focused = view_.hasFocus() && view_.currentIndex().row() == row() && view_.currentControl() == control_;
    state.offscreen = !view_.viewport()->rect().intersects(view_.controlRect(row(), control_));
    return state;
}

void RowControlAccessible::doAction(const QString& name)
{
    // Ignores any name but toggle, and does nothing when the control is no longer valid.
    if (name == toggleAction() && isValid())
        view_.toggleControl(row(), control_);
}

class RowTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // The base class ties the interface to the view widget with the Table role.
    explicit RowTableAccessible(RowTableView& view) : QAccessibleWidget(&view, QAccessible::Table), view_(view) {}
    // Deletes every cell still registered, and with each cell its controls.
    ~RowTableAccessible() override { forgetCells([](QAccessibleInterface&) { return true; }); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // No rows once the view is being destroyed (the base reports it invalid).
    int childCount() const override { return isValid() ? (rowCount() + 1) * childrenPerRow : 0; }

    // Cells are cached by kind and item key, not by child number, so a cell found again after rows
    // move reports its new row.
    QAccessibleInterface* child(int number) const override
    {
        if (number < 0 || number >= childCount())
            return nullptr;
        // For example, number 7 gives row 7 / 2 - 1 = 2 and, being odd and not 1, a cell. Numbers
        // 0 and 1 give row -1, which has no item.
        const int row = number / childrenPerRow - 1;
        const RowCell::Kind kind = number == columnHeaderChild       ? RowCell::Kind::columnHeader
                                   : number % childrenPerRow == 0 ? RowCell::Kind::rowHeader
                                                                   : RowCell::Kind::cell;
        const QString item = row >= 0 ? itemKey(row) : QString();
        const CellKey key{kind, item};
        if (const auto known = cells_.find(key); known != cells_.end())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(known->second))
                return cell;
        // A cell hands out its table as its parent, which the interface gives non-const.
        auto* cell = new RowCell(*const_cast<RowTableAccessible*>(this), view_, kind, item, row);
        // Registration hands the interface to QAccessible; it is deleted through its id.
        cells_[key] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const RowCell*>(child);
        // Answers only for cells of this table; their own childNumber gives the position.
        return cell && cell->table() == this ? cell->childNumber() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        // Readers give screen coordinates; the point is mapped into the viewport before the row is
        // looked up.
        const QPoint point = view_.viewport()->mapFromGlobal(QPoint(x, y));
        const int row = view_.rowAt(point.y());
        // A point outside the viewport, or below the last row, hits nothing. Headers are never
        // hit.
        return view_.viewport()->rect().contains(point) && row >= 0 ? child(cellChild(row)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        // With no current row, or the view unfocused, nothing inside the table has the focus.
        const int row = isValid() ? view_.currentIndex().row() : -1;
        QAccessibleInterface* cell = row >= 0 && view_.hasFocus() ? child(cellChild(row)) : nullptr;
        // A focused control in the current row is returned in place of its cell.
        QAccessibleInterface* control = cell ? focusedRowControl(*cell, view_.currentControl()) : nullptr;
        return control ? control : cell;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Only column 0 exists; any other column, or a row out of range, gives nullptr.
        return column == 0 && row >= 0 && row < rowCount() ? child(cellChild(row)) : nullptr;
    }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            cells << cellAt(row, 0);
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return isValid() ? view_.model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    // At most one row is ever selected: the current one.
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return isValid() && view_.model() ? view_.model()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int row = isValid() ? view_.currentIndex().row() : -1;
        return row >= 0 ? QList{row} : QList<int>();
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Selecting a row moves the view's current index to it; out-of-range rows are refused.
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount())
            return false;
        view_.setCurrentIndex(view_.model()->index(row, 0));
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Rows put in or taken out: the cells of items still listed stay (a reader may hold
    // one), those of items gone go. A list made again may name other items alike: its
    // cells are made anew.
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        switch (event->modelChangeType()) {
        // Data changes keep every cell, since a cell reads its data afresh on each query.
        case QAccessibleTableModelChangeEvent::DataChanged:
            return;
        case QAccessibleTableModelChangeEvent::RowsInserted:
        case QAccessibleTableModelChangeEvent::RowsRemoved:
            // Cells whose items left the list turn invalid and are dropped. Header cells have no
            // item and so survive.
            forgetCells([](QAccessibleInterface& cell) { return !cell.isValid(); });
            return;
        default:
            // A reset or any other change drops every cached cell, so a reader cannot keep one
            // that points to a different row than it did before.
            forgetCells([](QAccessibleInterface&) { return true; });
        }
    }

    // Tells readers of the controls of `first` to `last` that changed, of the cells they know.
    void announceControlChanges(int first, int last) const
    {
        const auto announce = [](QAccessible::Id id) {
            if (auto* cell = static_cast<RowCell*>(QAccessible::accessibleInterface(id)))
                cell->announceControlChanges();
        };
        // Picks the cheaper walk. For example, rows 5 to 7 with 40 cached cells look up three
        // keys; rows 0 to 99 with 40 cells check each cached cell's row instead.
        if (static_cast<std::size_t>(last - first + 1) <= cells_.size()) {
            for (int row = first; row <= last; ++row)
                if (const auto known = cells_.find(CellKey{RowCell::Kind::cell, itemKey(row)}); known != cells_.end())
                    announce(known->second);
            return;
        }
        // Only cell entries whose interface is still registered and whose item now sits between
        // first and last are announced.
        for (const auto& [key, id] : cells_)
            if (const auto* cell = static_cast<RowCell*>(QAccessible::accessibleInterface(id));
                key.first == RowCell::Kind::cell && cell && cell->row() >= first && cell->row() <= last)
                announce(id);
    }

private:
    using CellKey = std::pair<RowCell::Kind, QString>;

    // The stable key that identifies a row's item across moves, read from itemKeyRole of column 0.
    QString itemKey(int row) const { return view_.model()->index(row, 0).data(RowTableView::itemKeyRole).toString(); }

    template <class Forget>
    void forgetCells(Forget&& forget)
    {
        // An entry whose interface QAccessible already dropped is erased without deletion. A live
        // one is deleted and erased only when `forget` says so.
        std::erase_if(cells_, [&](const auto& known) {
            QAccessibleInterface* cell = QAccessible::accessibleInterface(known.second);
            if (cell && !forget(*cell))
                return false;
            if (cell)
                QAccessible::deleteAccessibleInterface(known.second);
            return true;
        });
    }

    RowTableView& view_;
    // Kind and item key to registered id. It is mutable because child() fills it from const
    // queries.
    mutable std::map<CellKey, QAccessible::Id> cells_;
};

// QAccessible calls this for every object it is asked about. Returning nullptr for anything else
// lets the other factories answer.
QAccessibleInterface* rowTableFactory(const QString& className, QObject* object)
{
    // The view's class adds no meta-object of its own: it is asked for as a QTableView.
    auto* view = className == QLatin1String("QTableView") ? dynamic_cast<RowTableView*>(object) : nullptr;
    return view ? new RowTableAccessible(*view) : nullptr;
}

} // namespace

void makeRowTableAccessible(RowTableView& view)
{
    // The static initialiser runs once per process, so the factory is installed a single time
    // however many views call this.
    static const bool installed = [] {
        QAccessible::installFactory(rowTableFactory);
        return true;
    }();
    (void)installed;
    // A screen reader may have asked for the view while it was being made, before it
    // could be told from a plain table: that answer is dropped.
    if (!QAccessible::isActive())
        return;
    // Deleting a cached interface of another type clears it, so the next query goes through the
    // factories again.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&view);
    if (made && !dynamic_cast<RowTableAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void announceRowControlChanges(RowTableView& view, int first, int last)
{
    // Without row controls, no control interfaces exist to announce; a row's check state is
    // reported on the cell.
    if (!QAccessible::isActive() || view.rowControls().empty())
        return;
    if (const auto* table = dynamic_cast<RowTableAccessible*>(QAccessible::queryAccessibleInterface(&view)))
        table->announceControlChanges(first, last);
}

QAccessibleInterface* focusedRowControl(QAccessibleInterface& cell, int control)
{
    // Gives nullptr when the interface is not one of these cells, when no control is focused
    // (negative), or when the cell's item is gone.
    auto* rowCell = dynamic_cast<RowCell*>(&cell);
    return rowCell && control >= 0 && rowCell->row() >= 0 ? rowCell->controlInterface(control) : nullptr;
}
