/*
 * Turns mouse and key events on the channel grid into choices of whole rows, kept in the grid's
 * own selection model. The event filter hands an event to its handler, and a true result keeps it
 * from the grid. The handlers change the choice through a range or a toggle, which also set the
 * anchor, and then move the current cell in a separate step that leaves the choice alone. Between
 * events only the anchor and the drag flag are remembered here. Grid rows count from 1, so 0 can
 * mean no row, while the model's own rows count from 0.
 */
#include "ui/main/row_selection.h"

#include "model/channel_table.h"
#include "ui/main/channel_grid_model.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

namespace rv47 {

RowSelection::RowSelection(QTableView& grid, ChannelGridModel& model, QObject* parent)
    : QObject(parent), grid_(grid), model_(model), viewport_(grid.viewport()) {
    // Key presses arrive at the grid itself and mouse events at its viewport, so both are watched.
    grid_.installEventFilter(this);
    grid_.viewport()->installEventFilter(this);
}

int RowSelection::rowAt(const QPoint& viewportPos) const {
    const QModelIndex index = grid_.indexAt(viewportPos);
    return index.isValid() ? ChannelGridModel::gridRow(index) : 0;
}

// Grid row 1 is model row 0. The row counts only when its cells are all selected, so a single
// selected cell does not make it chosen.
bool RowSelection::isChosen(int gridRow) const {
    return grid_.selectionModel()->isRowSelected(gridRow - 1, {});
}

bool RowSelection::rowsChosen() const {
    for (int r = 1; r <= model_.rowCount(); ++r)
        if (isChosen(r))
            return true;
    return false;
}

std::vector<int> RowSelection::rows() const {
    std::vector<int> out;
    for (int r = 1; r <= model_.rowCount(); ++r)
        if (isChosen(r))
            out.push_back(r);
    // Without chosen rows the current cell's row is used; the list stays empty only when there is
    // no current cell either.
    if (out.empty() && grid_.currentIndex().isValid())
        out.push_back(ChannelGridModel::gridRow(grid_.currentIndex()));
    return out;
}

// Keeps the column the current cell is in, so moving by rows does not shift it sideways. NoUpdate
// matters: a plain change of the current cell could replace the rows just chosen.
void RowSelection::setCurrentRow(int gridRow) {
    const int column =
        grid_.currentIndex().isValid() ? grid_.currentIndex().column() : col::kRxFreq;
    const QModelIndex index = model_.cellIndex(gridRow, column);
    if (index.isValid())
        grid_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// One cell stands for each row, and the Rows flag widens it to the full row. Rows without a valid
// index are skipped. An empty list clears the choice but leaves the anchor and the current cell as
// they were.
void RowSelection::choose(const std::vector<int>& gridRows) {
    QItemSelection selection;
    for (int r : gridRows) {
        const QModelIndex index = model_.cellIndex(r, col::kRxFreq);
        if (index.isValid())
            selection.select(index, index);
    }
    grid_.selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!gridRows.empty()) {
        anchor_ = gridRows.front();
        setCurrentRow(gridRows.front());
    }
}

// The anchor is first, not the smaller row: chooseRange(7, 3) selects 3 to 7 and keeps 7, so
// extending to 9 next gives 7 to 9. If either end has no valid index, neither the choice nor the
// anchor changes. The current cell is left to the caller.
void RowSelection::chooseRange(int first, int last) {
    const int from = std::min(first, last);
    const int to = std::max(first, last);
    const QModelIndex top = model_.cellIndex(from, col::kRxFreq);
    const QModelIndex bottom = model_.cellIndex(to, col::kRxFreq);
    if (!top.isValid() || !bottom.isValid())
        return;
    grid_.selectionModel()->select(QItemSelection(top, bottom),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    anchor_ = first;
}

void RowSelection::toggle(int gridRow) {
    const QModelIndex index = model_.cellIndex(gridRow, col::kRxFreq);
    if (!rowsChosen()) // the single current cell does not stay beside chosen rows
        grid_.selectionModel()->clearSelection();
    grid_.selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    anchor_ = gridRow;
}

int RowSelection::shiftStep(int key) const {
    // A page is the rows the grid shows at once, less one (as Page Down moves).
    const int rowHeight = std::max(grid_.rowHeight(0), 1);
    const int page = std::max(grid_.viewport()->height() / rowHeight - 1, 1);
    switch (key) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    case Qt::Key_PageUp:
        return -page;
    case Qt::Key_PageDown:
        return page;
    default:
        return 0;
    }
}

// The current row is the moving end and the anchor the fixed one. From row 5, a step of 1 chooses
// 5 to 6, and a step of -1 then shrinks it to 5 alone.
void RowSelection::growBy(int step) {
    if (!grid_.currentIndex().isValid())
        return;
    const int current = ChannelGridModel::gridRow(grid_.currentIndex());
    // From the rows already chosen, or from the current one.
    const int anchor = anchor_ > 0 && rowsChosen() ? anchor_ : current;
    // The inner max keeps the upper bound from falling below 1 in an empty grid, which std::clamp
    // does not allow.
    const int to = std::clamp(current + step, 1, std::max(model_.rowCount(), 1));
    chooseRange(anchor, to);
    // The next step is counted from the current cell, so it has to follow the moving end.
    setCurrentRow(to);
    grid_.scrollTo(grid_.currentIndex());
}

// The current cell stays where it is; only the selection and the anchor go.
void RowSelection::clear() {
    grid_.selectionModel()->clearSelection();
    anchor_ = 0;
}

bool RowSelection::eventFilter(QObject* watched, QEvent* event) {
    // Compared by the pointer kept at the start: the grid sends its viewport
    // events while it is being destroyed, when it must not be asked.
    const bool viewport = watched == viewport_;
    bool taken = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        taken = viewport && mousePressed(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        taken = viewport && mouseMoved(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        taken = viewport && mouseReleased(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::ContextMenu:
        menuAsked(static_cast<QContextMenuEvent*>(event));
        taken = true; // the mouse's menu comes with the button's release
        break;
    case QEvent::KeyPress:
        taken = watched == &grid_ && shiftKeyPressed(static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return taken || QObject::eventFilter(watched, event);
}

bool RowSelection::mousePressed(QMouseEvent* mouse) {
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QModelIndex index = grid_.indexAt(mouse->position().toPoint());
    if (!index.isValid() || index.column() != col::kNumber) {
        anchor_ = 0; // a click on a cell starts afresh
        return false;
    }
    const int row = ChannelGridModel::gridRow(index);
    // The second press of a double click arrives as MouseButtonDblClick and is swallowed without
    // changing the choice, so a quick double Ctrl+click toggles the row once.
    if (mouse->type() == QEvent::MouseButtonPress) {
        if (mouse->modifiers() & Qt::ShiftModifier) {
            chooseRange(anchor_ > 0 ? anchor_ : rows().front(), row);
        } else if (mouse->modifiers() & Qt::ControlModifier) {
            toggle(row);
        } else {
            chooseRange(row, row);
        }
        setCurrentRow(row);
        dragging_ = true;
    }
    // Shift keys are handled only when they reach the grid, so it needs the keyboard focus after a
    // number click.
    grid_.setFocus(Qt::MouseFocusReason);
    return true; // neither the grid's own selection nor an editor
}

bool RowSelection::mouseMoved(QMouseEvent* mouse) {
    // A move event has no button of its own; buttons() tells which are held down.
    if (!dragging_ || !(mouse->buttons() & Qt::LeftButton))
        return false;
    // Pressing on row 4 and dragging to 7 chooses 4 to 7, and back up to 2 gives 2 to 4. Off the
    // rows the last range stays.
    if (const int row = rowAt(mouse->position().toPoint()); row > 0) {
        const int anchor = anchor_;
        chooseRange(anchor, row);
        setCurrentRow(row);
    }
    return true;
}

bool RowSelection::mouseReleased(QMouseEvent* mouse) {
    if (mouse->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        return true; // the release of a number click opens no editor
    }
    if (mouse->button() == Qt::RightButton && mouse->modifiers() == Qt::NoModifier) {
        const int row = rowAt(mouse->position().toPoint());
        if (row > 0 && !isChosen(row)) {
            chooseRange(row, row);
            setCurrentRow(row);
        }
        // Sent after the row is chosen, so a directly connected receiver that calls rows() gets
        // the row under the pointer.
        emit contextMenuRequested(mouse->globalPosition().toPoint());
        return true;
    }
    return false;
}

void RowSelection::menuAsked(QContextMenuEvent* menu) {
    if (menu->reason() == QContextMenuEvent::Keyboard) {
        // The cell's rectangle is in viewport coordinates, hence the mapping through the viewport.
        const QRect cell = grid_.visualRect(grid_.currentIndex());
        emit contextMenuRequested(grid_.viewport()->mapToGlobal(cell.center()));
    }
}

bool RowSelection::shiftKeyPressed(QKeyEvent* key) {
    // An exact match: Shift together with Ctrl or Alt is left to the grid.
    if (key->modifiers() != Qt::ShiftModifier)
        return false;
    if (const int step = shiftStep(key->key()); step != 0) {
        growBy(step);
        return true;
    }
    if (key->key() != Qt::Key_Space)
        return false;
    const int current =
        grid_.currentIndex().isValid() ? ChannelGridModel::gridRow(grid_.currentIndex()) : 0;
    if (current > 0) // again after moving: the rows from the first one
        chooseRange(anchor_ > 0 ? anchor_ : current, current);
    return true;
}

} // namespace rv47
