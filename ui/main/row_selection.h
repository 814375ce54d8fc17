#pragma once

// The channel rows the Edit commands act on. A click on a channel number
// chooses that row, Shift+click the rows from the last chosen one, Ctrl+click
// adds or drops one, a drag down the numbers chooses a range; Shift+Space
// chooses the current cell's row, and again after the keys moved on, the rows
// from there to the current one; Shift+Up/Down and Shift+Page Up/Down grow
// (or shrink) the choice from where it started, a row or a page at a time.
// A click on any other cell goes back to the single current cell, and with no
// row chosen the commands act on the row of the current cell.
//
// A plain right click asks for the context menu (choosing the row under the
// pointer when it is not among the chosen ones); a right click with
// modifiers is left to the grid editor, whose Shift+Ctrl+Alt opens the
// memory map.

#include <QObject>
#include <QPoint>

#include <vector>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QTableView;

namespace rv47 {

class ChannelGridModel;

class RowSelection final : public QObject {
    Q_OBJECT
public:
    /// Watches the grid; install after the grid editor, so these clicks come first.
    RowSelection(QTableView& grid, ChannelGridModel& model, QObject* parent = nullptr);

    /// The chosen grid rows (1..), ascending; the current cell's row when none is chosen.
    std::vector<int> rows() const;
    /// True when whole rows are chosen (not just the current cell).
    bool rowsChosen() const;
    /// Chooses these grid rows; the current cell moves to the first of them.
    void choose(const std::vector<int>& gridRows);
    /// Chooses first..last (either order), keeping the anchor at first.
    void chooseRange(int first, int last);
    /// Back to the single current cell.
    void clear();

signals:
    /// A plain right click, or the context-menu key, at this screen point.
    void contextMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowAt(const QPoint& viewportPos) const;
    bool isChosen(int gridRow) const;
    void setCurrentRow(int gridRow);
    void toggle(int gridRow);
    /// Rows a Shift+arrow or Shift+Page key moves by, 0 for another key.
    int shiftStep(int key) const;
    /// The choice grows (or shrinks) from its anchor to the current row moved by step.
    void growBy(int step);

    // The events the choice takes from the grid: true when the grid must not see them.
    bool mousePressed(QMouseEvent* mouse);
    bool mouseMoved(QMouseEvent* mouse);
    bool mouseReleased(QMouseEvent* mouse);
    void menuAsked(QContextMenuEvent* menu);
    bool shiftKeyPressed(QKeyEvent* key);

    QTableView& grid_;
    ChannelGridModel& model_;
    QObject* viewport_;     // the grid's viewport, as it was when watching began
    int anchor_ = 0;        // grid row a Shift+click or Shift+Space extends from
    bool dragging_ = false; // the left button went down on a channel number
};

} // namespace rv47
