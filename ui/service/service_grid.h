#pragma once

// The service windows' grids: a table whose row 0 and column 0 are fixed
// headers, addressed the way the windows speak of it, (0, c) the header of
// column c and (r, 0) the label of row r; data cells start at (1, 1).
// Editing happens only through the windows' own in-place editors.

#include <QColor>
#include <QTableWidget>

#include <functional>

namespace rv47 {

class ServiceGrid : public QTableWidget {
    Q_OBJECT
public:
    /// A grid of rows x columns cells, the fixed row and column included.
    ServiceGrid(int rows, int columns, QWidget* parent);

    /// Sees every key before the grid does; returns true when it used the key.
    std::function<bool(QKeyEvent*)> keyHandler;

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    void setCellForeground(int row, int column, const QColor& colour);
    QColor cellForeground(int row, int column) const;
    /// Background of a data cell; an invalid colour is the normal background.
    void setCellBackground(int row, int column, const QColor& colour);
    QColor cellBackground(int row, int column) const;

    /// Width in pixels; 0 hides the column. Column 0 is the fixed column.
    void setGridColumnWidth(int column, int pixels);
    int gridColumnWidth(int column) const;
    /// Height in pixels of row 0 (the header) or a data row.
    void setGridRowHeight(int row, int pixels);
    int gridRowHeight(int row) const;

    /// The current data cell, (0, 0) when there is none.
    int currentGridRow() const;
    int currentGridColumn() const;
    void setCurrentGridCell(int row, int column);

    /// The rectangle of a data cell, as currently scrolled, in the coordinates of
    /// an ancestor widget.
    QRect cellRect(int row, int column, const QWidget* ancestor) const;

signals:
    /// The left button was released over the data cells.
    void leftButtonReleased();
    /// The cells were scrolled.
    void scrolled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QTableWidgetItem* headerItem(int row, int column) const;
    QTableWidgetItem* dataItem(int row, int column) const;
};

} // namespace rv47
