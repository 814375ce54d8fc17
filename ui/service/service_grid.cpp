/*
 * Puts one numbering for headers and data cells over QTableWidget, which keeps the two apart and
 * counts both from 0. The constructor creates an item for each header section and data cell, and
 * the text and colour methods look that item up through headerItem or dataItem, doing nothing or
 * returning an empty value when there is none. The size and current-cell methods shift the index
 * by one themselves. Keys go to keyHandler first, then printable characters are swallowed, and the
 * rest reaches the table. Mouse releases and scrolling are announced by signals after the table
 * has dealt with them.
 */
#include "ui/service/service_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace rv47 {

namespace {

// The current cell always carries a dotted frame, whatever the style makes of
// focus frames, so that the keyboard's place in the grid is never lost.
class CurrentCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        // Without the focus state the style draws no frame of its own, so the current cell does
        // not end up with two.
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        if (!view || view->currentIndex() != index)
            return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
        // With a one-pixel pen, drawRect reaches one pixel past the rectangle's width and height,
        // hence 2 off the right and bottom but 1 off the left and top. In a cell 80 pixels wide
        // the frame runs from pixel 1 to pixel 78, one pixel clear of each edge.
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

} // namespace

// Both counts include the fixed row and column, so a 10 x 5 grid becomes a table of 9 x 4 data
// cells.
ServiceGrid::ServiceGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows - 1, columns - 1, parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current cell carries the focus frame only, as on the radio shop's
    // grids; a highlight would hide a cell's own background.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Tab then leaves the grid for the next widget instead of stepping through the cells.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setItemDelegate(new CurrentCellDelegate(this));
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(0);
    }
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    for (int c = 1; c < columns; ++c)
        setHorizontalHeaderItem(c - 1, new QTableWidgetItem);
    for (int r = 1; r < rows; ++r) {
        setVerticalHeaderItem(r - 1, new QTableWidgetItem);
        for (int c = 1; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            // Enabled is the only flag: a cell cannot be selected or edited, but it can still be
            // the current one.
            item->setFlags(Qt::ItemIsEnabled);
            setItem(r - 1, c - 1, item);
        }
    }
}

// Column 3 of row 0 is header section 2. The corner (0, 0) matches neither case and gives null.
QTableWidgetItem* ServiceGrid::headerItem(int row, int column) const {
    if (row == 0 && column >= 1)
        return horizontalHeaderItem(column - 1);
    if (column == 0 && row >= 1)
        return verticalHeaderItem(row - 1);
    return nullptr;
}

QTableWidgetItem* ServiceGrid::dataItem(int row, int column) const {
    if (row < 1 || column < 1)
        return nullptr;
    return item(row - 1, column - 1);
}

QString ServiceGrid::cellText(int row, int column) const {
    if (auto* it = (row == 0 || column == 0) ? headerItem(row, column) : dataItem(row, column))
        return it->text();
    return {};
}

void ServiceGrid::setCellText(int row, int column, const QString& text) {
    if (auto* it = (row == 0 || column == 0) ? headerItem(row, column) : dataItem(row, column))
        it->setText(text);
}

void ServiceGrid::setCellForeground(int row, int column, const QColor& colour) {
    if (auto* it = (row == 0 || column == 0) ? headerItem(row, column) : dataItem(row, column))
        it->setForeground(colour);
}

// An item whose colour was never set gives the default brush's black, which is a valid colour; a
// missing item gives an invalid one.
QColor ServiceGrid::cellForeground(int row, int column) const {
    if (auto* it = (row == 0 || column == 0) ? headerItem(row, column) : dataItem(row, column))
        return it->foreground().color();
    return {};
}

void ServiceGrid::setCellBackground(int row, int column, const QColor& colour) {
    if (auto* it = dataItem(row, column))
        it->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
}

QColor ServiceGrid::cellBackground(int row, int column) const {
    // A default brush also carries a colour, black, so the style is tested to tell an unset
    // background from a real one.
    if (auto* it = dataItem(row, column); it && it->background().style() != Qt::NoBrush)
        return it->background().color();
    return {};
}

void ServiceGrid::setGridColumnWidth(int column, int pixels) {
    if (column == 0) {
        verticalHeader()->setFixedWidth(pixels);
        return;
    }
    // A width of 0 or less hides the column, and gridColumnWidth then reports 0; a positive width
    // shows it again.
    setColumnHidden(column - 1, pixels <= 0);
    if (pixels > 0)
        setColumnWidth(column - 1, pixels);
}

int ServiceGrid::gridColumnWidth(int column) const {
    if (column == 0)
        return verticalHeader()->width();
    return isColumnHidden(column - 1) ? 0 : columnWidth(column - 1);
}

void ServiceGrid::setGridRowHeight(int row, int pixels) {
    if (row == 0) {
        horizontalHeader()->setFixedHeight(pixels);
        return;
    }
    setRowHeight(row - 1, pixels);
}

int ServiceGrid::gridRowHeight(int row) const {
    return row == 0 ? horizontalHeader()->height() : rowHeight(row - 1);
}

int ServiceGrid::currentGridRow() const {
    return currentIndex().isValid() ? currentRow() + 1 : 0;
}

int ServiceGrid::currentGridColumn() const {
    return currentIndex().isValid() ? currentColumn() + 1 : 0;
}

// (0, 0) becomes (-1, -1), which is no cell of the model, so it clears the current cell.
void ServiceGrid::setCurrentGridCell(int row, int column) {
    setCurrentCell(row - 1, column - 1);
}

QRect ServiceGrid::cellRect(int row, int column, const QWidget* ancestor) const {
    // visualRect counts from the viewport, inside the headers, so the corner is mapped to the
    // ancestor while the size stays the same.
    const QRect inViewport = visualRect(model()->index(row - 1, column - 1));
    return QRect(viewport()->mapTo(ancestor, inViewport.topLeft()), inViewport.size());
}

void ServiceGrid::keyPressEvent(QKeyEvent* event) {
    if (keyHandler && keyHandler(event))
        return;
    // Typed characters do nothing on the grid (no search by first letter).
    const QString typed = event->text();
    // A space is printable and stops here too. Arrow keys have no text, and Enter, Tab and Escape
    // give control characters, so those go on to the table.
    if (!typed.isEmpty() && typed.front().isPrint()) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void ServiceGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit leftButtonReleased();
}

void ServiceGrid::scrollContentsBy(int dx, int dy) {
    // The table scrolls first, so a slot that calls cellRect gets the new position.
    QTableWidget::scrollContentsBy(dx, dy);
    emit scrolled();
}

} // namespace rv47
