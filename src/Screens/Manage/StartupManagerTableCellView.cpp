/*
 * Paints each startup-item row by hand as an item delegate. placesIn lays the row out from the
 * left for the tick box, icon and name, and from the right for the fixed-width company and status
 * columns. paint reads the model's roles and draws each part into its place, finishing with the
 * view's focus drawing. Switch images are rendered once from an offscreen ToggleSwitch and cached
 * in switches_ for each on/switchable pair, and they are made again when the device pixel ratio
 * changes.
 */
#include "Screens/Manage/StartupManagerTableCellView.h"

#include "Controls/ToggleSwitch.h"
#include "Screens/Common/ImageNamed.h"
#include "Screens/Common/RowTable.h"
#include "Screens/Common/ScreenStyle.h"
#include "Screens/Manage/ManageLook.h"
#include "Screens/Manage/StartupItemsTableModel.h"

#include <QApplication>
#include <QPainter>

namespace {

using Model = StartupItemsTableModel;

constexpr int margin = 16;
constexpr int spacing = 12;
constexpr int iconSide = 32;
constexpr int alertSide = 24;
constexpr QSize switchSize{44, 24};
constexpr int statusSpacing = 10;
const QColor switchGreen = QColor::fromRgbF(0, 176 / 255.0, 80 / 255.0, 1.0);

QRect centredIn(const QRect& row, int left, QSize size)
{
    // The extra pixel moves the box down: in a row at top 0 with height 48, the centre is y 23, so
    // a 24-high box spans 12 to 35.
    return {left, row.center().y() - size.height() / 2 + 1, size.width(), size.height()};
}

void drawElided(QPainter& painter, const QRect& place, const QFont& font, const QColor& colour, const QString& text)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, place.width()));
}

} // namespace

StartupManagerTableCellView::Places StartupManagerTableCellView::placesIn(const QRect& row)
{
    Places places;
    const int indicator = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    int left = row.left() + margin;
    places.tickBox = centredIn(row, left, {indicator, indicator});
    left += indicator + spacing;
    places.icon = centredIn(row, left, {iconSide, iconSide});
    left += iconSide + spacing;
    // right() + 1 is the row's exclusive right edge, so the status column ends 16 pixels inside
    // it.
    const int statusLeft = row.right() + 1 - margin - statusWidth;
    const int companyLeft = statusLeft - spacing - publisherWidth;
    // The name takes whatever width is left and is clamped at 0 on rows too narrow for it.
    places.name = QRect(left, row.top(), std::max(0, companyLeft - spacing - left), row.height());
    places.company = QRect(companyLeft, row.top(), publisherWidth, row.height());
    places.toggle = centredIn(row, statusLeft, switchSize);
    // The switch and the alert share the same left edge; paint draws only one of them.
    places.alert = centredIn(row, statusLeft, {alertSide, alertSide});
    const int textLeft = statusLeft + switchSize.width() + statusSpacing;
    // The status text always starts after a switch's width plus 10, even on rows that show the
    // alert.
    places.status = QRect(textLeft, row.top(), statusLeft + statusWidth - textLeft, row.height());
    return places;
}

StartupManagerTableCellView::StartupManagerTableCellView(RowTableView& view)
    : QStyledItemDelegate(&view), view_(view)
{
}

QSize StartupManagerTableCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same height; its width follows the view's.
    return {option.rect.width(), rowHeight};
}

QPixmap StartupManagerTableCellView::switchPixmap(bool on, bool switchable, qreal pixelRatio) const
{
    // operator[] creates an empty entry on first use. A cached image is reused only at the same
    // pixel ratio, so at ratio 2 a new 88×48 image is made.
    QPixmap& made = switches_[{on, switchable}];
    if (!made.isNull() && made.devicePixelRatio() == pixelRatio)
        return made;
    // Made for the drawing only: no window of its own outlives it.
    ToggleSwitch drawn;
    drawn.setFixedSize(switchSize);
    drawn.setFillColor(switchable ? switchGreen : screenstyle::lightGrayColor);
    drawn.setIsOn(on);
    drawn.finishAnimations();
    made = QPixmap(switchSize * pixelRatio);
    made.setDevicePixelRatio(pixelRatio);
    made.fill(Qt::transparent);
    // The switch is rendered onto a transparent image without its background, so the row's fill
    // shows around it.
    drawn.render(&made, {}, {}, QWidget::DrawChildren);
    return made;
}

void StartupManagerTableCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const Places places = placesIn(option.rect);
    // save and restore keep the font and pen changes below from reaching the next row.
    painter->save();
    fillRowBackground(*painter, option, QColor(38, 38, 38));
    paintRowTickBox(*painter, places.tickBox, index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked);
    const QImage icon = index.data(Qt::DecorationRole).value<QImage>();
    if (!icon.isNull())
        painter->drawImage(places.icon, icon.scaled(places.icon.size() * painter->device()->devicePixelRatio(),
                                                    Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QFont font = option.font;
    font.setPointSize(12);
    drawElided(*painter, places.name, font, manageLook::headlineColor(), index.data(Qt::DisplayRole).toString());
    drawElided(*painter, places.company, font, manageLook::bodyColor(), index.data(Model::companyRole).toString());
    const bool switchable = index.data(Model::switchableRole).toBool();
    // A row whose switch is hidden, an invalid item, shows the alert image in that place.
    if (index.data(Model::switchShownRole).toBool())
        painter->drawPixmap(places.toggle.topLeft(), switchPixmap(index.data(Model::switchOnRole).toBool(), switchable,
                                                                  painter->device()->devicePixelRatio()));
    else
        painter->drawPixmap(places.alert, imageNamed("exclamationM"));
    // The status text is grey whenever the item's switch cannot be used.
    drawElided(*painter, places.status, font, switchable ? QColor(Qt::white) : screenstyle::lightGrayColor,
               index.data(Model::statusRole).toString());
    view_.paintControlFocus(*painter, index, option.rect);
    painter->restore();
}
